#pragma once

#include <QString>

class CallHandling;
struct LogonState;

// What the option boxes of the settings tab and the master tab's boxes store: chkOptions(0..4) in
// [Global Settings].[Opt0..4] (option 3 with the tray-lock password), TCP_log, TCP_status and Open_Full
// in the per-user store. Each handler also hands the new value to the call handling.
class OptionSettings
{
public:
    OptionSettings(CallHandling &handling, LogonState &logon);

    void chkOptions_Click(int index, bool on);
    void TCP_log_Click(bool on);
    void TCP_status_Click(bool on);
    void Open_Full_Click(bool on);

private:
    void logonPasswordClick(bool on);
    static void writeOption(int index, bool on);
    static void writeMasterBox(const QString &key, bool on);

    CallHandling &m_handling;
    LogonState &m_logon;
};
