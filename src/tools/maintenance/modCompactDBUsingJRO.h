#pragma once

#include <QString>

namespace modCompactDBUsingJRO {

// Compacts the database prefix + source into the new file destination and renames that over source
// (prefix is the head of an ODBC connection string, such as "DRIVER=SQLite3;NoCreat=1;Database=").
// A failure shows a box and gives false; source then stays as it was.
bool CompactDatabaseJRO(const QString &prefix, const QString &source, const QString &destination);

} // namespace modCompactDBUsingJRO
