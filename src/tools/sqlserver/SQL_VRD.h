#pragma once

#include "core/data/DbError.h"

#include <QSqlQuery>
#include <QString>

// One connection to a SQL Server database through ODBC with the FreeTDS driver (Debian's tdsodbc):
// queries into record sets, statements with or without a result. Errors are not caught: every
// operation reports failure by its result, with the driver's error in lastError() until the next
// operation.
//
// The connection string, each value between braces when it holds a character that ODBC reserves
// ([]{}(),;?*=!@) or blanks at its ends, a "}" inside doubled:
//     DRIVER=FreeTDS;SERVER=<DataSource>;DATABASE=<InitialCatalog>;UID=<UserID>;PWD=<UserPassword>;
// It carries the password, so it is never logged or shown.
class SQL_VRD
{
public:
    // Seconds that GetInfo gives a statement.
    static constexpr int InfoTimeoutSeconds = 60;

    SQL_VRD();
    ~SQL_VRD();
    SQL_VRD(const SQL_VRD &) = delete;
    SQL_VRD &operator=(const SQL_VRD &) = delete;

    void setDataSource(const QString &server) { DataSource = server; }
    void setInitialCatalog(const QString &database) { InitialCatalog = database; }
    void setUserID(const QString &user) { UserID = user; }
    void setUserPassword(const QString &password) { UserPassword = password; }
    // The ODBC driver by its name in odbcinst.ini; "FreeTDS" unless told otherwise.
    void setDriver(const QString &driver) { m_driver = driver; }

    QString ConnectionString() const;

    bool Connect();
    // Runs a query; when it gives at least one row, `rs` becomes its record set, positioned on the first
    // row, and the result is true. Else false, `rs` unchanged; lastError() is empty when the query simply
    // gave no rows and holds the driver's error when the query or its first fetch failed.
    bool GetRecordset(const QString &sql, QSqlQuery &rs);
    // Runs a statement with a time-out of InfoTimeoutSeconds; `rs` becomes what it returned, positioned
    // on the first row (not valid when there is none). A failed first fetch fails it, `rs` unchanged.
    bool GetInfo(const QString &sql, QSqlQuery &rs);
    // Runs a statement and drops any result.
    bool UpdateIt(const QString &sql);
    void DisConnect();

    DbError lastError() const { return m_error; }

private:
    // A new query on the open connection, the last error cleared; false when the connection is closed.
    bool newQuery(QSqlQuery &query, bool forwardOnly);
    bool fail(const QSqlError &error);

    QString DataSource;
    QString InitialCatalog;
    QString UserID;
    QString UserPassword;
    QString m_driver = QStringLiteral("FreeTDS");
    QString m_connectionName; // SqlConnection: empty while closed
    DbError m_error;
};
