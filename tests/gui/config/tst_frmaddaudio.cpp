/*
 * Tests the audio playlist entry dialog offscreen, each test against a fresh temporary settings
 * database that init seeds with three play-group rows. Each test builds its own dialog and drives
 * it through its widgets. It then reads back the Playlist table through playlist() and the boxes
 * the scripted prompter recorded. The checks cover the labels and next ID on load, that OK asks
 * for the day before the play group, that a complete entry is stored with the group's name, and
 * that Cancel stores nothing.
 */
#include "core/common/AppContext.h"
#include "core/data/CommonDB.h"
#include "gui/common/FrmWait.h"
#include "gui/common/QtWindowHooks.h"
#include "gui/config/FrmAddAudio.h"
#include "support/StoredRows.h"
#include "support/TempSettingsDatabase.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace std::chrono_literals;

// The schedule entry window offscreen: its fields, the order of its checks and the row it stores.
class FrmAddAudioTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempSettingsDatabase> m_database;

    // Boxes shown by the dialog are recorded by the prompter of the temporary database's folder,
    // so tests read them back here; it is only valid between init and cleanup.
    ScriptedPrompter &prompter() { return m_database->folder.prompter(); }

    static QStringList playlist()
    {
        // Each stored row comes back as one string of its five columns joined by |, with a null
        // column shown as -, in ID order, so an empty list means no Playlist row.
        return StoredRows(QStringLiteral(
            "Select [ID], [Day], [Time_Start], [Time_Finish], [Play_Group] From [Playlist] Order By [ID];"));
    }

    static QStringList items(const QComboBox *box)
    {
        QStringList texts;
        for (int item = 0; item < box->count(); ++item)
            texts << box->itemText(item);
        return texts;
    }

    static void choose(QComboBox *box, const QString &text) { box->setCurrentIndex(box->findText(text)); }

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
        // The doubled apostrophe is SQL quoting, so the stored name holds one apostrophe; the
        // repeated Lobby row lets the load test show that the group box lists every row, repeats
        // included.
        CommonDB::RunSql(QStringLiteral("insert into [WavGroup] ([Name], [WavFileID], [Order]) values "
                                        "('Lobby', 1, NULL), ('Bob''s desk', 1, NULL), ('Lobby', 1, 2);"));
    }

    void cleanup() { m_database.reset(); }

    void loadShowsFieldsAndTheNextId()
    {
        FrmAddAudio dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("ADD Audio Playlist"));
        QStringList labels;
        for (const char *name : {"LblID", "LblAreaName", "Label1", "Label2", "LblLocation"})
            labels << dialog.findChild<QLabel *>(name)->text();
        QCOMPARE(labels, QStringList({"ID", "Day", "Start Time", "Finish Time", "Play Group"}));
        QCOMPARE(dialog.BtnOK->text(), QStringLiteral("OK"));
        QCOMPARE(dialog.CmdCancel->text(), QStringLiteral("Cancel"));
        QCOMPARE(dialog.TxtID->text(), QStringLiteral("1"));
        QCOMPARE(items(dialog.txtday).size(), 7);
        QCOMPARE(dialog.txtday->currentIndex(), -1);
        QCOMPARE(items(dialog.TxtGroup), QStringList({"Lobby", "Bob's desk", "Lobby"}));

        CommonDB::RunSql(QStringLiteral("insert into [Playlist] ([ID], [Day]) values (9, 1);"));
        // With one Playlist row of ID 9 the next dialog proposes 10; with the table empty it
        // proposed 1.
        QCOMPARE(FrmAddAudio().TxtID->text(), QStringLiteral("10"));
    }

    void okWithEveryFieldEmptyAsksForTheDayOnly()
    {
        FrmAddAudio dialog;
        dialog.show();
        dialog.BtnOK->click();
        QCOMPARE(prompter().shown().size(), 1);
        const ScriptedPrompter::Shown &box = prompter().shown().first();
        QCOMPARE(box.text, QStringLiteral("Please Select a day."));
        QCOMPARE(box.title, AppContext::instance().AppTitle);
        QCOMPARE(box.icon, Prompt::Icon::Exclamation);
        // A refused OK leaves the dialog open and Rejected, puts the focus on the missing field
        // and stores nothing.
        QCOMPARE(dialog.focusWidget(), dialog.txtday);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(playlist().isEmpty());

        // With the day and both times set only the group is missing, so the second refusal names
        // it.
        choose(dialog.txtday, "Monday");
        dialog.ST->setText("08:00:00");
        dialog.FT->setText("09:00:00");
        dialog.BtnOK->click();
        QCOMPARE(prompter().shown().last().text, QStringLiteral("Please Select a Play Group!"));
        QCOMPARE(dialog.focusWidget(), dialog.TxtGroup);
        QVERIFY(playlist().isEmpty());
    }

    void okStoresTheRowWithTheGroupsNameAndCloses()
    {
        CommonDB::RunSql(QStringLiteral("insert into [Playlist] ([ID], [Day]) values (4, 1);"));
        FrmAddAudio dialog;
        dialog.show();
        choose(dialog.txtday, "Friday");
        dialog.ST->setText("7:5");
        // Called directly because setText alone never moves the focus out of the box; the handler
        // pads 7:5 to 07:05:00, while FT, never left, keeps its free text as typed.
        dialog.ST_LostFocus();
        QCOMPARE(dialog.ST->text(), QStringLiteral("07:05:00"));
        dialog.FT->setText("whenever");
        choose(dialog.TxtGroup, "Bob's desk");
        dialog.BtnOK->click();
        QVERIFY(prompter().shown().isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The new row takes ID 5 after the stored 4, stores Friday as day 6 and stores the group
        // by its name rather than by a row ID.
        QCOMPARE(playlist(), QStringList({"4|1|-|-|-", "5|6|07:05:00|whenever|Bob's desk"}));
    }

    void cancelStoresNothing()
    {
        FrmAddAudio dialog;
        dialog.show();
        choose(dialog.txtday, "Friday");
        dialog.ST->setText("08:00:00");
        dialog.FT->setText("09:00:00");
        choose(dialog.TxtGroup, "Lobby");
        dialog.CmdCancel->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(playlist().isEmpty());
    }
};

QTEST_MAIN(FrmAddAudioTest)
#include "tst_frmaddaudio.moc"
