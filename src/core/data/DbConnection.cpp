#include "core/data/DbConnection.h"

#include "core/data/DatabaseFunctions.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>

namespace {
QString uniqueConnectionName()
{
    static std::atomic<quint64> next{0};
    return QStringLiteral("CommonDB-%1").arg(++next);
}
} // namespace

DbConnection::DbConnection(const QString &connectString)
    : m_name(uniqueConnectionName()),
      m_database(QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name))
{
    const DatabaseFunctions::OdbcLogin login = DatabaseFunctions::SplitConnectString(connectString);
    m_database.setDatabaseName(login.databaseName);
    m_database.setUserName(login.userName);
    m_database.setPassword(login.password);
}

DbConnection::~DbConnection()
{
    // The driver refuses to disconnect in the middle of a transaction and would keep the file open.
    if (m_inTransaction)
        rollback();
    m_database.close();
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

bool DbConnection::open()
{
    if (m_database.open())
        return true;
    setError(m_database.lastError());
    return false;
}

bool DbConnection::firstValue(const QString &statement, const QVariantList &values, QVariant &value)
{
    QSqlQuery query(m_database);
    if (!run(query, statement, values))
        return false;
    if (!query.next()) {
        value = QVariant();
        return fetchedAll(query);
    }
    value = query.isNull(0) ? QVariant() : query.value(0);
    return true;
}

bool DbConnection::countRows(const QString &statement, const QVariantList &values, long &count)
{
    QSqlQuery query(m_database);
    if (!run(query, statement, values))
        return false;
    count = 0;
    while (query.next())
        ++count;
    return fetchedAll(query);
}

bool DbConnection::allRows(const QString &statement, const QVariantList &values, QList<QVariantList> &rows)
{
    QSqlQuery query(m_database);
    if (!run(query, statement, values))
        return false;
    const int columns = query.record().count();
    rows.clear();
    while (query.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int column = 0; column < columns; ++column)
            row.append(query.value(column));
        rows.append(row);
    }
    return fetchedAll(query);
}

bool DbConnection::execute(const QString &statement, const QVariantList &values)
{
    QSqlQuery query(m_database);
    return run(query, statement, values);
}

bool DbConnection::eachRow(const QString &statement, const QVariantList &values,
                           const std::function<bool(const QSqlRecord &row)> &visit)
{
    QSqlQuery query(m_database);
    if (!run(query, statement, values))
        return false;
    while (query.next()) {
        if (!visit(query.record()))
            return true;
    }
    return fetchedAll(query);
}

QStringList DbConnection::tableNames() const
{
    QStringList tables = m_database.tables(QSql::Tables);
    tables.removeIf([](const QString &name) { return name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive); });
    return tables;
}

bool DbConnection::beginTransaction()
{
    m_inTransaction = m_database.transaction();
    if (m_inTransaction)
        return true;
    setError(m_database.lastError());
    return false;
}

bool DbConnection::commit()
{
    if (m_database.commit()) {
        m_inTransaction = false;
        return true;
    }
    setError(m_database.lastError());
    return false;
}

void DbConnection::rollback()
{
    // A commit that failed on a full disk may have ended the transaction in the database while the driver
    // still counts it as open, and the driver then refuses to disconnect. A fresh BEGIN gives the driver's
    // rollback a transaction to end.
    if (!m_database.rollback()) {
        QSqlQuery(QStringLiteral("BEGIN"), m_database);
        m_database.rollback();
    }
    m_inTransaction = false;
}

bool DbConnection::run(QSqlQuery &query, const QString &statement, const QVariantList &values)
{
    query.setForwardOnly(true);
    bool ok = query.prepare(statement);
    for (const QVariant &value : values)
        query.addBindValue(value);
    ok = ok && query.exec();
    if (!ok)
        setError(query.lastError());
    return ok;
}

bool DbConnection::fetchedAll(const QSqlQuery &query)
{
    // The driver ends the rows the same way when a fetch fails (a damaged file, a lock, an I/O error) as
    // after the last row; only the query's error tells the two apart.
    if (!query.lastError().isValid())
        return true;
    setError(query.lastError());
    return false;
}

void DbConnection::setError(const QSqlError &error)
{
    m_error.number = error.nativeErrorCode().toLong();
    m_error.description = error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
}
