#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

// All rows of one select over the settings database, for the grids and lists that show a whole table.
// Like every data-access call it opens its own connection from ConnectString and closes it before it
// returns, and waits and tries again as the lookups do while the database cannot be opened or is locked.
// An empty list when the read failed for good, after a box and a general-log line that say why.
namespace DbRows {

QList<QVariantList> read(const QString &statement, const QVariantList &values = {});

} // namespace DbRows
