/*
 * Backs the play schedule window with a grid over [Playlist], keyed by ID. Each entry has a day,
 * start and finish times, and a play group picked from the group names in WavGroup. CanAddEntry
 * allows new entries only once some WavGroup row exists. DeleteEntry uses the shared line
 * deletion, and ShowPlayGroup shows a row's play group in a box.
 */
#include "calls/audio/PlaySchedule.h"

#include "calls/audio/LineDeletion.h"
#include "calls/engine/EditableTableModel.h"
#include "core/common/AppContext.h"
#include "core/common/Prompter.h"
#include "core/data/CommonDB.h"

namespace {
using Column = EditableTableModel::Column;
using Kind = EditableTableModel::Kind;
} // namespace

// DAY shows the DayName for a stored WeekDay. Play Group offers each group name once, in
// alphabetical order.
PlaySchedule::PlaySchedule(QObject *parent)
    : QObject(parent),
      m_grid(new EditableTableModel(
          QStringLiteral("Playlist"), QStringLiteral("ID"),
          {Column{QStringLiteral("DAY"), QStringLiteral("Day"), Kind::Lookup,
                  QStringLiteral("Select [WeekDay], [DayName] From [WeekDayNames] Order By [WeekDay];")},
           Column{QStringLiteral("Start Time"), QStringLiteral("Time_Start"), Kind::Time},
           Column{QStringLiteral("Finish Time"), QStringLiteral("Time_Finish"), Kind::Time},
           Column{QStringLiteral("Play Group"), QStringLiteral("Play_Group"), Kind::PickList,
                  QStringLiteral("SELECT WavGroup.Name FROM WavGroup GROUP BY WavGroup.Name ORDER BY WavGroup.Name; ")},
           Column{QStringLiteral("id"), QStringLiteral("ID"), Kind::ReadOnly}},
          this))
{}

void PlaySchedule::reload()
{
    m_grid->refresh();
}

bool PlaySchedule::CanAddEntry()
{
    // Counts every WavGroup row, with no criteria; at least one row means at least one group
    // exists.
    const long count = CommonDB::DCount(QStringLiteral("Name"), QStringLiteral("WavGroup"), {}, {}, false);
    if (count > 0)
        return true;
    AppContext::instance().prompter().box(QString::number(count));
    AppContext::instance().prompter().box(QStringLiteral("please Add A group First!"), QString(),
                                          Prompt::Icon::Information);
    return false;
}

void PlaySchedule::DeleteEntry(int gridRow)
{
    LineDeletion::DeleteLine(*m_grid, gridRow);
}

void PlaySchedule::ShowPlayGroup(int gridRow)
{
    // A null key means there is no such row, so nothing is looked up or shown.
    const QVariant key = m_grid->key(gridRow);
    if (key.isNull())
        return;
    // Reads the entry's Play_Group by its id; a null result shows no box.
    const QVariant group = CommonDB::DLookup(QStringLiteral("Play_Group"), QStringLiteral("Playlist"), false,
                                             QStringLiteral("[id] = ?;"), true, {key.toLongLong()});
    if (!group.isNull())
        AppContext::instance().prompter().box(group.toString());
}
