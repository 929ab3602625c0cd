/*
 * Drives the calls of the component: an arriving call is answered, listed in Calls and made to
 * ring the selected extensions, each over a ring leg held in a slot. The first leg to connect is
 * joined to the caller that GetConnectedCallID reports, and the other unjoined legs are closed.
 * While callers wait they hear the announcement steps in a cycle, with the queue-position step
 * played in three parts. Calls holds the shared state: the call rows (row 0 being the spare row),
 * the ring slots, the audio rows that track queue-position phases, and HandedOverCount. Timer3
 * retries refused or failed legs, and Timer1_Timer refreshes what the window shows.
 */
#include "calls/engine/CallEngine.h"

#include "core/common/AppContext.h"
#include "platform/callcontrol/CallControl.h"
#include "core/common/Clock.h"
#include "core/logs/Log.h"
#include "core/common/Prompter.h"

namespace {
const QString RingDisplayName = QStringLiteral("Orbelo Call Control");
const QString RingCaller = QStringLiteral("00");
// An empty file with a count of 0 stops what a caller is hearing before it is joined.
const QString StopFile;
constexpr qint16 StopCount = 0;

// Phase 0 gives the digit file for the caller's row, e.g. row 3 gives "digit3.wav"; any later
// phase gives the closing part.
QString queuePositionFile(int phase, int row)
{
    if (phase == 0)
        return QStringLiteral("digit") + QString::number(row) + QStringLiteral(".wav");
    return QStringLiteral("In_The_Cue.wav");
}

int nextStep(int step)
{
    // Steps go round: step 9 is followed by step 0.
    return (step + 1) % AnnouncementSteps::StepCount;
}
} // namespace

CallEngine::CallEngine(CallControl &component, QObject *parent) : QObject(parent), m_component(component)
{
    // Single-shot, so one retry is run per start; startTimer3 arms it again when needed.
    m_timer3.setSingleShot(true);
    m_timer3.setInterval(DefaultRetryIntervalMs);
    connect(&m_timer3, &QTimer::timeout, this, &CallEngine::Timer3_Timer);

    connect(&component, &CallControl::CallArrived, this,
            [this](const QString &callId, const QString &caller) { cCallControl_CallArrived(callId, caller); });
    connect(&component, &CallControl::CallStateChanged, this, &CallEngine::cCallControl_CallStateChanged);
    connect(&component, &CallControl::PlayFinished, this, &CallEngine::cCallControl_PlayFinished);
}

void CallEngine::setOption(Option option, bool on)
{
    if (m_options[option] == on)
        return;
    m_options[option] = on;
    emit optionChanged(option, on);
}

// ---- Arrival and ring legs

void CallEngine::cCallControl_CallArrived(const QString &callId, const QString &caller)
{
    // The caller is answered before it is counted and listed, and only then are the extensions
    // rung for it.
    m_component.AnswerCall(callId, QString(), QString(), true);
    ++m_calls.ArrivedCallCounter;
    m_calls.AddCall(callId, caller, QString());
    RingExtensions();
    if (option(DtmfOnArrival))
        m_component.SetDtmfDetection(callId, true);
}

void CallEngine::ClearCallTables()
{
    m_calls.InitCallArrays();
    m_calls.HandedOverCount = 0;
    m_timer3.stop();
    RefreshCallList();
}

bool CallEngine::isRingable(int ringRow) const
{
    // A row whose leg was just placed still reads "Closed" until its first state arrives: the occupied
    // slot keeps it from being dialled twice.
    const RingRow &row = m_ringRows.row(ringRow);
    return row.selected && row.isIdle() && m_calls.FindSlotOfRingRow(ringRow) < 0;
}

void CallEngine::RingExtensions()
{
    // The slot search resumes after the last slot filled, and it stops once no slot is free,
    // leaving the remaining rows unrung until a slot is freed.
    int slot = 0;
    for (int ringRow = 0; ringRow < RingRows::RowCount; ++ringRow) {
        if (!isRingable(ringRow))
            continue;
        slot = m_calls.FirstFreeSlot(slot);
        if (slot < 0)
            return;
        const QString legId = m_component.CreateCall(RingCaller, m_ringRows.row(ringRow).extension, RingDisplayName);
        if (CallControl::isNoCall(legId)) {
            // A refused leg takes no slot; the row is tried again with the others on Timer3.
            m_ringRows.setState(ringRow, CallControl::Error);
            startTimer3();
            continue;
        }
        m_calls.ringSlot(slot) = RingSlot{legId, ringRow, QString()};
        ++slot;
    }
}

void CallEngine::cCallControl_CallStateChanged(const QString &callId, int state)
{
    // Call id "0" is ignored.
    if (callId == QLatin1String("0"))
        return;
    // A call id held in a ring slot is a leg to an extension; any other id is a caller.
    const int slot = m_calls.FindJoinSlot(callId);
    if (slot >= 0)
        handleLegState(slot, callId, state);
    else
        CallStateChanged(state, callId);
}

void CallEngine::handleLegState(int slot, const QString &legId, int state)
{
    // A state without text is shown in a box and changes nothing, neither the ring row nor the
    // slot.
    if (CallControl::stateText(state).isEmpty()) {
        AppContext::instance().prompter().box(QStringLiteral("Invalid argument: ") + QString::number(state));
        return;
    }
    const int ringRow = m_calls.ringSlot(slot).ringRow;
    // The ring row shows every valid state of its leg, including the ones the switch below leaves
    // alone.
    m_ringRows.setState(ringRow, CallControl::State(state));
    switch (state) {
    case CallControl::Connected:
        Start_join(legId);
        break;
    case CallControl::Joined:
        if (option(CallerIdToPos))
            emit SendCallerIDRequested(legId, ringRow);
        break;
    case CallControl::Closed:
        // Freeing the slot before ringing again lets this leg's row and slot be used at once.
        m_calls.ringSlot(slot) = RingSlot();
        ringAgainWhenCallersWait();
        break;
    case CallControl::Error:
        m_calls.ringSlot(slot) = RingSlot();
        startTimer3();
        break;
    default:
        break;
    }
}

void CallEngine::ringAgainWhenCallersWait()
{
    const int handedOver = m_calls.HandedOverCount;
    // Rings only when more ring rows count than callers handed over and more calls are listed than
    // handed over. For example, 3 counted rows, 1 handed over and 2 listed calls give a new round.
    if (m_ringRows.gCountValue() > handedOver && m_calls.CallCount() > handedOver)
        RingExtensions();
}

void CallEngine::startTimer3()
{
    // A running timer is left alone, so the first refusal of a round sets when the retry comes.
    if (!m_timer3.isActive())
        m_timer3.start();
}

void CallEngine::Timer3_Timer()
{
    // Off before the ringing: a leg refused during this tick starts the timer anew.
    m_timer3.stop();
    ringAgainWhenCallersWait();
}

bool CallEngine::Start_join(const QString &legId)
{
    // GetConnectedCallID gives "0" when no caller waits; the leg then stays open and unjoined, and
    // only the other legs are closed.
    const QString callerId = m_calls.GetConnectedCallID();
    const bool callerWaits = callerId != QLatin1String("0");
    const int slot = m_calls.FindJoinSlot(legId);
    const int callerRow = m_calls.find_caller(callerId);
    if (callerWaits) {
        m_component.PlayFile(callerId, StopFile, StopCount);
        // Stopping playback first means the caller no longer hears an announcement once joined.
        m_component.JoinCalls(callerId, legId);
        // Recording the caller on the slot marks the leg as joined, so Loose_local keeps it and
        // PosCallerNumber can find the caller.
        if (slot >= 0)
            m_calls.ringSlot(slot).joinedCallerId = callerId;
        m_calls.callRow(callerRow).joinedToExtension = true;
        ++m_calls.HandedOverCount;
    }
    Loose_local(legId);
    return callerWaits;
}

bool CallEngine::Loose_local(const QString &keepId)
{
    // Free slots, joined legs and `keepId` are kept; an empty `keepId` closes every unjoined leg.
    for (int slot = 0; slot < Calls::RingSlotCount; ++slot) {
        const RingSlot leg = m_calls.ringSlot(slot);
        if (leg.isFree() || !leg.joinedCallerId.isEmpty() || leg.legId == keepId)
            continue;
        m_component.CloseCall(leg.legId);
        // Closed is fed back through the state handler so the slot is freed and the ring row is
        // updated just as for a hang-up the component reports.
        cCallControl_CallStateChanged(leg.legId, CallControl::Closed);
    }
    // The result is always false.
    return false;
}

QString CallEngine::PosCallerNumber(const QString &legId) const
{
    const int slot = m_calls.FindJoinSlot(legId);
    if (slot < 0)
        return QString();
    const QString callerId = m_calls.ringSlot(slot).joinedCallerId;
    const int row = m_calls.find_caller(callerId);
    // Empty when the leg was never joined, or when its caller maps to the spare row 0.
    return callerId.isEmpty() || row == 0 ? QString() : m_calls.callRow(row).caller;
}

// ---- Calls that are not ring legs

void CallEngine::CallStateChanged(int state, const QString &callId)
{
    // Ids without a row of their own resolve to the spare row 0, which is written to like any
    // other row.
    const int row = m_calls.find_caller(callId);
    switch (state) {
    case CallControl::Trying:
    case CallControl::Ringing: m_calls.callRow(row).state = CallControl::State(state); break;
    case CallControl::Connected:
        m_calls.callRow(row).state = CallControl::Connected;
        // The caller hears step 0 once on connecting; the following steps come from
        // cCallControl_PlayFinished.
        m_component.PlayFile(callId, m_steps.step(0), 1);
        m_testPanel.applyCallState(callId, state);
        break;
    case CallControl::Closed:
    case CallControl::Error:
        closeOrError(state, row, callId);
        break;
    case CallControl::Joined:
    case CallControl::Unjoined:
        // A joined or unjoined caller leaves any queue-position phase it was in.
        removeAudioRow(callId);
        m_calls.callRow(row).state = CallControl::State(state);
        m_testPanel.applyCallState(callId, state);
        break;
    default:
        Log::WriteLog(QStringLiteral("THIS CODE SHOULD NOT HAVE RUN"),
                      QStringLiteral("CODE IN CallStateChanged  Case Else"));
        break;
    }
}

void CallEngine::closeOrError(int state, int row, const QString &callId)
{
    if (row > 0) {
        // Calls without a row of their own (the spare row 0) were never handed over.
        const CallRow &call = m_calls.callRow(row);
        // A call can count twice, once for the join and once for a DTMF transfer, and each flag
        // takes back its own count.
        if (call.joinedToExtension)
            --m_calls.HandedOverCount;
        if (call.transferredByDtmf)
            --m_calls.HandedOverCount;
    }
    removeAudioRow(callId);
    m_calls.callRow(row).state = CallControl::State(state);
    // The row is removed only after its handed-over counts are taken back, since RemoveCall ends
    // the row's data.
    m_calls.RemoveCall(row);
    if (state == CallControl::Closed) {
        m_testPanel.applyCallState(callId, state);
        // Callers who were handed over stay listed until they hang up: they do not keep extensions ringing.
        if (!m_calls.anyCallerWaits())
            Loose_local(QString());
    } else {
        // On an error every unjoined leg except the failed call itself is closed.
        Loose_local(callId);
        m_testPanel.applyCallState(callId, state);
    }
}

void CallEngine::removeAudioRow(const QString &callId)
{
    const int audioRow = m_calls.FindAudioCall(callId);
    if (audioRow >= 0)
        m_calls.DeleteAudioCall(audioRow);
}

// ---- Announcements

void CallEngine::cCallControl_PlayFinished(const QString &callId)
{
    const int row = m_calls.find_caller(callId);
    // A caller who was joined or transferred meanwhile hears nothing more.
    if (row > 0 && m_calls.callRow(row).isHandedOver())
        return;
    // nextAnnouncement sets `step` to the step whose file it returns, so the row's step always
    // matches what is playing.
    int step = 0;
    const QString file = nextAnnouncement(callId, row, step);
    if (file.isEmpty())
        return;
    m_component.PlayFile(callId, file, 1);
    CallRow &call = m_calls.callRow(row);
    call.step = step;
    call.playStatus = CallRow::Playback::Playing;
}

QString CallEngine::nextAnnouncement(const QString &callId, int row, int &step)
{
    const std::optional<int> current = m_calls.callRow(row).step;
    // A first announcement starts at step 0; otherwise the step advances, except for a
    // queue-position step, which stays put until all its parts have played.
    step = current.value_or(0);
    if (current && !m_steps.isQueuePosition(step))
        step = nextStep(step);

    // Each round either finds a file or finishes a queue-position step, so the rounds are bounded.
    for (int round = 0; round <= AnnouncementSteps::StepCount; ++round) {
        // A skipped step starts the cycle again at step 0, and a skipped step 0 ends the
        // announcements.
        if (m_steps.isSkipped(step)) {
            step = 0;
            if (m_steps.isSkipped(step))
                return QString();
        }
        if (!m_steps.isQueuePosition(step))
            return m_steps.step(step);

        const int audioRow = m_calls.FindAudioCall(callId);
        if (audioRow < 0) {
            // Part one of the queue position: a new audio row at phase 0 starts it.
            m_calls.AddAudioCall(callId, 0);
            return QStringLiteral("You_are.wav");
        }
        AudioRow &phase = m_calls.audioRow(audioRow);
        // Parts two and three come from phases 0 and 1. Example: a caller in row 2 hears
        // "You_are.wav", then "digit2.wav", then "In_The_Cue.wav".
        if (phase.phase == 0 || phase.phase == 1) {
            const QString file = queuePositionFile(phase.phase, row);
            ++phase.phase;
            return file;
        }
        // Phase 2 means the queue position is done: the audio row goes and the loop carries on
        // with the next step.
        step = nextStep(step);
        m_calls.DeleteAudioCall(audioRow);
    }
    return QString();
}

// ---- What the window shows

void CallEngine::Timer1_Timer()
{
    RefreshCallList();
    // The two counts are signalled only when either one changed since the last tick.
    const HandOverCounts counts{m_calls.HandedOverCount, m_calls.CallCount()};
    if (m_handOverCounts == counts)
        return;
    m_handOverCounts = counts;
    emit handOverCountsChanged(counts.handedOver, counts.listed);
}

void CallEngine::RefreshCallList()
{
    m_callListRows.clear();
    // Listed rows run from 1 to CallCount, so the spare row 0 is never shown.
    for (int row = 1; row <= m_calls.CallCount(); ++row) {
        const CallRow &call = m_calls.callRow(row);
        m_callListRows.append(
            {QString::number(call.arrivalNumber), call.arrivedAt.time().toString(QStringLiteral("hh:mm:ss")),
             call.callId, call.caller, durationText(call.arrivedAt),
             call.state ? CallControl::stateText(*call.state) : QStringLiteral("Start"), call.details, call.dtmf,
             m_steps.step(call.step.value_or(0)),
             call.playStatus == CallRow::Playback::Playing ? QStringLiteral("Playing") : QStringLiteral("start")});
    }
    emit callListChanged();
    // Label26Changed fires only when the ring count text changed.
    if (m_label26 == m_ringRows.gCount())
        return;
    m_label26 = m_ringRows.gCount();
    emit Label26Changed(m_label26);
}

QString CallEngine::durationText(const QDateTime &arrivedAt) const
{
    // The difference is clamped at zero when the clock reads before the arrival, and wrapped at a
    // day, e.g. 90000 seconds shows as "01:00:00".
    const qint64 seconds = qMax<qint64>(0, arrivedAt.secsTo(AppContext::instance().clock().now()));
    return QTime(0, 0).addSecs(int(seconds % SecondsPerDay)).toString(QStringLiteral("hh:mm:ss"));
}
