/*
 * Each instance owns a QSQLITE connection registered under a name made from its address. Every
 * call looks the connection up by that name, and the destructor removes it. The constructor does
 * not keep the result of open, so a failed open shows up as errors from run, rows or value.
 */
#include "support/DirectDatabase.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

DirectDatabase::DirectDatabase(const QString &path) : m_name(QStringLiteral("direct-%1").arg(quintptr(this)))
{
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    database.setDatabaseName(path);
    database.open();
}

DirectDatabase::~DirectDatabase()
{
    QSqlDatabase::database(m_name, false).close();
    QSqlDatabase::removeDatabase(m_name);
}

QString DirectDatabase::run(const QStringList &statements)
{
    QSqlQuery query(QSqlDatabase::database(m_name, false));
    for (const QString &statement : statements) {
        // Stops at the first failure; the statements before it stay applied.
        if (!query.exec(statement))
            return statement + QStringLiteral(": ") + query.lastError().text();
    }
    return {};
}

QStringList DirectDatabase::rows(const QString &query)
{
    QSqlQuery select(QSqlDatabase::database(m_name, false));
    QStringList rows;
    if (!select.exec(query))
        return {select.lastError().text()};
    while (select.next()) {
        QStringList fields;
        for (int field = 0; field < select.record().count(); ++field)
            fields.append(select.value(field).toString());
        rows.append(fields.join(u'|'));
    }
    return rows;
}

QVariant DirectDatabase::value(const QString &query)
{
    QSqlQuery select(QSqlDatabase::database(m_name, false));
    // The result is a null QVariant both when the query fails and when it returns no row.
    return select.exec(query) && select.next() ? select.value(0) : QVariant();
}
