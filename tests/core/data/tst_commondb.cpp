/*
 * Checks CommonDB's lookup and write helpers (DLookup, DlookupString, DCount, RunSql) against a
 * fresh database in a temporary program folder, reached through a temporary data source. init
 * builds both for each test. The folder's scripted prompter and general log record every box and
 * log line. RecordedWindows counts the wait windows shown while the database cannot be reached.
 * The tests cover shipped rows, null rules, blank names, quoted values, the form of error boxes
 * and log lines, retries on a missing or locked database, calls nested during a wait, the cleanup
 * after a full disk, and the statements other screens run.
 */
#include "core/common/AppContext.h"
#include "core/data/CommonDB.h"
#include "core/data/DatabaseFunctions.h"
#include "support/DamagedTable.h"
#include "support/DatabaseLock.h"
#include "support/DirectDatabase.h"
#include "core/data/DbConnection.h"
#include "support/FileSizeLimit.h"
#include "support/TempDataSource.h"
#include "support/TempProgramFolder.h"
#include "support/RecordedWindows.h"

#include <QtTest>
#include <optional>

namespace {
// Picks the helper that runProcedure calls, so one data row can send each helper through the same
// failure.
enum class Procedure { DLookup, DlookupString, DCount, RunSql };
// The two ways the tests make the database unreachable: a data source name that does not exist, or
// an exclusive lock held by another connection.
enum class Unreachable { MissingDataSource, LockedDatabase };

// A connect string for a data source name that TempDataSource never creates, so every open through
// it fails.
QString connectStringOfMissingSource()
{
    return DatabaseFunctions::MakeConnectString(QStringLiteral("No Such DATA"), QStringLiteral("tursake"));
}
} // namespace

class CommonDBTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempProgramFolder> m_folder;
    // Built on m_folder, so cleanup resets it first.
    std::unique_ptr<TempDataSource> m_dataSource;

    ScriptedPrompter &prompter() { return m_folder->prompter(); }
    QStringList log() const { return m_folder->generalLogTexts(); }

    // Every branch reads or writes field in [Global Settings]. Passing "Nope" makes the statement
    // itself fail. Passing the real column "Server" lets the unreachable tests fail on the
    // connection instead.
    void runProcedure(Procedure procedure, const QString &field)
    {
        switch (procedure) {
        case Procedure::DLookup:
            CommonDB::DLookup(field, QStringLiteral("Global Settings"), false);
            break;
        case Procedure::DlookupString:
            CommonDB::DlookupString(field, QStringLiteral("Global Settings"), QString(), QString(), false);
            break;
        case Procedure::DCount:
            CommonDB::DCount(field, QStringLiteral("Global Settings"), QString(), QVariant(), false);
            break;
        case Procedure::RunSql:
            // The value is bound to the ?, so the logged QUERY text keeps only the placeholder.
            CommonDB::RunSql(QStringLiteral("update [Global Settings] set [%1] = ?;").arg(field), {QStringLiteral("x")});
            break;
        }
    }

private slots:
    void init()
    {
        // A new folder and data source for each test, so rows written by one test never reach the
        // next.
        m_folder = std::make_unique<TempProgramFolder>();
        QVERIFY2(m_folder->isValid(), qPrintable(m_folder->errorString()));
        m_dataSource = std::make_unique<TempDataSource>(*m_folder);
        QVERIFY2(m_dataSource->isValid(), qPrintable(m_dataSource->errorString()));
        // These AppContext fields belong to a process-wide instance, so each test starts them from
        // the same values.
        AppContext::instance().LogSource = QStringLiteral("STARTUP");
        AppContext::instance().LogOperator = QStringLiteral("None");
    }

    void cleanup()
    {
        // The data source goes first because it depends on the folder.
        m_dataSource.reset();
        m_folder.reset();
    }

    void lookupsReadTheShippedRows_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("version") << "Version" << "Global Settings" << "" << QVariantList{} << QVariant("2.1");
        // Field and table names match whatever their case.
        QTest::newRow("names ignore case") << "version" << "global settings" << "" << QVariantList{} << QVariant("2.1");
        QTest::newRow("ring row") << "ExtSelect" << "RingExt" << "[ID] = ?;" << QVariantList{9} << QVariant(0);
        QTest::newRow("function") << "Function" << "Functions" << "[Id] = ?;" << QVariantList{4} << QVariant("Line Out");
        // Criteria take bound values: [WeekDay] = 1 finds "Sunday".
        QTest::newRow("sunday is 1") << "DayName" << "WeekDayNames" << "[WeekDay] = ?;" << QVariantList{1}
                                     << QVariant("Sunday");
        // Text comparisons in criteria ignore case: "none" finds the row with ID 1.
        QTest::newRow("text ignores case") << "ID" << "WavDirectory" << "[FileName] = ?;" << QVariantList{"none"}
                                           << QVariant(1);
        // No matching row, with nulls not allowed and no text wanted, gives 0.
        QTest::newRow("no row: 0") << "ID" << "WavDirectory" << "[FileName] = ?;" << QVariantList{"x.wav"}
                                   << QVariant(0);
    }
    void lookupsReadTheShippedRows()
    {
        QFETCH(QString, field);
        QFETCH(QString, table);
        QFETCH(QString, criteria);
        QFETCH(QVariantList, values);
        QFETCH(QVariant, expected);
        // Results are compared as strings, so 0 and "0" count as equal whatever type the driver
        // hands back.
        QCOMPARE(CommonDB::DLookup(field, table, false, criteria, false, values).toString(), expected.toString());
        QCOMPARE(prompter().shown().size(), 0);
    }

    void dlookupNullRule_data()
    {
        QTest::addColumn<bool>("nullAllowed");
        QTest::addColumn<bool>("asText");
        QTest::addColumn<QVariant>("expected");
        // MaxOfId of MaxDTMFId is null here, because the shipped DTMF table is empty (the "dtmf
        // grid" row counts 0). The flags decide what the null becomes: kept as null, 0 as a
        // number, or an empty string as text.
        QTest::newRow("null allowed") << true << false << QVariant();
        QTest::newRow("as number") << false << false << QVariant(0);
        QTest::newRow("as text") << false << true << QVariant(QString());
    }
    void dlookupNullRule()
    {
        QFETCH(bool, nullAllowed);
        QFETCH(bool, asText);
        QFETCH(QVariant, expected);
        const QVariant value = CommonDB::DLookup(QStringLiteral("MaxOfId"), QStringLiteral("MaxDTMFId"), nullAllowed,
                                                 QString(), asText);
        // Null and type are checked apart from the value, so neither a null nor a text result can
        // stand in for the number 0.
        QCOMPARE(value.isNull(), expected.isNull());
        QCOMPARE(value.typeId(), expected.typeId());
        QCOMPARE(value, expected);
    }

    void blankNamesTouchNoDatabase()
    {
        // Any database access through this connect string would fail with waits and a box. None
        // happen, so blank field or table names return their neutral result before connecting.
        AppContext::instance().ConnectString = connectStringOfMissingSource();
        RecordedWindows waits;
        QVERIFY(CommonDB::DLookup(QStringLiteral("  "), QStringLiteral("RingExt"), false).isNull());
        QVERIFY(CommonDB::DLookup(QStringLiteral("ID"), QString(), false, QString(), true).isNull());
        QCOMPARE(CommonDB::DlookupString(QString(), QStringLiteral("RingExt"), QString(), QString(), false), QString());
        // DCount returns a long, hence 0L.
        QCOMPARE(CommonDB::DCount(QStringLiteral("ID"), QStringLiteral(" "), QString(), QVariant(), false), 0L);
        QCOMPARE(waits.waitCount(), 0);
        QCOMPARE(prompter().shown().size(), 0);
    }

    void dlookupStringAndDCountForms()
    {
        // IDs 0 and 5 get different Ext values, so a keyed lookup and an unkeyed one can be told
        // apart.
        CommonDB::RunSql(QStringLiteral("Update [RingExt] set [Ext] = ? where [ID] = ?;"), {QStringLiteral("201"), 0});
        CommonDB::RunSql(QStringLiteral("Update [RingExt] set [Ext] = ? where [ID] = ?;"), {QStringLiteral("202"), 5});
        const QString ringExt = QStringLiteral("RingExt");
        // With the key used, Ext = "202" selects the row with ID 5.
        QCOMPARE(CommonDB::DlookupString(QStringLiteral("ID"), ringExt, QStringLiteral("Ext"), QStringLiteral("202"), true),
                 QStringLiteral("5"));
        // Without the key (or with an empty one) the first row answers.
        QCOMPARE(CommonDB::DlookupString(QStringLiteral("Ext"), ringExt, QStringLiteral("Ext"), QStringLiteral("202"), false),
                 QStringLiteral("201"));
        QCOMPARE(CommonDB::DlookupString(QStringLiteral("Ext"), ringExt, QStringLiteral("Ext"), QString(), true),
                 QStringLiteral("201"));
        // A key value no row has gives an empty string.
        QCOMPARE(CommonDB::DlookupString(QStringLiteral("ID"), ringExt, QStringLiteral("Ext"), QStringLiteral("999"), true),
                 QString());

        // Without a key field, the value "ignored" plays no part and all 10 RingExt rows count.
        QCOMPARE(CommonDB::DCount(QStringLiteral("id"), ringExt, QString(), QStringLiteral("ignored"), true), 10L);
        // The flag set to true compares the value as text: only the row with Ext "202" counts.
        QCOMPARE(CommonDB::DCount(QStringLiteral("id"), ringExt, QStringLiteral("Ext"), QStringLiteral("202"), true), 1L);
        // The flag set to false compares as a number. All 10 rows count, so every shipped
        // ExtSelect is 0.
        QCOMPARE(CommonDB::DCount(QStringLiteral("id"), ringExt, QStringLiteral("ExtSelect"), 0, false), 10L);
        // The optional last argument names the connect string to use; here it is the same one the
        // context holds.
        QCOMPARE(CommonDB::DCount(QStringLiteral("id"), ringExt, QStringLiteral("ID"), 3, false,
                                  AppContext::instance().ConnectString),
                 1L);
        QCOMPARE(prompter().shown().size(), 0);
    }

    void quoteIsStoredAndFoundIntact()
    {
        // The single and double quotes go through bound values, so they need no escaping and come
        // back unchanged.
        const QString name = QStringLiteral("O'Brien's \"hold\" music.wav");
        CommonDB::RunSql(QStringLiteral("insert into [WavDirectory] ([FileName]) values (?);"), {name});
        const QVariant id = CommonDB::DLookup(QStringLiteral("ID"), QStringLiteral("WavDirectory"), false,
                                              QStringLiteral("[FileName] = ?;"), false, {name});
        // The shipped WavDirectory has two rows, so the new row's ID is above 2.
        QVERIFY(id.toInt() > 2);
        QCOMPARE(CommonDB::DlookupString(QStringLiteral("FileName"), QStringLiteral("WavDirectory"), QStringLiteral("ID"),
                                         id.toString(), true),
                 name);
        QCOMPARE(CommonDB::DCount(QStringLiteral("ID"), QStringLiteral("WavDirectory"), QStringLiteral("FileName"), name,
                                  true),
                 1L);
        // The "Delete *" form is accepted, and the count drops to 0 afterwards.
        CommonDB::RunSql(QStringLiteral("Delete * from [WavDirectory] where [FileName] = ?;"), {name});
        QCOMPARE(CommonDB::DCount(QStringLiteral("ID"), QStringLiteral("WavDirectory"), QStringLiteral("FileName"), name,
                                  true),
                 0L);
        QCOMPARE(prompter().shown().size(), 0);
    }

    void badColumnGivesOneBoxOneLineNoWait_data()
    {
        QTest::addColumn<Procedure>("procedure");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("logSuffix");
        // What follows the box text in the log depends on the helper. The lookups add the SELECT
        // they built. DCount adds nothing. RunSql adds "QUERY" and its statement.
        QTest::newRow("DLookup") << Procedure::DLookup << "DLookup" << " Select [Nope] from [Global Settings];";
        QTest::newRow("DlookupString") << Procedure::DlookupString << "DlookupString"
                                       << " Select [Nope] from [Global Settings];";
        QTest::newRow("DCount") << Procedure::DCount << "DCount" << "";
        QTest::newRow("RunSql") << Procedure::RunSql << "RunSql" << "QUERY update [Global Settings] set [Nope] = ?;";
    }
    void badColumnGivesOneBoxOneLineNoWait()
    {
        QFETCH(Procedure, procedure);
        QFETCH(QString, name);
        QFETCH(QString, logSuffix);
        RecordedWindows waits;
        runProcedure(procedure, QStringLiteral("Nope"));

        // A bad column is not a reachability problem: no wait window and no retry, only one box.
        QCOMPARE(waits.waitCount(), 0);
        QCOMPARE(prompter().shown().size(), 1);
        const ScriptedPrompter::Shown box = prompter().shown().constFirst();
        // Message form: module and function, two spaces, the error number (1), then the driver's
        // text with "(1)" after it.
        const QString message = QStringLiteral("Module (CommonDB) Function (%1)  1 [SQLite]no such column: Nope (1)").arg(name);
        QCOMPARE(box.text, message);
        // The box title is the application title, and the icon is Critical.
        QCOMPARE(box.title, AppContext::instance().AppTitle);
        QCOMPARE(box.icon, Prompt::Icon::Critical);
        // The log gets exactly one line.
        QCOMPARE(log(), QStringList{message + logSuffix});
    }

    // A read that fails part way, after its statement ran, is a failure like a bad statement: a box, a log
    // line and the neutral result, never what was read before the damage.
    void failedFetchGivesUpWithItsBox_data()
    {
        QTest::addColumn<Procedure>("procedure");
        QTest::addColumn<QString>("name");
        QTest::newRow("DLookup") << Procedure::DLookup << "DLookup";
        QTest::newRow("DlookupString") << Procedure::DlookupString << "DlookupString";
        QTest::newRow("DCount") << Procedure::DCount << "DCount";
    }
    void failedFetchGivesUpWithItsBox()
    {
        QFETCH(Procedure, procedure);
        QFETCH(QString, name);
        // The view's first row is the table's last, in the damaged pages.
        QCOMPARE(DirectDatabase(m_folder->databasePath())
                     .run({QStringLiteral("CREATE VIEW [Damaged last] AS SELECT * FROM [Damaged] ORDER BY [ID] DESC")}),
                 QString());
        // DirectDatabase::run and DamagedTable::add return an empty string on success.
        QCOMPARE(DamagedTable::add(m_folder->databasePath(), QStringLiteral("Damaged")), QString());
        AppContext::instance().ConnectString = DamagedTable::fetchingConnectString(m_folder->databasePath());
        const QString field = QStringLiteral("Text");
        const QString last = QStringLiteral("Damaged last");
        RecordedWindows waits;
        switch (procedure) {
        // Each helper falls back to its neutral result: null, an empty string, 0.
        case Procedure::DLookup: QVERIFY(CommonDB::DLookup(field, last, false).isNull()); break;
        case Procedure::DlookupString:
            QCOMPARE(CommonDB::DlookupString(field, last, QString(), QString(), false), QString());
            break;
        default: QCOMPARE(CommonDB::DCount(field, QStringLiteral("Damaged"), QString(), QVariant(), false), 0L); break;
        }
        QCOMPARE(waits.waitCount(), 0);
        QCOMPARE(prompter().shown().size(), 1);
        // The damaged read reports error 11, and the driver's text mentions "malformed".
        const QString message = QStringLiteral("Module (CommonDB) Function (%1)  11 ").arg(name);
        QVERIFY2(prompter().texts().constFirst().startsWith(message), qPrintable(prompter().texts().constFirst()));
        QVERIFY2(prompter().texts().constFirst().contains(QStringLiteral("malformed")),
                 qPrintable(prompter().texts().constFirst()));
        // One log line and no waits, as for a bad statement.
        QCOMPARE(log().size(), 1);
        QVERIFY(log().constFirst().startsWith(message));
    }

    void unreachableDatabaseWaitsThenGivesUp_data()
    {
        QTest::addColumn<Unreachable>("cause");
        QTest::addColumn<Procedure>("procedure");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("expectedWaits");
        QTest::addColumn<QString>("errorText");
        // A missing data source fails with error 0 from the driver manager. A locked database
        // fails with SQLite's 5.
        const QString missing = QStringLiteral(" 0 [unixODBC][Driver Manager]Data source name not found");
        const QString locked = QStringLiteral(" 5 [SQLite]database is locked");
        // The reads wait 9 times before giving up. RunSql waits 44 times.
        QTest::newRow("missing: DLookup") << Unreachable::MissingDataSource << Procedure::DLookup << "DLookup" << 9 << missing;
        QTest::newRow("missing: DlookupString") << Unreachable::MissingDataSource << Procedure::DlookupString
                                                << "DlookupString" << 9 << missing;
        QTest::newRow("missing: DCount") << Unreachable::MissingDataSource << Procedure::DCount << "DCount" << 9 << missing;
        QTest::newRow("missing: RunSql") << Unreachable::MissingDataSource << Procedure::RunSql << "RunSql" << 44 << missing;
        QTest::newRow("locked: DLookup") << Unreachable::LockedDatabase << Procedure::DLookup << "DLookup" << 9 << locked;
        QTest::newRow("locked: DCount") << Unreachable::LockedDatabase << Procedure::DCount << "DCount" << 9 << locked;
        QTest::newRow("locked: RunSql") << Unreachable::LockedDatabase << Procedure::RunSql << "RunSql" << 44 << locked;
    }
    void unreachableDatabaseWaitsThenGivesUp()
    {
        QFETCH(Unreachable, cause);
        QFETCH(Procedure, procedure);
        QFETCH(QString, name);
        QFETCH(int, expectedWaits);
        QFETCH(QString, errorText);
        // Only the locked rows take a lock. The optional releases it when the test function
        // returns, before cleanup removes the folder.
        std::optional<DatabaseLock> lock;
        if (cause == Unreachable::MissingDataSource) {
            AppContext::instance().ConnectString = connectStringOfMissingSource();
        } else {
            lock.emplace(m_folder->databasePath(), DatabaseLock::Kind::Exclusive);
            QVERIFY(lock->isLocked());
        }
        RecordedWindows waits;
        runProcedure(procedure, QStringLiteral("Server"));

        QCOMPARE(waits.waitCount(), expectedWaits);
        QCOMPARE(prompter().shown().size(), 1);
        const QString message = QStringLiteral("Module (CommonDB) Function (%1) ").arg(name) + errorText;
        QVERIFY2(prompter().texts().constFirst().startsWith(message), qPrintable(prompter().texts().constFirst()));
        const QStringList lines = log();
        // RunSql writes one "TRY #n" line per wait, plus the final message: 44 waits give 45
        // lines. The reads log only the final message.
        QCOMPARE(lines.size(), expectedWaits == 44 ? 45 : 1);
        for (int i = 1; i < lines.size(); ++i) {
            const QString tryLine = QStringLiteral("TRY #%1:   Module (Database functions) Sub (RunSql) ").arg(i) + errorText;
            QVERIFY2(lines.at(i - 1).startsWith(tryLine), qPrintable(lines.at(i - 1)));
        }
        QVERIFY2(lines.constLast().startsWith(message), qPrintable(lines.constLast()));
        // The database password held in AppContext appears in no log line.
        QVERIFY(!lines.join(u'\n').contains(AppContext::instance().DatabasePassword));
    }

    // A write that meets a locked database waits, and lands once the other writer is done.
    void writeLandsAfterTheLockIsReleased_data()
    {
        QTest::addColumn<DatabaseLock::Kind>("kind");
        // The row names state where the write meets the lock: on the statement with Exclusive, on
        // the commit with Shared.
        QTest::newRow("locked on the statement") << DatabaseLock::Kind::Exclusive;
        QTest::newRow("locked on the commit") << DatabaseLock::Kind::Shared;
    }
    void writeLandsAfterTheLockIsReleased()
    {
        QFETCH(DatabaseLock::Kind, kind);
        DatabaseLock lock(m_folder->databasePath(), kind);
        QVERIFY(lock.isLocked());
        RecordedWindows waits;
        // A zero-delay timer fires only once an event loop runs, and the first loop here is inside
        // the wait window. So the write fails once, waits once, then lands.
        QTimer::singleShot(0, [&] { lock.release(); }); // runs while the first wait window is up

        CommonDB::RunSql(QStringLiteral("Update [RingExt] set [Ext] = ? where [ID] = ?;"), {QStringLiteral("300"), 1});

        QCOMPARE(waits.waitCount(), 1);
        QCOMPARE(prompter().shown().size(), 0);
        // The single failed try leaves one TRY line with error 5, and no box.
        QCOMPARE(log().size(), 1);
        QVERIFY2(log().constFirst().startsWith(QStringLiteral("TRY #1:   Module (Database functions) Sub (RunSql)  5 ")),
                 qPrintable(log().constFirst()));
        QCOMPARE(CommonDB::DLookup(QStringLiteral("Ext"), QStringLiteral("RingExt"), false, QStringLiteral("[ID] = ?;"),
                                   true, {1}),
                 QVariant(QStringLiteral("300")));
    }

    void callsNestWhileTheWaitWindowIsUp()
    {
        const QString good = AppContext::instance().ConnectString;
        AppContext::instance().ConnectString = connectStringOfMissingSource();
        QVariant nested;
        // The timer fires during the outer lookup's first wait. It restores the working connect
        // string and makes a full lookup of its own. The outer call's retry then succeeds too.
        QTimer::singleShot(0, [&] {
            AppContext::instance().ConnectString = good;
            nested = CommonDB::DLookup(QStringLiteral("Function"), QStringLiteral("Functions"), false,
                                       QStringLiteral("[Id] = ?;"), true, {7});
        });
        const QVariant outer = CommonDB::DLookup(QStringLiteral("Version"), QStringLiteral("Global Settings"), false);
        // The nested call finished inside the wait, and the outer call returned its own value
        // afterwards.
        QCOMPARE(nested, QVariant(QStringLiteral("PSTN")));
        QCOMPARE(outer, QVariant(QStringLiteral("2.1")));
        QCOMPARE(prompter().shown().size(), 0);
    }

    void failingStatementLogsNoValues()
    {
        const QString secret = QStringLiteral("pbx-secret-42");
        // [Nope] makes the statement fail, and the secret is bound to both placeholders.
        CommonDB::RunSql(QStringLiteral("Update [Global Settings] set [Password] = ?, [Nope] = ?;"), {secret, secret});
        QCOMPARE(log().size(), 1);
        // The log keeps the statement with its placeholders, never the bound values.
        QVERIFY(log().constFirst().endsWith(QStringLiteral("QUERY Update [Global Settings] set [Password] = ?, [Nope] = ?;")));
        QVERIFY(!log().constFirst().contains(secret));
        // The box text leaves out the bound values too.
        QVERIFY(!prompter().texts().constFirst().contains(secret));
    }

    // A write that the disk cannot take gives up with its box, and rolls back and closes every connection it
    // opened on the way: none stays behind holding the file.
    void fullDiskLeavesNoConnectionOpen()
    {
        const QString database = m_folder->databasePath();
        const QString before = CommonDB::DlookupString(QStringLiteral("Ext"), QStringLiteral("RingExt"),
                                                       QStringLiteral("ID"), QStringLiteral("1"), true);
        // Any warning matching "disconnect" during the test fails it.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("disconnect")));
        {
            // The file may not grow past its present size, so the 256K-character value below
            // cannot be written. The limit lifts when the block ends, before the checks.
            FileSizeLimit full(QFileInfo(database).size());
            QVERIFY(full.isValid());
            CommonDB::RunSql(QStringLiteral("Update [RingExt] set [Ext] = ? where [ID] = ?;"),
                             {QString(256 * 1024, u'9'), 1});
        }
        // No handle on the database file stays open after the failure.
        QCOMPARE(FileSizeLimit::openHandles(database), 0);
        QCOMPARE(prompter().shown().size(), 1);
        // The rollback leaves the row as it was before.
        QCOMPARE(CommonDB::DlookupString(QStringLiteral("Ext"), QStringLiteral("RingExt"), QStringLiteral("ID"),
                                         QStringLiteral("1"), true),
                 before);
    }

    void everyStatementFormOfTheSchema_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<QVariantList>("criteriaValues");
        QTest::addColumn<QVariant>("expected");
        const QVariantList none;
        // Each row runs one statement and reads its effect back with DLookup.
        QTest::newRow("select ring row") << "Update [RingExt] set [ExtSelect] = 1 where [ID] = ?;" << QVariantList{3}
                                         << "ExtSelect" << "RingExt" << "[ID] = ?;" << QVariantList{3} << QVariant(1);
        QTest::newRow("ring ip") << "Update [RingExt] set [IP] = ? where [ID] = ?;" << QVariantList{"10.0.0.5", 2} << "IP"
                                 << "RingExt" << "[ID] = ?;" << QVariantList{2} << QVariant("10.0.0.5");
        QTest::newRow("ring port") << "Update [RingExt] set [Port] = ? where [ID] = ?;" << QVariantList{"4000", 2}
                                   << "Port" << "RingExt" << "[id] = ?;" << QVariantList{2} << QVariant("4000");
        // The literals True and False read back as 1 and 0.
        QTest::newRow("firstrun False") << "Update [Global Settings] set [firstrun] = False ;" << none << "firstrun"
                                        << "Global Settings" << "" << none << QVariant(0);
        QTest::newRow("secure True") << "Update [Global Settings] set [Secure] = True;" << none << "Secure"
                                     << "Global Settings" << "" << none << QVariant(1);
        // A quoted "1" reads back so that it compares equal to 1 as a string.
        QTest::newRow("option quoted") << "update [Global Settings] set [Opt2] = ?;" << QVariantList{"1"} << "Opt2"
                                       << "Global Settings" << "" << none << QVariant(1);
        QTest::newRow("customer") << "Update [info] set [custfirst] = ?;" << QVariantList{"Ann"} << "custfirst" << "info"
                                  << "" << none << QVariant("Ann");
        QTest::newRow("wave file") << "insert into [WavDirectory] ([FileName]) values (?);" << QVariantList{"a.wav"}
                                   << "FileName" << "WavDirectory" << "[ID] = ?;" << QVariantList{3} << QVariant("a.wav");
        QTest::newRow("group quoted id") << "insert into [WavGroup] ([Name],[WavFileID]) values (?,?);"
                                         << QVariantList{"Night", "1"} << "WavFileID" << "WavGroup" << "[Name] = ?;"
                                         << QVariantList{"Night"} << QVariant(1);
        QTest::newRow("group ordered") << "insert into [WavGroup] ([Name],[WavFileID],[Order]) values (?,?,?);"
                                       << QVariantList{"Night", 2, 4} << "Order" << "WavGroup" << "[WavFileID] = ?;"
                                       << QVariantList{2} << QVariant(4);
        // The deleted row reads back as an empty string, because the expected value is text.
        QTest::newRow("delete group row") << "Delete * from [WavGroup] where [id] = ?;" << QVariantList{1} << "Name"
                                          << "WavGroup" << "[id] = ?;" << QVariantList{1} << QVariant("");
        QTest::newRow("delete group file") << "Delete * from [WavGroup] where [WavFileID] = ?;" << QVariantList{2}
                                           << "Name" << "WavGroup" << "[WavFileID] = ?;" << QVariantList{2}
                                           << QVariant("");
        // Deleting with Name = "day" removes the seeded "Day" row, since text comparisons ignore
        // case. The lookup of its id then gives 0.
        QTest::newRow("delete group") << "Delete * from [WavGroup] where [Name] = ?;" << QVariantList{"day"} << "id"
                                      << "WavGroup" << "[Name] = ?;" << QVariantList{"Day"} << QVariant(0);
        // With DTMF id 1 deleted, MaxOfId is 2. With Playlist id 2 deleted, it is 1.
        QTest::newRow("delete dtmf") << "Delete * from [DTMF] where [id] = ?;" << QVariantList{1} << "MaxOfId"
                                     << "MaxDTMFId" << "" << none << QVariant(2);
        QTest::newRow("delete schedule") << "Delete * from [Playlist] where [id] = ?;" << QVariantList{2} << "MaxOfId"
                                         << "MaxPlayListID" << "" << none << QVariant(1);
        // Deleting MessageType 5 removes ID 1, and ID 2 remains.
        QTest::newRow("delete messages") << "delete * from [System Messages] where [MessageType] = 5;" << none << "ID"
                                         << "System Messages" << "" << none << QVariant(2);
    }
    void everyStatementFormOfTheSchema()
    {
        QFETCH(QString, statement);
        QFETCH(QVariantList, values);
        QFETCH(QString, field);
        QFETCH(QString, table);
        QFETCH(QString, criteria);
        QFETCH(QVariantList, criteriaValues);
        QFETCH(QVariant, expected);
        // Seed rows for the deletes and maxima above, written through RunSql before each row's
        // statement.
        const QStringList seed{
            "insert into [WavGroup] ([Name],[WavFileID],[Order]) values ('Day', 1, 1)",
            "insert into [DTMF] ([id],[DTMF],[FunctionId],[Var]) values (1, '11', 2, '201')",
            "insert into [DTMF] ([id],[DTMF],[FunctionId],[Var]) values (2, '12', 3, '0400')",
            "insert into [Playlist] ([ID],[Day],[Time_Start],[Time_Finish],[Play_Group]) values (1, 2, '08:00:00', '12:00:00', 'Day')",
            "insert into [Playlist] ([ID],[Day],[Time_Start],[Time_Finish],[Play_Group]) values (2, 2, '12:00:00', '18:00:00', 'Day')",
            "insert into [System Messages] ([ID],[MessageType]) values (1, 5)",
            "insert into [System Messages] ([ID],[MessageType]) values (2, 4)",
        };
        for (const QString &step : seed)
            CommonDB::RunSql(step);

        CommonDB::RunSql(statement, values);

        // A text expectation asks DLookup for text, so a missing row reads as "" rather than 0.
        QCOMPARE(CommonDB::DLookup(field, table, false, criteria, expected.typeId() == QMetaType::QString, criteriaValues)
                     .toString(),
                 expected.toString());
        QCOMPARE(prompter().shown().size(), 0);
    }

    // The statements that the grids and lists read over the data source.
    void readStatementsOfTheGrids_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<long>("rows");
        QTest::newRow("dtmf grid") << "Select * From [DTMF];" << QVariantList{} << 0L;
        QTest::newRow("dtmf editor") << "Select * from [DTMF];" << QVariantList{} << 0L;
        QTest::newRow("function list") << "SELECT Functions.Id, Functions.Function\r\nFROM Functions\r\nORDER BY Functions.Id;"
                                       << QVariantList{} << 7L;
        QTest::newRow("wave files") << "SELECT * From [WavDirectory];" << QVariantList{} << 2L;
        // A bound "DAY" matches both "Day" and "day".
        QTest::newRow("group rows, any case") << "Select * From [WavGroup] Where [Name] = ?" << QVariantList{"DAY"} << 2L;
        // The three rows group into two names, because "Day" and "day" fall together.
        QTest::newRow("group names") << "SELECT WavGroup.Name FROM WavGroup GROUP BY WavGroup.Name ORDER BY WavGroup.Name; "
                                     << QVariantList{} << 2L;
        QTest::newRow("saved group query") << "SELECT * From [QryGroup];" << QVariantList{} << 2L;
        QTest::newRow("schedule") << "Select * From [Playlist];" << QVariantList{} << 0L;
    }
    void readStatementsOfTheGrids()
    {
        QFETCH(QString, statement);
        QFETCH(QVariantList, values);
        QFETCH(long, rows);
        const QString insert = QStringLiteral("insert into [WavGroup] ([Name],[WavFileID],[Order]) values (?,?,?);");
        CommonDB::RunSql(insert, {QStringLiteral("Day"), 1, 1});
        CommonDB::RunSql(insert, {QStringLiteral("day"), 2, 2});
        CommonDB::RunSql(insert, {QStringLiteral("Night"), 1, 1});

        DbConnection connection(AppContext::instance().ConnectString);
        // Opened directly on the context's connect string, without the CommonDB helpers.
        QVERIFY(connection.open());
        long count = -1;
        // countRows fills count and returns false on failure, and the failure's error text is
        // shown.
        QVERIFY2(connection.countRows(statement, values, count), qPrintable(connection.lastError().text()));
        QCOMPARE(count, rows);
    }

    void upgradeStatementsOfOlderFiles()
    {
        // The current folder and data source are dropped, and the test builds them again on a
        // version 1 database.
        cleanup();
        m_folder = std::make_unique<TempProgramFolder>(TempProgramFolder::DatabaseVersion::V1);
        m_dataSource = std::make_unique<TempDataSource>(*m_folder);
        QVERIFY(m_dataSource->isValid());
        const QString settings = QStringLiteral("Global Settings");
        QCOMPARE(CommonDB::DLookup(QStringLiteral("Version"), settings, false).toString(), QStringLiteral("1"));

        CommonDB::RunSql(QStringLiteral("ALTER TABLE [Global Settings] add column [DF] text;"));
        CommonDB::RunSql(QStringLiteral("update [Global Settings] set [Version] = 2;"), {}, true);
        CommonDB::RunSql(QStringLiteral("update [Global Settings] set [DF] = ?;"), {QStringLiteral("MM/dd/yyyy")});
        // Text comparison ignores case, so "mm/DD/YYYY" finds the stored "MM/dd/yyyy".
        QCOMPARE(CommonDB::DCount(QStringLiteral("DF"), settings, QStringLiteral("DF"), QStringLiteral("mm/DD/YYYY"), true),
                 1L);

        CommonDB::RunSql(QStringLiteral("ALTER TABLE [Global Settings] ALTER column [Version] text;"));
        CommonDB::RunSql(QStringLiteral("update [Global Settings] set [Version] = 2.1;"), {}, true);
        const QVariant version = CommonDB::DLookup(QStringLiteral("Version"), settings, false);
        // Once the column is text, Version reads back as the string "2.1".
        QCOMPARE(version.typeId(), QMetaType::QString);
        QCOMPARE(version.toString(), QStringLiteral("2.1"));
        // The DF value written earlier survives the column change.
        QCOMPARE(CommonDB::DLookup(QStringLiteral("DF"), settings, false).toString(), QStringLiteral("MM/dd/yyyy"));
        QCOMPARE(prompter().shown().size(), 0);
    }
};

QTEST_MAIN(CommonDBTest)
#include "tst_commondb.moc"
