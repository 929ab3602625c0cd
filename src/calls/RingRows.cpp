/*
 * Holds the ring rows and gCount. Each setter changes the value and emits its signal, doing
 * neither when the value is unchanged, so listeners hear only real changes. The index must lie
 * between 0 and RowCount - 1.
 */
#include "RingRows.h"

#include <algorithm>

bool RingRow::isIdle() const
{
    // Only the empty state, "Closed" and "Error" count as idle; every other state, such as
    // "Trying", is busy.
    return state.isEmpty() || state == QLatin1String("Closed") || state == QLatin1String("Error");
}

// Starts with RowCount default rows: unticked, with no extension and no state.
RingRows::RingRows(QObject *parent) : QObject(parent), m_rows(RowCount) {}

void RingRows::setSelected(int index, bool selected)
{
    if (m_rows[index].selected == selected)
        return;
    m_rows[index].selected = selected;
    emit rowChanged(index);
}

void RingRows::setExtension(int index, const QString &extension)
{
    if (m_rows[index].extension == extension)
        return;
    m_rows[index].extension = extension;
    emit rowChanged(index);
}

void RingRows::setState(int index, const QString &state)
{
    if (m_rows[index].state == state)
        return;
    m_rows[index].state = state;
    emit rowChanged(index);
}

void RingRows::setGCount(const QString &count)
{
    if (m_gCount == count)
        return;
    m_gCount = count;
    emit gCountChanged(count);
}

int RingRows::selectedCount() const
{
    // Counts the ticked rows out of the RowCount rows, giving 0 to 10.
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(), [](const RingRow &row) { return row.selected; }));
}
