/*
 * Runs one select through CommonDB::Read, which supplies the connection, and collects every row
 * into a list.
 */
#include "calls/dtmf/DbRows.h"

#include "core/data/CommonDB.h"
#include "core/data/DbConnection.h"

QList<QVariantList> DbRows::read(const QString &statement, const QVariantList &values)
{
    QList<QVariantList> rows;
    if (!CommonDB::Read(QStringLiteral("Module (DbRows) Function (read)"), statement,
                        [&](DbConnection &connection) { return connection.allRows(statement, values, rows); }))
        return {};
    return rows;
}
