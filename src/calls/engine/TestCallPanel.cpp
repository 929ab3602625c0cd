/*
 * Holds the two test calls' display state. Every change goes through update, which emits changed
 * for that panel. A call-state report is offered to both panels, but only the panel whose id
 * matches the call is changed.
 */
#include "calls/engine/TestCallPanel.h"

#include "platform/callcontrol/CallControl.h"

TestCallPanel::TestCallPanel(QObject *parent) : QObject(parent) {}

void TestCallPanel::update(int panel, const std::function<void(TestCall &)> &change)
{
    // index maps Second to slot 1 and any other number to slot 0, so an unknown panel number edits
    // Call 1.
    change(m_calls[index(panel)]);
    emit changed(panel);
}

void TestCallPanel::applyCallState(const QString &callId, int state)
{
    // Only the order of the two tries, and so of their changed signals, depends on the state:
    // Joined and Unjoined go First then Second, and every other state goes Second then First.
    const bool joinState = state == CallControl::Joined || state == CallControl::Unjoined;
    const int firstPanel = joinState ? First : Second;
    const int secondPanel = joinState ? Second : First;
    applyTo(firstPanel, callId, state);
    applyTo(secondPanel, callId, state);
}

void TestCallPanel::applyTo(int panel, const QString &callId, int state)
{
    // A panel holding another id, or an empty id after its call closed, is left alone.
    if (call(panel).id != callId)
        return;
    switch (state) {
    case CallControl::Connected:
        update(panel, [&](TestCall &call) {
            call.callState = CallControl::State(state);
            call.lblCallID = callId;
            call.transferEnabled = call.playEnabled = call.injectEnabled = call.dtmfEnabled = true;
        });
        break;
    case CallControl::Joined:
    case CallControl::Unjoined:
        update(panel, [&](TestCall &call) { call.callState = CallControl::State(state); });
        break;
    case CallControl::Closed:
    case CallControl::Error:
        update(panel, [&](TestCall &call) {
            call.callState = CallControl::State(state);
            call.createEnabled = true;
            // Once the id is cleared, later reports for this call no longer reach the panel, while
            // lblCallID still shows the closed id.
            call.id.clear();
            call.lblCallID = callId;
            call.closeEnabled = call.transferEnabled = call.playEnabled = call.injectEnabled = false;
            call.dtmfChecked = call.dtmfEnabled = false;
            call.lblDtmf.clear();
        });
        break;
    // Any other state leaves the panel and its signals untouched.
    default:
        break;
    }
}
