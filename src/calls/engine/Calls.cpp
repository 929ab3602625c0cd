/*
 * Keeps the call tables: CallTable rows addressed from 1, with row 0 as the spare row, the ten
 * ring slots, and the AUDIO rows of the queue-position announcement. Lookups walk the tables in
 * order, so the earliest match wins, except in find_caller, which takes the last one. Each AUDIO
 * operation first reports the row count it found, so the count shown lags one operation behind the
 * table.
 */
#include "calls/engine/Calls.h"

#include "core/common/AppContext.h"
#include "core/common/Clock.h"

bool CallRow::isHandedOver() const
{
    // Unjoined counts as handed over, so a caller whose join was undone no longer counts as
    // waiting in anyCallerWaits.
    return joinedToExtension || transferredByDtmf || state == CallControl::Joined || state == CallControl::Unjoined;
}

Calls::Calls(QObject *parent) : QObject(parent)
{
    InitCallArrays();
}

void Calls::InitCallArrays()
{
    m_spareRow = CallRow();
    m_callTable.clear();
    // Ten free slots, because a default RingSlot has an empty leg id.
    m_ringCallTable = QList<RingSlot>(RingSlotCount);
    m_audio.clear();
}

void Calls::AddCall(const QString &callId, const QString &caller, const QString &details)
{
    CallRow row;
    // The row takes the counter as it stands; the counter is not advanced here.
    row.arrivalNumber = ArrivedCallCounter;
    row.arrivedAt = AppContext::instance().clock().now();
    row.callId = callId;
    row.caller = caller;
    row.details = details;
    row.step = 0;
    m_callTable.append(row);
}

void Calls::RemoveCall(int row)
{
    // After a removal, every later row moves down one number.
    if (row < 1 || row > CallCount())
        return;
    m_callTable.removeAt(row - 1);
}

int Calls::find_caller(const QString &callId) const
{
    // indexOfLast gives -1 on a miss, so the +1 turns a miss into row 0 and a hit into its 1-based
    // row number.
    return m_callTable.indexOfLast(callId) + 1;
}

QString Calls::GetConnectedCallID() const
{
    // The longest-waiting caller: the walk follows the order of arrival and stops at the first one.
    for (int row = 1; row <= CallCount(); ++row) {
        const CallRow &call = callRow(row);
        if (call.state == CallControl::Connected && !call.isHandedOver())
            return call.callId;
    }
    return QStringLiteral("0");
}

bool Calls::anyCallerWaits() const
{
    for (int row = 1; row <= CallCount(); ++row) {
        if (!callRow(row).isHandedOver())
            return true;
    }
    return false;
}

int Calls::FindJoinSlot(const QString &legId) const
{
    // An empty id would match every free slot, so it is refused first.
    if (legId.isEmpty())
        return -1;
    for (int slot = 0; slot < RingSlotCount; ++slot) {
        if (m_ringCallTable[slot].legId == legId)
            return slot;
    }
    return -1;
}

int Calls::FindSlotOfRingRow(int ringRow) const
{
    for (int slot = 0; slot < RingSlotCount; ++slot) {
        if (!m_ringCallTable[slot].isFree() && m_ringCallTable[slot].ringRow == ringRow)
            return slot;
    }
    return -1;
}

int Calls::FirstFreeSlot(int from) const
{
    // Searches from the given slot onward and gives -1 when every slot from there on is taken.
    for (int slot = from; slot < RingSlotCount; ++slot) {
        if (m_ringCallTable[slot].isFree())
            return slot;
    }
    return -1;
}

void Calls::AddAudioCall(const QString &callId, int phase)
{
    showAudioCount(int(m_audio.size()));
    m_audio.append({callId, phase});
}

int Calls::FindAudioCall(const QString &callId)
{
    showAudioCount(int(m_audio.size()));
    return m_audio.indexOfFirst(callId);
}

void Calls::DeleteAudioCall(int row)
{
    showAudioCount(int(m_audio.size()));
    if (row >= 0 && row < m_audio.size())
        m_audio.removeAt(row);
}

void Calls::showAudioCount(int count)
{
    // Emits only when the count actually changes.
    if (m_audioCount == count)
        return;
    m_audioCount = count;
    emit audioCountChanged(count);
}
