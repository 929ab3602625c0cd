/*
 * Drives basDBCompact through whole compaction runs against a throw-away settings database, with
 * the launcher, clock, free-space probe and compactor swapped for test doubles. init gives each
 * test a fresh database, work area, recording launcher and fixed clock in the AppContext
 * singleton. A run needs the database path and work area set, then SelectWorkArea and
 * ValidateSelectedDatabase, and only then CompactDB, which is the order prepareRun follows.
 * Outcomes are read back from the boxes the scripted prompter recorded, the general log, the file
 * size on disk and fresh queries on the file.
 */
#include "core/common/AppContext.h"
#include "core/common/BasicText.h"
#include "support/DatabaseLock.h"
#include "support/DirectDatabase.h"
#include "support/FixedClock.h"
#include "support/RecordingLauncher.h"
#include "support/TempSettingsDatabase.h"
#include "tools/maintenance/basDBCompact.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// Each private slot is one Qt test, and the ones with a _data twin run once per row.
class DbCompactTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempSettingsDatabase> m_settings;
    // A separate work area, so leftovers of a run can be counted apart from the program folder.
    std::unique_ptr<QTemporaryDir> m_work;
    // Shared with AppContext, which keeps its own reference, so the test can still inspect every
    // start the code asks for.
    std::shared_ptr<RecordingLauncher> m_launcher;
    // Rebuilt in each init, so settings such as LastCopyResult or a replaced probe never carry
    // over between tests.
    std::unique_ptr<basDBCompact> m_compact;

    // The prompter records every box and hands back answers queued beforehand; a box with no
    // queued answer gets whatever the prompter defaults to.
    ScriptedPrompter &prompter() { return m_settings->folder.prompter(); }
    QString databasePath() const { return m_settings->folder.databasePath(); }
    // Read from disk on every call, so before and after values show the real file and not a cached
    // figure.
    qint64 databaseSize() const { return QFileInfo(databasePath()).size(); }

    // Fills the database with 2 MB and deletes it again: the file keeps its size until it is compacted.
    void bloat()
    {
        // SQLite keeps freed pages inside the file after DROP TABLE, so only a compaction gives
        // the space back.
        const qint64 before = databaseSize();
        // run takes the statements in order and returns an empty string when all succeed. The
        // recursive CTE makes 200 rows of 10,000 random bytes, about 2,000,000 bytes. The three
        // messages let aBloatedDatabaseShrinks check that only the type 3 row survives a run.
        QCOMPARE(DirectDatabase(databasePath())
                     .run({QStringLiteral("CREATE TABLE [Junk] ([Data] BLOB)"),
                           QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                                          "INSERT INTO [Junk] SELECT randomblob(10000) FROM n"),
                           QStringLiteral("DROP TABLE [Junk]"),
                           QStringLiteral("INSERT INTO [System Messages] ([MessageType], [Message]) "
                                          "VALUES (5, 'old'), (5, 'older'), (3, 'keep')")}),
                 QString());
        // The margin is half the 2 MB written, which leaves room for page overhead while still
        // proving the file grew.
        QVERIFY(databaseSize() > before + 1'000'000);
    }

    // A new connection each time, so the value read is the file as it is now, after a run has
    // replaced it.
    QVariant fileValue(const QString &query) { return DirectDatabase(databasePath()).value(query); }

    void giveFreeSpace(qint64 bytes)
    {
        // The probe ignores the path it is given, always reports success and reports the same byte
        // count on every call.
        m_compact->setFreeSpaceProbe([bytes](const QString &, qint64 &freeBytes) {
            freeBytes = bytes;
            return true;
        });
    }

    // What a caller does: names the database and the work area, then starts the run.
    void prepareRun()
    {
        // Both fields are set to the same file because a caller names the database in each.
        m_compact->DatabaseToCompact = databasePath();
        m_compact->DatabasePath = m_compact->DatabaseToCompact;
        m_compact->WorkAreaSetting = m_work->path();
        // A failing QVERIFY here only returns from this helper; the failure is recorded, but the
        // calling test goes on to CompactDB.
        QVERIFY(m_compact->SelectWorkArea());
        QVERIFY(m_compact->ValidateSelectedDatabase());
    }

    QStringList workFiles() const
    {
        // Hidden entries and folders count too, so any dot-file or folder a run leaves in the work
        // area fails the empty-list checks.
        return QDir(m_work->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QStringList programFolderLeftovers() const
    {
        // Only NEW and BAK copies are looked for here, as those are the names a run gives its
        // intermediate files.
        return QDir(m_settings->folder.path()).entryList({QStringLiteral("*.NEW"), QStringLiteral("*.BAK")});
    }
    QStringList titles()
    {
        QStringList result;
        for (const ScriptedPrompter::Shown &box : prompter().shown())
            result.append(box.title);
        return result;
    }

private slots:
    // The AppContext is a singleton, so the launcher, clock and log labels are set again before
    // every test to undo anything the last one changed. The fixed clock makes the stored
    // lastcompact value predictable.
    void init()
    {
        m_settings = std::make_unique<TempSettingsDatabase>();
        QVERIFY2(m_settings->isValid(), qPrintable(m_settings->errorString()));
        m_work = std::make_unique<QTemporaryDir>();
        m_launcher = std::make_shared<RecordingLauncher>();
        AppContext &context = AppContext::instance();
        context.setLauncher(m_launcher);
        context.setClock(std::make_shared<FixedClock>());
        context.LogSource = QStringLiteral("STARTUP");
        context.LogOperator = QStringLiteral("None");
        m_compact = std::make_unique<basDBCompact>();
    }

    // The compactor is dropped first, while the database folder it points at still exists.
    void cleanup()
    {
        m_compact.reset();
        m_settings.reset();
    }

    void aBloatedDatabaseShrinks()
    {
        // The file is bloated first so that the size drop can be told apart from normal variation.
        bloat();
        const qint64 before = databaseSize();
        const QFile::Permissions permissions = QFile::permissions(databasePath());
        prepareRun();
        m_compact->CompactDB();

        const qint64 after = databaseSize();
        // The file must end below a quarter of its bloated size; for example 2,100,000 bytes must
        // end below 525,000.
        QVERIFY2(after < before / 4, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
        QCOMPARE(QFile::permissions(databasePath()), permissions);
        // The ten rows of the seeded table must survive, showing that the data and not only the
        // size was carried over.
        QCOMPARE(fileValue(QStringLiteral("SELECT count(*) FROM [RingExt]")).toInt(), 10);
        QCOMPARE(m_compact->NewFileName, QStringLiteral("VRD.NEW"));
        QCOMPARE(m_compact->BakFileName, QStringLiteral("VRD.BAK"));
        QCOMPARE(m_compact->OriginalSize, before);
        QCOMPARE(m_compact->CompactedSize, after);
        // A successful run leaves nothing behind, either in the work area or as NEW or BAK copies
        // in the program folder.
        QCOMPARE(workFiles(), QStringList());
        QCOMPARE(programFolderLeftovers(), QStringList());

        QCOMPARE(titles(), QStringList{QStringLiteral("Database Maintenance Info")});
        const ScriptedPrompter::Shown &box = prompter().shown().constFirst();
        QCOMPARE(box.icon, Prompt::Icon::Information);
        // Each figure is padded with trailing blanks to 11 characters, so a 9-character grouped
        // number gets 2 blanks.
        const QString beforeText = BasicText::Grouped(before).leftJustified(11);
        const QString afterText = BasicText::Grouped(after).leftJustified(11);
        const QString freedText = BasicText::Grouped(before - after).leftJustified(11);
        // The ratio is divided in float and then widened to double before the two-decimal
        // rounding. For example, 2,100,000 bytes down to 100,000 gives 95.24%.
        const QString percent = QString::number(double(float(before - after) / float(before)) * 100.0, 'f', 2) + u'%';
        QCOMPARE(box.text, QStringLiteral("\n") + databasePath() + QStringLiteral("\t\t\n\n")
                               + QStringLiteral("Original File Size\t\t") + beforeText + QStringLiteral(" Bytes     \n")
                               + QStringLiteral("Compressed File Size\t") + afterText + QStringLiteral(" Bytes     \n")
                               + QStringLiteral("File Space Freed Up \t") + freedText + QStringLiteral(" Bytes     \n")
                               + QStringLiteral("Compression Percentage\t") + percent.leftJustified(12));

        // The fourth log line appears because this test never creates the clean-up program, which
        // is also why no start is recorded below.
        QCOMPARE(m_settings->folder.generalLogTexts(),
                 (QStringList{QStringLiteral("Original File Size  ") + beforeText + QStringLiteral(" Bytes"),
                              QStringLiteral("Compressed File Size ") + afterText + QStringLiteral(" Bytes"),
                              QStringLiteral("Compression Percentage ") + percent.leftJustified(12),
                              QStringLiteral("The clean-up program is missing: ")
                                  + AppContext::instance().programFile(QStringLiteral("_Tavrin.exe"))}));
        QCOMPARE(fileValue(QStringLiteral("SELECT [lastcompact] FROM [Global Settings]")).toString(),
                 QStringLiteral("05/03/2026 14:07:09"));
        QCOMPARE(fileValue(QStringLiteral("SELECT group_concat([Message]) FROM [System Messages]")).toString(),
                 QStringLiteral("keep"));
        QVERIFY(m_launcher->starts.isEmpty());
    }

    void aCompactDatabaseFreesNothing()
    {
        // The first run compacts a fresh file and the second runs on the already compacted result,
        // so the second can free nothing.
        prepareRun();
        m_compact->CompactDB();
        // Clearing between runs makes constFirst the box of the second run.
        prompter().clear();
        prepareRun();
        m_compact->CompactDB();
        QCOMPARE(m_compact->CompactedSize, m_compact->OriginalSize);
        // 0.00% plus the 12-character padding gives the seven trailing blanks expected here.
        QVERIFY(prompter().shown().constFirst().text.endsWith(QStringLiteral("Compression Percentage\t0.00%       ")));
    }

    void freeSpaceMustBeTwiceTheSize_data()
    {
        // shortBy is the number of bytes the reported free space falls short of twice the file
        // size.
        QTest::addColumn<qint64>("shortBy");
        QTest::addColumn<QString>("title");
        QTest::newRow("exactly twice") << qint64(0) << "Database Maintenance Info";
        QTest::newRow("one byte less") << qint64(1) << "Need More Free Space";
    }
    void freeSpaceMustBeTwiceTheSize()
    {
        QFETCH(qint64, shortBy);
        QFETCH(QString, title);
        bloat();
        const qint64 before = databaseSize();
        // Free space is reported as exactly twice the size, or one byte under it, which marks the
        // boundary the check uses.
        giveFreeSpace(2 * before - shortBy);
        prepareRun();
        // The Cancel is only consumed in the short row; with enough space no question is asked and
        // the answer stays queued.
        prompter().queueAnswer(Prompt::Answer::Cancel);
        m_compact->CompactDB();

        QCOMPARE(titles(), QStringList{title});
        if (shortBy == 0) {
            QVERIFY(databaseSize() < before);
            return;
        }
        const ScriptedPrompter::Shown &box = prompter().shown().constFirst();
        QCOMPARE(box.buttons, Prompt::Buttons::RetryCancel);
        QCOMPARE(box.icon, Prompt::Icon::Question);
        // The message names the work folder as the drive and asks for twice the original size.
        QVERIFY(box.text.startsWith(QStringLiteral("There is not enough free space on drive ") + m_compact->WorkFolder
                                    + QStringLiteral(".    \r\n\r\nNeed at least ") + BasicText::Grouped(2 * before)
                                    + QStringLiteral(" bytes of free \r\nspace to compact this database.")));
        // A refused run leaves the database untouched and creates no work files.
        QCOMPARE(databaseSize(), before);
        QCOMPARE(workFiles(), QStringList());
    }

    void retryAfterFreeingSpaceCompacts()
    {
        bloat();
        const qint64 before = databaseSize();
        int asked = 0;
        m_compact->setFreeSpaceProbe([&](const QString &, qint64 &freeBytes) {
            // The first call reports only the file size, and every later call reports twice it, so
            // the Retry answer leads to a full compaction.
            freeBytes = asked++ == 0 ? before : 2 * before;
            return true;
        });
        prepareRun();
        prompter().queueAnswer(Prompt::Answer::Retry);
        m_compact->CompactDB();
        QCOMPARE(titles(), (QStringList{QStringLiteral("Need More Free Space"), QStringLiteral("Database Maintenance Info")}));
        QVERIFY(databaseSize() < before);
    }

    void theShortOfSpaceRoadLeavesNoWorkFoldersBehind_data()
    {
        QTest::addColumn<Prompt::Answer>("second");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("space found on retry")
            << Prompt::Answer::Retry
            << QStringList{"Need More Free Space", "Need More Free Space", "Database Maintenance Info"};
        QTest::newRow("cancelled") << Prompt::Answer::Cancel
                                   << QStringList{"Need More Free Space", "Need More Free Space"};
    }
    void theShortOfSpaceRoadLeavesNoWorkFoldersBehind()
    {
        QFETCH(Prompt::Answer, second);
        QFETCH(QStringList, shown);
        const QDir temporary(QDir::tempPath());
        // Snapshot of underscore-named folders in the system temporary folder, compared after the
        // run to show none was added.
        const QStringList before = temporary.entryList({QStringLiteral("_*")}, QDir::Dirs);
        bloat();
        const qint64 size = databaseSize();
        int asked = 0;
        m_compact->setFreeSpaceProbe([&](const QString &, qint64 &freeBytes) {
            // Calls one and two report too little space and the third reports enough. With Retry
            // as the second answer the third check passes and the run compacts; with Cancel it
            // stops after two questions.
            freeBytes = ++asked < 3 ? size : 2 * size;
            return true;
        });
        // WorkAreaSetting is left unset, unlike in prepareRun, so the code makes its own folder
        // under the temporary folder.
        m_compact->DatabasePath = databasePath();
        QVERIFY(m_compact->SelectWorkArea()); // a work folder of its own under the temporary folder
        QVERIFY(m_compact->ValidateSelectedDatabase());
        prompter().setNestedLoop(50);
        prompter().queueAnswer(Prompt::Answer::Retry);
        prompter().queueAnswer(second);
        m_compact->CompactDB();

        QCOMPARE(titles(), shown);
        QCOMPARE(temporary.entryList({QStringLiteral("_*")}, QDir::Dirs), before);
    }

    void theLastCopyIsRecorded_data()
    {
        QTest::addColumn<bool>("workFolderGone");
        QTest::addColumn<long>("result");
        QTest::addColumn<QString>("title");
        QTest::newRow("compacted") << false << 1L << "Database Maintenance Info";
        QTest::newRow("backup failed") << true << 0L << "Bad Database Backup";
    }
    void theLastCopyIsRecorded()
    {
        QFETCH(bool, workFolderGone);
        QFETCH(long, result);
        QFETCH(QString, title);
        // 1 << 40 is 1,099,511,627,776 bytes, far more than twice any test file, so the space
        // check never stops this run.
        giveFreeSpace(qint64(1) << 40);
        prepareRun();
        // With the work folder gone, making the backup copy fails, which gives the "Bad Database
        // Backup" row.
        if (workFolderGone)
            QVERIFY(QDir(m_compact->WorkFolder).removeRecursively());
        // Preset to the opposite of the expected value, so the check below proves that CompactDB
        // wrote the field.
        m_compact->LastCopyResult = 1 - result;
        m_compact->CompactDB();
        QCOMPARE(titles(), QStringList{title});
        QCOMPARE(m_compact->LastCopyResult, result);
    }

    void aDatabaseHeldByAnotherConnectionIsLeftAlone_data()
    {
        QTest::addColumn<DatabaseLock::Kind>("kind");
        QTest::newRow("writing") << DatabaseLock::Kind::Exclusive;
        QTest::newRow("reading") << DatabaseLock::Kind::Shared;
    }
    void aDatabaseHeldByAnotherConnectionIsLeftAlone()
    {
        QFETCH(DatabaseLock::Kind, kind);
        bloat();
        const qint64 before = databaseSize();
        prepareRun();
        // A second connection holds a write or read lock for the whole run; either kind must stop
        // the compaction.
        DatabaseLock lock(databasePath(), kind);
        QVERIFY(lock.isLocked());
        m_compact->CompactDB();
        // Released before the size check so that check reads the file without contention.
        lock.release();

        QCOMPARE(titles(), QStringList{QStringLiteral("Cannot continue")});
        QVERIFY(prompter().shown().constFirst().text.startsWith(
            QStringLiteral("Database is currently being accessed by another application. ")));
        // The run refuses up front, so the file keeps its bloated size and the work area stays
        // empty.
        QCOMPARE(databaseSize(), before);
        QCOMPARE(workFiles(), QStringList());
    }

    void aCompactionWithoutANewFileOffersToTryAgain_data()
    {
        QTest::addColumn<QList<Prompt::Answer>>("answers");
        QTest::newRow("no") << QList<Prompt::Answer>{Prompt::Answer::No};
        QTest::newRow("yes, then no") << QList<Prompt::Answer>{Prompt::Answer::Yes, Prompt::Answer::No};
    }
    void aCompactionWithoutANewFileOffersToTryAgain()
    {
        QFETCH(QList<Prompt::Answer>, answers);
        bloat();
        const qint64 before = databaseSize();
        int compactions = 0;
        // This compactor reports success but writes no new file, which is the case where the user
        // is asked whether to try again.
        m_compact->setCompactor([&](const QString &, const QString &) {
            ++compactions;
            return std::optional<DbError>();
        });
        prepareRun();
        // Each Yes answer repeats the compaction and No ends it, so the number of compactions
        // equals the number of answers.
        for (Prompt::Answer answer : answers)
            prompter().queueAnswer(answer);
        m_compact->CompactDB();

        QCOMPARE(compactions, answers.size());
        QCOMPARE(titles(), QStringList(answers.size(), QStringLiteral("Error Compacting Database")));
        const ScriptedPrompter::Shown &box = prompter().shown().constFirst();
        QCOMPARE(box.buttons, Prompt::Buttons::YesNo);
        // With no engine error to report, the box shows error number 0 and an empty message.
        QCOMPARE(box.text, QStringLiteral("ERR: 0\n\n\n==> ") + databasePath()
                               + QStringLiteral("\n\nDo you want to try this process again?  "));
        // Nothing is replaced when no new file appears, so both the size and the seeded rows are
        // unchanged.
        QCOMPARE(databaseSize(), before);
        QCOMPARE(fileValue(QStringLiteral("SELECT count(*) FROM [RingExt]")).toInt(), 10);
    }

    void anEngineErrorEndsTheRun()
    {
        const qint64 before = databaseSize();
        // An engine error ends the run at once with a critical box; no question about trying again
        // is asked.
        m_compact->setCompactor([](const QString &, const QString &) {
            return std::optional<DbError>(DbError{10, QStringLiteral("disk I/O error")});
        });
        prepareRun();
        m_compact->CompactDB();
        QCOMPARE(titles(), QStringList{QStringLiteral("Error Compacting Database")});
        const ScriptedPrompter::Shown &box = prompter().shown().constFirst();
        QCOMPARE(box.icon, Prompt::Icon::Critical);
        QCOMPARE(box.text, QStringLiteral("ERR: 10\ndisk I/O error\n\nDB:  ") + databasePath()
                               + QStringLiteral("\n\nContact support personnel."));
        QCOMPARE(databaseSize(), before);
    }

    void aDatabaseIsOpenedByItsRealName()
    {
        // The copy lives outside the program folder under a lower-case name.
        QTemporaryDir elsewhere;
        const QString lowerCase = elsewhere.filePath(QStringLiteral("vrd.mdb"));
        QVERIFY(QFile::copy(databasePath(), lowerCase));
        m_compact->DatabasePath = lowerCase;
        m_compact->WorkAreaSetting = m_work->path();
        QVERIFY(m_compact->SelectWorkArea());
        QVERIFY(m_compact->ValidateSelectedDatabase());
        m_compact->CompactDB();
        QCOMPARE(titles(), QStringList{QStringLiteral("Database Maintenance Info")});
        // The intermediate name stays upper case even though the database file is lower case.
        QCOMPARE(m_compact->NewFileName, QStringLiteral("VRD.NEW"));
        // Only the database itself is left in its folder after the run: no NEW or BAK copy stays
        // beside it.
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files), QStringList{QStringLiteral("vrd.mdb")});
    }

    void leftoverWorkCopiesThatCannotGoStopTheRun()
    {
        prepareRun();
        // A non-empty folder with the intermediate file's name cannot be deleted like a file,
        // which triggers the I/O error.
        QVERIFY(QDir().mkpath(m_compact->WorkFolder + QStringLiteral("VRD.NEW/inside")));
        const qint64 before = databaseSize();
        m_compact->CompactDB();
        QCOMPARE(titles(), QStringList{QStringLiteral("I/O Error")});
        const QString folder = m_settings->folder.path() + u'/';
        // The message lists the NEW and BAK names in both the program folder and the work folder,
        // each on a tab-indented line.
        QCOMPARE(prompter().shown().constFirst().text,
                 QStringLiteral("An error occurred while attempting to remove some temporary databases.  These are "
                                "their names:\r\n\r\n\t")
                     + folder + QStringLiteral("VRD.NEW\r\n\t") + folder + QStringLiteral("VRD.BAK\r\n\t")
                     + m_compact->WorkFolder + QStringLiteral("VRD.NEW\r\n\t") + m_compact->WorkFolder
                     + QStringLiteral("VRD.BAK"));
        QCOMPARE(databaseSize(), before);
    }

    void theDatabaseIsCheckedBeforeARun_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // A blank path counts as no selection. A wrong extension is echoed in upper case, while a
        // missing file is echoed as given.
        QTest::newRow("nothing") << "  " << "No database selected" << false;
        QTest::newRow("not a database") << "/srv/data/VRD.mdbx" << "This is not a database.\n/SRV/DATA/VRD.MDBX" << false;
        QTest::newRow("missing") << "/srv/none/VRD.MDB" << "Database cannot be found at this location.\n/srv/none/VRD.MDB"
                                 << false;
        QTest::newRow("lower-case extension") << "<folder>/small.mdb" << "" << true;
    }
    void theDatabaseIsCheckedBeforeARun()
    {
        QFETCH(QString, path);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        path.replace(QStringLiteral("<folder>"), m_settings->folder.path());
        // The result is ignored: only paths whose folder exists get a file, so the missing rows
        // stay missing and the valid row gets an empty file.
        QFile(path).open(QIODevice::WriteOnly);
        m_compact->DatabasePath = path;
        QCOMPARE(m_compact->ValidateSelectedDatabase(), valid);
        if (valid) {
            QVERIFY(prompter().shown().isEmpty());
            return;
        }
        QCOMPARE(titles(), QStringList{QStringLiteral("No MDB selected")});
        QCOMPARE(prompter().shown().constFirst().text, text);
    }

    void aWorkAreaThatCannotBeWrittenIsRefused()
    {
        // A plain file stands where the work area's parent folder should be, so the work area can
        // never be created.
        QFile plain(m_work->filePath(QStringLiteral("plain.txt")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        m_compact->WorkAreaSetting = plain.fileName() + QStringLiteral("/work");
        // Ok asks for the area again and Cancel gives up, so two Restricted Area boxes are shown
        // and the call fails.
        prompter().queueAnswer(Prompt::Answer::Ok);
        prompter().queueAnswer(Prompt::Answer::Cancel);
        QVERIFY(!m_compact->SelectWorkArea());
        QCOMPARE(titles(), QStringList(2, QStringLiteral("Restricted Area")));
        QCOMPARE(prompter().shown().constFirst().buttons, Prompt::Buttons::OkCancel);
    }

    void aWorkAreaOfItsOwnUnderTheTemporaryFolder()
    {
        // With no work area setting, SelectWorkArea makes a folder under the system temporary
        // folder with a trailing slash.
        QVERIFY(m_compact->SelectWorkArea());
        QVERIFY(m_compact->WorkFolder.startsWith(QDir::tempPath() + u'/'));
        QVERIFY(m_compact->WorkFolder.endsWith(u'/'));
        QVERIFY(QFileInfo(m_compact->WorkFolder).isDir());
        QVERIFY(!m_compact->WorkFolderCreated);
    }

    void theCleanUpProgramStartsOnTheWorkFolder()
    {
        // An empty file is enough to stand for the clean-up program; only its presence is needed
        // for a start to be recorded.
        QFile program(AppContext::instance().programFile(QStringLiteral("_Tavrin.exe")));
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.close();
        m_compact->WorkFolder = m_work->path() + u'/';
        m_compact->StartTavrin();
        QCOMPARE(m_launcher->starts.size(), 1);
        QCOMPARE(m_launcher->starts.constFirst().program, program.fileName());
        // The work folder, with its trailing slash, is the only argument passed to the program.
        QCOMPARE(m_launcher->starts.constFirst().arguments, QStringList{m_compact->WorkFolder});
        QCOMPARE(m_launcher->starts.constFirst().style, Launcher::WindowStyle::MinimizedFocus);
    }
};

// QTEST_GUILESS_MAIN runs the tests without a GUI application. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(DbCompactTest)
#include "tst_dbcompact.moc"
