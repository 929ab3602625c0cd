/*
 * Qt Test suite that drives the play-schedule panel inside a CallControlForm against a temporary
 * settings database holding one group, 'Lobby', and one playlist row with ID 5 on day 2. Each test
 * gets a fresh database and form from init, and cleanup destroys both again. A modal window is
 * answered by a zero-delay timer that is queued before the click that opens it. Message boxes go
 * through the scripted prompter, which records their texts and returns queued answers. The last
 * two tests release the form and delete it while a modal is still up.
 */
#include "core/data/CommonDB.h"
#include "gui/common/FrmWait.h"
#include "gui/common/QtWindowHooks.h"
#include "gui/config/FrmAddAudio.h"
#include "gui/config/FrmAddAudioGroup.h"
#include "gui/main/CallControlForm.h"
#include "gui/main/PlaySchedulePanel.h"
#include "platform/callcontrol/CallControlFactory.h"
#include "support/FakeCallControl.h"
#include "support/ModelCells.h"
#include "support/StoredRows.h"
#include "support/TempSettingsDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace std::chrono_literals;
using Rows = QList<QStringList>;

// Tab 4 of the main window offscreen: the schedule grid, its buttons and the windows they open.
class PlaySchedulePanelTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempSettingsDatabase> m_database;
    std::unique_ptr<CallControlForm> m_form;
    PlaySchedulePanel *m_panel = nullptr;

    // The prompter belongs to the temporary database folder, so it exists only between init and
    // cleanup.
    ScriptedPrompter &prompter() { return m_database->folder.prompter(); }

    static QStringList playlist()
    {
        // Each row comes back as its fields joined by '|', as in "6|1|13:00:00|14:00:00|Lobby" in
        // the add test.
        return StoredRows(QStringLiteral(
            "Select [ID], [Day], [Time_Start], [Time_Finish], [Play_Group] From [Playlist] Order By [ID];"));
    }

    // Nothing makes the tab available in the program; its controls work all the same once it is.
    void useTab()
    {
        m_form->setTabAvailable(CallControlForm::PlaySchedule, true);
        // Reloading after enabling the tab makes the grid show the rows inserted in init.
        m_panel->reload();
    }

    // Runs `action` on the modal window once it is up.
    template <typename Window>
    void whenShown(std::function<void(Window &)> action)
    {
        // The click that opens the modal blocks until the modal closes, so this timer fires inside
        // the modal's own event loop. If no modal of type Window is active at that point, the
        // action is skipped.
        QTimer::singleShot(0, this, [action] {
            if (auto *window = qobject_cast<Window *>(QApplication::activeModalWidget()))
                action(*window);
        });
    }

private slots:
    void initTestCase()
    {
        WindowHooks::install(std::make_shared<QtWindowHooks>());
        // A 1ms self-close delay keeps the wait window from stalling each test.
        FrmWait::setSelfCloseDelay(1ms);
        // The form's component becomes a FakeCallControl, which the deletion test casts to so it
        // can emit Disconnected.
        CallControlFactory::setMaker([] { return std::make_unique<FakeCallControl>(); });
    }

    // Clears the maker so later code no longer builds fakes.
    void cleanupTestCase() { CallControlFactory::setMaker({}); }

    void init()
    {
        m_database = std::make_unique<TempSettingsDatabase>();
        QVERIFY2(m_database->isValid(), qPrintable(m_database->errorString()));
        CommonDB::RunSql(QStringLiteral("insert into [WavGroup] ([Name], [WavFileID]) values ('Lobby', 1);"));
        CommonDB::RunSql(
            QStringLiteral("insert into [Playlist] ([ID], [Day], [Time_Start], [Time_Finish], [Play_Group]) "
                           "values (5, 2, '08:00:00', '12:00:00', 'Lobby');"));
        m_form = std::make_unique<CallControlForm>();
        // The unique_ptr owns the form. Closing it must not delete it too.
        m_form->setAttribute(Qt::WA_DeleteOnClose, false);
        m_panel = m_form->playSchedulePage()->findChild<PlaySchedulePanel *>();
        QVERIFY(m_panel);
        m_form->show();
    }

    void cleanup()
    {
        // The form goes first, while the database it was built on still exists.
        m_form.reset();
        m_database.reset();
    }

    void enteringTheTabReadsTheScheduleWhichStaysUnavailable()
    {
        // The tab starts unavailable and the grid empty until the entered signal arrives.
        QVERIFY(!m_form->isTabAvailable(CallControlForm::PlaySchedule));
        QCOMPARE(m_panel->AudioGrid->model()->rowCount(), 0);
        emit m_form->playScheduleEntered();
        // Day 2 is shown as Monday. The hidden fifth column carries the row's ID, 5.
        QCOMPARE(ModelCells(*m_panel->AudioGrid->model()), Rows({{"Monday", "08:00:00", "12:00:00", "Lobby", "5"}}));
        QVERIFY(m_panel->AudioGrid->isColumnHidden(4));
        QCOMPARE(m_panel->findChild<QLabel *>("AudioGridBand")->text(), QStringLiteral("playlist"));
        QVERIFY(m_panel->findChild<QGroupBox *>("Frame6"));
        QCOMPARE(m_panel->addGroup->text(), QStringLiteral("ADD GROUP"));
        QCOMPARE(m_panel->addAudio->text(), QStringLiteral("ADD"));
        QCOMPARE(m_panel->delAudio->text(), QStringLiteral("Delete"));
    }

    void addOpensTheEntryWindowAndTheGridShowsTheNewRow()
    {
        useTab();
        whenShown<FrmAddAudio>([](FrmAddAudio &entry) {
            entry.txtday->setCurrentIndex(entry.txtday->findText("Sunday"));
            entry.ST->setText("13:00:00");
            entry.FT->setText("14:00:00");
            entry.TxtGroup->setCurrentIndex(0);
            entry.BtnOK->click();
        });
        m_panel->addAudio->click();
        // Sunday is stored as day 1, and the new row takes ID 6, one past the existing 5.
        QCOMPARE(playlist().last(), QStringLiteral("6|1|13:00:00|14:00:00|Lobby"));
        QCOMPARE(m_panel->AudioGrid->model()->rowCount(), 2);
    }

    void addWithoutGroupsOpensNothing()
    {
        CommonDB::RunSql(QStringLiteral("Delete * from [WavGroup];"));
        useTab();
        bool opened = false;
        whenShown<FrmAddAudio>([&opened](FrmAddAudio &entry) {
            opened = true;
            entry.reject();
        });
        m_panel->addAudio->click();
        // Lets the queued timer run. It finds no FrmAddAudio, so opened stays false.
        QCoreApplication::processEvents();
        QVERIFY(!opened);
        QCOMPARE(prompter().texts(), QStringList({"0", "please Add A group First!"}));
    }

    void addGroupOpensTheGroupWindowAndTheGridPicksUpNewGroups()
    {
        useTab();
        whenShown<FrmAddAudioGroup>([this](FrmAddAudioGroup &groups) {
            prompter().queueInput(QStringLiteral("Hall"));
            groups.Command1->click();
            groups.BtnOK->click();
        });
        m_panel->addGroup->click();
        QStringList names;
        // Each choice in column 3's UserRole + 2 list is itself a list whose second item is the
        // group name.
        for (const QVariant &choice : m_panel->AudioGrid->model()->index(0, 3).data(Qt::UserRole + 2).toList())
            names << choice.toList().value(1).toString();
        QCOMPARE(names, QStringList({"Hall", "Lobby"}));
    }

    void deleteAndDoubleClickUseTheCurrentRow()
    {
        useTab();
        // With no current row, neither delete nor double-click shows anything.
        m_panel->delAudio->click();
        m_panel->AudioGrid_DblClick();
        QVERIFY(prompter().shown().isEmpty());

        m_panel->AudioGrid->selectRow(0);
        m_panel->AudioGrid_DblClick();
        // Double-clicking row 0 shows that row's group name.
        QCOMPARE(prompter().texts(), QStringList({"Lobby"}));
        prompter().queueAnswer(Prompt::Answer::Yes);
        m_panel->delAudio->click();
        QVERIFY(playlist().isEmpty());
        QCOMPARE(m_panel->AudioGrid->model()->rowCount(), 0);
        // The log entry names the deleted playlist ID.
        QCOMPARE(m_database->folder.generalLogTexts().last(), QStringLiteral("Area Deleted :5"));
    }

    // The main window goes while the delete question is up; the PBX goes on reporting meanwhile.
    void windowDeletedWhileTheDeleteQuestionIsUp()
    {
        useTab();
        m_panel->AudioGrid->selectRow(0);
        // release hands ownership to deleteLater. The QPointer turns null once the form is
        // destroyed, and cleanup's reset then has nothing to delete.
        QPointer<CallControlForm> form(m_form.release());
        prompter().queueAnswer(Prompt::Answer::Yes);
        prompter().setNestedLoop(100);
        prompter().whileNextBoxIsUp([&] {
            // Emitted while the question is still up, before the form is scheduled for deletion.
            emit static_cast<FakeCallControl &>(form->component()).Disconnected();
            form->deleteLater();
        });

        m_panel->delAudio->click();

        QTRY_VERIFY(form.isNull());
        // Only the delete question was shown, and the answer Yes still removed the row.
        QCOMPARE(prompter().shown().size(), 1);
        QVERIFY(playlist().isEmpty());
    }

    void windowDeletedWhileTheGroupWindowIsUp()
    {
        useTab();
        QPointer<CallControlForm> form(m_form.release());
        bool shown = false;
        // Fires while the group window is modal. It records that the window was up and deletes the
        // form underneath it.
        QTimer::singleShot(50ms, this, [&] {
            shown = qobject_cast<FrmAddAudioGroup *>(QApplication::activeModalWidget()) != nullptr;
            form->deleteLater();
        });
        m_panel->addGroup->click();
        QTRY_VERIFY(form.isNull());
        QVERIFY(shown);
    }
};

// QTEST_MAIN supplies main with a QApplication. The moc include is needed because the Q_OBJECT
// class lives in this .cpp file.
QTEST_MAIN(PlaySchedulePanelTest)
#include "tst_playschedulepanel.moc"
