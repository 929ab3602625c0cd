/*
 * Drives DtmfGridModel over three DTMF rows, with ids 3, 7 and 9, that init seeds and refreshes
 * into a fresh grid. BtnDelDtmf takes a grid row, asks one yes/no question through the scripted
 * prompter, deletes on Yes, logs "Area Deleted :<id>" only when the row goes, and resets the
 * model. The lock tests hold an exclusive lock from a second connection so that the grid's
 * database work fails and shows a critical box. The last test destroys the grid from inside that
 * box's nested event loop while refresh is still running.
 */
#include "core/common/AppContext.h"
#include "core/data/CommonDB.h"
#include "calls/dtmf/DtmfGridModel.h"
#include "support/DatabaseLock.h"
#include "support/TempSettingsDatabase.h"

#include <QSignalSpy>
#include <QtTest>

class DtmfGridTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempSettingsDatabase> m_database;
    std::unique_ptr<DtmfGridModel> m_grid;

    ScriptedPrompter &prompter() { return m_database->folder.prompter(); }

    QStringList column(int column) const
    {
        QStringList cells;
        for (int row = 0; row < m_grid->rowCount(); ++row)
            cells << m_grid->index(row, column).data().toString();
        return cells;
    }

private slots:
    void init()
    {
        m_database = std::make_unique<TempSettingsDatabase>();
        QVERIFY2(m_database->isValid(), qPrintable(m_database->errorString()));
        // Function ids 2 and 6 show as Extension and SIP, and id 42 matches no function, so its
        // cell is blank. Restrictions 0 and 1 show as False and True, and one password is NULL.
        CommonDB::RunSql(QStringLiteral(
            "Insert into [DTMF] ([id], [DTMF], [FunctionId], [Var], [restrictions], [password]) values "
            "(3, '12', 2, '201', 0, ''), (7, 'A1', 6, 'bob@pbx', 1, 'secret'), (9, '#9', 42, 'x', 0, NULL);"));
        m_grid = std::make_unique<DtmfGridModel>();
        m_grid->refresh();
    }

    void cleanup()
    {
        m_grid.reset();
        m_database.reset();
    }

    void rowsShowFunctionNamesAndRestrictions()
    {
        QStringList captions;
        for (int section = 0; section < m_grid->columnCount(); ++section)
            captions << m_grid->headerData(section, Qt::Horizontal).toString();
        QCOMPARE(captions, QStringList({"id", "DTMF", "Function", "Variables", "restrictions", "password"}));
        QCOMPARE(column(DtmfGridModel::Id), QStringList({"3", "7", "9"}));
        QCOMPARE(column(DtmfGridModel::Function), QStringList({"Extension", "SIP", ""}));
        QCOMPARE(column(DtmfGridModel::Restrictions), QStringList({"False", "True", "False"}));
        QCOMPARE(column(DtmfGridModel::Variables), QStringList({"201", "bob@pbx", "x"}));
        // The password column never shows the stored text.
        QVERIFY(!column(DtmfGridModel::Password).join("").contains("secret"));
    }

    void confirmedDeleteRemovesLogsAndRefreshes()
    {
        QSignalSpy reset(m_grid.get(), &QAbstractItemModel::modelReset);
        prompter().queueAnswer(Prompt::Answer::Yes);
        // Row 1 is id 7, the middle row.
        QVERIFY(m_grid->BtnDelDtmf(1));

        QCOMPARE(prompter().shown().size(), 1);
        const ScriptedPrompter::Shown &box = prompter().shown().first();
        QCOMPARE(box.text, QStringLiteral("Are you shore you want to delete this DTMF LINE?"));
        QCOMPARE(box.title, QStringLiteral(" "));
        QCOMPARE(box.icon, Prompt::Icon::Question);
        QCOMPARE(box.buttons, Prompt::Buttons::YesNo);
        QCOMPARE(m_database->folder.generalLogTexts().last(), QStringLiteral("Area Deleted :7"));
        // Exactly one reset, from the refresh after the delete, so rows 3 and 9 remain.
        QCOMPARE(reset.count(), 1);
        QCOMPARE(column(DtmfGridModel::Id), QStringList({"3", "9"}));
    }

    void failedDeleteIsNotLogged()
    {
        // The exclusive lock makes the confirmed delete fail with a critical box after the
        // question. It is released before refresh so the grid can read again.
        DatabaseLock other(m_database->folder.databasePath(), DatabaseLock::Kind::Exclusive);
        QVERIFY(other.isLocked());
        prompter().queueAnswer(Prompt::Answer::Yes);
        QVERIFY(!m_grid->BtnDelDtmf(1));
        QCOMPARE(prompter().shown().last().icon, Prompt::Icon::Critical);
        other.release();

        QVERIFY(m_database->folder.generalLogTexts().filter("Area Deleted").isEmpty());
        m_grid->refresh();
        QCOMPARE(column(DtmfGridModel::Id), QStringList({"3", "7", "9"}));
    }

    void answerNoOrNoCurrentRowChangesNothing()
    {
        prompter().queueAnswer(Prompt::Answer::No);
        // No keeps the row. Rows -1 and 3, one past the last, are refused without a question, so
        // only one box appears in all.
        QVERIFY(!m_grid->BtnDelDtmf(0));
        QVERIFY(!m_grid->BtnDelDtmf(-1));
        QVERIFY(!m_grid->BtnDelDtmf(3));
        QCOMPARE(prompter().shown().size(), 1);
        m_grid->refresh();
        QCOMPARE(column(DtmfGridModel::Id), QStringList({"3", "7", "9"}));
        QVERIFY(m_database->folder.generalLogTexts().filter("Area Deleted").isEmpty());
    }

    // The read waits for the locked database and then shows its failure, the event loop running all the
    // while: the tab that owns the grid may close meanwhile, and nothing of the grid is touched after.
    void gridDeletedWhileItsReadShowsTheFailure()
    {
        DatabaseLock other(m_database->folder.databasePath(), DatabaseLock::Kind::Exclusive);
        QVERIFY(other.isLocked());
        prompter().setNestedLoop(50);
        prompter().whileNextBoxIsUp([this] { m_grid.reset(); });
        // The raw pointer keeps refresh callable after the callback has reset m_grid, which is
        // null once refresh returns.
        DtmfGridModel *grid = m_grid.get();
        grid->refresh();
        QVERIFY(!m_grid);
        QCOMPARE(prompter().shown().size(), 1);
        QCOMPARE(prompter().shown().last().icon, Prompt::Icon::Critical);
    }
};

QTEST_MAIN(DtmfGridTest)
#include "tst_dtmfgrid.moc"
