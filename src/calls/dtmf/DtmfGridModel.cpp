#include "calls/dtmf/DtmfGridModel.h"

#include "core/common/AppContext.h"
#include "core/common/BasicText.h"
#include "core/data/CommonDB.h"
#include "calls/dtmf/DbRows.h"
#include "core/logs/Log.h"
#include "core/common/Prompter.h"

#include <QPointer>
#include "core/common/StringTable.h"

namespace {

const char SelectRows[] =
    "Select [DTMF].[id], [DTMF].[DTMF], [Functions].[Function], [DTMF].[Var], [DTMF].[restrictions], "
    "[DTMF].[password] From [DTMF] Left Join [Functions] On [DTMF].[FunctionId] = [Functions].[Id] "
    "Order By [DTMF].[id];";

// A password shows as a mask of fixed length, so the grid tells neither it nor its length.
const QString PasswordMask = QStringLiteral("********");

QStringList gridRow(const QVariantList &values)
{
    QStringList row;
    for (const QVariant &value : values)
        row.append(value.toString());
    row[DtmfGridModel::Restrictions] =
        BasicText::TrueFalse(values.at(DtmfGridModel::Restrictions).toInt() != 0);
    if (!row.at(DtmfGridModel::Password).isEmpty())
        row[DtmfGridModel::Password] = PasswordMask;
    return row;
}

} // namespace

DtmfGridModel::DtmfGridModel(QObject *parent)
    : TextTableModel({QStringLiteral("id"), QStringLiteral("DTMF"), QStringLiteral("Function"),
                      QStringLiteral("Variables"), QStringLiteral("restrictions"), QStringLiteral("password")},
                     parent)
{
}

void DtmfGridModel::refresh()
{
    // The read may wait for the database or show its failure, with the event loop running: the grid may go.
    const QPointer<DtmfGridModel> alive(this);
    const QList<QVariantList> rows = DbRows::read(QString::fromLatin1(SelectRows));
    if (!alive)
        return;
    QList<QStringList> entries;
    for (const QVariantList &values : rows)
        entries.append(gridRow(values));
    setRows(std::move(entries));
}

bool DtmfGridModel::BtnDelDtmf(int currentRow)
{
    if (currentRow < 0 || currentRow >= rows().size())
        return false;
    const int id = rows().at(currentRow).at(Id).toInt();
    const QPointer<DtmfGridModel> alive(this); // the box runs the event loop; the window may close under it
    const Prompt::Answer answer = AppContext::instance().prompter().message(
        {QStringLiteral("Are you shore you want to delete this DTMF LINE?"), QStringLiteral(" "),
         Prompt::Icon::Question, Prompt::Buttons::YesNo});
    if (answer != Prompt::Answer::Yes)
        return false;
    const bool deleted = CommonDB::RunSql(QStringLiteral("Delete * from [DTMF] where [id] = ?;"), {id});
    if (deleted)
        Log::WriteLog(LoadResString(Res::AreaDeleted) + QStringLiteral(" :") + QString::number(id));
    if (alive)
        refresh();
    return deleted;
}
