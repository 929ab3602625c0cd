#pragma once

#include "calls/engine/AnnouncementSteps.h"
#include "calls/engine/Calls.h"
#include "calls/engine/RingRows.h"
#include "calls/engine/TestCallPanel.h"
#include "calls/engine/Wave.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <array>
#include <optional>

class CallControl;

// The call engine: handles the component's call events and drives the component, from a caller's
// arrival through the announcements to the join with the first extension that answers. It owns the call
// tables, the ring rows, the option flags, the announcement steps, the wave list and the test-panel
// state; the main window binds its controls to them. Everything runs on the GUI thread, and handlers
// re-enter one another: a state applied from code is handled at once, before the call that applied it returns.
class CallEngine : public QObject
{
    Q_OBJECT

public:
    static constexpr int OptionCount = 5;
    enum Option { CallerIdToPos = 0, DtmfOnArrival = 1, Debug = 2, LogonPassword = 3, CdrLog = 4 };
    static constexpr int DefaultRetryIntervalMs = 30000;

    explicit CallEngine(CallControl &component, QObject *parent = nullptr);

    CallControl &component() const { return m_component; }
    Calls &calls() { return m_calls; }
    const Calls &calls() const { return m_calls; }
    RingRows &ringRows() { return m_ringRows; }
    AnnouncementSteps &steps() { return m_steps; }
    Wave &waves() { return m_waves; }
    TestCallPanel &testPanel() { return m_testPanel; }

    // chkOptions(0..4).
    bool option(Option option) const { return m_options[option]; }
    void setOption(Option option, bool on);

    // Component events.
    void cCallControl_CallArrived(const QString &callId, const QString &caller);
    void cCallControl_CallStateChanged(const QString &callId, int state);
    void cCallControl_PlayFinished(const QString &callId);

    // A new PBX link: the calls of the old one can no longer be controlled, so the tables start empty and
    // every ring slot is free.
    void ClearCallTables();
    // Applies a state to a call that is not a ring leg (the state comes first).
    void CallStateChanged(int state, const QString &callId);
    // Joins the longest-waiting caller to the leg that answered and hangs up the other legs.
    bool Start_join(const QString &legId);
    // Hangs up every ring leg that is neither joined nor the given one; always false.
    bool Loose_local(const QString &keepId);

    // Timer1's tick: the call list and the hand-over counts.
    void Timer1_Timer();
    void RefreshCallList();
    // Timer3's tick: rings the extensions again while callers wait and extensions are free.
    void Timer3_Timer();
    bool isTimer3Active() const { return m_timer3.isActive(); }
    void setRetryInterval(int milliseconds) { m_timer3.setInterval(milliseconds); }

    // What the window shows.
    const QList<QStringList> &callListRows() const { return m_callListRows; }
    // Callers handed over and callers listed as the last tick saw them (Label36).
    struct HandOverCounts
    {
        int handedOver = 0;
        int listed = 0;
        bool operator==(const HandOverCounts &) const = default;
    };
    HandOverCounts handOverCounts() const { return m_handOverCounts.value_or(HandOverCounts{}); }
    QString Label26() const { return m_label26; }
    // The number of the caller joined to this leg, as the PBX reported it on arrival: what goes to the POS
    // terminal of the leg's ring row. Empty when no caller is joined to it.
    QString PosCallerNumber(const QString &legId) const;
    // The id that the last CDR subscription returned; only its confirmation counts.
    QString CdrSubscriptionId() const { return m_cdrSubscriptionId; }
    void setCdrSubscriptionId(const QString &id) { m_cdrSubscriptionId = id; }

signals:
    void optionChanged(int option, bool on);
    void callListChanged();
    void handOverCountsChanged(int handedOver, int listed);
    void Label26Changed(const QString &text);
    // A leg was joined while the caller-id option is on: the POS link sends the number of the caller
    // joined to that leg to the terminal of this ring row.
    void SendCallerIDRequested(const QString &legId, int ringRow);

private:
    void RingExtensions();
    bool isRingable(int ringRow) const;
    void handleLegState(int slot, const QString &legId, int state);
    void ringAgainWhenCallersWait();
    void startTimer3();
    void closeOrError(int state, int row, const QString &callId);
    void removeAudioRow(const QString &callId);
    // The file the call hears next, from the step in its row on; empty when there is nothing to play.
    QString nextAnnouncement(const QString &callId, int row, int &step);
    QString durationText(const QDateTime &arrivedAt) const;

    CallControl &m_component;
    Calls m_calls;
    RingRows m_ringRows;
    AnnouncementSteps m_steps;
    Wave m_waves;
    TestCallPanel m_testPanel;
    std::array<bool, OptionCount> m_options{};
    QTimer m_timer3;
    QList<QStringList> m_callListRows;
    std::optional<HandOverCounts> m_handOverCounts; // none before the first tick
    QString m_label26;
    QString m_cdrSubscriptionId;
};
