#include "core/startup/DataFileMerge.h"

#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/logs/Log.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace {

// The tables whose rows ship with the file and that the program never writes.
const QSet<QString> ReadOnlyTables = {QStringLiteral("functions"), QStringLiteral("weekdaynames")};

using SchemaObjects = QMap<QString, std::pair<QString, QString>>;

struct Column
{
    QString name;
    QString type;
    bool notNull = false;
    QVariant defaultValue;
    bool primaryKey = false;
};

QString failureText(const QSqlError &error)
{
    return error.nativeErrorCode() + QLatin1Char(' ') + error.text();
}

// Lets names with blanks, such as "Global Settings", be used inside built statements.
QString quoted(const QSqlDatabase &database, const QString &name)
{
    return database.driver()->escapeIdentifier(name, QSqlDriver::TableName);
}

// Whether the query ran and gave all its rows: a fetch that fails ends the rows as the last one does.
bool readWhole(const QSqlQuery &query, QString &failure)
{
    // next() gives false both at the end and on a failed step, so only the error left after the
    // loop tells them apart; a failed exec also leaves its error here.
    if (!query.lastError().isValid())
        return true;
    failure = failureText(query.lastError());
    return false;
}

// Name -> creating statement of every table or view of a file, keyed by the lower-case name.
bool schemaObjects(const QSqlDatabase &database, const QString &type, SchemaObjects &objects, QString &failure)
{
    QSqlQuery query(database);
    query.prepare(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%'"));
    query.addBindValue(type);
    if (query.exec()) {
        while (query.next())
            objects.insert(query.value(0).toString().toLower(), {query.value(0).toString(), query.value(1).toString()});
    }
    return readWhole(query, failure);
}

bool columns(const QSqlDatabase &database, const QString &table, QList<Column> &result, QString &failure)
{
    QSqlQuery query(database);
    query.prepare(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)"));
    query.addBindValue(table);
    if (query.exec()) {
        while (query.next())
            result.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toBool(),
                           query.value(3), query.value(4).toInt() == 1});
    }
    return readWhole(query, failure);
}

bool hasColumn(const QList<Column> &columns, const QString &name)
{
    return std::any_of(columns.cbegin(), columns.cend(),
                       [&](const Column &column) { return column.name.compare(name, Qt::CaseInsensitive) == 0; });
}

// Text columns compare without regard to case throughout the settings database.
QString columnDefinition(const QSqlDatabase &database, const Column &column)
{
    // Example: column Name VARCHAR(20) NOT NULL with default 'a' gives "Name" VARCHAR(20) COLLATE
    // NOCASE NOT NULL DEFAULT 'a'.
    QString definition = quoted(database, column.name) + QLatin1Char(' ') + column.type;
    const QString type = column.type.toUpper();
    // These substrings are the ones that give a column text affinity in SQLite.
    if (type.contains(QLatin1String("TEXT")) || type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")))
        definition += QStringLiteral(" COLLATE NOCASE");
    // SQLite refuses ADD COLUMN with NOT NULL and no non-null default, so NOT NULL is kept only
    // with a default. dflt_value is the default's SQL text (such as 'x' or 0) and is appended as
    // it stands.
    if (!column.defaultValue.isNull()) {
        if (column.notNull)
            definition += QStringLiteral(" NOT NULL");
        definition += QStringLiteral(" DEFAULT ") + column.defaultValue.toString();
    }
    return definition;
}

QString uniqueConnectionName()
{
    // Each MergeConnection needs its own name: adding a database under a name in use replaces that
    // connection, and the template and live files are open at the same time.
    static QAtomicInt counter;
    return QStringLiteral("orbelo-merge-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

MergeConnection::MergeConnection(const QString &path, Access access)
    : m_name(uniqueConnectionName()), m_path(path), m_access(access)
{
}

MergeConnection::~MergeConnection()
{
    // database() returns a copy that dies at the end of this statement, so this object holds no
    // handle when removeDatabase runs.
    if (QSqlDatabase::contains(m_name)) {
        database().close();
        QSqlDatabase::removeDatabase(m_name);
    }
}

std::optional<DbError> MergeConnection::open()
{
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    // The path goes as a file URI so that its mode parameter applies under QSQLITE_OPEN_URI; the
    // busy timeout waits up to 3000 ms for another process's lock instead of failing at once.
    QUrl file = QUrl::fromLocalFile(m_path);
    // mode=rw and mode=ro never create a missing file.
    file.setQuery(m_access == Access::ReadOnly ? QStringLiteral("mode=ro") : QStringLiteral("mode=rw"));
    database.setDatabaseName(file.toString(QUrl::FullyEncoded));
    database.setConnectOptions(m_access == Access::ReadOnly
                                   ? QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=3000")
                                   : QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=3000"));
    // Opening does not read the file; the first look at its schema shows whether it is a database at all.
    QSqlError error;
    if (!database.open()) {
        error = database.lastError();
    } else {
        QSqlQuery probe(database);
        // A file that is not a database still opens; it fails here, with SQLite's error.
        if (probe.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")))
            return std::nullopt;
        error = probe.lastError();
    }
    // The database's own text is preferred and the driver's is used when it is empty; a native
    // code that is not a number becomes 0.
    const QString reason = error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
    return DbError{error.nativeErrorCode().toLong(), reason + QStringLiteral(": ") + m_path};
}

void DataFileMerge::UpdatePass1(const QSqlDatabase &live, const QSqlDatabase &templateFile, bool &changed)
{
    // Copies of both handles are kept for passes 2 to 4, which take no connection.
    m_live = live;
    m_template = templateFile;
    runPass(QStringLiteral("Pass 1 (tables)"), &DataFileMerge::addMissingTables, changed);
}

void DataFileMerge::UpdatePass2(bool &changed)
{
    runPass(QStringLiteral("Pass 2 (columns)"), &DataFileMerge::addMissingColumns, changed);
}

void DataFileMerge::UpdatePass3(bool &changed)
{
    runPass(QStringLiteral("Pass 3 (rows)"), &DataFileMerge::addMissingRows, changed);
}

void DataFileMerge::UpdatePass4(bool &changed)
{
    runPass(QStringLiteral("Pass 4 (saved queries)"), &DataFileMerge::addMissingViews, changed);
}

QString DataFileMerge::ErrorLogFile() const
{
    return QFileInfo(UpdateLogFile).dir().filePath(QStringLiteral("DataBase Update Errors.txt"));
}

void DataFileMerge::runPass(const QString &name, Step step, bool &changed)
{
    // Reset first, so that a skipped or failed pass reports no change.
    changed = false;
    // Without both connections open the pass is skipped silently and does not count as an error.
    if (!m_live.isOpen() || !m_template.isOpen())
        return;
    // Lines of an earlier pass have already been logged.
    m_pendingLines.clear();
    QString failure;
    if (!m_live.transaction()) {
        failure = failureText(m_live.lastError());
    } else if ((this->*step)(failure)) {
        if (m_live.commit()) {
            // Written only after the commit, so the update log never records changes that were
            // rolled back.
            for (const QString &line : std::as_const(m_pendingLines))
                logLine(UpdateLogFile, line);
            changed = !m_pendingLines.isEmpty();
            return;
        }
        failure = failureText(m_live.lastError());
    }
    // The rollback also undoes the statements that ran before the failing one; later passes still
    // run.
    m_live.rollback();
    m_hasErrors = true;
    logLine(ErrorLogFile(), name + QStringLiteral(" failed and changed nothing: ") + failure);
}

bool DataFileMerge::addMissingTables(QString &failure)
{
    return addMissingSchemaObjects(QStringLiteral("table"), failure);
}

bool DataFileMerge::addMissingViews(QString &failure)
{
    return addMissingSchemaObjects(QStringLiteral("view"), failure);
}

bool DataFileMerge::addMissingSchemaObjects(const QString &type, QString &failure)
{
    SchemaObjects present;
    SchemaObjects wanted;
    // An object is added only when the live file has none of that type and name, ignoring case;
    // one that exists with another definition is left as it is.
    if (!schemaObjects(m_live, type, present, failure) || !schemaObjects(m_template, type, wanted, failure))
        return false;
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        if (present.contains(it.key()))
            continue;
        if (!execute(it.value().second, failure))
            return false;
        // Recorded so that pass 3 fills the new table with the template's rows.
        if (type == QLatin1String("table"))
            m_addedTables.insert(it.key());
        m_pendingLines.append(QStringLiteral("Added %1 [%2]").arg(type, it.value().first));
    }
    return true;
}

bool DataFileMerge::addMissingColumns(QString &failure)
{
    SchemaObjects liveTables;
    SchemaObjects templateTables;
    if (!schemaObjects(m_live, QStringLiteral("table"), liveTables, failure)
        || !schemaObjects(m_template, QStringLiteral("table"), templateTables, failure))
        return false;
    for (auto it = templateTables.cbegin(); it != templateTables.cend(); ++it) {
        if (!liveTables.contains(it.key()))
            continue;
        // The live file's spelling of the name is used for the live file, and the template's
        // spelling for the template.
        const QString table = liveTables.value(it.key()).first;
        QList<Column> present;
        QList<Column> wanted;
        if (!columns(m_live, table, present, failure) || !columns(m_template, it.value().first, wanted, failure))
            return false;
        for (const Column &column : std::as_const(wanted)) {
            // Extra live columns stay; only absent ones are added, at the end of the table.
            if (hasColumn(present, column.name))
                continue;
            if (!execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                             .arg(quoted(m_live, table), columnDefinition(m_live, column)),
                         failure))
                return false;
            m_pendingLines.append(QStringLiteral("Added column [%1].[%2]").arg(table, column.name));
        }
    }
    return true;
}

bool DataFileMerge::addMissingRows(QString &failure)
{
    SchemaObjects liveTables;
    if (!schemaObjects(m_live, QStringLiteral("table"), liveTables, failure))
        return false;
    // Rows of other tables are user data and are not touched; the keys are lower case, matching
    // both sets.
    for (const QString &table : liveTables.keys()) {
        if ((ReadOnlyTables.contains(table) || m_addedTables.contains(table))
            && !copyMissingRows(liveTables.value(table).first, failure))
            return false;
    }
    return true;
}

// Copies the template rows whose key the live table lacks; for a table without a key, all rows when the
// live table is empty.
bool DataFileMerge::copyMissingRows(const QString &table, QString &failure)
{
    QList<Column> present;
    QList<Column> wanted;
    if (!columns(m_live, table, present, failure) || !columns(m_template, table, wanted, failure))
        return false;
    QStringList shared;
    QString key;
    // Only columns that both tables have are copied; any other live columns get their defaults.
    for (const Column &column : std::as_const(wanted)) {
        if (!hasColumn(present, column.name))
            continue;
        shared.append(column.name);
        if (column.primaryKey)
            key = column.name;
    }
    // With no shared column there is nothing to insert.
    if (shared.isEmpty())
        return true;

    QStringList quotedColumns;
    for (const QString &column : shared)
        quotedColumns.append(quoted(m_live, column));
    const QString liveTable = quoted(m_live, table);

    QSqlQuery existing(m_live);
    // Without a key no row can be matched, so template rows go only into an empty table and a
    // table that has rows is left alone.
    if (key.isEmpty()) {
        if (!existing.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(liveTable)) || !existing.next()) {
            failure = failureText(existing.lastError());
            return false;
        }
        if (existing.value(0).toLongLong() > 0)
            return true;
    } else {
        // Prepared once, then run for each template row.
        existing.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(liveTable, quoted(m_live, key)));
    }

    QSqlQuery source(m_template);
    if (!source.exec(QStringLiteral("SELECT %1 FROM %2").arg(quotedColumns.join(QStringLiteral(", ")),
                                                            quoted(m_template, table)))) {
        failure = failureText(source.lastError());
        return false;
    }
    QSqlQuery insert(m_live);
    insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(liveTable, quotedColumns.join(QStringLiteral(", ")),
                            QStringList(shared.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
    // -1 when there is no key, so every source row is inserted.
    const int keyIndex = shared.indexOf(key);
    while (source.next()) {
        if (keyIndex >= 0) {
            existing.bindValue(0, source.value(keyIndex));
            // COUNT(*) always yields one row, so a missing row means the query failed.
            if (!existing.exec() || !existing.next()) {
                failure = failureText(existing.lastError());
                return false;
            }
            const bool found = existing.value(0).toLongLong() > 0;
            // Frees the result before the insert runs on the same connection and before the next
            // exec.
            existing.finish();
            if (found)
                continue;
        }
        for (int i = 0; i < shared.size(); ++i)
            insert.bindValue(i, source.value(i));
        if (!insert.exec()) {
            failure = failureText(insert.lastError());
            return false;
        }
        // Example: a template row with ID 7 missing from the live table gives "Added row
        // [functions] ID = 7".
        m_pendingLines.append(keyIndex >= 0 ? QStringLiteral("Added row [%1] %2 = %3")
                                                  .arg(table, key, source.value(keyIndex).toString())
                                            : QStringLiteral("Added row [%1]").arg(table));
    }
    // A failed fetch ends the loop as the last row does; this tells the two apart.
    return readWhole(source, failure);
}

bool DataFileMerge::execute(const QString &statement, QString &failure)
{
    QSqlQuery query(m_live);
    if (query.exec(statement))
        return true;
    failure = failureText(query.lastError());
    return false;
}

void DataFileMerge::logLine(const QString &file, const QString &text)
{
    // Each line begins with the clock's current time in the logs' fixed form.
    Log::AppendLine(file, {Log::DateTimeText(AppContext::instance().clock().now()), text});
}
