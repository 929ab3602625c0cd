/*
 * Tests the dialog that adds a DTMF code, each test on a fresh temporary settings database.
 * enter() fills the code, function and variable fields and presses OK. storedEntries() reads the
 * DTMF table back through DtmfGridModel, so the checks see the function by name. The tests cover
 * the next ID and function list on load, upper-casing and case-blind refusal of duplicates, and
 * the order of the field checks. They also cover how the commit behaves while another connection
 * holds a lock on the database file.
 */
#include "core/common/AppContext.h"
#include "core/data/CommonDB.h"
#include "support/DatabaseLock.h"
#include "support/ModelCells.h"
#include "calls/dtmf/DtmfGridModel.h"
#include "gui/config/FrmAddDTMF.h"
#include "gui/common/FrmWait.h"
#include "gui/common/QtWindowHooks.h"
#include "support/TempSettingsDatabase.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

const QString DuplicateText =
    QStringLiteral("A DTMF Code of the number you supplyed already exists. Please enter another DTMF CODE");

} // namespace

class FrmAddDTMFTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempSettingsDatabase> m_database;

    ScriptedPrompter &prompter() { return m_database->folder.prompter(); }

    static QLineEdit *field(QWidget &dialog, const char *name) { return dialog.findChild<QLineEdit *>(name); }
    static QComboBox *functions(QWidget &dialog) { return dialog.findChild<QComboBox *>("TxtLocation"); }

    // Fills the dialog and presses OK.
    static void enter(FrmAddDTMF &dialog, const QString &code, const QString &function, const QString &var = {})
    {
        field(dialog, "TxtArea")->setText(code);
        // findText gives -1 for an empty or unknown function name, which leaves the box with no
        // selection, as the refusal rows need.
        functions(dialog)->setCurrentIndex(functions(dialog)->findText(function));
        field(dialog, "Var")->setText(var);
        dialog.findChild<QPushButton *>("BtnOK")->click();
    }

    static QList<QStringList> storedEntries()
    {
        DtmfGridModel grid;
        // Each row comes back as its six cells in text form, with the function shown by name.
        grid.refresh();
        return ModelCells(grid);
    }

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
    }

    void cleanup()
    {
        m_database.reset();
    }

    void loadShowsTheNextIdAndTheFunctions()
    {
        CommonDB::RunSql(QStringLiteral("Insert into [DTMF] ([id], [DTMF], [FunctionId]) values (4, '12', 2);"));
        FrmAddDTMF dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Add DTMF"));
        // One past the stored id 4.
        QCOMPARE(field(dialog, "TxtID")->text(), QStringLiteral("5"));
        QCOMPARE(dialog.findChild<QPushButton *>("BtnOK")->text(), QStringLiteral("OK"));
        QCOMPARE(dialog.findChild<QPushButton *>("CmdCancel")->text(), QStringLiteral("Cancel"));
        QStringList names;
        for (int i = 0; i < functions(dialog)->count(); ++i)
            names << functions(dialog)->itemText(i);
        QCOMPARE(names, QStringList({"Voice Mail", "Extension", "Forward", "Line Out", "Mail Box", "SIP", "PSTN"}));
        // No function is chosen on load, so pressing OK without choosing one is refused.
        QCOMPARE(functions(dialog)->currentText(), QString());
    }

    // Another program holding the database when the dialog opens: the list waits for it, never empty.
    void functionListWaitsWhileTheDatabaseIsLocked()
    {
        DatabaseLock writer(m_database->folder.databasePath(), DatabaseLock::Kind::Exclusive);
        QVERIFY(writer.isLocked());
        QTimer::singleShot(0, [&writer] { writer.release(); }); // runs while the first wait window is up
        FrmAddDTMF dialog;
        // All seven functions are listed, the next ID is 1 and no box was shown, so the load
        // waited for the lock to go rather than reading an empty table.
        QCOMPARE(functions(dialog)->count(), 7);
        QCOMPARE(field(dialog, "TxtID")->text(), QStringLiteral("1"));
        QVERIFY(prompter().shown().isEmpty());
    }

    void addStoresUpperCaseLogsAndRefusesTheSameCodeInAnyCase()
    {
        FrmAddDTMF first;
        // Lower-case a1 is stored as A1 with the Extension function, and the log line records the
        // ID, code and function.
        enter(first, "a1", "Extension", "201");
        QCOMPARE(first.result(), int(QDialog::Accepted));
        QCOMPARE(prompter().shown().size(), 0);
        QCOMPARE(storedEntries(), QList<QStringList>({{"1", "A1", "Extension", "201", "False", ""}}));
        QCOMPARE(m_database->folder.generalLogTexts().last(), QStringLiteral("DTMF CODE ADDED :- 1:A1 in Location Extension"));

        FrmAddDTMF second;
        second.show();
        // a1 again, now for another function, is refused against the stored A1; the dialog stays
        // open with the focus back on the code field.
        enter(second, "a1", "Voice Mail");
        QCOMPARE(prompter().texts(), QStringList{DuplicateText});
        QCOMPARE(second.result(), int(QDialog::Rejected));
        QCOMPARE(second.focusWidget(), field(second, "TxtArea"));
        QCOMPARE(storedEntries().size(), 1);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no code, no function: only the code is asked for")
            << "" << "" << "Please supply an DTMF Number." << "TxtArea";
        QTest::newRow("no code") << "" << "SIP" << "Please supply an DTMF Number." << "TxtArea";
        // The first row shows that the code is checked first: with both missing, only one box
        // appears.
        QTest::newRow("no function") << "12" << "" << "Please select a Function!" << "TxtLocation";
    }
    void refusals()
    {
        QFETCH(QString, code);
        QFETCH(QString, function);
        QFETCH(QString, text);
        QFETCH(QString, focus);
        FrmAddDTMF dialog;
        dialog.show();
        enter(dialog, code, function);

        QCOMPARE(prompter().shown().size(), 1);
        const ScriptedPrompter::Shown &box = prompter().shown().first();
        QCOMPARE(box.text, text);
        QCOMPARE(box.title, AppContext::instance().AppTitle);
        QCOMPARE(box.icon, Prompt::Icon::Exclamation);
        // Compared by object name because the expected focus field differs per row.
        QCOMPARE(dialog.focusWidget()->objectName(), focus);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(storedEntries().isEmpty());
    }

    void commitHeldUpTooLongGivesUpAtTheTenthFailure()
    {
        // Another program reading the database keeps every commit waiting.
        DatabaseLock reader(m_database->folder.databasePath(), DatabaseLock::Kind::Shared);
        QVERIFY(reader.isLocked());
        FrmAddDTMF dialog;
        // Each commit try that is held up writes one TRY# line to the general log; after the tenth
        // the dialog shows a single Critical box numbered 10 and stays Rejected.
        enter(dialog, "7", "PSTN", "0299");

        QCOMPARE(prompter().shown().size(), 1);
        QCOMPARE(prompter().shown().first().icon, Prompt::Icon::Critical);
        QVERIFY2(prompter().shown().first().text.startsWith("TRY#  10  "), qPrintable(prompter().shown().first().text));
        const QStringList tries = m_database->folder.generalLogTexts().filter("TRY#");
        QCOMPARE(tries.size(), 10);
        // The log line names the form and the handler the try came from.
        QVERIFY(tries.first().endsWith(" Form (FrmAddDTMF)   Sub (BtnOk_Click) "));
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        reader.release();
        // Read after the lock is released, so the read itself is not held up; nothing was stored.
        QVERIFY(storedEntries().isEmpty());
    }

    void retryAfterAFailedCommitInsertsTheEntryOnce()
    {
        // Another program reading the database keeps every commit waiting.
        DatabaseLock reader(m_database->folder.databasePath(), DatabaseLock::Kind::Shared);
        QVERIFY(reader.isLocked());
        // Released 60 ms in, while the commit is still being retried; a later try then succeeds.
        QTimer::singleShot(60ms, [&reader] { reader.release(); });
        FrmAddDTMF dialog;
        enter(dialog, "7", "PSTN", "0299");

        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!m_database->folder.generalLogTexts().filter("TRY#").isEmpty());
        // Exactly one row despite the failed tries, so the retries left no extra rows.
        QCOMPARE(storedEntries(), QList<QStringList>({{"1", "7", "PSTN", "0299", "False", ""}}));
    }
};

QTEST_MAIN(FrmAddDTMFTest)
#include "tst_frmadddtmf.moc"
