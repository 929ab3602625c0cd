#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <algorithm>

// Rows in the order they were added, found by their call id through an index instead of a scan of the
// table. Every row gets a rising serial and the rows stay in serial order, so a row's position is found
// by a binary search and removals leave the index valid. Callers mostly leave from the front (the
// longest-waiting first), which QList does without moving the other rows. A row's callId is its key: it
// is set when the row is added and not changed afterwards.
template <typename Row>
class IndexedRows
{
public:
    int size() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    Row &operator[](int index) { return m_rows[index].row; }
    const Row &operator[](int index) const { return m_rows[index].row; }

    void append(const Row &row)
    {
        m_rows.append({m_nextSerial, row});
        m_serialsById[row.callId].append(m_nextSerial);
        ++m_nextSerial;
    }

    void removeAt(int index)
    {
        const Entry &entry = m_rows.at(index);
        const auto serials = m_serialsById.find(entry.row.callId);
        serials->removeOne(entry.serial);
        if (serials->isEmpty())
            m_serialsById.erase(serials);
        m_rows.removeAt(index);
    }

    void clear()
    {
        m_rows.clear();
        m_serialsById.clear();
    }

    // The position of the first or the last row with this id; -1 when none.
    int indexOfFirst(const QString &callId) const { return indexOf(callId, &QList<quint64>::constFirst); }
    int indexOfLast(const QString &callId) const { return indexOf(callId, &QList<quint64>::constLast); }

private:
    struct Entry
    {
        quint64 serial;
        Row row;
    };

    int indexOf(const QString &callId, const quint64 &(QList<quint64>::*pick)() const) const
    {
        const auto serials = m_serialsById.constFind(callId);
        if (serials == m_serialsById.cend())
            return -1;
        const quint64 serial = (*serials.*pick)();
        const auto at = std::lower_bound(m_rows.cbegin(), m_rows.cend(), serial,
                                         [](const Entry &entry, quint64 wanted) { return entry.serial < wanted; });
        return int(at - m_rows.cbegin());
    }

    QList<Entry> m_rows;
    QHash<QString, QList<quint64>> m_serialsById; // in the order the rows were added
    quint64 m_nextSerial = 0;
};
