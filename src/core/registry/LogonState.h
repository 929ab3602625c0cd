#pragma once

#include <QString>

// The PBX logon state of the run, shared by the main window, its settings tabs and the setup wizard.
struct LogonState
{
    QString LoginServer; // server address and port that the login uses
    QString LoginPort;
    bool SecureConnection = false; // handed to the component before a login
    bool SettingsChanged = false; // a logon box was edited since the last logon save
    bool LoggedIn = false;
    QString LogonPassword; // the tray lock's password as stored (see PasswordHash); "" = no password
    QString TransferCallId; // the test call that the transfer window transfers
    QString StoredUniqueID; // [Global Settings].[UniqueID] and [SoftVersion] as read at load
    QString StoredSoftVersion;
    QString PbxUniqueID; // what the PBX reported at the last login
    QString PbxSoftVersion;
};

// The texts of the logon boxes as the logon save writes them.
struct LogonDetails
{
    QString server;
    QString port;
    QString username;
    QString password;
    QString timeout;
};

namespace LogonSettings {

// The setup wizard keeps [Secure] out of its save.
enum class SecureColumn { Write, Leave };

// The logon save: writes the details to [Global Settings] ([Server], [Port], [Username], [Password],
// [timeout], then [Secure] from state.SecureConnection unless left out), one statement each; then the
// login uses the saved server and port, and SettingsChanged is cleared.
void SaveLogonDetails(LogonState &state, const LogonDetails &details, SecureColumn secure = SecureColumn::Write);

} // namespace LogonSettings
