/*
 * Builds a settings database by running bundled SQL scripts through Qt's SQLite driver into a
 * ".partial" file next to the target, then renaming that file over the target. generate creates
 * the empty file with owner-only permissions and opens a named connection on it. It then runs each
 * script from scriptsFor in order through runScript and stops at the first failure. Every failure
 * leaves its text in m_error, which errorString returns, and removes the partial file.
 */
#include "core/data/database/DatabaseGenerator.h"

#include "core/common/VersionRecord.h"
#include "core/data/database/SqlScript.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <filesystem>

namespace {
constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The schema script always runs first. Older layouts add the version-2 script, and V1 adds the
// version-1 script after that, so V1 gives schema, legacy-version-2, legacy-version-1.
QStringList scriptsFor(DatabaseGenerator::Version version)
{
    QStringList scripts{QStringLiteral(":/database/schema.sql")};
    if (version != DatabaseGenerator::Version::V2_1)
        scripts.append(QStringLiteral(":/database/legacy-version-2.sql"));
    if (version == DatabaseGenerator::Version::V1)
        scripts.append(QStringLiteral(":/database/legacy-version-1.sql"));
    return scripts;
}
} // namespace

// Only exact matches count, with no trimming, so " 2" or "2.0" give nothing.
std::optional<DatabaseGenerator::Version> DatabaseGenerator::parseVersion(const QString &text)
{
    if (text == u"1")
        return Version::V1;
    if (text == u"2")
        return Version::V2;
    if (text == QLatin1String(VersionRecord::DataVersion))
        return Version::V2_1;
    return std::nullopt;
}

bool DatabaseGenerator::generate(const QString &path, Version version)
{
    // Build beside the target and rename at the end, so a failed run never leaves half a database.
    const QString partial = path + QStringLiteral(".partial");
    // A partial file left from an earlier run is removed first, so the open below starts from an
    // empty file.
    QFile::remove(partial);
    {
        QFile file(partial);
        // The file is created here, before SQLite opens it, so it already has owner-only
        // permissions when the schema goes in.
        if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(OwnerOnly)) {
            m_error = QStringLiteral("cannot create %1: %2").arg(partial, file.errorString());
            return false;
        }
    }

    const QString connectionName = QStringLiteral("DatabaseGenerator");
    bool ok = true;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        database.setDatabaseName(partial);
        if (!database.open()) {
            m_error = database.lastError().text();
            ok = false;
        }
        // Once ok is false the remaining scripts are skipped, so m_error keeps the first failure.
        for (const QString &script : scriptsFor(version)) {
            if (ok)
                ok = runScript(connectionName, script);
        }
        database.close();
    }
    QSqlDatabase::removeDatabase(connectionName);

    std::error_code renameError;
    // The rename runs only after full success, and it replaces an existing file at path.
    if (ok)
        std::filesystem::rename(partial.toStdString(), path.toStdString(), renameError);
    if (renameError) {
        m_error = QStringLiteral("cannot replace %1: %2").arg(path, QString::fromStdString(renameError.message()));
        ok = false;
    }
    // Any failure, including a failed open or rename, deletes the partial file.
    if (!ok)
        QFile::remove(partial);
    return ok;
}

bool DatabaseGenerator::runScript(const QString &connectionName, const QString &resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("cannot read %1").arg(resource);
        return false;
    }
    QSqlDatabase database = QSqlDatabase::database(connectionName);
    // Each script runs in its own transaction. A failing statement rolls back only that script;
    // earlier scripts are already committed to the partial file, which generate then deletes.
    database.transaction();
    QSqlQuery query(database);
    for (const QString &statement : SqlScript::statements(QString::fromUtf8(file.readAll()))) {
        if (!query.exec(statement)) {
            // The message names the resource, the driver's error and the text of the failing
            // statement.
            m_error = QStringLiteral("%1: %2\n%3").arg(resource, query.lastError().text(), statement);
            // finish releases the query's statement before the transaction ends.
            query.finish();
            database.rollback();
            return false;
        }
    }
    query.finish();
    if (!database.commit()) {
        m_error = QStringLiteral("%1: %2").arg(resource, database.lastError().text());
        return false;
    }
    return true;
}
