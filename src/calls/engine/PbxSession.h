#pragma once

#include <QObject>
#include <QString>

class CallHandling;
class TestCallCommands;
struct LogonState;

// The main window's login to the PBX and its logout. The window hands over the texts of its logon and
// incoming-call boxes; the connection controls, the test panel and the ring rows show the outcome.
class PbxSession final : public QObject
{
    Q_OBJECT

public:
    // [Global Settings].[firstrun]: True and null both count as a first run, but only True is cleared.
    enum class FirstRun { No, Yes, Unknown };
    enum class LoginResult { DetailsMissing, Refused, LoggedIn };

    // What the login reads from the window's boxes.
    struct LoginBoxes
    {
        QString timeout;
        QString username;
        QString password;
        QString extension; // extName: incoming-call handling is switched on for it
    };

    PbxSession(CallHandling &handling, TestCallCommands &commands, LogonState &logon, QObject *parent = nullptr);

    static FirstRun readFirstRun();
    // Reads [SoftVersion] and [UniqueID] into the logon state; true when no PBX has been seen yet.
    bool loadStoredIdentity();
    // "(false)", empty and null all mean that no PBX id is stored.
    static bool isUnstoredId(const QString &id);

    LoginResult mnuConnect_Click(const LoginBoxes &boxes);
    void mnuDisconnect_Click();

    // The port box as the login takes it; 0 (no port) for anything outside 1 to 65535.
    static quint16 loginPort(const QString &text);
    // The time-out box as whole seconds: its numeric value rounded, 0 for text that is no number.
    static qint32 timeoutSeconds(const QString &text);

signals:
    // The logon details are missing or were refused: the logon tab, available again, is selected.
    void setupTabRequested();

private:
    // A login that did not happen leaves the program logged out and asks for the logon tab.
    void showLoggedOut();
    void warnOnChangedSystem();
    void storeIdentityOnce();
    void showConnected();

    CallHandling &m_handling;
    TestCallCommands &m_commands;
    LogonState &m_logon;
    bool m_identityStored = false;
};
