/*
 * Exercises the play schedule against a fresh temporary settings database that init creates and
 * cleanup drops, so every test starts with its own Playlist and WavGroup rows. Each test seeds
 * rows with CommonDB::RunSql and calls reload so the PlaySchedule grid reads them. The grid's
 * cells are then compared through ModelCells, and the stored table through an ID-ordered select.
 * The scripted prompter records every box shown and hands back queued answers, so the add and
 * delete flows run without a user. The PlaylistEntry checks call its static functions directly,
 * with no schedule involved.
 */
#include "calls/audio/PlaySchedule.h"
#include "calls/audio/PlaylistEntry.h"
#include "calls/engine/EditableTableModel.h"
#include "core/data/ClsDbErrHandler.h"
#include "core/data/CommonDB.h"
#include "support/ModelCells.h"
#include "support/StoredRows.h"
#include "support/TempSettingsDatabase.h"

#include <QtTest>

using Rows = QList<QStringList>;
using PlaylistEntry::Field;

// Lets Field be held in a QVariant. The data table below still carries fields as int and compares
// them cast to int.
Q_DECLARE_METATYPE(Field)

// The play schedule: its grid on the main window and the checks and row of its entry window.
class PlayScheduleTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempSettingsDatabase> m_database;
    // Built after the database in init and reset before it in cleanup, so the schedule never
    // outlives the tables it reads.
    std::unique_ptr<PlaySchedule> m_schedule;

    ScriptedPrompter &prompter() { return m_database->folder.prompter(); }

    static QStringList playlist()
    {
        // Ordered by ID, so comparisons do not depend on insertion order. The expected strings
        // below show each row's five columns joined with '|'.
        return StoredRows(QStringLiteral(
            "Select [ID], [Day], [Time_Start], [Time_Finish], [Play_Group] From [Playlist] Order By [ID];"));
    }

    // Each grid row is returned as its display texts, the id column included.
    Rows gridRows() const { return ModelCells(m_schedule->grid()); }

    // Keeps only the text of each lookup choice, in order and with duplicates, so the grid's
    // de-duplication can be told apart from the entry window's lists.
    static QStringList texts(const QList<LookupChoice> &choices)
    {
        QStringList result;
        for (const LookupChoice &choice : choices)
            result << choice.text;
        return result;
    }

private slots:
    void init()
    {
        m_database = std::make_unique<TempSettingsDatabase>();
        QVERIFY2(m_database->isValid(), qPrintable(m_database->errorString()));
        m_schedule = std::make_unique<PlaySchedule>();
    }

    void cleanup()
    {
        m_schedule.reset();
        m_database.reset();
    }

    // Day 2 shows as Monday and day 7 as Saturday, matching the Sunday-first Days list checked
    // later. A group missing from WavGroup still shows, and the id column comes last.
    void gridShowsDayNamesAndKeepsTheIdLast()
    {
        CommonDB::RunSql(QStringLiteral(
            "insert into [Playlist] ([ID], [Day], [Time_Start], [Time_Finish], [Play_Group]) "
            "values (2, 2, '08:00:00', '12:00:00', 'Morning'), (5, 7, '12:00:00', '17:30:00', 'Gone');"));
        m_schedule->reload();
        QStringList captions;
        for (int section = 0; section < m_schedule->grid().columnCount(); ++section)
            captions << m_schedule->grid().headerData(section, Qt::Horizontal).toString();
        QCOMPARE(captions, QStringList({"DAY", "Start Time", "Finish Time", "Play Group", "id"}));
        QCOMPARE(gridRows(), Rows({{"Monday", "08:00:00", "12:00:00", "Morning", "2"},
                                   {"Saturday", "12:00:00", "17:30:00", "Gone", "5"}}));
    }

    void groupChoicesAreDistinctInTheGridAndOnePerRowInTheEntryWindow()
    {
        // Lobby appears three times, with NULL and numbered orders, to show how each list handles
        // duplicates.
        CommonDB::RunSql(QStringLiteral("insert into [WavGroup] ([Name], [WavFileID], [Order]) values "
                                        "('Lobby', 1, NULL), ('Hall', 1, NULL), ('Lobby', 1, 2), ('Lobby', 1, 3);"));
        CommonDB::RunSql(
            QStringLiteral("insert into [Playlist] ([ID], [Day], [Time_Start], [Time_Finish], [Play_Group]) "
                           "values (1, 1, '08:00:00', '09:00:00', 'Lobby');"));
        m_schedule->reload();
        QStringList gridChoices;
        // Each grid choice is a list whose second element is its shown text.
        for (const QVariant &choice :
             m_schedule->grid().index(0, PlaySchedule::PlayGroup).data(EditableTableModel::ChoicesRole).toList())
            gridChoices << choice.toList().at(1).toString();
        // The grid's choices are distinct and sorted, while Groups returns one choice per WavGroup
        // row in table order.
        QCOMPARE(gridChoices, QStringList({"Hall", "Lobby"}));
        QCOMPARE(texts(PlaylistEntry::Groups()), QStringList({"Lobby", "Hall", "Lobby", "Lobby"}));
        QCOMPARE(texts(PlaylistEntry::Days()),
                 QStringList({"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"}));
    }

    void gridEditsReachTheTable()
    {
        CommonDB::RunSql(
            QStringLiteral("insert into [WavGroup] ([Name], [WavFileID]) values ('Lobby', 1), ('Hall', 1);"));
        CommonDB::RunSql(
            QStringLiteral("insert into [Playlist] ([ID], [Day], [Time_Start], [Time_Finish], [Play_Group]) "
                           "values (1, 1, '08:00:00', '09:00:00', 'Lobby');"));
        m_schedule->reload();
        EditableTableModel &grid = m_schedule->grid();
        // Day 3 shows as Tuesday. The QTime and the text "9:30" are both stored as zero-padded
        // hh:mm:ss.
        QVERIFY(grid.setData(grid.index(0, PlaySchedule::Day), 3));
        QVERIFY(grid.setData(grid.index(0, PlaySchedule::StartTime), QTime(7, 5)));
        QVERIFY(grid.setData(grid.index(0, PlaySchedule::FinishTime), "9:30"));
        QVERIFY(grid.setData(grid.index(0, PlaySchedule::PlayGroup), "Hall"));
        QCOMPARE(playlist(), QStringList({"1|3|07:05:00|09:30:00|Hall"}));
        QCOMPARE(gridRows(), Rows({{"Tuesday", "07:05:00", "09:30:00", "Hall", "1"}}));

        // The grid refuses a day outside the week, text that is not a time, a group not in
        // WavGroup and any edit of the id. Store accepts "soon" further down, so the time check
        // belongs to the grid.
        QVERIFY(!grid.setData(grid.index(0, PlaySchedule::Day), 9));
        QVERIFY(!grid.setData(grid.index(0, PlaySchedule::StartTime), "soon"));
        QVERIFY(!grid.setData(grid.index(0, PlaySchedule::PlayGroup), "Nowhere"));
        QVERIFY(!grid.setData(grid.index(0, PlaySchedule::Id), 4));
        // Refused edits leave the stored row exactly as the accepted ones left it.
        QCOMPARE(playlist(), QStringList({"1|3|07:05:00|09:30:00|Hall"}));
    }

    void addNeedsAGroup()
    {
        // With no groups, two boxes appear: first the group count "0" with no icon, then the
        // information message with an empty title.
        QVERIFY(!m_schedule->CanAddEntry());
        QCOMPARE(prompter().texts(), QStringList({"0", "please Add A group First!"}));
        QCOMPARE(prompter().shown().at(0).icon, Prompt::Icon::None);
        QCOMPARE(prompter().shown().at(1).icon, Prompt::Icon::Information);
        QCOMPARE(prompter().shown().at(1).title, QString());

        CommonDB::RunSql(QStringLiteral("insert into [WavGroup] ([Name], [WavFileID]) values ('Lobby', 1);"));
        // Clearing the record shows that the second call, with one group present, prompts nothing.
        prompter().clear();
        QVERIFY(m_schedule->CanAddEntry());
        QVERIFY(prompter().shown().isEmpty());
    }

    void deleteAsksAndLogs()
    {
        CommonDB::RunSql(
            QStringLiteral("insert into [Playlist] ([ID], [Day], [Time_Start], [Time_Finish], [Play_Group]) "
                           "values (4, 1, '08:00:00', '09:00:00', 'Lobby'), (5, 2, '08:00:00', '09:00:00', 'Hall');"));
        m_schedule->reload();
        // With no current row, nothing is asked: the two questions counted below come from the two
        // calls with row 1.
        m_schedule->DeleteEntry(-1);
        // Answering No keeps both rows and writes no log line.
        prompter().queueAnswer(Prompt::Answer::No);
        m_schedule->DeleteEntry(1);
        QCOMPARE(playlist().size(), 2);
        QVERIFY(m_database->folder.generalLogTexts().filter("Area Deleted").isEmpty());

        prompter().queueAnswer(Prompt::Answer::Yes);
        // Row 1 of the ID-ordered grid is ID 5, so ID 5 is deleted and its ID ends the log line.
        m_schedule->DeleteEntry(1);
        QCOMPARE(prompter().texts(), QStringList(2, "Are you shore you want to delete this LINE?"));
        QCOMPARE(prompter().shown().last().title, QStringLiteral(" "));
        QCOMPARE(playlist(), QStringList({"4|1|08:00:00|09:00:00|Lobby"}));
        QCOMPARE(m_schedule->grid().rowCount(), 1);
        QCOMPARE(m_database->folder.generalLogTexts().last(), QStringLiteral("Area Deleted :5"));
    }

    void doubleClickShowsTheRowsGroup()
    {
        CommonDB::RunSql(
            QStringLiteral("insert into [Playlist] ([ID], [Day], [Time_Start], [Time_Finish], [Play_Group]) "
                           "values (4, 1, '08:00:00', '09:00:00', 'Lobby');"));
        m_schedule->reload();
        // Row -1 shows nothing, and row 0 shows its group name in a plain box with no icon.
        m_schedule->ShowPlayGroup(-1);
        m_schedule->ShowPlayGroup(0);
        QCOMPARE(prompter().texts(), QStringList({"Lobby"}));
        QCOMPARE(prompter().shown().first().icon, Prompt::Icon::None);
    }

    void entryChecksInOrder_data()
    {
        QTest::addColumn<QVariant>("day");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("finish");
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        // -1 stands for "no refusal", matching how entryChecksInOrder maps an empty result.
        const int none = -1;
        // Checks run day, start, finish, group. The "no finish" row has a group, yet finish is
        // still named; the "no group" row fails on the group only because everything before it is
        // filled.
        QTest::newRow("all empty: the day first") << QVariant() << ""
                                                  << ""
                                                  << "" << int(Field::Day) << "Please Select a day.";
        QTest::newRow("no start") << QVariant(2) << ""
                                  << ""
                                  << "" << int(Field::StartTime) << "Please enter a Start Time!";
        QTest::newRow("no finish") << QVariant(2) << "x"
                                   << ""
                                   << "Lobby" << int(Field::FinishTime) << "Please enter a Finish Time!";
        QTest::newRow("no group") << QVariant(2) << "8:00"
                                  << "9:00"
                                  << "" << int(Field::PlayGroup) << "Please Select a Play Group!";
        QTest::newRow("any text passes as a time") << QVariant(2) << "soon"
                                                   << "later"
                                                   << "Lobby" << none << "";
    }
    void entryChecksInOrder()
    {
        QFETCH(QVariant, day);
        QFETCH(QString, start);
        QFETCH(QString, finish);
        QFETCH(QString, group);
        QFETCH(int, field);
        QFETCH(QString, text);
        // An empty optional means the entry is accepted. Otherwise only the first failing field
        // and its text come back.
        const auto refusal = PlaylistEntry::FirstRefusal({1, day, start, finish, group});
        QCOMPARE(refusal ? int(refusal->field) : -1, field);
        QCOMPARE(refusal ? refusal->text : QString(), text);
    }

    void nextIdAndTheStoredRow()
    {
        ClsDbErrHandler errors;
        // An empty table gives 1. After IDs 1 and 2 are stored, it gives 3.
        QCOMPARE(PlaylistEntry::NextId(errors), std::optional<qint64>(1));
        // "9:5" is stored as 09:05:00, while "soon" and "later" stay as typed, and the quote in
        // the group name is stored intact.
        QVERIFY(PlaylistEntry::Store({1, 6, "9:5", "17:00:00", "Bob's desk"}, errors));
        QVERIFY(PlaylistEntry::Store({2, 1, "soon", "later", "Lobby"}, errors));
        QCOMPARE(PlaylistEntry::NextId(errors), std::optional<qint64>(3));
        QCOMPARE(playlist(), QStringList({"1|6|09:05:00|17:00:00|Bob's desk", "2|1|soon|later|Lobby"}));
        QCOMPARE(errors.ErrCount(), 0L);
    }
};

QTEST_GUILESS_MAIN(PlayScheduleTest)
#include "tst_playschedule.moc"
