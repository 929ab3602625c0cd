#include "calls/dtmf/DbRows.h"

#include "core/common/AppContext.h"
#include "core/data/DbConnection.h"

QList<QVariantList> DbRows::read(const QString &statement, const QVariantList &values)
{
    DbConnection connection(AppContext::instance().ConnectString);
    QList<QVariantList> rows;
    if (!connection.open() || !connection.allRows(statement, values, rows))
        return {};
    return rows;
}
