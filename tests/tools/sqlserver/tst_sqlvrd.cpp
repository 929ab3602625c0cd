/*
 * Tests SQL_VRD, which builds an ODBC connection string from its settings and offers Connect,
 * GetRecordset, GetInfo, UpdateIt and DisConnect, keeping the last failure in lastError. Most
 * tests connect through the SQLite driver to a file in the object's temporary folder and reset a
 * two-row Calls table each time. DamagedTable supplies a database whose table read fails part way.
 * That shows a failed fetch counting as an error even though the driver ends the rows as it does
 * after the last one. Any later successful operation must clear lastError.
 */
#include "tools/sqlserver/SQL_VRD.h"

#include "support/DamagedTable.h"

#include <QSqlRecord>
#include <QSqlResult>
#include <QTemporaryDir>
#include <QtTest>

#include <sql.h>
#include <sqlext.h>

class SqlVrdTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // A connection through the SQLite driver, the database file named as the catalog.
    void connectToSqlite(SQL_VRD &server)
    {
        server.setDriver(QStringLiteral("SQLite3"));
        // The catalog setting carries the database file path.
        server.setInitialCatalog(m_dir.filePath(QStringLiteral("server.db")));
        QVERIFY2(server.Connect(), qPrintable(server.lastError().description));
        // The table survives between tests in the shared folder, so it is emptied and refilled,
        // leaving exactly IDs 1 and 2.
        QVERIFY(server.UpdateIt(QStringLiteral("CREATE TABLE IF NOT EXISTS Calls (ID INTEGER, Caller TEXT)")));
        QVERIFY(server.UpdateIt(QStringLiteral("DELETE FROM Calls")));
        QVERIFY(server.UpdateIt(QStringLiteral("INSERT INTO Calls VALUES (1, '0123'), (2, '0456')")));
    }

    // A connection over a table whose read fails part way, in the SQLite driver's mode that reads each row
    // when it is fetched. The driver takes attributes without braces: the server value, which it does not
    // use, carries the mode.
    void connectToDamagedTable(SQL_VRD &server, const QString &path)
    {
        // add returns an empty string on success and an error text otherwise.
        QCOMPARE(DamagedTable::add(path, QStringLiteral("Damaged")), QString());
        server.setDriver(QStringLiteral("SQLite3"));
        // The mode follows a semicolon in the server value and passes into the connection string
        // as it stands.
        server.setDataSource(QStringLiteral("local;StepAPI=1"));
        server.setInitialCatalog(path);
        QVERIFY2(server.Connect(), qPrintable(server.lastError().description));
    }

private slots:
    void theConnectionStringQuotesAwkwardValues_data()
    {
        // Values with a semicolon, comma, equals sign, brace or blank at either end are wrapped in
        // braces, and each closing brace inside is doubled. So "a}b;" becomes "{a}}b;}" and "{x}"
        // becomes "{{x}}}". Blanks inside a value ("ad min") and backslashes need no braces.
        QTest::addColumn<QStringList>("settings"); // server, database, user, password
        QTest::addColumn<QString>("text");
        // Empty settings still give every key, each with an empty value.
        QTest::newRow("empty") << QStringList{"", "", "", ""} << "DRIVER=FreeTDS;SERVER=;DATABASE=;UID=;PWD=;";
        QTest::newRow("plain") << QStringList{"sql01\\CALLS", "VRD", "admin", "secret"}
                               << "DRIVER=FreeTDS;SERVER=sql01\\CALLS;DATABASE=VRD;UID=admin;PWD=secret;";
        QTest::newRow("semicolon in the password")
            << QStringList{"sql01", "VRD", "admin", "se;DATABASE=master"}
            << "DRIVER=FreeTDS;SERVER=sql01;DATABASE=VRD;UID=admin;PWD={se;DATABASE=master};";
        QTest::newRow("closing brace doubled") << QStringList{"sql01", "VRD", "admin", "a}b;"}
                                               << "DRIVER=FreeTDS;SERVER=sql01;DATABASE=VRD;UID=admin;PWD={a}}b;};";
        QTest::newRow("blanks at the ends") << QStringList{"sql01", " VRD ", "ad min", "pw"}
                                            << "DRIVER=FreeTDS;SERVER=sql01;DATABASE={ VRD };UID=ad min;PWD=pw;";
        QTest::newRow("reserved characters") << QStringList{"sql01,1433", "VRD", "a=b", "{x}"}
                                             << "DRIVER=FreeTDS;SERVER={sql01,1433};DATABASE=VRD;UID={a=b};PWD={{x}}};";
    }
    void theConnectionStringQuotesAwkwardValues()
    {
        QFETCH(QStringList, settings);
        QFETCH(QString, text);
        SQL_VRD server;
        server.setDataSource(settings.at(0));
        server.setInitialCatalog(settings.at(1));
        server.setUserID(settings.at(2));
        server.setUserPassword(settings.at(3));
        // ConnectionString is built from the settings alone; no connection is opened.
        QCOMPARE(server.ConnectionString(), text);
    }

    void noServerNoConnection()
    {
        SQL_VRD server;
        // With no data source set, Connect fails with a description, and the query calls fail
        // without a connection.
        QVERIFY(!server.Connect());
        QVERIFY(!server.lastError().description.isEmpty());
        QSqlQuery rs;
        QVERIFY(!server.GetRecordset(QStringLiteral("SELECT 1"), rs));
        QVERIFY(!server.UpdateIt(QStringLiteral("DELETE FROM Calls")));
    }

    void aQueryWithRowsGivesItsRecordSet()
    {
        SQL_VRD server;
        connectToSqlite(server);
        QSqlQuery rs;
        // On success the record set already stands on its first row, so Caller reads "0123"
        // without a call to next.
        QVERIFY(server.GetRecordset(QStringLiteral("SELECT ID, Caller FROM Calls ORDER BY ID"), rs));
        QVERIFY(rs.isValid());
        QCOMPARE(rs.value(1).toString(), QStringLiteral("0123"));
        QVERIFY(rs.next());
        QCOMPARE(rs.value(0).toInt(), 2);
        QVERIFY(!rs.next());
    }

    void aQueryWithoutRowsLeavesTheRecordSetAlone()
    {
        SQL_VRD server;
        connectToSqlite(server);
        QSqlQuery rs;
        QVERIFY(server.GetRecordset(QStringLiteral("SELECT ID FROM Calls WHERE ID = 1"), rs));
        // A query that returns no rows gives false and leaves rs on its earlier result, which
        // still reads ID 1.
        QVERIFY(!server.GetRecordset(QStringLiteral("SELECT ID FROM Calls WHERE ID = 99"), rs));
        QCOMPARE(rs.value(0).toInt(), 1);
        // A query that fails also returns false, but unlike an empty result it sets lastError.
        QVERIFY(!server.GetRecordset(QStringLiteral("SELECT nonsense FROM nowhere"), rs));
        QVERIFY(!server.lastError().description.isEmpty());
    }

    void aLaterSuccessClearsTheError_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("Connect") << "Connect";
        QTest::newRow("GetRecordset") << "GetRecordset";
        QTest::newRow("GetInfo") << "GetInfo";
        QTest::newRow("UpdateIt") << "UpdateIt";
    }
    void aLaterSuccessClearsTheError()
    {
        QFETCH(QString, operation);
        SQL_VRD server;
        connectToSqlite(server);
        // A failing statement sets the error first; each of the four operations must then reset
        // both number and description.
        QVERIFY(!server.UpdateIt(QStringLiteral("DELETE FROM nowhere")));
        QVERIFY(!server.lastError().description.isEmpty());

        QSqlQuery rs;
        const QString query = QStringLiteral("SELECT ID FROM Calls");
        if (operation == QLatin1String("Connect"))
            QVERIFY(server.Connect());
        else if (operation == QLatin1String("GetRecordset"))
            QVERIFY(server.GetRecordset(query, rs));
        else if (operation == QLatin1String("GetInfo"))
            QVERIFY(server.GetInfo(query, rs));
        else
            QVERIFY(server.UpdateIt(QStringLiteral("DELETE FROM Calls")));
        QCOMPARE(server.lastError().number, 0);
        QCOMPARE(server.lastError().description, QString());
    }

    // The driver ends the rows alike after the last one and when a fetch fails; a failed fetch is an error.
    void aFailedFetchIsAnError_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("firstId"); // of the record set's row; 0 for none
        QTest::addColumn<bool>("failed");
        const QString none = QStringLiteral("SELECT [ID] FROM [Damaged] WHERE [ID] < 0");
        // The first row is the table's last, in its damaged pages.
        const QString damaged = QStringLiteral("SELECT [ID] FROM [Damaged] ORDER BY [ID] DESC");
        // Read a row at a time, the first row comes before the damage; the scrollable cursor of GetRecordset
        // reads all rows when its query runs, so it gets rows of the good pages only.
        const QString good = QStringLiteral("SELECT [ID] FROM [Damaged] ORDER BY [ID]");
        const QString goodPages = QStringLiteral("SELECT [ID] FROM [Damaged] WHERE [ID] <= 10 ORDER BY [ID]");
        // Trace: with no rows GetRecordset returns false but GetInfo true, neither with an error.
        // On the damaged first row both fail with "malformed". On good rows both stand on ID 1.
        QTest::newRow("GetRecordset: no rows") << "GetRecordset" << none << false << 0 << false;
        QTest::newRow("GetRecordset: the read fails") << "GetRecordset" << damaged << false << 0 << true;
        QTest::newRow("GetRecordset: a good row") << "GetRecordset" << goodPages << true << 1 << false;
        QTest::newRow("GetInfo: no rows") << "GetInfo" << none << true << 0 << false;
        QTest::newRow("GetInfo: first fetch fails") << "GetInfo" << damaged << false << 0 << true;
        QTest::newRow("GetInfo: a good row") << "GetInfo" << good << true << 1 << false;
    }
    void aFailedFetchIsAnError()
    {
        QFETCH(QString, operation);
        QFETCH(QString, sql);
        QFETCH(bool, result);
        QFETCH(int, firstId);
        QFETCH(bool, failed);
        QTemporaryDir dir;
        SQL_VRD server;
        connectToDamagedTable(server, dir.filePath(QStringLiteral("damaged.db")));

        QSqlQuery rs;
        // Either call fills the same rs, so one set of checks covers both.
        QCOMPARE(operation == QLatin1String("GetRecordset") ? server.GetRecordset(sql, rs) : server.GetInfo(sql, rs),
                 result);
        const QString error = server.lastError().description;
        QCOMPARE(error.isEmpty(), !failed);
        QVERIFY2(!failed || error.contains(QStringLiteral("malformed")), qPrintable(error));
        // rs is active only after a call that succeeded without error, so GetRecordset with no
        // rows leaves it inactive while GetInfo leaves it active.
        QCOMPARE(rs.isActive(), !failed && result);
        // A record set without a current row counts as 0, matching the firstId of the no-row
        // cases.
        QCOMPARE(rs.isValid() ? rs.value(0).toInt() : 0, firstId);
    }

    void getInfoRunsWithItsTimeOut()
    {
        SQL_VRD server;
        connectToSqlite(server);
        QSqlQuery rs;
        // GetInfo also leaves rs on its first row: the count of 2.
        QVERIFY(server.GetInfo(QStringLiteral("SELECT count(*) FROM Calls"), rs));
        QCOMPARE(rs.value(0).toInt(), 2);
        // The time-out goes onto the ODBC statement handle; the SQLite driver accepts it but keeps none.
        QCOMPARE(rs.result()->handle().metaType(), QMetaType::fromType<SQLHANDLE>());
        // GetInfo also runs a statement without a result set and returns true, leaving no current
        // row.
        QVERIFY(server.GetInfo(QStringLiteral("DELETE FROM Calls WHERE ID = 1"), rs));
        QVERIFY(!rs.isValid());
        // After ID 1 was deleted, the only remaining row is ID 2.
        QVERIFY(server.GetRecordset(QStringLiteral("SELECT ID FROM Calls"), rs));
        QCOMPARE(rs.value(0).toInt(), 2);
    }

    void disconnectedItRunsNothing()
    {
        SQL_VRD server;
        connectToSqlite(server);
        server.DisConnect();
        QVERIFY(!server.UpdateIt(QStringLiteral("DELETE FROM Calls")));
        // A second DisConnect runs on an already closed connection and must simply return.
        server.DisConnect();
    }
};

QTEST_GUILESS_MAIN(SqlVrdTest)
#include "tst_sqlvrd.moc"
