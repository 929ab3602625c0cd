#pragma once

#include "calls/engine/CallEngine.h"
#include "calls/cdr/CdrRecorder.h"
#include "calls/engine/ConnectionPanel.h"
#include "calls/dtmf/DtmfHandler.h"
#include "calls/pos/PosLink.h"
#include "core/common/SingleBox.h"

#include <QObject>

class CallControl;
struct CdrRecord;
struct DialogInfo;

// Everything the main window drives beside its controls: the call engine with its DTMF menu, the POS
// caller-ID link, the CDR list and the connection controls, wired to the component's events. The window
// binds its controls to these parts and forwards its edits.
//
// RequestFailed is deliberately left unhandled: a failed request changes nothing.
class CallHandling final : public QObject
{
    Q_OBJECT

public:
    explicit CallHandling(CallControl &component, QObject *parent = nullptr);

    CallEngine &engine() { return m_engine; }
    PosLink &posLink() { return m_posLink; }
    CdrRecorder &cdrRecorder() { return m_cdrRecorder; }
    DtmfHandler &dtmfHandler() { return m_dtmfHandler; }
    ConnectionPanel &connectionPanel() { return m_connectionPanel; }

    // The master tab's TCP_log box: the POS link's trace reaches the TCP log only while it is set.
    void setTcpLog(bool on) { m_posLink.setTcpLogEnabled(on); }
    // The master tab's TCP_status box: set, it switches the POS status display off.
    void setTcpStatus(bool on);

    // Component events.
    void cCallControl_CdrReceived(const CdrRecord &cdr);
    void cCallControl_DialogChanged(const DialogInfo &dialog);
    // Also run by the login after a failed Connect and by the logout.
    void cCallControl_Disconnected();
    void cCallControl_SubscriptionConfirmed(const QString &subscrID, bool confirmed, qint32 errorCode);
    void cCallControl_MailArrived(const QString &text, const QString &caller, const QString &time, qint32 duration,
                                  qint32 id);

    // A ring leg was joined: its caller's number goes to the POS terminal of the leg's ring row.
    void SendCallerID(const QString &legId, int ringRow);

private:
    void refreshStatusTimer();

    CallEngine m_engine;
    PosLink m_posLink;
    CdrRecorder m_cdrRecorder;
    DtmfHandler m_dtmfHandler;
    ConnectionPanel m_connectionPanel;
    bool m_tcpStatus = false;
    // Mail that arrives while its box is up goes to the general log instead of a box on top of it.
    SingleBox m_mailBox;
};
