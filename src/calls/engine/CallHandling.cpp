/*
 * Wires the component's CDR, dialog, disconnect, subscription and mail events to the parts that
 * handle them, and the engine's join and option signals to the POS link. A CDR record goes to the
 * recorder together with the CDR-log option, and a dialog change is appended to the dialog log. A
 * disconnect puts the connection controls and both test panels back into their logged-out state.
 * The POS status timer runs only while the caller-id option is on and the TCP_status box is off,
 * and it is worked out again whenever either of them changes.
 */
#include "calls/engine/CallHandling.h"

#include "core/common/AppContext.h"
#include "core/common/BasicText.h"
#include "platform/callcontrol/CallControl.h"
#include "calls/engine/DialogLog.h"
#include "core/common/Prompter.h"
#include "core/logs/Log.h"

CallHandling::CallHandling(CallControl &component, QObject *parent)
    : QObject(parent), m_engine(component), m_dtmfHandler(m_engine)
{
    connect(&component, &CallControl::CdrReceived, this, &CallHandling::cCallControl_CdrReceived);
    connect(&component, &CallControl::DialogChanged, this, &CallHandling::cCallControl_DialogChanged);
    connect(&component, &CallControl::Disconnected, this, &CallHandling::cCallControl_Disconnected);
    connect(&component, &CallControl::SubscriptionConfirmed, this, &CallHandling::cCallControl_SubscriptionConfirmed);
    connect(&component, &CallControl::MailArrived, this, &CallHandling::cCallControl_MailArrived);

    // A join made while caller-id is on reaches SendCallerID through this signal, which passes the
    // joined caller's number on to the POS terminal of the ring row.
    connect(&m_engine, &CallEngine::SendCallerIDRequested, this, &CallHandling::SendCallerID);
    // Only the caller-id option affects the POS status timer, so changes to the other options are
    // ignored here.
    connect(&m_engine, &CallEngine::optionChanged, this, [this](int option) {
        if (option == CallEngine::CallerIdToPos)
            refreshStatusTimer();
    });
}

void CallHandling::setTcpStatus(bool on)
{
    // Stored before the refresh, because refreshStatusTimer reads m_tcpStatus.
    m_tcpStatus = on;
    refreshStatusTimer();
}

void CallHandling::refreshStatusTimer()
{
    // Example: with the option on and TCP_status off the timer runs; with TCP_status on it stops,
    // whatever the option is.
    m_posLink.setStatusTimerRunning(m_engine.option(CallEngine::CallerIdToPos) && !m_tcpStatus);
}

void CallHandling::cCallControl_CdrReceived(const CdrRecord &cdr)
{
    // The CDR-log option is passed along with each record instead of being kept by the recorder.
    m_cdrRecorder.CdrReceived(cdr, m_engine.option(CallEngine::CdrLog));
}

void CallHandling::cCallControl_DialogChanged(const DialogInfo &dialog)
{
    // A DialogLog is built for each event from the current program folder, so a change of folder
    // takes effect at the next event.
    DialogLog(AppContext::instance().programFolder()).write(dialog);
}

void CallHandling::cCallControl_Disconnected()
{
    // Back to the logged-out layout: logon and settings are possible, every button that needs the
    // PBX is disabled, and the subscription label is cleared.
    m_connectionPanel.update([](ConnectionControls &controls) {
        controls.setupTabAvailable = true;
        controls.mnuConnect = true;
        controls.mnuDisconnect = false;
        controls.mnuSettings = true;
        controls.btnCDRSubscribe = false;
        controls.btnCDRUnsubscribe = false;
        controls.lblCDRSubscrState.clear();
        controls.btnIncomingOn = false;
        controls.btnIncomingOff = false;
        controls.lblConnState = QStringLiteral("Disconnected.");
    });
    // Both test panels lose all their buttons, their DTMF text and their call state, because the
    // link they worked through is gone.
    for (int panel : {TestCallPanel::First, TestCallPanel::Second}) {
        m_engine.testPanel().update(panel, [](TestCall &call) {
            call.createEnabled = call.closeEnabled = call.transferEnabled = false;
            call.playEnabled = call.injectEnabled = call.dtmfEnabled = false;
            call.lblDtmf.clear();
            call.callState.reset();
        });
    }
}

void CallHandling::cCallControl_SubscriptionConfirmed(const QString &subscrID, bool confirmed, qint32 errorCode)
{
    // Confirmations of any other subscription, including earlier ones, are ignored.
    if (subscrID != m_engine.CdrSubscriptionId())
        return;
    m_connectionPanel.update([&](ConnectionControls &controls) {
        controls.lblCDRSubscrState = QStringLiteral("ID: ") + subscrID + QStringLiteral(", confirmed:") +
                                     BasicText::TrueFalse(confirmed) + QStringLiteral(", errorCode:") + BasicText::Str(errorCode);
        // A confirmed subscription enables Unsubscribe and a refused one enables Subscribe again;
        // the other button keeps its state.
        if (confirmed)
            controls.btnCDRUnsubscribe = true;
        else
            controls.btnCDRSubscribe = true;
    });
}

void CallHandling::cCallControl_MailArrived(const QString &text, const QString &caller, const QString &time,
                                            qint32 duration, qint32 id)
{
    const QString message = QStringLiteral("MailArrived: ") + text + QStringLiteral(", caller: ") + caller +
                            QStringLiteral(", time: ") + time + QStringLiteral(", duration: ") +
                            BasicText::Str(duration) + QStringLiteral(", id: ") + BasicText::Str(id);
    // When show returns false, as it does while an earlier mail's box is still up, the message
    // goes to the general log instead.
    if (!m_mailBox.show({message, QString(), Prompt::Icon::None, Prompt::Buttons::Ok}))
        Log::WriteLog(message, QStringLiteral("call control main"));
}

void CallHandling::SendCallerID(const QString &legId, int ringRow)
{
    // The ring row gives the POS host and port; the number is the one the PBX reported for the
    // caller joined to this leg, and it is empty when no caller is joined.
    const RingRow &row = m_engine.ringRows().row(ringRow);
    m_posLink.SendCallerID(m_engine.PosCallerNumber(legId), ringRow, row.posHost, row.posPort);
}
