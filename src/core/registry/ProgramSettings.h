#pragma once

#include <QString>

// The program's settings file "OrbeloCallControl.ini", shipped in the program folder: the secrets that
// are settings rather than constants of the code. It is readable by its owner only.
class ProgramSettings
{
public:
    static constexpr const char *FileName = "OrbeloCallControl.ini";

    explicit ProgramSettings(const QString &programFolder);

    // [Database] Password: the database password of ConnectString; empty when the file lacks it.
    QString databasePassword() const;

private:
    QString m_path;
};
