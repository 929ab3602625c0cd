#pragma once

#include "platform/callcontrol/CallControl.h"

#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <optional>

// What one test call's panel shows: Call1Id/Call2Id, its labels and which of its controls are usable.
struct TestCall
{
    QString id; // Call1Id or Call2Id; empty when there is no call
    QString lblCallID;
    std::optional<CallControl::State> callState; // lblCallState: empty while there is none
    QString lblDtmf;
    bool createEnabled = false;
    bool closeEnabled = false;
    bool transferEnabled = false;
    bool playEnabled = false;
    bool injectEnabled = false;
    bool dtmfEnabled = false;
    bool dtmfChecked = false;
};

// The state of the two test calls that the main window's test panel binds. The call-state handling
// writes it; the panel's buttons (TestCallCommands) drive it too.
class TestCallPanel : public QObject
{
    Q_OBJECT

public:
    static constexpr int First = 1;
    static constexpr int Second = 2;

    explicit TestCallPanel(QObject *parent = nullptr);

    const TestCall &call(int panel) const { return m_calls[index(panel)]; }
    // Changes one panel and reports it.
    void update(int panel, const std::function<void(TestCall &)> &change);

    // The panel's share of a call's state change: only a panel whose id is this call changes,
    // Call 2 before Call 1 (Call 1 first for Joined and Unjoined).
    void applyCallState(const QString &callId, int state);

signals:
    void changed(int panel);

private:
    static int index(int panel) { return panel == Second ? 1 : 0; }
    void applyTo(int panel, const QString &callId, int state);

    std::array<TestCall, 2> m_calls;
};
