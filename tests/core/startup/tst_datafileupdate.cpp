/*
 * Exercises the start-up data file update. It covers version comparison, CheckDataFileVersion
 * accepting, upgrading or refusing a file, Update_DataBase taking a version 2 file to 2.1 with the
 * wave list stored in user settings, and DataFileMerge's passes, which merge the NEW_VRD.Mdb
 * template into the live file. Most tests build a TempProgramFolder holding a database of a chosen
 * version, and a TempDataSource points the program's data layer at it. Results are read back
 * through CommonDB, through raw SQLite connections on the file, from the prompter's recorded boxes
 * and from the log files. init clears the stored wave list, so each test sees only what it stores
 * itself.
 */
#include "core/common/AppContext.h"
#include "core/data/CommonDB.h"
#include "core/startup/DataFileMerge.h"
#include "core/startup/DataFileUpdate.h"
#include "core/startup/StartFailure.h"
#include "core/common/StringTable.h"
#include "core/common/VersionRecord.h"
#include "support/DamagedTable.h"
#include "support/DirectDatabase.h"
#include "support/PermissiveUmask.h"
#include "support/TempDataSource.h"
#include "support/TempProgramFolder.h"

#include <QFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using DbVersion = TempProgramFolder::DatabaseVersion;

namespace {

// Runs statements on a file directly, outside the program's data layer, to shape a fixture.
bool shapeFile(const QString &path, const QStringList &statements)
{
    // Once a statement fails, the && stops the rest from running and false is returned.
    bool ok = true;
    {
        // The handles live in an inner scope so that they are destroyed before removeDatabase; Qt
        // warns if a connection is removed while still in use.
        QSqlDatabase database = QSqlDatabase::addDatabase("QSQLITE", "fixture");
        database.setDatabaseName(path);
        ok = database.open();
        QSqlQuery query(database);
        for (const QString &statement : statements)
            ok = ok && query.exec(statement);
        database.close();
    }
    QSqlDatabase::removeDatabase("fixture");
    return ok;
}

QVariant settingsValue(const QString &field)
{
    return CommonDB::DLookup(field, "Global Settings", true);
}

// The declared type of [Global Settings].[Version], read from the file itself.
QString versionColumnType(const QString &path)
{
    QString type;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase("QSQLITE", "fixture");
        database.setDatabaseName(path);
        QSqlQuery query(database);
        if (database.open()
            && query.exec("SELECT type FROM pragma_table_info('Global Settings') WHERE name = 'Version'") && query.next())
            type = query.value(0).toString().toUpper();
        database.close();
    }
    QSqlDatabase::removeDatabase("fixture");
    return type;
}

QStringList waveFiles()
{
    QStringList names;
    const long count = CommonDB::DCount("ID", "WavDirectory", "", {}, false);
    // IDs may have gaps, so it scans up to count + 10 IDs and stops once count names are found:
    // with count 3 and IDs 1, 2 and 5, it reads IDs 1 to 5.
    for (long id = 1; id <= count + 10 && names.size() < count; ++id) {
        const QVariant name = CommonDB::DLookup("FileName", "WavDirectory", true, "[ID] = ?;", true, {qlonglong(id)});
        if (!name.isNull())
            names << name.toString();
    }
    return names;
}

void storeWaveList(const QStringList &names)
{
    // Per-user INI store under this application name, cleared first so no list from an earlier
    // test remains.
    QSettings store(QSettings::IniFormat, QSettings::UserScope, "VuvuVuvozozOdiz");
    store.clear();
    // The count is written only for a non-empty list, so an empty list leaves no count key at all,
    // which is the case missingWaveCountCopiesNothingAndSaysSo relies on.
    if (!names.isEmpty())
        store.setValue("wave_count/wave_count2", QString::number(names.size()));
    for (int i = 0; i < names.size(); ++i)
        store.setValue(QStringLiteral("Wave_list/file%1").arg(i + 1), names.at(i));
}

QStringList lines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Log lines end in CRLF; empty pieces are dropped, and a file that cannot be opened gives an
    // empty list.
    return QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
}

QString updateLogPath(const TempProgramFolder &folder)
{
    return folder.path() + "/VRD_Logs/DataBase Update Log.txt";
}

bool copyTemplate(const TempProgramFolder &folder)
{
    // The shipped database serves as the template, under the name the update looks for in the
    // program folder.
    return QFile::copy(TempProgramFolder::databaseFile(DbVersion::Shipped), folder.path() + "/NEW_VRD.Mdb");
}

// The merge of a program folder's template into its live file, both files open, its update log in the folder.
struct OpenMerge
{
    // The template is opened read-only and the live file read-write; the merge's update log goes
    // to update.txt in the folder.
    explicit OpenMerge(const TempProgramFolder &folder)
        : templateFile(folder.path() + "/NEW_VRD.Mdb", MergeConnection::Access::ReadOnly),
          live(folder.databasePath(), MergeConnection::Access::ReadWrite)
    {
        merge.UpdateLogFile = folder.path() + "/update.txt";
    }
    // A connection's open() gives a false value when it succeeds, so both results are negated and
    // both opens must succeed.
    bool open() { return !templateFile.open() && !live.open(); }
    // The merge reports through changed whether pass 1 altered the live file.
    void pass1(bool &changed) { merge.UpdatePass1(live.database(), templateFile.database(), changed); }

    MergeConnection templateFile;
    MergeConnection live;
    DataFileMerge merge;
};

} // namespace

class DataFileUpdateTest : public QObject
{
    Q_OBJECT
private slots:
    void init() { storeWaveList({}); }

    void versionsCompareAsNumbers_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<int>("order");
        // Parts compare as numbers, not as text: "10" is newer than "2.1", though it sorts first
        // as a string.
        QTest::newRow("10 is newer than 2.1") << "10" << "2.1" << 1;
        QTest::newRow("3 is newer") << "3" << "2.1" << 1;
        QTest::newRow("2 is older") << "2" << "2.1" << -1;
        QTest::newRow("1 is older") << "1" << "2.1" << -1;
        QTest::newRow("same") << "2.1" << "2.1" << 0;
        // 10 against 1 in the second part makes "2.10" the newer one.
        QTest::newRow("2.10 is newer than 2.1") << "2.10" << "2.1" << 1;
        // A missing part counts as zero, so "2.1.0" equals "2.1".
        QTest::newRow("trailing zero part") << "2.1.0" << "2.1" << 0;
    }
    void versionsCompareAsNumbers()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(int, order);
        QCOMPARE(DataFileUpdate::CompareVersions(left, right), order);
    }

    void aVersionThatIsNoNumberIsATypeMismatch()
    {
        try {
            DataFileUpdate::CompareVersions("abc", "2.1");
            QFAIL("no failure");
        } catch (const StartFailure &failure) {
            // A non-numeric version throws StartFailure number 13 instead of returning an order.
            QCOMPARE(failure.number, 13L);
        }
    }

    void versionOneFileIsBroughtToTwo()
    {
        TempProgramFolder folder(DbVersion::V1);
        TempDataSource source(folder);
        QVERIFY2(folder.isValid() && source.isValid(), qPrintable(folder.errorString() + source.errorString()));
        // The check compares the file's version with this program version, so it is set before
        // each check.
        AppContext::instance().ProgramDataVersion = VersionRecord::DataVersion;
        QVERIFY(DataFileUpdate::CheckDataFileVersion());
        QCOMPARE(folder.prompter().shown().size(), 1);
        QCOMPARE(folder.prompter().shown().at(0).text, "Updating Data file to 2 from 1");
        QCOMPARE(folder.prompter().shown().at(0).icon, Prompt::Icon::Information);
        QCOMPARE(settingsValue("Version").toString(), "2");
        // Writing the DF column proves that the upgrade to 2 added it.
        CommonDB::RunSql("update [Global Settings] set [DF] = ?;", {"MM/dd/yyyy"});
        QCOMPARE(settingsValue("DF").toString(), "MM/dd/yyyy");
        QVERIFY(folder.generalLogTexts().contains("Relink __ Update to data file 2 start"));
        QVERIFY(folder.generalLogTexts().contains(" Relink ____ Update to data file 2 finish"));

        // The next start leaves it at 2.
        folder.prompter().clear();
        QVERIFY(DataFileUpdate::CheckDataFileVersion());
        QVERIFY(folder.prompter().shown().isEmpty());
        QCOMPARE(settingsValue("Version").toString(), "2");
    }

    void newerFileIsRefused_data()
    {
        QTest::addColumn<QString>("version");
        QTest::newRow("3") << "3";
        // "10" sorts before "2.1" as text but is refused, since versions compare as numbers.
        QTest::newRow("10 (older as text)") << "10";
    }
    void newerFileIsRefused()
    {
        QFETCH(QString, version);
        TempProgramFolder folder;
        TempDataSource source(folder);
        QVERIFY(folder.isValid() && source.isValid());
        AppContext::instance().ProgramDataVersion = VersionRecord::DataVersion;
        CommonDB::RunSql("update [Global Settings] set [Version] = ?;", {version});
        QVERIFY(!DataFileUpdate::CheckDataFileVersion());
        QCOMPARE(folder.prompter().shown().size(), 1);
        const auto box = folder.prompter().shown().at(0);
        // The expected text is built from the resource strings joined by one blank and four
        // blanks, followed by the program's expected version.
        QCOMPARE(box.text, LoadResString(Res::DataFileTooNew) + " " + LoadResString(Res::DataFileVersion) + version
                               + "    " + LoadResString(Res::ProgramExpectsVersion) + VersionRecord::DataVersion);
        QVERIFY(box.text.startsWith("The data file is a later version than this program version is designed for."));
        QCOMPARE(box.title, AppContext::instance().AppTitle);
        QCOMPARE(box.icon, Prompt::Icon::Exclamation);
    }

    void currentFilePassesUnchanged()
    {
        TempProgramFolder folder;
        TempDataSource source(folder);
        QVERIFY(folder.isValid() && source.isValid());
        AppContext::instance().ProgramDataVersion = VersionRecord::DataVersion;
        QVERIFY(DataFileUpdate::CheckDataFileVersion());
        QVERIFY(folder.prompter().shown().isEmpty());
    }

    void updateBringsVersionTwoToTwoOneWithTheStoredWaveList()
    {
        TempProgramFolder folder(DbVersion::V2);
        TempDataSource source(folder);
        QVERIFY(folder.isValid() && source.isValid() && copyTemplate(folder));
        const QStringList before = waveFiles();
        // The stored list must be appended in its order after the rows already present; the
        // apostrophe in one name checks that it is stored intact.
        storeWaveList({"Welcome.wav", "Joe's Intro.wav", "Music.wav"});

        DataFileUpdate::Update_DataBase();

        QCOMPARE(folder.prompter().texts(), QStringList({"data Base Version 2", "Current Db Version is 2.1"}));
        QCOMPARE(settingsValue("Version").toString(), VersionRecord::DataVersion);
        // The update also changes the declared type of [Version] to TEXT.
        QCOMPARE(versionColumnType(folder.databasePath()), "TEXT");
        QCOMPARE(waveFiles(), before + QStringList({"Welcome.wav", "Joe's Intro.wav", "Music.wav"}));
        // The template merge that runs as part of the update finds nothing to add to a file made
        // from the same template.
        QCOMPARE(lines(updateLogPath(folder)).last(), "No changes made.");
        const QStringList log = folder.generalLogTexts();
        QVERIFY(log.contains(" Update DataBase ____ Start DoUpdate "));
        QVERIFY(log.contains(" Update DataBase ____ Finished DoUpdate "));
        // The 2.1 message is logged twice in the general log.
        QCOMPARE(log.count("Update Tables Finished. Current Db Version is 2.1"), 2);
    }

    void updateOfACurrentFileOnlyTellsItsVersion()
    {
        TempProgramFolder folder;
        TempDataSource source(folder);
        QVERIFY(folder.isValid() && source.isValid() && copyTemplate(folder));
        storeWaveList({"Welcome.wav"});
        const QStringList before = waveFiles();
        DataFileUpdate::Update_DataBase();
        QCOMPARE(folder.prompter().texts(), QStringList({"data Base Version 2.1", "Current Db Version is 2.1"}));
        // A file already at 2.1 gets no copy of the stored wave list.
        QCOMPARE(waveFiles(), before);
    }

    void missingWaveCountCopiesNothingAndSaysSo()
    {
        TempProgramFolder folder(DbVersion::V2);
        TempDataSource source(folder);
        QVERIFY(folder.isValid() && source.isValid() && copyTemplate(folder));
        const QStringList before = waveFiles();
        DataFileUpdate::Update_DataBase();
        // With no stored count, the copy fails with error 13, which is shown and logged, yet the
        // update still reports 2.1.
        QCOMPARE(folder.prompter().texts(),
                 QStringList({"data Base Version 2", "DataBase Update Function ERROR 13 Type mismatch",
                              "Current Db Version is 2.1"}));
        QCOMPARE(waveFiles(), before);
        QVERIFY(folder.generalLogTexts().contains("DataBase Update Function ERROR 13 Type mismatch"));
    }

    void failedSchemaStepLeavesTheVersion()
    {
        TempProgramFolder folder(DbVersion::V2);
        // An index on [Version] keeps its column from being changed.
        QVERIFY(shapeFile(folder.databasePath(), {"CREATE INDEX [VersionIndex] ON [Global Settings] ([Version])"}));
        TempDataSource source(folder);
        QVERIFY(folder.isValid() && source.isValid() && copyTemplate(folder));
        storeWaveList({"Welcome.wav"});
        const QStringList before = waveFiles();

        DataFileUpdate::Update_DataBase();

        // When the column cannot be changed, the version stays at "2", the type stays NUMERIC, and
        // no wave rows are copied.
        QCOMPARE(settingsValue("Version").toString(), "2");
        QCOMPARE(versionColumnType(folder.databasePath()), "NUMERIC");
        QCOMPARE(waveFiles(), before);
        QVERIFY(!folder.prompter().texts().contains("Current Db Version is 2.1"));
    }

    void updatedVersionOneFileGetsItsDateFormatColumnFromTheTemplate()
    {
        TempProgramFolder folder(DbVersion::V1);
        TempDataSource source(folder);
        QVERIFY(folder.isValid() && source.isValid() && copyTemplate(folder));
        storeWaveList({"Welcome.wav"});
        DataFileUpdate::Update_DataBase();
        QCOMPARE(settingsValue("Version").toString(), VersionRecord::DataVersion);
        CommonDB::RunSql("update [Global Settings] set [DF] = ?;", {"dd/MM/yyyy"});
        QCOMPARE(settingsValue("DF").toString(), "dd/MM/yyyy");
        // A version 1 file gains its DF column through the template merge, which its update log
        // records.
        QVERIFY(lines(updateLogPath(folder)).join("\n").contains("Added column [Global Settings].[DF]"));
    }

    void mergeAddsWhatTheLiveFileLacksAndKeepsItsData()
    {
        TempProgramFolder folder;
        QVERIFY(folder.isValid() && copyTemplate(folder));
        // The live file loses a view, a table, a column and a row, and gets edits of its own; the
        // update must restore what was dropped and keep the edits.
        QVERIFY(shapeFile(folder.databasePath(),
                          {"DROP VIEW [QryGroup]", "DROP TABLE [System Messages]",
                           "ALTER TABLE [Global Settings] DROP COLUMN [lastcompact]",
                           "DELETE FROM [Functions] WHERE [Id] = 7",
                           "UPDATE [Functions] SET [Function] = 'Mine' WHERE [Id] = 1",
                           "UPDATE [Global Settings] SET [Server] = '10.0.0.9'",
                           "INSERT INTO [DTMF] ([id], [DTMF], [FunctionId], [Var]) VALUES (1, '12', 2, '200')"}));
        TempDataSource source(folder);
        QVERIFY(source.isValid());

        DataFileUpdate::DoUpdate();

        QVERIFY(folder.prompter().shown().isEmpty());
        // Row 7 comes back with the template's value, while row 1 keeps the live file's "Mine".
        QCOMPARE(CommonDB::DCount("Id", "Functions", "", {}, false), 7L);
        QCOMPARE(CommonDB::DLookup("Function", "Functions", true, "[Id] = 7;", true).toString(), "PSTN");
        QCOMPARE(CommonDB::DLookup("Function", "Functions", true, "[Id] = 1;", true).toString(), "Mine");
        // [System Messages] exists again; a count of 0 shows that it can be queried.
        QCOMPARE(CommonDB::DCount("ID", "System Messages", "", {}, false), 0L);
        CommonDB::RunSql("update [Global Settings] set [lastcompact] = ?;", {"1/1/2026"});
        QCOMPARE(settingsValue("lastcompact").toString(), "1/1/2026");
        QCOMPARE(CommonDB::DCount("Name", "QryGroup", "", {}, false), 0L);
        QCOMPARE(settingsValue("Server").toString(), "10.0.0.9");
        QCOMPARE(CommonDB::DLookup("Var", "DTMF", true, "[id] = 1;", true).toString(), "200");

        const QStringList log = lines(updateLogPath(folder));
        // The update log ends with the elapsed time, in the form FormatElapsedSeconds gives.
        QVERIFY(QRegularExpression("^  \\d+\\.\\d\\d\tseconds\\.$").match(log.last()).hasMatch());
        QVERIFY(log.size() > 1); // the merge's own lines come first
        QCOMPARE(folder.generalLogTexts().last(),
                 "error log for DB Update saved in " + folder.path() + "/VRD_Logs/DataBase Update Errors.txt");

        // A second run finds nothing to do.
        DataFileUpdate::DoUpdate();
        QCOMPARE(lines(updateLogPath(folder)).last(), "No changes made.");
    }

    void theUpdateLogsAreTheUsersAlone()
    {
        TempProgramFolder folder;
        QVERIFY(folder.isValid() && copyTemplate(folder));
        TempDataSource source(folder);
        QVERIFY(source.isValid());
        {
            const PermissiveUmask umask;
            DataFileUpdate::DoUpdate();
        }
        // Even under the permissive umask, the log folder is made at 700 and the update log at
        // 600.
        QCOMPARE(PermissiveUmask::modeOf(folder.path() + "/VRD_Logs"), "700");
        QCOMPARE(PermissiveUmask::modeOf(updateLogPath(folder)), "600");
    }

    void failingPassChangesNothingAndIsLogged()
    {
        TempProgramFolder folder;
        QVERIFY(folder.isValid() && copyTemplate(folder));
        // A view in the place of a table that the live file lacks: the table cannot be added.
        QVERIFY(shapeFile(folder.databasePath(),
                          {"DROP TABLE [System Messages]", "DROP TABLE [info]", "DROP VIEW [QryGroup]",
                           "CREATE VIEW [System Messages] AS SELECT 1 AS [ID]",
                           "DELETE FROM [WeekDayNames] WHERE [WeekDay] = 1"}));
        OpenMerge files(folder);
        QVERIFY(files.open());
        DataFileMerge &merge = files.merge;
        // changed starts true so that the pass is seen to set it to false.
        bool changed = true;
        files.pass1(changed);
        QVERIFY(!changed);
        QVERIFY(merge.HasErrors());
        // The error log is written beside the merge's update log in the folder.
        QCOMPARE(merge.ErrorLogFile(), folder.path() + "/DataBase Update Errors.txt");
        QCOMPARE(lines(merge.ErrorLogFile()).size(), 1);
        QVERIFY(lines(merge.ErrorLogFile()).at(0).contains("Pass 1 (tables) failed and changed nothing: "));
        // Nothing of the failed pass stays ([info] came before the failure); the later passes still work.
        QVERIFY(!files.live.database().tables().contains("info"));
        // Passes 3 and 4 take no databases and are called after pass 1; the WeekDayNames row
        // deleted above is added back, and after pass 4 the QryGroup view exists again.
        merge.UpdatePass3(changed);
        QVERIFY(changed);
        merge.UpdatePass4(changed);
        QVERIFY(changed);
        QVERIFY(files.live.database().tables(QSql::Views).contains("QryGroup"));
        QVERIFY(lines(merge.UpdateLogFile).join("\n").contains("Added row [WeekDayNames] WeekDay = 1"));
    }

    // A template table whose rows cannot all be read fails its pass: no part of its rows is copied.
    void failedReadOfTheTemplateRowsFailsThePass()
    {
        TempProgramFolder folder;
        QVERIFY(folder.isValid() && copyTemplate(folder));
        // An empty string means the damaged table was added to the template.
        QCOMPARE(DamagedTable::add(folder.path() + "/NEW_VRD.Mdb", "Extra"), QString());
        OpenMerge files(folder);
        QVERIFY(files.open());
        DataFileMerge &merge = files.merge;
        bool changed = false;
        // Pass 1 creates [Extra] in the live file without error, so that pass 3 reaches its rows.
        files.pass1(changed);
        QVERIFY(changed && !merge.HasErrors());

        merge.UpdatePass3(changed);
        QVERIFY(!changed);
        QVERIFY(merge.HasErrors());
        QCOMPARE(lines(merge.ErrorLogFile()).size(), 1);
        QVERIFY2(lines(merge.ErrorLogFile()).at(0).contains("Pass 3 (rows) failed and changed nothing: 11 "),
                 qPrintable(lines(merge.ErrorLogFile()).at(0)));
        // Counted through a direct connection to the live file: none of [Extra]'s rows were
        // copied.
        QCOMPARE(DirectDatabase(folder.databasePath()).value("SELECT count(*) FROM [Extra]").toInt(), 0);
    }

    void missingLiveFileIsReportedAndNeverCreated()
    {
        // With no live file, DoUpdate shows one "Error: 14" box naming the missing path, and it
        // must not create the file.
        TempProgramFolder folder(DbVersion::None);
        QVERIFY(folder.isValid() && copyTemplate(folder));
        DataFileUpdate::DoUpdate();
        QVERIFY(!QFile::exists(folder.databasePath()));
        QCOMPARE(folder.prompter().shown().size(), 1);
        QCOMPARE(folder.prompter().shown().at(0).title, "Error: 14");
        QVERIFY(folder.prompter().shown().at(0).text.contains(folder.databasePath()));
    }

    void templateThatIsNoDatabaseIsReported()
    {
        TempProgramFolder folder;
        QVERIFY(folder.isValid());
        QFile broken(folder.path() + "/NEW_VRD.Mdb");
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' are not a database, so opening the template fails.
        broken.write(QByteArray(4096, 'x'));
        broken.close();
        DataFileUpdate::DoUpdate();
        QCOMPARE(folder.prompter().shown().size(), 1);
        const auto box = folder.prompter().shown().at(0);
        QVERIFY(box.title.startsWith("Error: "));
        QVERIFY(box.text.endsWith("\r\n\r\nIt may not be an Access database."));
        QVERIFY(folder.generalLogTexts().last().contains("   It may not be an Access database.   Error # : "));
        // The failure happens before the merge, so the update log stays empty.
        QVERIFY(lines(updateLogPath(folder)).isEmpty());
    }

    void elapsedSeconds_data()
    {
        QTest::addColumn<qint64>("milliseconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("twelve") << qint64(12000) << "  12.00\tseconds.";
        QTest::newRow("none") << qint64(0) << "  0.00\tseconds.";
        // Two decimals, grouped thousands, two leading blanks and a tab: 1234500 ms becomes "
        // 1,234.50\tseconds.".
        QTest::newRow("grouped") << qint64(1234500) << "  1,234.50\tseconds.";
    }
    void elapsedSeconds()
    {
        QFETCH(qint64, milliseconds);
        QFETCH(QString, expected);
        // The C locale fixes the group separator as "," and the decimal point as ".", whatever the
        // system locale; the start date has no effect on the result.
        QLocale::setDefault(QLocale::c());
        const QDateTime start(QDate(2026, 3, 5), QTime(14, 0));
        QCOMPARE(DataFileUpdate::FormatElapsedSeconds(start, start.addMSecs(milliseconds)), expected);
    }

    void registrationIsLogged()
    {
        TempProgramFolder folder;
        QVERIFY(folder.isValid());
        QFile component(folder.path() + "/Quelvan.dll");
        QVERIFY(component.open(QIODevice::WriteOnly));
        component.close();
        DataFileUpdate::RegisterComponents();
        // Each component gets one log entry: Quelvan.dll, which exists in the folder, with its
        // full path, and the two .ocx components with an empty place.
        QCOMPARE(folder.generalLogTexts(),
                 QStringList({"Register DLL _____ Quelvan.dll IN " + folder.path() + "/Quelvan.dll",
                              "Register DLL _____ msdatlst.ocx  IN  ", "Register DLL _____ msadodc.ocx  IN  "}));
    }
};

QTEST_MAIN(DataFileUpdateTest)
#include "tst_datafileupdate.moc"
