#pragma once

#include "support/ScriptedPrompter.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// A program folder of one test: a fresh copy of the settings database (the shipped file, or one in an
// older layout for the upgrade tests), the shipped settings file "OrbeloCallControl.ini" and the
// animated pictures with the Animo3 library registered in the test's key store. Resets
// AppContext and points it at the folder: program folder, DataFileName, AppTitle, DatabasePassword,
// and a ScriptedPrompter.
class TempProgramFolder
{
public:
    enum class DatabaseVersion { Shipped, V1, V2, None };

    explicit TempProgramFolder(DatabaseVersion version = DatabaseVersion::Shipped);

    // False when the folder or its files could not be made; the reason is in errorString().
    bool isValid() const { return m_error.isEmpty(); }
    QString errorString() const { return m_error; }

    QString path() const { return m_folder.path(); }
    QString databasePath() const;
    ScriptedPrompter &prompter() const { return *m_prompter; }

    // The text field of every line of the general log in this folder, oldest first.
    QStringList generalLogTexts() const;

    // Where the build leaves the generated database files.
    static QString databaseFile(DatabaseVersion version);

private:
    QTemporaryDir m_folder;
    std::shared_ptr<ScriptedPrompter> m_prompter = std::make_shared<ScriptedPrompter>();
    QString m_error;
};
