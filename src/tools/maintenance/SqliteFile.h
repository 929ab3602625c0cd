#pragma once

#include "core/data/DbError.h"

#include <QString>
#include <optional>

// The database engine's services on a database file named by its path; a missing file is never created.
namespace SqliteFile {

// Takes the file for this connection alone for a moment: fails while anyone else reads or writes it.
std::optional<DbError> OpenExclusive(const QString &path);

// Writes a compacted copy of `source` to the new file `destination`; an existing destination fails.
std::optional<DbError> CompactInto(const QString &source, const QString &destination);

} // namespace SqliteFile
