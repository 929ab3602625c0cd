#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

// All rows of one select over the settings database, for the grids and lists that show a whole table.
// Like every data-access call it opens its own connection from ConnectString and closes it before it
// returns. An empty list when the database could not be read.
namespace DbRows {

QList<QVariantList> read(const QString &statement, const QVariantList &values = {});

} // namespace DbRows
