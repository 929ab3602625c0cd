/*
 * Wraps one named QODBC connection: Connect registers it under a fresh name and opens the
 * connection string, newQuery builds queries on it, and fail records the driver's error and gives
 * false so callers can return it directly. DisConnect, also run by the destructor, closes and
 * unregisters the name, which stays empty while closed.
 */
#include "tools/sqlserver/SQL_VRD.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlResult>

#include <sql.h>
#include <sqlext.h>

namespace {

QString uniqueConnectionName()
{
    // Shared by all objects and atomic, so every Connect gets a distinct registry name
    // ("sql-vrd-0", "sql-vrd-1", …) even from several threads.
    static QAtomicInt counter;
    return QStringLiteral("sql-vrd-%1").arg(counter.fetchAndAddRelaxed(1));
}

// A value as an ODBC connection string takes it: plain when it is safe so, else between braces.
QString attributeValue(const QString &value)
{
    static const QString reserved = QStringLiteral("[]{}(),;?*=!@");
    // A leading or trailing blank also forces braces. Example: "p;w" gives "{p;w}", and "a}b"
    // gives "{a}}b}".
    const bool plain = value.trimmed() == value
                       && std::none_of(value.cbegin(), value.cend(), [](QChar c) { return reserved.contains(c); });
    if (plain)
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + quoted + QLatin1Char('}');
}

// The ODBC statement handle of a prepared query.
SQLHANDLE statementHandle(const QSqlQuery &query)
{
    const QVariant handle = query.result()->handle();
    // Null when the driver's handle is of another type; GetInfo then runs without a time-out.
    if (handle.metaType() != QMetaType::fromType<SQLHANDLE>())
        return SQL_NULL_HANDLE;
    return *static_cast<const SQLHANDLE *>(handle.constData());
}

} // namespace

SQL_VRD::SQL_VRD() = default;

SQL_VRD::~SQL_VRD()
{
    DisConnect();
}

QString SQL_VRD::ConnectionString() const
{
    const std::pair<const char *, QString> attributes[] = {
        {"DRIVER", m_driver}, {"SERVER", DataSource}, {"DATABASE", InitialCatalog},
        {"UID", UserID},      {"PWD", UserPassword},
    };
    QString text;
    for (const auto &[key, value] : attributes)
        text += QLatin1String(key) + QLatin1Char('=') + attributeValue(value) + QLatin1Char(';');
    return text;
}

bool SQL_VRD::Connect()
{
    // Drops any earlier registration first, so reconnecting never leaves a named connection
    // behind.
    DisConnect();
    m_error = {};
    m_connectionName = uniqueConnectionName();
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_connectionName);
    database.setDatabaseName(ConnectionString());
    if (database.open())
        return true;
    return fail(database.lastError());
}

bool SQL_VRD::GetRecordset(const QString &sql, QSqlQuery &rs)
{
    QSqlQuery query;
    if (!newQuery(query, false))
        return false;
    if (!query.exec(sql))
        return fail(query.lastError());
    // The driver's row count of a query is -1 until the last row is read: a fetched row decides. The rows
    // end alike after the last one and when a fetch fails; only the query's error tells the two apart.
    if (!query.next()) {
        // newQuery cleared the error, so a query that simply gave no rows leaves lastError()
        // empty.
        if (query.lastError().isValid())
            fail(query.lastError());
        return false;
    }
    rs = std::move(query);
    return true;
}

bool SQL_VRD::GetInfo(const QString &sql, QSqlQuery &rs)
{
    QSqlQuery query;
    if (!newQuery(query, true))
        return false;
    if (!query.prepare(sql))
        return fail(query.lastError());
    if (const SQLHANDLE statement = statementHandle(query))
        SQLSetStmtAttr(statement, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(InfoTimeoutSeconds)), 0);
    if (!query.exec())
        return fail(query.lastError());
    if (!query.next() && query.lastError().isValid())
        return fail(query.lastError());
    rs = std::move(query);
    return true;
}

bool SQL_VRD::UpdateIt(const QString &sql)
{
    QSqlQuery query;
    if (!newQuery(query, true))
        return false;
    return query.exec(sql) || fail(query.lastError());
}

void SQL_VRD::DisConnect()
{
    if (m_connectionName.isEmpty())
        return;
    // Fetched without opening, closed, then removed from the registry; the name is cleared last so
    // a second call returns at once.
    QSqlDatabase::database(m_connectionName, false).close();
    QSqlDatabase::removeDatabase(m_connectionName);
    m_connectionName.clear();
}

bool SQL_VRD::newQuery(QSqlQuery &query, bool forwardOnly)
{
    if (m_connectionName.isEmpty()) {
        m_error = {0, QStringLiteral("The connection is closed.")};
        return false;
    }
    m_error = {};
    query = QSqlQuery(QSqlDatabase::database(m_connectionName, false));
    // Scrollable only for GetRecordset; GetInfo and UpdateIt read forward.
    query.setForwardOnly(forwardOnly);
    return true;
}

bool SQL_VRD::fail(const QSqlError &error)
{
    // A non-numeric native code becomes 0; the database's text is preferred over the driver's.
    m_error = {error.nativeErrorCode().toLong(), error.databaseText().isEmpty() ? error.driverText() : error.databaseText()};
    return false;
}
