/*
 * Tests that RowWriter::Write runs a list of parameterised statements as one unit against a
 * temporary settings database: either every statement takes effect or no table changes. Each test
 * gets a fresh database from init, seeded with two WavGroup rows, and cleanup deletes it. Failures
 * are counted in a ClsDbErrHandler, and the last test shows that this count also bounds how many
 * tries a write makes.
 */
#include "core/data/ClsDbErrHandler.h"
#include "core/data/CommonDB.h"
#include "core/data/RowWriter.h"
#include "support/DatabaseLock.h"
#include "support/RecordedWindows.h"
#include "support/TempSettingsDatabase.h"

#include <QtTest>

// Writes of several statements land together or not at all.
class RowWriterTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempSettingsDatabase> m_database;

    // Counts a table's rows through CommonDB::DCount on its ID column, with no filter.
    static long rows(const QString &table) { return CommonDB::DCount(QStringLiteral("ID"), table, {}, {}, false); }

private slots:
    void init()
    {
        m_database = std::make_unique<TempSettingsDatabase>();
        QVERIFY2(m_database->isValid(), qPrintable(m_database->errorString()));
        CommonDB::RunSql(
            QStringLiteral("insert into [WavGroup] ([Name], [WavFileID]) values ('Lobby', 1), ('Hall', 2);"));
    }

    void cleanup() { m_database.reset(); }

    void statementsLandTogether()
    {
        ClsDbErrHandler errors;
        QVERIFY(RowWriter::Write({{QStringLiteral("Delete * from [WavGroup] where [WavFileID] = ?;"), {1}},
                                  {QStringLiteral("Delete * from [WavDirectory] where [ID] = ?;"), {1}}},
                                 errors));
        // Each table started with two rows, and each delete removed one of them.
        QCOMPARE(rows(QStringLiteral("WavGroup")), 1L);
        QCOMPARE(rows(QStringLiteral("WavDirectory")), 1L);
        QCOMPARE(errors.ErrCount(), 0L);
    }

    void aFailedStatementUndoesTheOnesBeforeIt()
    {
        ClsDbErrHandler errors;
        QVERIFY(!RowWriter::Write({{QStringLiteral("Delete * from [WavGroup] where [WavFileID] = ?;"), {1}},
                                   {QStringLiteral("Delete * from [WavDirectory] where [Nope] = ?;"), {1}}},
                                  errors));
        // The second statement names a column that does not exist. One error is counted and the
        // first delete is undone, so both tables keep their two rows.
        QCOMPARE(errors.ErrCount(), 1L);
        QCOMPARE(rows(QStringLiteral("WavGroup")), 2L);
        QCOMPARE(rows(QStringLiteral("WavDirectory")), 2L);
    }

    // Failures counted before the write (a failed id lookup) use up its tries.
    void aCountSetBeforeTheWriteLeavesOnlyTheRestOfTheTries()
    {
        // An exclusive lock on the database file makes every try fail, so the test can count how
        // many tries the write makes.
        DatabaseLock lock(m_database->folder.databasePath(), DatabaseLock::Kind::Exclusive);
        QVERIFY(lock.isLocked());
        RecordedWindows waits;
        ClsDbErrHandler errors;
        errors.setErrCount(8);
        QVERIFY(!RowWriter::Write({{QStringLiteral("Delete * from [WavGroup] where [WavFileID] = ?;"), {1}}}, errors));
        // Starting from 8, the write adds only two failures before it stops at 10, and it waits
        // once between those two tries.
        QCOMPARE(errors.ErrCount(), 10L);
        QCOMPARE(waits.waitCount(), 1);
    }
};

QTEST_GUILESS_MAIN(RowWriterTest)
#include "tst_rowwriter.moc"
