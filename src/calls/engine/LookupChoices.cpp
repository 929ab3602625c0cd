/*
 * Turns each non-empty row that a statement returns into a drop-down choice.
 */
#include "calls/engine/LookupChoices.h"

#include "calls/dtmf/DbRows.h"

QList<LookupChoice> LookupChoices::read(const QString &statement)
{
    QList<LookupChoice> choices;
    for (const QVariantList &row : DbRows::read(statement)) {
        if (!row.isEmpty())
            choices.append({row.constFirst(), row.value(row.size() > 1 ? 1 : 0).toString()});
    }
    return choices;
}
