#pragma once

#include <QString>

// A table of many rows added to a database file, with its last pages overwritten: a read of the table
// starts well and fails part way ("database disk image is malformed"), after the statement itself has
// run. Its rows are [ID] 1 to Rows with a [Text] of 200 characters; the last ones cannot be read.
namespace DamagedTable {

constexpr int Rows = 2000;

// Adds the table `name` to the file at `path` and damages it; "" when done, else why not.
QString add(const QString &path, const QString &name);

// A connection string over the file for the ODBC driver in its mode that reads each row when it is
// fetched, so that the damage shows at a fetch rather than when the statement runs.
QString fetchingConnectString(const QString &path);

} // namespace DamagedTable
