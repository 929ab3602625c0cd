#pragma once

#include "core/common/AppContext.h"
#include "core/data/DbConnection.h"

#include <QStringList>

// What the settings database holds: each row of `statement` as its values joined by "|", Null as "-".
inline QStringList StoredRows(const QString &statement)
{
    DbConnection connection(AppContext::instance().ConnectString);
    QList<QVariantList> rows;
    if (!connection.open() || !connection.allRows(statement, {}, rows))
        return {QStringLiteral("(unreadable)")};
    QStringList texts;
    for (const QVariantList &row : rows) {
        QStringList cells;
        for (const QVariant &value : row)
            cells << (value.isNull() ? QStringLiteral("-") : value.toString());
        texts << cells.join(QLatin1Char('|'));
    }
    return texts;
}
