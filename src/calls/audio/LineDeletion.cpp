/*
 * Deletes a grid row after a Yes. The table, key field and key are read before the question,
 * because the question runs the event loop and the grid may be deleted meanwhile. The QPointer
 * keeps the grid's refresh from touching a deleted grid, while the delete still runs from the
 * copied values.
 */
#include "calls/audio/LineDeletion.h"

#include "calls/engine/EditableTableModel.h"
#include "core/common/AppContext.h"
#include "core/common/Prompter.h"
#include "core/common/StringTable.h"
#include "core/data/CommonDB.h"
#include "core/logs/Log.h"

#include <QPointer>

bool LineDeletion::DeleteLine(EditableTableModel &grid, int row)
{
    // A null key means there is no such row: nothing is asked and the result is false.
    const QVariant key = grid.key(row);
    if (key.isNull())
        return false;
    const QString table = grid.table();
    const QString keyField = grid.keyField();
    const QPointer<EditableTableModel> alive(&grid);
    const Prompt::Answer answer = AppContext::instance().prompter().message(
        {QStringLiteral("Are you shore you want to delete this LINE?"), QStringLiteral(" "), Prompt::Icon::Question,
         Prompt::Buttons::YesNo});
    if (answer != Prompt::Answer::Yes)
        return false;
    const qlonglong id = key.toLongLong();
    // The table and field names go into the statement text, and the id is bound as its parameter.
    const bool deleted =
        CommonDB::RunSql(QStringLiteral("Delete * from [%1] where [%2] = ?;").arg(table, keyField), {id});
    if (deleted)
        Log::WriteLog(LoadResString(Res::AreaDeleted) + QStringLiteral(" :") + QString::number(id));
    // The grid is read again whether or not the delete succeeded, as long as the grid still
    // exists.
    if (alive)
        alive->refresh();
    return deleted;
}
