#pragma once

#include "core/data/DbError.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>
#include <functional>

class QSqlError;
class QSqlQuery;
class QSqlRecord;

// One QODBC connection for one data-access call. Each has a name no other connection has, so calls can
// nest (the wait window runs the event loop while a call waits). Every statement runs to its end inside
// the method that runs it, so no query outlives the connection and no read lock stays behind. A
// transaction still open at the end is rolled back, so the connection always closes.
class DbConnection
{
public:
    explicit DbConnection(const QString &connectString);
    ~DbConnection();
    DbConnection(const DbConnection &) = delete;
    DbConnection &operator=(const DbConnection &) = delete;

    bool open();

    // Each read is false, with the error in lastError(), when its statement or a fetch of its rows failed.

    // The first column of the first row; a null QVariant when there is no row or the field is Null.
    bool firstValue(const QString &statement, const QVariantList &values, QVariant &value);
    bool countRows(const QString &statement, const QVariantList &values, long &count);
    // Every row, each as its column values in order.
    bool allRows(const QString &statement, const QVariantList &values, QList<QVariantList> &rows);
    bool execute(const QString &statement, const QVariantList &values);
    // Hands each row, with its field names, to `visit` until it returns false. False when the statement or
    // a fetch failed; the caller's own failure inside `visit` is the caller's to keep.
    bool eachRow(const QString &statement, const QVariantList &values,
                 const std::function<bool(const QSqlRecord &row)> &visit);
    // The user tables, in the order of the driver's catalog; the engine's own tables are left out.
    QStringList tableNames() const;

    bool beginTransaction();
    bool commit();
    void rollback();

    // The driver's error of the last step that failed.
    DbError lastError() const { return m_error; }

private:
    bool run(QSqlQuery &query, const QString &statement, const QVariantList &values);
    // False when the last fetch of the query failed rather than found no more rows.
    bool fetchedAll(const QSqlQuery &query);
    void setError(const QSqlError &error);

    QString m_name;
    QSqlDatabase m_database;
    DbError m_error;
    bool m_inTransaction = false;
};
