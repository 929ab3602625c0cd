/*
 * Tests cCopyDataADO on SQLite files opened through DbConnection with a SQLite3 driver connect
 * string. Each test function gets a program folder without a database, whose prompter records
 * message boxes, and a temporary folder for the input and output files. The copy tests build both
 * databases with DirectDatabase, run CopyData and read the output back; the others check missing
 * connections, how long the connections handed to the setters are kept, and CompactDatabase
 * replacing its source or failing on an existing destination.
 */
#include "core/common/AppContext.h"
#include "core/data/DbConnection.h"
#include "support/DamagedTable.h"
#include "support/DirectDatabase.h"
#include "support/TempProgramFolder.h"
#include "tools/maintenance/cCopyDataADO.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Prepended to a file path to form the connect string for both input and output.
const QString SqlitePrefix = QStringLiteral("DRIVER=SQLite3;Database=");

QString runOn(const QString &path, const QStringList &statements)
{
    return DirectDatabase(path).run(statements);
}

QStringList rowsOf(const QString &path, const QString &query)
{
    return DirectDatabase(path).rows(query);
}

} // namespace

class CopyDataTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempProgramFolder> m_program;
    std::unique_ptr<QTemporaryDir> m_dir;

    // Paths in the per-test folder; a test first writes them through runOn before opening
    // connections.
    QString in() const { return m_dir->filePath(QStringLiteral("in.db")); }
    QString out() const { return m_dir->filePath(QStringLiteral("out.db")); }

private slots:
    void init()
    {
        // None leaves the folder without a database file; the folder still supplies the prompter
        // that compaction errors are shown through.
        m_program = std::make_unique<TempProgramFolder>(TempProgramFolder::DatabaseVersion::None);
        m_dir = std::make_unique<QTemporaryDir>();
    }

    void rowsAreAppendedFieldByFieldByName()
    {
        // The input mixes a quoted apostrophe, a NULL, a name with a space, a name with double
        // quotes and a view; the output has no table for the view and the copy still succeeds.
        QCOMPARE(runOn(in(), {QStringLiteral("CREATE TABLE [Ring Ext] ([ID] INTEGER, [Name] TEXT, [Cost] REAL)"),
                              QStringLiteral("INSERT INTO [Ring Ext] VALUES (1, 'it''s', 2.5), (2, NULL, 0)"),
                              QStringLiteral("CREATE TABLE [Say \"hi\"] ([Text] TEXT)"),
                              QStringLiteral("INSERT INTO [Say \"hi\"] VALUES ('hello')"),
                              QStringLiteral("CREATE VIEW [Names] AS SELECT [Name] FROM [Ring Ext]")}),
                 QString());
        // The output orders its columns differently, has an extra column and already holds a row,
        // so rows are matched by column name, the old row stays first and Extra stays null.
        QCOMPARE(runOn(out(), {QStringLiteral("CREATE TABLE [Ring Ext] ([Cost] REAL, [Extra] TEXT, [Name] TEXT, [ID] INTEGER)"),
                               QStringLiteral("INSERT INTO [Ring Ext] ([ID], [Name]) VALUES (9, 'there before')"),
                               QStringLiteral("CREATE TABLE [Say \"hi\"] ([Text] TEXT)")}),
                 QString());
        DbConnection input(SqlitePrefix + in());
        DbConnection output(SqlitePrefix + out());
        QVERIFY(input.open() && output.open());

        cCopyDataADO copy;
        QVERIFY(copy.CopyData(&input, &output));
        // The expected rows show fields joined by "|" with NULL as empty, e.g. the second input
        // row gives "2||0|".
        QCOMPARE(rowsOf(out(), QStringLiteral("SELECT [ID], [Name], [Cost], [Extra] FROM [Ring Ext] ORDER BY rowid")),
                 (QStringList{QStringLiteral("9|there before||"), QStringLiteral("1|it's|2.5|"), QStringLiteral("2||0|")}));
        QCOMPARE(rowsOf(out(), QStringLiteral("SELECT [Text] FROM [Say \"hi\"]")), QStringList{QStringLiteral("hello")});
    }

    void aColumnMissingInTheOutputStopsTheCopy()
    {
        // [A first] is copied in full before [B second] fails on its Gone column; the copied rows
        // stay and [B second] gets none.
        QCOMPARE(runOn(in(), {QStringLiteral("CREATE TABLE [A first] ([ID] INTEGER)"),
                              QStringLiteral("INSERT INTO [A first] VALUES (1), (2)"),
                              QStringLiteral("CREATE TABLE [B second] ([ID] INTEGER, [Gone] TEXT)"),
                              QStringLiteral("INSERT INTO [B second] VALUES (1, 'x')")}),
                 QString());
        QCOMPARE(runOn(out(), {QStringLiteral("CREATE TABLE [A first] ([ID] INTEGER)"),
                               QStringLiteral("CREATE TABLE [B second] ([ID] INTEGER)")}),
                 QString());
        DbConnection input(SqlitePrefix + in());
        DbConnection output(SqlitePrefix + out());
        QVERIFY(input.open() && output.open());

        cCopyDataADO copy;
        QVERIFY(!copy.CopyData(&input, &output));
        // The source text is compared as it stands.
        QCOMPARE(copy.lastError().source, QStringLiteral("cCopyDataDAO:CopyData"));
        QVERIFY2(copy.lastError().description.contains(QStringLiteral("Gone")), qPrintable(copy.lastError().description));
        QCOMPARE(rowsOf(out(), QStringLiteral("SELECT [ID] FROM [A first]")), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        QCOMPARE(rowsOf(out(), QStringLiteral("SELECT [ID] FROM [B second]")), QStringList());
    }

    // A read of the input that fails part way is the copy's error, not the end of the table.
    void aFailedReadOfTheInputStopsTheCopy()
    {
        // DamagedTable builds a table whose read fails part way; the input is opened with the
        // fetching connect string it provides.
        QCOMPARE(DamagedTable::add(in(), QStringLiteral("Big")), QString());
        QCOMPARE(runOn(out(), {QStringLiteral("CREATE TABLE [Big] ([ID] INTEGER, [Text] TEXT)")}), QString());
        DbConnection input(DamagedTable::fetchingConnectString(in()));
        DbConnection output(SqlitePrefix + out());
        QVERIFY(input.open() && output.open());

        cCopyDataADO copy;
        QVERIFY(!copy.CopyData(&input, &output));
        // The stop is reported as number 11 with a "malformed" description, and some but not all
        // rows reached the output before it.
        QCOMPARE(copy.lastError().number, 11L);
        QCOMPARE(copy.lastError().source, QStringLiteral("cCopyDataDAO:CopyData"));
        QVERIFY2(copy.lastError().description.contains(QStringLiteral("malformed")),
                 qPrintable(copy.lastError().description));
        const int copied = rowsOf(out(), QStringLiteral("SELECT count(*) FROM [Big]")).constFirst().toInt();
        QVERIFY(copied > 0 && copied < DamagedTable::Rows);
    }

    void anEmptyDatabaseCopiesNothing()
    {
        // Setting user_version creates a database with no tables; copying from it succeeds and
        // leaves the output table empty.
        QCOMPARE(runOn(in(), {QStringLiteral("PRAGMA user_version = 1")}), QString());
        QCOMPARE(runOn(out(), {QStringLiteral("CREATE TABLE [T] ([ID] INTEGER)")}), QString());
        DbConnection input(SqlitePrefix + in());
        DbConnection output(SqlitePrefix + out());
        QVERIFY(input.open() && output.open());
        cCopyDataADO copy;
        QVERIFY(copy.CopyData(&input, &output));
        QCOMPARE(rowsOf(out(), QStringLiteral("SELECT * FROM [T]")), QStringList());
    }

    void aMissingConnectionIsAnError()
    {
        DbConnection output(SqlitePrefix + out());
        cCopyDataADO copy;
        QVERIFY(!copy.CopyData(nullptr, &output));
        // A null input or a null output fails with this number, source and text.
        QCOMPARE(copy.lastError().number, long(-2147221503));
        QCOMPARE(copy.lastError().source, QStringLiteral("cCopyDataDAO:CopyData"));
        QCOMPARE(copy.lastError().description, QStringLiteral("Input or output database not set."));
        QVERIFY(!copy.CopyData(&output, nullptr));
    }

    void theCopyKeepsTheDatabasesItIsGiven()
    {
        auto input = std::make_shared<DbConnection>(SqlitePrefix + in());
        auto output = std::make_shared<DbConnection>(SqlitePrefix + out());
        // The weak pointers observe whether the copy keeps the connections alive once the test
        // drops its own.
        const std::weak_ptr<DbConnection> inputHeld = input;
        const std::weak_ptr<DbConnection> outputHeld = output;
        auto copy = std::make_unique<cCopyDataADO>();
        copy->setCatDBIn(input);
        copy->setDbOut(output);
        input.reset();
        output.reset();
        QVERIFY(!inputHeld.expired());
        QVERIFY(!outputHeld.expired());
        // The copy works on the connections it is handed, not on the ones it keeps.
        QVERIFY(!copy->CopyData(nullptr, nullptr));
        QCOMPARE(copy->lastError().description, QStringLiteral("Input or output database not set."));

        // Clearing the input setter releases its last reference; destroying the copy releases the
        // output's.
        copy->setCatDBIn(nullptr);
        QVERIFY(inputHeld.expired());
        copy.reset();
        QVERIFY(outputHeld.expired());
    }

    void compactionReplacesTheSource()
    {
        // 100 rows of 10000 random bytes, then all but the first deleted, leave a file of about 1
        // MB mostly of free pages, so compaction must bring it under a tenth of that.
        QCOMPARE(runOn(in(), {QStringLiteral("CREATE TABLE [T] ([Data] BLOB)"),
                              QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
                                             "INSERT INTO [T] SELECT randomblob(10000) FROM n"),
                              QStringLiteral("DELETE FROM [T] WHERE rowid > 1")}),
                 QString());
        const qint64 before = QFileInfo(in()).size();
        const QString destination = m_dir->filePath(QStringLiteral("compacted.db"));
        cCopyDataADO copy;
        // On success the compacted file takes the source's place, the destination name no longer
        // exists, the one row remains and no message box is shown.
        QVERIFY(copy.CompactDatabase(SqlitePrefix, in(), destination));
        QVERIFY(QFileInfo(in()).size() < before / 10);
        QVERIFY(!QFileInfo::exists(destination));
        QCOMPARE(rowsOf(in(), QStringLiteral("SELECT count(*) FROM [T]")), QStringList{QStringLiteral("1")});
        QVERIFY(m_program->prompter().shown().isEmpty());
    }

    void compactionIntoAnExistingFileFails()
    {
        QCOMPARE(runOn(in(), {QStringLiteral("CREATE TABLE [T] ([ID] INTEGER)"), QStringLiteral("INSERT INTO [T] VALUES (7)")}),
                 QString());
        const QString destination = m_dir->filePath(QStringLiteral("there.db"));
        // An existing destination makes compaction fail: the source keeps its data and one
        // exclamation box names the source.
        QCOMPARE(runOn(destination, {QStringLiteral("CREATE TABLE [Other] ([ID] INTEGER)")}), QString());
        cCopyDataADO copy;
        QVERIFY(!copy.CompactDatabase(SqlitePrefix, in(), destination));
        QCOMPARE(rowsOf(in(), QStringLiteral("SELECT [ID] FROM [T]")), QStringList{QStringLiteral("7")});
        QCOMPARE(m_program->prompter().shown().size(), 1);
        const ScriptedPrompter::Shown &box = m_program->prompter().shown().constFirst();
        QCOMPARE(box.text, QStringLiteral("Could not compact database '") + in() + QStringLiteral("'. "));
        QVERIFY(box.title.startsWith(QStringLiteral("Error: ")));
        QCOMPARE(box.icon, Prompt::Icon::Exclamation);
    }
};

QTEST_GUILESS_MAIN(CopyDataTest)
#include "tst_copydata.moc"
