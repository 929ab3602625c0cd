/*
 * Tests the database helpers and the retry error handler against a temporary settings database and
 * a fixed clock. init gives each test a fresh TempSettingsDatabase and installs a FixedClock in
 * the AppContext singleton, and cleanup drops the database, so no rows carry over between tests.
 * The tests cover how connect strings split into ODBC login fields, maximum ids from empty and
 * filled tables, failed lookups that yield no value, which schedule row the clock selects, and how
 * ClsDbErrHandler numbers and logs each try. insertSchedule seeds the Playlist rows that two tests
 * read.
 */
#include "core/common/AppContext.h"
#include "core/data/ClsDbErrHandler.h"
#include "core/data/CommonDB.h"
#include "core/data/DatabaseFunctions.h"
#include "support/FixedClock.h"
#include "core/registry/ProgramSettings.h"
#include "support/TempSettingsDatabase.h"

#include <QtTest>

class DatabaseFunctionsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempSettingsDatabase> m_database;
    // Shared with AppContext, so a test can move the time after init has installed the clock.
    std::shared_ptr<FixedClock> m_clock;

    // The folder's prompter and general log record the boxes and log lines produced during a test.
    const TempProgramFolder &folder() const { return m_database->folder; }

    // The two Thursday rows meet at 12:00:00, which the boundary case relies on, and the highest
    // ID, 4, is what GetMaxPlayListID must report once these rows exist.
    void insertSchedule()
    {
        // 5 March 2026 is a Thursday: day 5 counted from Sunday = 1.
        const QString insert = QStringLiteral(
            "insert into [Playlist] ([ID],[Day],[Time_Start],[Time_Finish],[Play_Group]) values (?,?,?,?,?);");
        CommonDB::RunSql(insert, {1, 5, "08:00:00", "12:00:00", "Morning"});
        CommonDB::RunSql(insert, {2, 5, "12:00:00", "18:00:00", "Afternoon"});
        CommonDB::RunSql(insert, {3, 1, "00:00:00", "23:59:59", "Sunday"});
        CommonDB::RunSql(insert, {4, 7, "00:00:00", "23:59:59", "Saturday"});
    }

private slots:
    void init()
    {
        m_database = std::make_unique<TempSettingsDatabase>();
        // Stops the test with the folder's error text, so no test runs against an invalid
        // database.
        QVERIFY2(m_database->isValid(), qPrintable(m_database->errorString()));
        m_clock = std::make_shared<FixedClock>();
        // DatabaseFunctions takes its time from this clock rather than the system clock.
        AppContext::instance().setClock(m_clock);
    }

    // Only the database is dropped; the clock stays installed until the next init replaces it.
    void cleanup() { m_database.reset(); }

    void connectStringOfTheShippedSettings()
    {
        QCOMPARE(ProgramSettings(folder().path()).databasePassword(), QStringLiteral("tursake"));
        QCOMPARE(AppContext::instance().ConnectString, QStringLiteral("DSN=Control DATA;UID=admin;PWD=tursake;"));
        // A folder with no settings gives an empty password rather than an error.
        QCOMPARE(ProgramSettings(folder().path() + QStringLiteral("/nowhere")).databasePassword(), QString());
    }

    // The last two rows have no DSN key, so the whole string becomes the database name and user
    // and password stay empty.
    void connectStringsSplitForTheOdbcDriver_data()
    {
        QTest::addColumn<QString>("connectString");
        QTest::addColumn<QString>("databaseName");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("program's") << "DSN=Control DATA;UID=admin;PWD=tursake;" << "Control DATA" << "admin" << "tursake";
        // The password holds separator characters, so MakeConnectString must quote it well enough
        // for SplitConnectString to return exactly that text.
        QTest::newRow("braced") << DatabaseFunctions::MakeConnectString("Control DATA", "a;b}c=d") << "Control DATA"
                                << "admin" << "a;b}c=d";
        QTest::newRow("empty braces") << "DSN=X;UID={};PWD={};" << "X" << "" << "";
        QTest::newRow("driver string") << "DRIVER=SQLite3;Database=/tmp/x.db" << "DRIVER=SQLite3;Database=/tmp/x.db"
                                       << "" << "";
        QTest::newRow("bare name") << "Control DATA" << "Control DATA" << "" << "";
    }
    void connectStringsSplitForTheOdbcDriver()
    {
        QFETCH(QString, connectString);
        QFETCH(QString, databaseName);
        QFETCH(QString, user);
        QFETCH(QString, password);
        const DatabaseFunctions::OdbcLogin login = DatabaseFunctions::SplitConnectString(connectString);
        QCOMPARE(login.databaseName, databaseName);
        QCOMPARE(login.userName, user);
        QCOMPARE(login.password, password);
    }

    void maxIdsOfEmptyAndFilledTables()
    {
        // An empty table gives 0 inside the optional; std::nullopt means a failed lookup.
        QCOMPARE(DatabaseFunctions::GetMaxDTMFId(), std::optional<long>(0));
        QCOMPARE(DatabaseFunctions::GetMaxPlayListID(), std::optional<long>(0));
        CommonDB::RunSql(QStringLiteral("insert into [DTMF] ([id],[DTMF],[FunctionId],[Var]) values (?,?,?,?);"),
                         {7, "12", 2, "201"});
        insertSchedule();
        QCOMPARE(DatabaseFunctions::GetMaxDTMFId(), std::optional<long>(7));
        QCOMPARE(DatabaseFunctions::GetMaxPlayListID(), std::optional<long>(4));
    }

    void failedLookupsGiveNoId()
    {
        // Every query now fails because no data source has this name.
        AppContext::instance().ConnectString = DatabaseFunctions::MakeConnectString("No Such DATA", "tursake");
        QCOMPARE(DatabaseFunctions::GetMaxDTMFId(), std::nullopt);
        QCOMPARE(DatabaseFunctions::GetMaxPlayListID(), std::nullopt);
        QCOMPARE(DatabaseFunctions::GetCurrentPlaylistID(), std::nullopt);
        // Each of the three failed lookups shows exactly one box.
        QCOMPARE(folder().prompter().shown().size(), 3);
    }

    // An empty expected string means the lookup worked but no schedule window covers that moment.
    void currentPlaylistFollowsTheClock_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("expected");
        const QDate thursday(2026, 3, 5);
        QTest::newRow("morning") << QDateTime(thursday, QTime(9, 30)) << "1";
        QTest::newRow("afternoon") << QDateTime(thursday, QTime(14, 7, 9)) << "2";
        // Morning ends and Afternoon starts at 12:00:00, yet neither matches, so both ends of a
        // window are excluded.
        QTest::newRow("on the boundary") << QDateTime(thursday, QTime(12, 0)) << "";
        QTest::newRow("evening") << QDateTime(thursday, QTime(19, 0)) << "";
        // 8 March 2026 is a Sunday, day 1, so row 3 matches; row 4 matches 7 March, a Saturday,
        // day 7.
        QTest::newRow("sunday is 1") << QDateTime(QDate(2026, 3, 8), QTime(10, 0)) << "3";
        QTest::newRow("saturday is 7") << QDateTime(QDate(2026, 3, 7), QTime(10, 0)) << "4";
    }
    void currentPlaylistFollowsTheClock()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, expected);
        insertSchedule();
        m_clock->set(now);
        QCOMPARE(DatabaseFunctions::GetCurrentPlaylistID(), std::optional<QString>(expected));
    }

    // Both rows show the padding: the number 5 follows three spaces, while -2147467259 follows
    // two.
    void errorHandlerCountsAndLogsEachTry_data()
    {
        QTest::addColumn<long>("number");
        QTest::addColumn<QString>("expected");
        QTest::newRow("driver error") << 5L << "TRY#  1   5 database is locked";
        QTest::newRow("negative") << -2147467259L << "TRY#  1  -2147467259 database is locked";
    }
    void errorHandlerCountsAndLogsEachTry()
    {
        QFETCH(long, number);
        QFETCH(QString, expected);
        ClsDbErrHandler handler;
        QCOMPARE(handler.ErrCount(), 0L);
        QVERIFY(!handler.InTransaction() && !handler.DbOpening());
        // The label is not part of message(); it is appended to each log line after one space.
        handler.setProcedureLabel(QStringLiteral("Form (FrmAddDTMF)   Sub (BtnOk_Click) "));
        handler.CycleErrorMessage(number, QStringLiteral("database is locked"));
        QCOMPARE(handler.ErrCount(), 1L);
        QCOMPARE(handler.message(), expected);
        handler.CycleErrorMessage(number, QStringLiteral("database is locked"));
        QCOMPARE(handler.ErrCount(), 2L);
        QCOMPARE(folder().generalLogTexts().constFirst(), expected + QStringLiteral(" Form (FrmAddDTMF)   Sub (BtnOk_Click) "));
        // Each CycleErrorMessage call writes one log line, so two calls leave two lines.
        QCOMPARE(folder().generalLogTexts().size(), 2);
    }

    void errorHandlerCountsOnFromASetCount()
    {
        ClsDbErrHandler handler;
        // Seeds the counter, so the next try increments from 9.
        handler.setErrCount(9);
        QCOMPARE(handler.ErrCount(), 9L);
        handler.CycleErrorMessage(5, QStringLiteral("database is locked"));
        QCOMPARE(handler.ErrCount(), 10L);
        // The message shows the count after the increment, and a two-digit count keeps the same
        // two leading spaces.
        QCOMPARE(handler.message(), QStringLiteral("TRY#  10   5 database is locked"));
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(DatabaseFunctionsTest)
#include "tst_databasefunctions.moc"
