#pragma once

#include "calls/engine/IndexedRows.h"
#include "platform/callcontrol/CallControl.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// One call that the program answered or follows (a row of CallTable).
struct CallRow
{
    enum class Playback { Start, Playing };

    int arrivalNumber = 0; // ArrivedCallCounter when the row was added
    QDateTime arrivedAt; // arrival date and time: the duration stays right across midnight
    QString callId;
    QString caller; // the caller's number as the PBX reported it
    std::optional<CallControl::State> state; // none until the component reports one: the list says "Start"
    QString details; // the DTMF transfer target, once there is one
    QString dtmf; // digits collected so far
    std::optional<int> step;               // current announcement step, 0 to 9; none in the spare row until it plays
    Playback playStatus = Playback::Start; // Playing once the first step has finished
    bool transferredByDtmf = false;        // the DTMF menu transferred the call
    bool joinedToExtension = false; // handed over by Start_join; stays set after an unjoin

    // Joined, on its way to an extension, or transferred: no longer a waiting caller.
    bool isHandedOver() const;
};

// One outgoing call that rings an extension for a waiting caller (a slot of RingCallTable).
struct RingSlot
{
    QString legId; // empty: the slot is free
    int ringRow = -1; // the ring-extension row that the leg rings
    QString joinedCallerId; // the caller's call id once joined

    bool isFree() const { return legId.isEmpty(); }
};

// A call inside the queue-position announcement (a row of AUDIO).
struct AudioRow
{
    QString callId;
    int phase = 0; // 0: "You_are.wav" played, 1: the digit file played, 2: all three played
};

// Module Calls: the in-memory call tables and counters, living for the whole run. CallTable row 0 is the
// spare row of calls that have no row of their own (test calls, calls already removed); rows 1 to
// CallCount hold the listed calls in order of arrival. The tables grow as calls come.
class Calls : public QObject
{
    Q_OBJECT

public:
    static constexpr int RingSlotCount = 10;

    explicit Calls(QObject *parent = nullptr);

    void InitCallArrays();

    // A row for an answered call, at the end of the table.
    void AddCall(const QString &callId, const QString &caller, const QString &details);
    // Row 0 and rows past the end are never removed.
    void RemoveCall(int row);
    // The last listed row with this id; 0 (the spare row) when none.
    int find_caller(const QString &callId) const;
    // The id of the longest-waiting caller: the earliest row that is Connected and not yet handed over;
    // "0" when none.
    QString GetConnectedCallID() const;
    // True while a listed caller is not yet handed over: the extensions ring for someone.
    bool anyCallerWaits() const;
    // The ring slot of a leg; -1 when none.
    int FindJoinSlot(const QString &legId) const;
    // The ring slot that rings this ring row; -1 when none.
    int FindSlotOfRingRow(int ringRow) const;
    int FirstFreeSlot(int from) const;

    void AddAudioCall(const QString &callId, int phase);
    // The AUDIO row of the call; -1 when none.
    int FindAudioCall(const QString &callId);
    void DeleteAudioCall(int row);

    int CallCount() const { return m_callTable.size(); }
    CallRow &callRow(int row) { return row == 0 ? m_spareRow : m_callTable[row - 1]; }
    const CallRow &callRow(int row) const { return row == 0 ? m_spareRow : m_callTable[row - 1]; }
    RingSlot &ringSlot(int slot) { return m_ringCallTable[slot]; }
    const RingSlot &ringSlot(int slot) const { return m_ringCallTable[slot]; }
    AudioRow &audioRow(int row) { return m_audio[row]; }
    const IndexedRows<AudioRow> &AUDIO() const { return m_audio; }

    int HandedOverCount = 0; // callers joined or transferred and not yet closed
    int ArrivedCallCounter = 0;

    // The AUDIO row count as the last table operation saw it (Label39).
    int audioCount() const { return m_audioCount.value_or(0); }

signals:
    void audioCountChanged(int count);

private:
    void showAudioCount(int count);

    CallRow m_spareRow; // row 0
    IndexedRows<CallRow> m_callTable; // rows 1 to CallCount
    QList<RingSlot> m_ringCallTable;
    IndexedRows<AudioRow> m_audio;
    std::optional<int> m_audioCount; // none before the first table operation
};
