#include "calls/engine/OptionSettings.h"

#include "core/common/AppContext.h"
#include "calls/engine/CallHandling.h"
#include "core/data/CommonDB.h"
#include "core/registry/LogonState.h"
#include "core/common/PasswordHash.h"
#include "core/common/Prompter.h"
#include "core/registry/UserSettings.h"

OptionSettings::OptionSettings(CallHandling &handling, LogonState &logon) : m_handling(handling), m_logon(logon) {}

void OptionSettings::chkOptions_Click(int index, bool on)
{
    if (index < 0 || index >= CallEngine::OptionCount)
        return;
    m_handling.engine().setOption(CallEngine::Option(index), on);
    if (index == CallEngine::LogonPassword)
        logonPasswordClick(on);
    else
        writeOption(index, on);
}

void OptionSettings::logonPasswordClick(bool on)
{
    // The box runs the event loop and the window (with this object) may be closed under it: nothing of
    // this object is touched after it. The logon state is the program's and outlives the window.
    LogonState &logon = m_logon;
    if (on) {
        // A password already held is kept as it is: no question, nothing written.
        if (!logon.LogonPassword.isEmpty())
            return;
        const std::optional<QString> answer = AppContext::instance().prompter().input(
            {QStringLiteral("Please Enter Logon password you whant to use"), QStringLiteral("Enter Password"),
             QString(), true});
        logon.LogonPassword = PasswordHash::make(answer.value_or(QString()));
    } else {
        logon.LogonPassword.clear();
    }
    writeOption(CallEngine::LogonPassword, on);
    UserSettings::open(UserSettings::LogonPasswordApplication)->setValue(UserSettings::LogonPasswordKey, logon.LogonPassword);
}

void OptionSettings::writeOption(int index, bool on)
{
    CommonDB::RunSql(QStringLiteral("Update [Global Settings] set [Opt%1] = ?;").arg(index),
                     {on ? QStringLiteral("1") : QStringLiteral("0")});
}

void OptionSettings::writeMasterBox(const QString &key, bool on)
{
    UserSettings::open(UserSettings::MainApplication)
        ->setValue(QStringLiteral("Master/") + key, on ? QStringLiteral("1") : QStringLiteral("0"));
}

void OptionSettings::TCP_log_Click(bool on)
{
    writeMasterBox(QStringLiteral("tcplog"), on);
    m_handling.setTcpLog(on);
}

void OptionSettings::TCP_status_Click(bool on)
{
    writeMasterBox(QStringLiteral("tcpstat"), on);
    m_handling.setTcpStatus(on);
}

void OptionSettings::Open_Full_Click(bool on)
{
    writeMasterBox(QStringLiteral("Open_Full"), on);
}
