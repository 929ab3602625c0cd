/*
 * Compacts a database with SQLite's VACUUM INTO and swaps the copy in; compact gives the first
 * error as a DbError, which CompactDatabaseJRO shows in a box.
 */
#include "tools/maintenance/modCompactDBUsingJRO.h"

#include "core/common/AppContext.h"
#include "core/common/GenPurp.h"
#include "core/common/Prompter.h"
#include "core/data/DbConnection.h"

#include <QFileInfo>

namespace modCompactDBUsingJRO {

namespace {

// VACUUM INTO writes the compacted copy; the source is opened through the connection text.
std::optional<DbError> compact(const QString &prefix, const QString &source, const QString &destination)
{
    // Checked first so a missing source fails with its own error (53) before any connection is
    // opened.
    if (!QFileInfo(source).isFile())
        return DbError{53, QStringLiteral("File not found")};
    DbConnection connection(prefix + source);
    // The destination is bound as a parameter rather than spliced into the SQL.
    if (!connection.open() || !connection.execute(QStringLiteral("VACUUM INTO ?"), {destination}))
        return connection.lastError();
    QString failure;
    // Only a finished copy replaces source; a failed rename reports 75 with its reason.
    if (!GenPurp::RenameOver(destination, source, failure))
        return DbError{75, failure};
    return std::nullopt;
}

} // namespace

bool CompactDatabaseJRO(const QString &prefix, const QString &source, const QString &destination)
{
    const std::optional<DbError> error = compact(prefix, source, destination);
    if (!error)
        return true;
    AppContext::instance().prompter().box(
        QStringLiteral("Could not compact database '") + source + QStringLiteral("'. "),
        QStringLiteral("Error: ") + QString::number(error->number) + QLatin1Char(' ') + error->description,
        Prompt::Icon::Exclamation);
    return false;
}

} // namespace modCompactDBUsingJRO
