/*
 * Opens a new connection to the configured database for each read and returns every row of the
 * statement.
 */
#include "DbRows.h"

#include "AppContext.h"
#include "DbConnection.h"

QList<QVariantList> DbRows::read(const QString &statement, const QVariantList &values)
{
    DbConnection connection(AppContext::instance().ConnectString);
    QList<QVariantList> rows;
    // A failed open and a failed read both return an empty list, the same as a query with no rows.
    if (!connection.open() || !connection.allRows(statement, values, rows))
        return {};
    return rows;
}
