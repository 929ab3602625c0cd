/*
 * Tests PlayGroups, which keeps named groups of sound files in a temporary settings database: a
 * catalogue in [WavDirectory] and group rows in [WavGroup]. Each box the code shows is answered
 * from a queue in the scripted prompter, so a test queues answers before the call that asks.
 * Results are checked in the stored rows, the file list, the grid model of the shown group and the
 * general log. The last tests delete the PlayGroups object while a box is up and check that the
 * work still finishes.
 */
#include "calls/audio/PlayGroups.h"
#include "calls/engine/EditableTableModel.h"
#include "core/data/CommonDB.h"
#include "support/DatabaseLock.h"
#include "support/ModelCells.h"
#include "support/StoredRows.h"
#include "support/TempSettingsDatabase.h"

#include <QSignalSpy>
#include <QtTest>

using Rows = QList<QStringList>;

class PlayGroupsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempSettingsDatabase> m_database;
    // Reset before the database in cleanup, since it reads from that database.
    std::unique_ptr<PlayGroups> m_groups;

    ScriptedPrompter &prompter() { return m_database->folder.prompter(); }

    // [WavGroup] as "name|file id|order" texts, by id.
    static QStringList groupRows()
    {
        // A group's first row has no order, which these texts write as "-".
        return StoredRows(QStringLiteral("Select [Name], [WavFileID], [Order] From [WavGroup] Order By [id];"));
    }

    static QStringList catalogue()
    {
        return StoredRows(QStringLiteral("Select [FileName] From [WavDirectory] Order By [ID];"));
    }

    QStringList fileNames() const
    {
        QStringList names;
        for (const SoundFile &file : m_groups->files())
            names << file.name;
        return names;
    }

    // A row in the file list, which leaves out the special names, so it is not the catalogue ID.
    // Gives -1 for a name not listed.
    int fileRow(const QString &name) const { return int(fileNames().indexOf(name)); }

    Rows gridRows() const { return ModelCells(m_groups->grid()); }

    void addGroup(const QString &name)
    {
        // The name is queued first, because AddGroup asks for it in an input box.
        prompter().queueInput(name);
        m_groups->AddGroup();
    }

    QStringList logTexts() const { return m_database->folder.generalLogTexts(); }

private slots:
    void init()
    {
        m_database = std::make_unique<TempSettingsDatabase>();
        QVERIFY2(m_database->isValid(), qPrintable(m_database->errorString()));
        // The shipped catalogue holds "NONE" (1) and "You Are #" (2).
        CommonDB::RunSql(
            QStringLiteral("insert into [WavDirectory] ([ID], [FileName]) values (3, 'hello.wav'), (4, 'menu.wav');"));
        // Created after the extra rows go in, so LoadLists lists hello.wav and menu.wav.
        m_groups = std::make_unique<PlayGroups>();
        m_groups->LoadLists();
    }

    void cleanup()
    {
        m_groups.reset();
        m_database.reset();
    }

    void listsLeaveOutTheSpecialNames_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("only the special rows") << "" << QStringList();
        QTest::newRow("files in table order") << "'b.wav', 'a.wav'" << QStringList({"b.wav", "a.wav"});
        // Only the exact spellings are special, so other cases are listed as files.
        QTest::newRow("other spellings are plain files") << "'none', 'You are #'" << QStringList({"none", "You are #"});
    }
    void listsLeaveOutTheSpecialNames()
    {
        QFETCH(QString, extra);
        QFETCH(QStringList, listed);
        // Back to only the two special rows before the row's own files go in.
        CommonDB::RunSql(QStringLiteral("Delete * from [WavDirectory] where [ID] > 2;"));
        if (!extra.isEmpty())
            CommonDB::RunSql(QStringLiteral("insert into [WavDirectory] ([FileName]) values (%1);")
                                 .arg(extra.replace(", ", "), (")));
        m_groups->LoadLists();
        QCOMPARE(fileNames(), listed);
    }

    void newGroupStartsWithNoneAndFilesFollowFromTwo()
    {
        QSignalSpy loaded(m_groups.get(), &PlayGroups::listsLoaded);
        addGroup("Lobby");
        QCOMPARE(prompter().shown().first().text,
                 QStringLiteral("Please enter a Group name? (Enter 1 based index or key)"));
        // A new group gets one row with file 1 (NONE) and no order. Files added to it take orders
        // 2, 3 and so on.
        QCOMPARE(groupRows(), QStringList({"Lobby|1|-"}));
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(m_groups->groups(), QStringList({"Lobby"}));
        // Adding a group does not show it: ShowGroup must be called before files can be added.
        QCOMPARE(m_groups->shownGroup(), QString());

        m_groups->ShowGroup("Lobby");
        m_groups->AddFileToGroup(fileRow("hello.wav"));
        m_groups->AddFileToGroup(fileRow("menu.wav"));
        QCOMPARE(groupRows(), QStringList({"Lobby|1|-", "Lobby|3|2", "Lobby|4|3"}));
        // The grid shows order, the [WavGroup] row id and the file name. hello.wav's file ID is 3,
        // but its row id is 2.
        QCOMPARE(gridRows(), Rows({{"", "1", "NONE"}, {"2", "2", "hello.wav"}, {"3", "3", "menu.wav"}}));

        // The same name again adds one more first row; the group is still listed once.
        addGroup("Lobby");
        QCOMPARE(groupRows().size(), 4);
        QCOMPARE(groupRows().last(), QStringLiteral("Lobby|1|-"));
        QCOMPARE(m_groups->groups(), QStringList({"Lobby"}));
        // The repeated NONE row also appears in the grid, because Lobby is shown.
        QCOMPARE(gridRows().size(), 4);
    }

    void unansweredBoxesStoreNothing_data()
    {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::newRow("cancelled") << std::optional<QString>();
        QTest::newRow("emptied") << std::optional<QString>(QString());
        // Cancelling, emptying and leaving the default text all count as no answer.
        QTest::newRow("left at its default") << std::optional<QString>(QStringLiteral("Nothing Entered"));
    }
    void unansweredBoxesStoreNothing()
    {
        QFETCH(std::optional<QString>, answer);
        prompter().queueInput(answer);
        m_groups->AddFile();
        prompter().queueInput(answer);
        m_groups->AddGroup();
        // One box per call and no further message, so nothing was stored.
        QCOMPARE(prompter().shown().size(), 2);
        QCOMPARE(catalogue(), QStringList({"NONE", "You Are #", "hello.wav", "menu.wav"}));
        QVERIFY(groupRows().isEmpty());
    }

    void fileInUseWarnsAndGoesWithItsGroupRows()
    {
        addGroup("Lobby");
        addGroup("Hall");
        CommonDB::RunSql(QStringLiteral("insert into [WavGroup] ([Name], [WavFileID], [Order]) values "
                                        "('Lobby', 3, 2), ('Hall', 3, 2), ('Hall', 4, 3);"));
        prompter().clear();

        prompter().queueAnswer(Prompt::Answer::No);
        m_groups->DeleteFile(fileRow("hello.wav"));
        // Answering No leaves all five rows.
        QCOMPARE(groupRows().size(), 5);
        QVERIFY(logTexts().filter("Deleted wave").isEmpty());

        prompter().queueAnswer(Prompt::Answer::Yes);
        m_groups->DeleteFile(fileRow("hello.wav"));
        QCOMPARE(prompter().shown().size(), 2);
        const ScriptedPrompter::Shown &box = prompter().shown().last();
        QCOMPARE(box.title, QStringLiteral("Warning File In USE "));
        QCOMPARE(box.text,
                 QStringLiteral(
                     "This File is Being Used In 2 Other Locations.\rAre you shore you want to delete hello.wav ?"));
        QCOMPARE(box.icon, Prompt::Icon::Question);
        QCOMPARE(box.buttons, Prompt::Buttons::YesNo);
        // The file's rows in both groups go, and the groups keep their other rows.
        QCOMPARE(groupRows(), QStringList({"Lobby|1|-", "Hall|1|-", "Hall|4|3"}));
        QCOMPARE(catalogue(), QStringList({"NONE", "You Are #", "menu.wav"}));
        QCOMPARE(fileNames(), QStringList({"menu.wav"}));
        QCOMPARE(logTexts().last(), QStringLiteral("Deleted wave file from list an Groups :hello.wav"));
    }

    void unusedFileAsksPlainlyAndOnlyTheChosenTwinGoes()
    {
        // A second hello.wav with ID 5, which no group uses.
        CommonDB::RunSql(QStringLiteral("insert into [WavDirectory] ([ID], [FileName]) values (5, 'hello.wav');"));
        CommonDB::RunSql(
            QStringLiteral("insert into [WavGroup] ([Name], [WavFileID], [Order]) values ('Lobby', 3, 2);"));
        m_groups->LoadLists();
        prompter().queueAnswer(Prompt::Answer::Yes);
        // The list follows catalogue order, so the last hello.wav is the unused twin with ID 5.
        m_groups->DeleteFile(int(fileNames().lastIndexOf("hello.wav")));
        QCOMPARE(prompter().shown().last().title, QStringLiteral(" "));
        QCOMPARE(prompter().shown().last().text, QStringLiteral("Are you shore you want to delete hello.wav ?"));
        // Only ID 5 goes. The row with ID 3 and its group row stay.
        QCOMPARE(catalogue(), QStringList({"NONE", "You Are #", "hello.wav", "menu.wav"}));
        QCOMPARE(groupRows(), QStringList({"Lobby|3|2"}));
    }

    void namesWithQuotesAreStoredAndDeleted()
    {
        // Apostrophes in names must survive both storing and deleting.
        prompter().queueInput(QStringLiteral("o'brien's.wav"));
        m_groups->AddFile();
        addGroup("Bob's desk");
        QCOMPARE(prompter().shown().size(), 2);
        QVERIFY(fileNames().contains("o'brien's.wav"));
        QCOMPARE(m_groups->groups(), QStringList({"Bob's desk"}));

        prompter().queueAnswer(Prompt::Answer::Yes);
        m_groups->DeleteGroup("Bob's desk");
        prompter().queueAnswer(Prompt::Answer::Yes);
        m_groups->DeleteFile(fileRow("o'brien's.wav"));
        QVERIFY(groupRows().isEmpty());
        QVERIFY(!catalogue().contains("o'brien's.wav"));
        QCOMPARE(logTexts().filter("Deleted").size(), 2);
    }

    void missingNoneRowStopsANewGroup()
    {
        CommonDB::RunSql(QStringLiteral("Delete * from [WavDirectory] where [FileName] = 'NONE';"));
        addGroup("Lobby");
        // The second box, after the name prompt, is an exclamation, and no group row is stored.
        QCOMPARE(prompter().shown().size(), 2);
        QCOMPARE(prompter().shown().last().icon, Prompt::Icon::Exclamation);
        QVERIFY(groupRows().isEmpty());
    }

    void doubleClickNeedsAGroupAndAFile()
    {
        m_groups->AddFileToGroup(fileRow("hello.wav"));
        QCOMPARE(prompter().shown().size(), 1);
        const ScriptedPrompter::Shown &box = prompter().shown().first();
        // Without a shown group, a plain box with no title or icon asks for one.
        QCOMPARE(box.text, QStringLiteral("please select a group"));
        QCOMPARE(box.title, QString());
        QCOMPARE(box.icon, Prompt::Icon::None);

        addGroup("Lobby");
        m_groups->ShowGroup("Lobby");
        // Row -1 means no file is chosen: no box beyond the name prompt and no row.
        m_groups->AddFileToGroup(-1);
        QCOMPARE(prompter().shown().size(), 2);
        QCOMPARE(groupRows(), QStringList({"Lobby|1|-"}));
    }

    void deletingTheShownGroupHidesTheGrid()
    {
        addGroup("Lobby");
        addGroup("Hall");
        m_groups->ShowGroup("Lobby");
        // The spy starts after ShowGroup, so it counts only changes caused by the deletion.
        QSignalSpy shown(m_groups.get(), &PlayGroups::shownGroupChanged);

        prompter().queueAnswer(Prompt::Answer::No);
        m_groups->DeleteGroup("Lobby");
        QCOMPARE(groupRows().size(), 2);
        // Answering No deletes nothing and leaves the shown group as it was.
        QCOMPARE(shown.count(), 0);

        prompter().queueAnswer(Prompt::Answer::Yes);
        m_groups->DeleteGroup("Lobby");
        QCOMPARE(prompter().shown().last().text, QStringLiteral("Are you shore you want to delete Lobby ?"));
        QCOMPARE(groupRows(), QStringList({"Hall|1|-"}));
        QCOMPARE(m_groups->groups(), QStringList({"Hall"}));
        QCOMPARE(shown.count(), 1);
        QCOMPARE(m_groups->shownGroup(), QString());
        // Deleting the shown group clears the grid and the shown name and signals once.
        QCOMPARE(m_groups->grid().rowCount(), 0);
        QCOMPARE(logTexts().last(), QStringLiteral("Deleted Group from list  :Lobby"));
    }

    void deleteLineNeedsARowAndLogsWhatWent()
    {
        addGroup("Lobby");
        m_groups->ShowGroup("Lobby");
        m_groups->AddFileToGroup(fileRow("hello.wav"));
        prompter().clear();

        m_groups->DeleteLine(-1);
        // Row 2 lies past the grid's two rows, so it is ignored like -1, without a box.
        m_groups->DeleteLine(2);
        QCOMPARE(prompter().shown().size(), 0);

        prompter().queueAnswer(Prompt::Answer::Yes);
        m_groups->DeleteLine(1);
        QCOMPARE(prompter().texts(), QStringList({"Are you shore you want to delete this LINE?"}));
        QCOMPARE(groupRows(), QStringList({"Lobby|1|-"}));
        QCOMPARE(gridRows().size(), 1);
        // The log names the deleted row's [WavGroup] id, here 2.
        QCOMPARE(logTexts().last(), QStringLiteral("Area Deleted :2"));
        // The group stays listed, because its NONE row remains.
        QCOMPARE(m_groups->groups(), QStringList({"Lobby"}));
    }

    void failedDeletionIsNotLogged()
    {
        addGroup("Lobby");
        // Another exclusive lock on the database file makes the deletion fail.
        DatabaseLock other(m_database->folder.databasePath(), DatabaseLock::Kind::Exclusive);
        QVERIFY(other.isLocked());
        prompter().queueAnswer(Prompt::Answer::Yes);
        m_groups->DeleteGroup("Lobby");
        QCOMPARE(prompter().shown().last().icon, Prompt::Icon::Critical);
        // Released before reading the rows back.
        other.release();
        QCOMPARE(groupRows(), QStringList({"Lobby|1|-"}));
        QVERIFY(logTexts().filter("Deleted Group").isEmpty());
    }

    void gridEditsReachTheTable()
    {
        addGroup("Lobby");
        m_groups->ShowGroup("Lobby");
        m_groups->AddFileToGroup(fileRow("hello.wav"));
        EditableTableModel &grid = m_groups->grid();

        // An order given as text is stored when it reads as a number.
        QVERIFY(grid.setData(grid.index(1, PlayGroups::Order), "7"));
        // The File column takes a catalogue ID and shows that file's name.
        QVERIFY(grid.setData(grid.index(1, PlayGroups::File), 4));
        QVERIFY(grid.setData(grid.index(0, PlayGroups::Order), 1));
        QCOMPARE(groupRows(), QStringList({"Lobby|1|1", "Lobby|4|7"}));
        QCOMPARE(gridRows(), Rows({{"1", "1", "NONE"}, {"7", "2", "menu.wav"}}));

        // An order that is no number, a file that is not listed and the hidden id are refused.
        QVERIFY(!grid.setData(grid.index(1, PlayGroups::Order), "x"));
        QVERIFY(!grid.setData(grid.index(1, PlayGroups::File), 99));
        QVERIFY(!grid.setData(grid.index(1, PlayGroups::Id), 5));
        // An empty order is accepted and clears the order back to unset.
        QVERIFY(grid.setData(grid.index(1, PlayGroups::Order), ""));
        QCOMPARE(groupRows(), QStringList({"Lobby|1|1", "Lobby|4|-"}));
    }

    // The window goes while the question is up (its owner closed under the box): the answered deletion
    // still happens and nothing of the deleted object is touched.
    void objectDeletedUnderTheQuestion()
    {
        addGroup("Lobby");
        CommonDB::RunSql(
            QStringLiteral("insert into [WavGroup] ([Name], [WavFileID], [Order]) values ('Lobby', 3, 2);"));
        // The box spins a nested event loop, so the callback below runs while it is up.
        prompter().setNestedLoop(50);
        prompter().queueAnswer(Prompt::Answer::Yes);
        prompter().whileNextBoxIsUp([this] { m_groups.reset(); });
        // Kept as a raw pointer, because m_groups is null by the time the call returns.
        PlayGroups *groups = m_groups.get();
        groups->DeleteFile(fileRow("hello.wav"));
        QVERIFY(!m_groups);
        QCOMPARE(groupRows(), QStringList({"Lobby|1|-"}));
        // The log entry for the deletion is still written.
        QCOMPARE(logTexts().last(), QStringLiteral("Deleted wave file from list an Groups :hello.wav"));
    }

    // A read of the lists or the grid waits for the locked database and then shows its failure, the event
    // loop running all the while: the window may close meanwhile, and nothing of the deleted object is
    // touched after.
    void objectDeletedWhileAReadShowsTheFailure_data()
    {
        QTest::addColumn<int>("step");
        // Each step triggers a database read that fails while the lock is held.
        QTest::newRow("lists read again") << 0;
        QTest::newRow("grid read again") << 1;
        QTest::newRow("grid read after an edit") << 2;
    }
    void objectDeletedWhileAReadShowsTheFailure()
    {
        QFETCH(int, step);
        addGroup("Lobby");
        m_groups->ShowGroup("Lobby");
        DatabaseLock other(m_database->folder.databasePath(), DatabaseLock::Kind::Exclusive);
        QVERIFY(other.isLocked());
        // Exactly one more box, the critical failure, is expected.
        const qsizetype boxesBefore = prompter().shown().size();
        prompter().setNestedLoop(50);
        prompter().whileNextBoxIsUp([this] { m_groups.reset(); });
        PlayGroups *groups = m_groups.get();
        // The grid is taken before the call, while its owner still exists.
        EditableTableModel &grid = groups->grid();
        if (step == 0)
            groups->LoadLists();
        else if (step == 1)
            grid.refresh();
        else
            QVERIFY(!grid.setData(grid.index(0, PlayGroups::Order), 3));
        // The object was deleted during the failure box, and the call returned without touching
        // it.
        QVERIFY(!m_groups);
        QCOMPARE(prompter().shown().size(), boxesBefore + 1);
        QCOMPARE(prompter().shown().last().icon, Prompt::Icon::Critical);
    }
};

QTEST_GUILESS_MAIN(PlayGroupsTest)
#include "tst_playgroups.moc"
