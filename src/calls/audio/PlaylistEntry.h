#pragma once

#include "calls/engine/LookupChoices.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

class ClsDbErrHandler;

// One new row of the play schedule, as the entry window collects it.
namespace PlaylistEntry {

struct Fields
{
    qint64 id = 0;
    QVariant day; // a [WeekDayNames].[WeekDay]; Null while no day is chosen
    QString start;
    QString finish;
    QString group; // the group's name; empty while none is chosen
};

enum class Field { Day, StartTime, FinishTime, PlayGroup };

struct Refusal
{
    Field field;
    QString text;
};

// The day names by [WeekDay].
QList<LookupChoice> Days();
// The groups by [WavGroup].[ID]: a group's name once for each of its rows.
QList<LookupChoice> Groups();

// The id the new row gets: one above the largest; nothing when the lookup failed, which is counted in
// `errors` as the failure it is.
std::optional<qint64> NextId(ClsDbErrHandler &errors);

// The first field left empty, in the order day, start, finish, group; nothing when all are given. The
// times are not checked further.
std::optional<Refusal> FirstRefusal(const Fields &entry);

// Inserts the row; a time that reads as one is stored as "HH:mm:ss", any other text as typed. False
// after the writer gave up, with the message in `errors`.
bool Store(const Fields &entry, ClsDbErrHandler &errors);

} // namespace PlaylistEntry
