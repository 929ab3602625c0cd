#include "calls/dtmf/DbRows.h"
#include "core/common/AppContext.h"
#include "support/DamagedTable.h"
#include "support/DatabaseLock.h"
#include "support/RecordedWindows.h"
#include "support/TempSettingsDatabase.h"

#include <QtTest>

namespace {
// The ADD dialog's Function list.
const QString Functions =
    QStringLiteral("SELECT Functions.Id, Functions.Function\r\nFROM Functions\r\nORDER BY Functions.Id;");
constexpr int ShippedFunctions = 7;
} // namespace

// The whole-table reads of the grids and lists take the lookups' road: a locked database waits and is
// tried again, and a read that fails for good says so in a box instead of showing an empty table.
class DbRowsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempSettingsDatabase> m_database;

    ScriptedPrompter &prompter() { return m_database->folder.prompter(); }
    QString databasePath() const { return m_database->folder.databasePath(); }

private slots:
    void init()
    {
        m_database = std::make_unique<TempSettingsDatabase>();
        QVERIFY2(m_database->isValid(), qPrintable(m_database->errorString()));
    }

    void cleanup() { m_database.reset(); }

    void readsEveryRow()
    {
        const QList<QVariantList> rows = DbRows::read(Functions);
        QCOMPARE(rows.size(), ShippedFunctions);
        QCOMPARE(rows.constLast(), (QVariantList{7, QStringLiteral("PSTN")}));
        QVERIFY(prompter().shown().isEmpty());
    }

    void lockedDatabaseWaitsThenGivesUpWithItsBox()
    {
        DatabaseLock lock(databasePath(), DatabaseLock::Kind::Exclusive);
        QVERIFY(lock.isLocked());
        RecordedWindows waits;

        QVERIFY(DbRows::read(Functions).isEmpty());

        QCOMPARE(waits.waitCount(), 9);
        QCOMPARE(prompter().shown().size(), 1);
        const ScriptedPrompter::Shown box = prompter().shown().constFirst();
        const QString message = QStringLiteral("Module (DbRows) Function (read)  5 [SQLite]database is locked");
        QVERIFY2(box.text.startsWith(message), qPrintable(box.text));
        QCOMPARE(box.title, AppContext::instance().AppTitle);
        QCOMPARE(box.icon, Prompt::Icon::Critical);
        // The log writes the statement's line ends as blanks.
        const QString statement = QString(Functions).replace(QStringLiteral("\r\n"), QStringLiteral("  "));
        QCOMPARE(m_database->folder.generalLogTexts(), QStringList{box.text + QLatin1Char(' ') + statement});
    }

    void rowsComeOnceTheLockIsReleased()
    {
        DatabaseLock lock(databasePath(), DatabaseLock::Kind::Exclusive);
        QVERIFY(lock.isLocked());
        RecordedWindows waits;
        QTimer::singleShot(0, [&] { lock.release(); }); // runs while the first wait window is up

        QCOMPARE(DbRows::read(Functions).size(), ShippedFunctions);
        QCOMPARE(waits.waitCount(), 1);
        QVERIFY(prompter().shown().isEmpty());
    }

    // Never the rows read before the damage.
    void failedFetchGivesNoRowsAndItsBox()
    {
        QCOMPARE(DamagedTable::add(databasePath(), QStringLiteral("Damaged")), QString());
        AppContext::instance().ConnectString = DamagedTable::fetchingConnectString(databasePath());
        RecordedWindows waits;

        QVERIFY(DbRows::read(QStringLiteral("SELECT [ID] FROM [Damaged];")).isEmpty());

        QCOMPARE(waits.waitCount(), 0);
        QCOMPARE(prompter().shown().size(), 1);
        QVERIFY2(prompter().texts().constFirst().startsWith(QStringLiteral("Module (DbRows) Function (read)  11 ")),
                 qPrintable(prompter().texts().constFirst()));
    }

    // The box runs the event loop: another read that arrives meanwhile (the other program is done) gets its
    // rows, and the read that gave up still gives none.
    void anotherReadRunsWhileTheBoxIsUp()
    {
        DatabaseLock lock(databasePath(), DatabaseLock::Kind::Exclusive);
        QVERIFY(lock.isLocked());
        RecordedWindows waits;
        prompter().setNestedLoop(60000);
        QList<QVariantList> nested;
        prompter().whileNextBoxIsUp([&] {
            lock.release();
            nested = DbRows::read(Functions);
            prompter().closeBoxes();
        });

        QVERIFY(DbRows::read(Functions).isEmpty());

        QCOMPARE(nested.size(), ShippedFunctions);
        QCOMPARE(prompter().shown().size(), 1);
        QCOMPARE(prompter().mostOpenBoxes(), 1);
        QCOMPARE(waits.waitCount(), 9);
    }
};

QTEST_GUILESS_MAIN(DbRowsTest)
#include "tst_dbrows.moc"
