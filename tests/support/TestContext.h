#pragma once

#include "support/FixedClock.h"
#include "support/ScriptedPrompter.h"

#include <QTemporaryDir>
#include <memory>

// The program-wide set-up of one test function: a fresh AppContext with a scripted prompter, a fixed
// clock, an empty temporary program folder and the application title that names the logs. Make one in
// init(), so that every test function starts from nothing.
class TestContext
{
public:
    static inline const QString Title = QStringLiteral("Orbelo Call Control 1.1");

    TestContext();

    bool isValid() const { return m_folder.isValid(); }
    QString path() const { return m_folder.path(); }
    QString filePath(const QString &name) const { return m_folder.filePath(name); }

    const std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();
    const std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>();

private:
    QTemporaryDir m_folder;
};
