/*
 * Opens a database file through a MergeConnection and runs one statement on it: either an
 * exclusive transaction that is rolled back at once, or a VACUUM INTO that writes a compacted
 * copy. Engine failures come back as DbError values built from the query's last error.
 */
#include "tools/maintenance/SqliteFile.h"

#include "core/startup/DataFileMerge.h"

#include <QSqlError>
#include <QSqlQuery>

namespace SqliteFile {

namespace {

DbError errorOf(const QSqlQuery &query)
{
    const QSqlError error = query.lastError();
    // Prefers the database's own message text, and falls back to the driver's text when the
    // database gave none.
    return {error.nativeErrorCode().toLong(), error.databaseText().isEmpty() ? error.driverText() : error.databaseText()};
}

} // namespace

std::optional<DbError> OpenExclusive(const QString &path)
{
    MergeConnection connection(path, MergeConnection::Access::ReadWrite);
    if (std::optional<DbError> error = connection.open())
        return error;
    QSqlQuery query(connection.database());
    if (!query.exec(QStringLiteral("BEGIN EXCLUSIVE")))
        return errorOf(query);
    // Only whether the exclusive lock could be taken matters here. The rollback releases it at
    // once, and its own result is ignored.
    query.exec(QStringLiteral("ROLLBACK"));
    return std::nullopt;
}

std::optional<DbError> CompactInto(const QString &source, const QString &destination)
{
    // Read-only access is enough, because VACUUM INTO writes only the destination file.
    MergeConnection connection(source, MergeConnection::Access::ReadOnly);
    if (std::optional<DbError> error = connection.open())
        return error;
    QSqlQuery query(connection.database());
    // The destination is bound as a parameter, not pasted into the statement, so quotes in a path
    // need no escaping.
    query.prepare(QStringLiteral("VACUUM INTO ?"));
    query.addBindValue(destination);
    if (!query.exec())
        return errorOf(query);
    return std::nullopt;
}

} // namespace SqliteFile
