/*
 * Tests the play-group window offscreen. init seeds two sound files (IDs 3 and 4) and two Lobby
 * rows in WavGroup, one pointing at file 1 with no order and one at file 3 with order 2, then
 * shows a fresh window. Choosing a group in ListGroup fills and shows the grid with that group's
 * rows. The sound-file list and the buttons add, edit and delete WavGroup rows, which groupRows()
 * reads back in id order. Boxes go through the scripted prompter, except in one test that installs
 * the real Qt prompter; another deletes the window while a box is up.
 */
#include "core/common/AppContext.h"
#include "core/data/CommonDB.h"
#include "gui/common/FrmWait.h"
#include "gui/common/QtPrompter.h"
#include "gui/common/QtWindowHooks.h"
#include "gui/config/FrmAddAudioGroup.h"
#include "support/ModelCells.h"
#include "support/StoredRows.h"
#include "support/TempSettingsDatabase.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTimer>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace std::chrono_literals;
using Rows = QList<QStringList>;

// The play-group window offscreen over a fresh settings database: its controls and how they drive the
// lists and the group grid.
class FrmAddAudioGroupTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempSettingsDatabase> m_database;
    // Owned here so cleanup can delete it before the database; the deletion test releases it to a
    // QPointer instead.
    std::unique_ptr<FrmAddAudioGroup> m_form;

    ScriptedPrompter &prompter() { return m_database->folder.prompter(); }

    static QStringList items(const QListWidget *list)
    {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row)
            texts << list->item(row)->text();
        return texts;
    }

    static QStringList groupRows()
    {
        return StoredRows(QStringLiteral("Select [Name], [WavFileID], [Order] From [WavGroup] Order By [id];"));
    }

    void select(QListWidget *list, const QString &text)
    {
        // findItems returns an empty list when nothing matches, and value(0) then gives a null
        // item, which clears the current item.
        list->setCurrentItem(list->findItems(text, Qt::MatchExactly).value(0));
    }

    // isVisibleTo asks whether the grid would be visible relative to the window, so the answer
    // does not depend on the window being on screen.
    bool gridShown() const { return m_form->dxDBGrid1->isVisibleTo(m_form.get()); }

private slots:
    void initTestCase()
    {
        WindowHooks::install(std::make_shared<QtWindowHooks>());
        FrmWait::setSelfCloseDelay(1ms);
    }

    void init()
    {
        m_database = std::make_unique<TempSettingsDatabase>();
        QVERIFY2(m_database->isValid(), qPrintable(m_database->errorString()));
        CommonDB::RunSql(
            QStringLiteral("insert into [WavDirectory] ([ID], [FileName]) values (3, 'hello.wav'), (4, 'menu.wav');"));
        CommonDB::RunSql(QStringLiteral(
            "insert into [WavGroup] ([Name], [WavFileID], [Order]) values ('Lobby', 1, NULL), ('Lobby', 3, 2);"));
        m_form = std::make_unique<FrmAddAudioGroup>();
        m_form->show();
    }

    void cleanup()
    {
        m_form.reset();
        m_database.reset();
    }

    void loadShowsCaptionsAndListsWithTheGridHidden()
    {
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Form1"));
        QCOMPARE(m_form->findChild<QGroupBox *>("Frame2")->title(), QStringLiteral("Sound Files"));
        QCOMPARE(m_form->findChild<QGroupBox *>("Frame4")->title(), QStringLiteral("Information"));
        QCOMPARE(m_form->findChild<QLabel *>("Label4")->text(), QStringLiteral("Groups"));
        QCOMPARE(m_form->findChild<QLabel *>("Label38")->text(), QStringLiteral("Goto upload page"));
        QCOMPARE(m_form->findChild<QLabel *>("Label35")->text().split('\n'),
                 QStringList({"6L Release:", "Upload wav files to Universal Extension Recordings section.",
                              "Use these names in the list...", "holdmusic.wav", "outblacklist.wav", "greeting.wav",
                              "inblacklist.wav", "outofoffice.wav"}));
        QStringList buttons;
        for (QPushButton *button : {m_form->CmdAddWav, m_form->CmdDelWav, m_form->Command1, m_form->Command2,
                                    m_form->CmdDelline, m_form->BtnOK, m_form->CmdCancel})
            buttons << button->text();
        QCOMPARE(buttons, QStringList({"ADD", "Delete", "ADD", "Delete", "Delete Line", "OK", "Cancel"}));
        QCOMPARE(items(m_form->WavList), QStringList({"hello.wav", "menu.wav"}));
        // The two Lobby rows give a single group entry.
        QCOMPARE(items(m_form->ListGroup), QStringList({"Lobby"}));
        QCOMPARE(m_form->Label2->text(), QString());
        QVERIFY(!gridShown());
    }

    void choosingAGroupShowsItsRowsAndADoubleClickAddsOne()
    {
        select(m_form->ListGroup, "Lobby");
        QCOMPARE(m_form->Label2->text(), QStringLiteral("Lobby"));
        QVERIFY(gridShown());
        QCOMPARE(m_form->findChild<QLabel *>("dxDBGrid1Band")->text(), QStringLiteral("Group"));
        QVERIFY(m_form->dxDBGrid1->isColumnHidden(1));
        // The unordered row shows an empty order, and its file ID 1 has no WavDirectory row, so
        // its file column shows NONE, while file 3 shows hello.wav; the hidden column 1 holds 1
        // and 2.
        QCOMPARE(ModelCells(*m_form->dxDBGrid1->model()), Rows({{"", "1", "NONE"}, {"2", "2", "hello.wav"}}));

        select(m_form->WavList, "menu.wav");
        emit m_form->WavList->itemDoubleClicked(m_form->WavList->currentItem());
        // The double-clicked menu.wav (ID 4) is added to the shown group with order 3, and the
        // grid shows the new row at once.
        QCOMPARE(groupRows().last(), QStringLiteral("Lobby|4|3"));
        QCOMPARE(m_form->dxDBGrid1->model()->rowCount(), 3);

        // A new group leaves the shown one shown.
        prompter().queueInput(QStringLiteral("Hall"));
        m_form->Command1->click();
        // The name comes from the queued input; Hall is listed ahead of Lobby.
        QCOMPARE(items(m_form->ListGroup), QStringList({"Hall", "Lobby"}));
        QCOMPARE(m_form->Label2->text(), QStringLiteral("Lobby"));
        QVERIFY(gridShown());
    }

    void deletingTheGroupHidesTheGrid()
    {
        select(m_form->ListGroup, "Lobby");
        prompter().queueAnswer(Prompt::Answer::Yes);
        m_form->Command2->click();
        // The Yes answer deletes both Lobby rows, so the list empties, the label is cleared and
        // the grid is hidden.
        QCOMPARE(prompter().texts(), QStringList({"Are you shore you want to delete Lobby ?"}));
        QVERIFY(groupRows().isEmpty());
        QVERIFY(items(m_form->ListGroup).isEmpty());
        QCOMPARE(m_form->Label2->text(), QString());
        QVERIFY(!gridShown());
    }

    void buttonsWithoutASelectionDoNothing()
    {
        m_form->CmdDelWav->click();
        m_form->Command2->click();
        m_form->CmdDelline->click();
        QVERIFY(prompter().shown().isEmpty());
        // With no file, group or grid row selected, none of the three delete buttons shows a box,
        // and both rows stay.
        QCOMPARE(groupRows().size(), 2);
    }

    void theFileDropDownStoresTheChosenFilesId()
    {
        select(m_form->ListGroup, "Lobby");
        QTableView *grid = m_form->dxDBGrid1;
        // Row 1 column 2 is the file cell of the hello.wav row; its editor is a combo box of file
        // names, opened on the current one.
        const QModelIndex cell = grid->model()->index(1, 2);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        auto *box = grid->viewport()->findChild<QComboBox *>();
        QVERIFY(box);
        QCOMPARE(box->currentText(), QStringLiteral("hello.wav"));
        QCOMPARE(box->maxVisibleItems(), 7);
        box->setCurrentIndex(box->findText("menu.wav"));
        // commitData hands the editor's value to the delegate, which writes the chosen file's ID 4
        // into that row and leaves its order 2.
        emit grid->itemDelegate()->commitData(box);
        QCOMPARE(groupRows(), QStringList({"Lobby|1|-", "Lobby|4|2"}));
        QCOMPARE(cell.data().toString(), QStringLiteral("menu.wav"));
    }

    void anEmptyOrderCellStartsEmptyAndTakesANumber()
    {
        select(m_form->ListGroup, "Lobby");
        QTableView *grid = m_form->dxDBGrid1;
        const QModelIndex cell = grid->model()->index(0, 0);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        auto *field = grid->viewport()->findChild<QLineEdit *>();
        QVERIFY(field);
        // The null order of row 0 opens as an empty field rather than a zero, and the committed 1
        // becomes the order of that row only.
        QCOMPARE(field->text(), QString());
        field->setText("1");
        emit grid->itemDelegate()->commitData(field);
        QCOMPARE(groupRows(), QStringList({"Lobby|1|1", "Lobby|3|2"}));
    }

    void theRealInUseBoxBreaksItsLineAtTheCarriageReturn()
    {
        // With the real Qt prompter the box is a QMessageBox; the zero-time timer fires inside the
        // box's own event loop, reads the box and answers No.
        AppContext::instance().setPrompter(std::make_shared<QtPrompter>());
        select(m_form->WavList, "hello.wav");
        QString title, text;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            box->button(QMessageBox::No)->click();
        });
        m_form->CmdDelWav->click();
        QCOMPARE(title, QStringLiteral("Warning File In USE "));
        // hello.wav (ID 3) is used by one WavGroup row, hence the count of 1 in the text, which
        // spans two lines.
        QCOMPARE(text,
                 QStringLiteral(
                     "This File is Being Used In 1 Other Locations.\nAre you shore you want to delete hello.wav ?"));
        // Answering No deletes nothing.
        QCOMPARE(groupRows().size(), 2);
    }

    // The window is closed and deleted while the delete question is up: the answered deletion happens
    // and nothing of the window is touched afterwards.
    void windowDeletedWhileTheQuestionIsUp()
    {
        select(m_form->WavList, "hello.wav");
        // Ownership passes to the QPointer, which turns null once the window is deleted, so
        // cleanup does not delete it again.
        QPointer<FrmAddAudioGroup> form(m_form.release());
        prompter().queueAnswer(Prompt::Answer::Yes);
        prompter().setNestedLoop(100);
        prompter().whileNextBoxIsUp([&] { form->deleteLater(); });

        // The queued Yes is given while the window's deletion is pending; QTRY_VERIFY then spins
        // the loop until the deferred deletion has run.
        form->CmdDelWav->click();

        QTRY_VERIFY(form.isNull());
        QCOMPARE(prompter().shown().size(), 1);
        QCOMPARE(prompter().shown().first().title, QStringLiteral("Warning File In USE "));
        // Only the row pointing at hello.wav is gone, so deleting a file removes the group rows
        // that use it.
        QCOMPARE(groupRows(), QStringList({"Lobby|1|-"}));
    }
};

QTEST_MAIN(FrmAddAudioGroupTest)
#include "tst_frmaddaudiogroup.moc"
