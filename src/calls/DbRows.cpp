#include "DbRows.h"

#include "AppContext.h"
#include "DatabaseFunctions.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>

namespace DbRows {

namespace {

QString uniqueConnectionName()
{
    static std::atomic<quint64> next{0};
    return QStringLiteral("DbRows-%1").arg(++next);
}

QList<QVariantList> readOver(QSqlDatabase &database, const QString &statement, const QVariantList &values)
{
    QList<QVariantList> rows;
    if (!database.open())
        return rows;
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        return rows;
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        return rows;
    while (query.next()) {
        QVariantList row;
        for (int column = 0; column < query.record().count(); ++column)
            row.append(query.value(column));
        rows.append(row);
    }
    return rows;
}

} // namespace

QList<QVariantList> read(const QString &statement, const QVariantList &values)
{
    const QString name = uniqueConnectionName();
    QList<QVariantList> rows;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        const DatabaseFunctions::OdbcLogin login =
            DatabaseFunctions::SplitConnectString(AppContext::instance().ConnectString);
        database.setDatabaseName(login.databaseName);
        database.setUserName(login.userName);
        database.setPassword(login.password);
        rows = readOver(database, statement, values);
        database.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

} // namespace DbRows
