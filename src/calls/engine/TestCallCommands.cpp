/*
 * Turns the test panel's button presses into calls on the engine's call-control component, then
 * writes the result into the test panel's state or the connection panel's controls. Each call
 * command reads the panel's current id from the engine's test panel and passes it on as it is,
 * even when that panel holds no call. Closing and transferring also report a Closed state to the
 * engine's state handler, as the component itself would. A transfer takes two steps:
 * btnTransferCall stores the chosen call in the logon state, and OKButton later transfers whatever
 * id is stored there.
 */
#include "calls/engine/TestCallCommands.h"

#include "platform/callcontrol/CallControl.h"
#include "calls/engine/CallEngine.h"
#include "calls/engine/ConnectionPanel.h"
#include "core/registry/LogonState.h"
#include "core/common/WholeNumber.h"

TestCallCommands::TestCallCommands(CallEngine &engine, ConnectionPanel &connection, LogonState &logon)
    : m_engine(engine), m_connection(connection), m_logon(logon)
{
}

QString TestCallCommands::callId(int panel) const
{
    return m_engine.testPanel().call(panel).id;
}

void TestCallCommands::btnCreateCall(int panel, const QString &caller, const QString &callee,
                                     const QString &displayName)
{
    // The id is stored on the panel even when isNoCall says no call was made. Only a created call
    // fills the label and swaps Create for Close.
    const QString id = m_engine.component().CreateCall(caller, callee, displayName);
    const bool created = !CallControl::isNoCall(id);
    m_engine.testPanel().update(panel, [&](TestCall &call) {
        call.id = id;
        if (created) {
            call.lblCallID = id;
            call.createEnabled = false;
            call.closeEnabled = true;
        }
    });
}

void TestCallCommands::btnCloseCall(int panel)
{
    const QString id = callId(panel);
    // When the component refuses to close the call, the panel keeps its id and its buttons.
    if (!m_engine.component().CloseCall(id))
        return;
    // Reporting Closed here lets the panel whose id matches reset itself, the same way it does
    // when the component reports Closed.
    m_engine.cCallControl_CallStateChanged(id, CallControl::Closed);
    // Call 2's button also shows the closed id and swaps the buttons itself; Call 1 leaves that to the
    // state handling.
    if (panel == TestCallPanel::Second) {
        m_engine.testPanel().update(panel, [&](TestCall &call) {
            call.lblCallID = id;
            call.createEnabled = true;
            call.closeEnabled = false;
        });
    }
}

qint16 TestCallCommands::playCount(const QString &text)
{
    // No number or a count of 0 both become 1. For example, "0" and "abc" each play once, and
    // "3.6" plays 4 times.
    const std::optional<qint16> count = roundedWholeNumber<qint16>(text);
    return !count || *count == 0 ? qint16(1) : *count;
}

void TestCallCommands::btnPlay(int panel, const QString &fileName, const QString &countText)
{
    m_engine.component().PlayFile(callId(panel), fileName, playCount(countText));
}

void TestCallCommands::btnInject(int panel, const QString &text)
{
    m_engine.component().Inject(callId(panel), text);
}

void TestCallCommands::chkEnableDtmf(int panel, bool on)
{
    m_engine.testPanel().update(panel, [on](TestCall &call) { call.dtmfChecked = on; });
    // The check state is recorded on the panel before detection is switched, and it stays recorded
    // whatever SetDtmfDetection does.
    m_engine.component().SetDtmfDetection(callId(panel), on);
}

void TestCallCommands::stopBothPlaybacks()
{
    // Sends each panel's call a PlayFile with no file name and a count of 0. Joining and
    // transferring do this first.
    for (int panel : {TestCallPanel::First, TestCallPanel::Second})
        m_engine.component().PlayFile(callId(panel), QString(), 0);
}

void TestCallCommands::btnJoinCalls()
{
    stopBothPlaybacks();
    m_engine.component().JoinCalls(callId(TestCallPanel::First), callId(TestCallPanel::Second));
}

void TestCallCommands::btnUnjoinCalls()
{
    // Unlike joining, unjoining sends no playback command first.
    m_engine.component().UnjoinCalls(callId(TestCallPanel::First), callId(TestCallPanel::Second));
}

void TestCallCommands::btnTransferCall(int panel)
{
    // Only the id is stored here; nothing reaches the component until OKButton.
    m_logon.TransferCallId = callId(panel);
}

void TestCallCommands::OKButton(const QString &destination)
{
    stopBothPlaybacks();
    const QString id = m_logon.TransferCallId;
    // The result of TransferCall is not checked. The stored call is reported Closed either way, so
    // its panel resets.
    m_engine.component().TransferCall(id, destination);
    m_engine.cCallControl_CallStateChanged(id, CallControl::Closed);
}

void TestCallCommands::btnIncoming(const QString &extension, bool on)
{
    // When the component refuses, the On and Off buttons stay as they were.
    if (!m_engine.component().SetIncomingCallHandling(extension, on))
        return;
    m_connection.update([on](ConnectionControls &controls) {
        // The two flags are always set opposite each other. Turning handling on clears the On flag
        // and sets the Off flag, and turning it off does the reverse.
        controls.btnIncomingOn = !on;
        controls.btnIncomingOff = on;
    });
}

void TestCallCommands::btnCDRSubscribe()
{
    // The id from SubscribeCdrs is kept on the engine for btnCDRUnsubscribe. Subscribe is turned
    // off without checking that id.
    m_engine.setCdrSubscriptionId(m_engine.component().SubscribeCdrs());
    m_connection.update([](ConnectionControls &controls) { controls.btnCDRSubscribe = false; });
}

void TestCallCommands::btnCDRUnsubscribe()
{
    m_engine.component().UnsubscribeCdrs(m_engine.CdrSubscriptionId());
    // Whatever UnsubscribeCdrs does, Subscribe becomes usable again, Unsubscribe is turned off and
    // the state label is cleared.
    m_connection.update([](ConnectionControls &controls) {
        controls.btnCDRUnsubscribe = false;
        controls.btnCDRSubscribe = true;
        controls.lblCDRSubscrState.clear();
    });
}
