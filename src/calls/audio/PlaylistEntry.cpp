/*
 * Helpers for the play-schedule entry window: the two lookup lists for its choosers, the id a new
 * [Playlist] row gets, a check for the first empty field, and the insert itself. NextId and Store
 * report their failures through the caller's ClsDbErrHandler, so one handler gathers the messages
 * of one entry. The window is expected to check FirstRefusal before it calls Store, since Store
 * writes whatever the fields hold.
 */
#include "calls/audio/PlaylistEntry.h"

#include "calls/engine/TimeOfDay.h"
#include "core/common/RuntimeError.h"
#include "core/data/ClsDbErrHandler.h"
#include "core/data/DatabaseFunctions.h"
#include "core/data/RowWriter.h"

namespace PlaylistEntry {

QList<LookupChoice> Days()
{
    return LookupChoices::read(QStringLiteral(
        "SELECT WeekDayNames.WeekDay, WeekDayNames.DayName FROM WeekDayNames ORDER BY WeekDayNames.WeekDay;"));
}

QList<LookupChoice> Groups()
{
    return LookupChoices::read(QStringLiteral("SELECT WavGroup.ID, WavGroup.Name FROM WavGroup ORDER BY WavGroup.ID;"));
}

std::optional<qint64> NextId(ClsDbErrHandler &errors)
{
    // The new id is the largest [Playlist] id plus one, so ids grow by one per entry, e.g. a
    // largest id of 41 gives 42.
    const std::optional<long> maxId = DatabaseFunctions::GetMaxPlayListID();
    if (!maxId) {
        // A failed lookup gave Null where a number was wanted.
        errors.CycleErrorMessage(RuntimeErrors::InvalidUseOfNull.number, RuntimeErrors::InvalidUseOfNull.description);
        return std::nullopt;
    }
    // The value is widened to qint64 before the addition, so adding one to the largest long cannot
    // overflow.
    return qint64(*maxId) + 1;
}

// Only emptiness is tested: a day that is not Null passes, and times such as "abc" pass and are
// stored as typed.
std::optional<Refusal> FirstRefusal(const Fields &entry)
{
    if (entry.day.isNull())
        return Refusal{Field::Day, QStringLiteral("Please Select a day.")};
    if (entry.start.isEmpty())
        return Refusal{Field::StartTime, QStringLiteral("Please enter a Start Time!")};
    if (entry.finish.isEmpty())
        return Refusal{Field::FinishTime, QStringLiteral("Please enter a Finish Time!")};
    if (entry.group.isEmpty())
        return Refusal{Field::PlayGroup, QStringLiteral("Please Select a Play Group!")};
    return std::nullopt;
}

bool Store(const Fields &entry, ClsDbErrHandler &errors)
{
    // A batch of one statement; the bound values follow the column list order, and each time is
    // stored in its normalised form when TimeOfDay::text reads it, otherwise as typed.
    return RowWriter::Write(
        {{QStringLiteral("Insert into [Playlist] ([ID], [Day], [Time_Start], [Time_Finish], [Play_Group]) "
                         "values (?, ?, ?, ?, ?);"),
          {entry.id, entry.day, TimeOfDay::text(entry.start).value_or(entry.start),
           TimeOfDay::text(entry.finish).value_or(entry.finish), entry.group}}},
        errors);
}

} // namespace PlaylistEntry
