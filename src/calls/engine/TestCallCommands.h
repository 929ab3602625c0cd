#pragma once

#include <QString>

class CallEngine;
class ConnectionPanel;
struct LogonState;

// The test panel's buttons: each runs one component operation on a test call, the incoming-call switch
// or the CDR subscription, and changes the panel's state by the result.
class TestCallCommands
{
public:
    TestCallCommands(CallEngine &engine, ConnectionPanel &connection, LogonState &logon);

    void btnCreateCall(int panel, const QString &caller, const QString &callee, const QString &displayName);
    void btnCloseCall(int panel);
    void btnPlay(int panel, const QString &fileName, const QString &countText);
    void btnInject(int panel, const QString &text);
    void chkEnableDtmf(int panel, bool on);
    void btnJoinCalls();
    void btnUnjoinCalls();
    // Picks the call that the transfer window transfers.
    void btnTransferCall(int panel);
    // The transfer window's OK.
    void OKButton(const QString &destination);
    void btnIncoming(const QString &extension, bool on);
    void btnCDRSubscribe();
    void btnCDRUnsubscribe();

    // The count box's text as a play count: the nearest whole number (a half to the even one), at most
    // 32767; 0 and text that is no number give 1.
    static qint16 playCount(const QString &text);

private:
    QString callId(int panel) const;
    void stopBothPlaybacks();

    CallEngine &m_engine;
    ConnectionPanel &m_connection;
    LogonState &m_logon;
};
