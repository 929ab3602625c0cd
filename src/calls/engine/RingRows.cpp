/*
 * Holds the fixed set of ring-extension rows, each with its extension, POS host and port, tick and
 * call state. It keeps them in step with the [RingExt] table, where a row's ID equals its index.
 * Setters emit rowChanged only when a value really changes. load fills the rows from the table,
 * and the click and lost-focus handlers write one column back, then ask for focus on the next
 * empty box. save reports whether this object still exists after the write, and callers stop when
 * it does not.
 */
#include "calls/engine/RingRows.h"

#include "core/common/AppContext.h"
#include "core/data/CommonDB.h"
#include "core/common/Prompter.h"

#include <QPointer>
#include <algorithm>

bool RingRow::isIdle() const
{
    // A row with no state, Closed or Error counts as idle; any other state means a call is in
    // progress.
    return !state || state == CallControl::Closed || state == CallControl::Error;
}

// The list is sized once to RowCount, and every setter expects an index from 0 to RowCount-1.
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
    setText(index, &RingRow::extension, extension);
}

void RingRows::setExtip(int index, const QString &host)
{
    setText(index, &RingRow::posHost, host);
}

void RingRows::setExtPort(int index, const QString &port)
{
    setText(index, &RingRow::posPort, port);
}

void RingRows::setState(int index, std::optional<CallControl::State> state)
{
    if (m_rows[index].state == state)
        return;
    m_rows[index].state = state;
    emit rowChanged(index);
}

// The member pointer lets the three text setters share one compare, store and emit.
void RingRows::setText(int index, QString RingRow::*field, const QString &text)
{
    QString &current = m_rows[index].*field;
    if (current == text)
        return;
    current = text;
    emit rowChanged(index);
}

void RingRows::setGCount(const QString &count)
{
    m_gCount = count;
}

int RingRows::selectedCount() const
{
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(), [](const RingRow &row) { return row.selected; }));
}

bool RingRows::save(const QString &column, int index, const QVariant &value)
{
    const QPointer<RingRows> alive(this);
    // The row index doubles as the [ID] in the where clause.
    CommonDB::RunSql(QStringLiteral("Update [RingExt] set [%1] = ? where [ID] = ?;").arg(column), {value, index});
    return !alive.isNull();
}

void RingRows::load()
{
    // Reads one column of the [RingExt] row whose [ID] is the given index, as text.
    const auto column = [](const QString &name, int index) {
        return CommonDB::DLookup(name, QStringLiteral("RingExt"), false, QStringLiteral("[ID] = ?;"), true, {index})
            .toString();
    };
    // Only the first min(stored, RowCount) rows are loaded. For example, 3 stored rows fill rows 0
    // to 2 and leave the others as they were, and rows beyond RowCount are ignored.
    const long stored = CommonDB::DCount(QStringLiteral("id"), QStringLiteral("RingExt"), QString(), QVariant(), false);
    for (int index = 0; index < qMin<long>(stored, RowCount); ++index) {
        setExtension(index, column(QStringLiteral("Ext"), index));
        const bool ticked = column(QStringLiteral("ExtSelect"), index).toInt() != 0;
        // A changed tick goes through Ext_Click, so it is written back and gCount is recounted.
        // The extension is already set at this point, so focus is asked for only when the stored
        // Ext is empty.
        if (ticked != m_rows[index].selected)
            Ext_Click(index, ticked);
        setExtip(index, column(QStringLiteral("IP"), index));
        setExtPort(index, column(QStringLiteral("Port"), index));
    }
}

void RingRows::Ext_Click(int index, bool ticked)
{
    setSelected(index, ticked);
    if (!save(QStringLiteral("ExtSelect"), index, ticked ? 1 : 0))
        return;
    // gCount is the number of ticked rows as text, so two ticked rows give "2".
    setGCount(QString::number(selectedCount()));
    if (ticked && m_rows[index].extension.isEmpty())
        emit focusRequested(index, Box::Text1);
}

void RingRows::Text1_LostFocus(int index, bool callerIdToPos)
{
    const QPointer<RingRows> alive(this); // the refusal box runs the event loop
    if (!saveBox(index, &RingRow::extension, QStringLiteral("Ext"), QStringLiteral("Please Input extension"))) {
        if (alive)
            emit focusRequested(index, Box::Text1);
        return;
    }
    // With caller id sent to the POS, an empty host box gets the focus next.
    if (callerIdToPos && m_rows[index].posHost.isEmpty())
        emit focusRequested(index, Box::Extip);
}

void RingRows::extip_LostFocus(int index)
{
    // The port box gets the focus only when the host was saved and the port is still empty.
    if (saveBox(index, &RingRow::posHost, QStringLiteral("IP"), QStringLiteral("Please Input IP of the POS System")) &&
        m_rows[index].posPort.isEmpty())
        emit focusRequested(index, Box::ExtPort);
}

void RingRows::ExtPort_LostFocus(int index)
{
    saveBox(index, &RingRow::posPort, QStringLiteral("Port"), QStringLiteral("Please Input a port value..."));
}

bool RingRows::saveBox(int index, QString RingRow::*field, const QString &column, const QString &refusal)
{
    const QString &text = m_rows[index].*field;
    // An empty box is refused with a message and nothing is written, so the stored column keeps
    // its old value.
    if (text.isEmpty()) {
        AppContext::instance().prompter().box(refusal);
        return false;
    }
    return save(column, index, text);
}
