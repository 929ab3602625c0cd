/*
 * Tests DtmfHandler, which reacts to the fake PBX's DtmfReceived signal by collecting digits on
 * the caller's row and, once a code in the DTMF table matches, stopping playback, hanging up the
 * ringing legs and transferring the caller. initTestCase creates one temporary settings database
 * for all tests and stores a single code. init builds a fresh PBX, engine and handler for every
 * test, ticks ring rows 0 and 1 and connects caller "7" in call row 1 while legs 101 and 102 ring.
 * Two tests hold an exclusive database lock so that the handler's lookup waits while timers change
 * the calls underneath it.
 */
#include "core/common/AppContext.h"
#include "platform/callcontrol/CallControl.h"
#include "calls/engine/CallEngine.h"
#include "core/data/CommonDB.h"
#include "support/DatabaseLock.h"
#include "calls/dtmf/DtmfHandler.h"
#include "support/FakeCallControl.h"
#include "support/TempSettingsDatabase.h"

#include <QTimer>
#include <QtTest>

using namespace std::chrono_literals;

// The DTMF menu on the engine's calls: a caller in row 1 with two ring legs still ringing.
class DtmfHandlerTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempSettingsDatabase> m_database;
    std::unique_ptr<FakeCallControl> m_pbx;
    std::unique_ptr<CallEngine> m_engine;
    std::unique_ptr<DtmfHandler> m_dtmf;

    Calls &calls() { return m_engine->calls(); }

    // Emits one key the way the PBX reports it, as the character's code in a qint16, so '1'
    // arrives as 49.
    void key(const QString &callId, char digit) { emit m_pbx->DtmfReceived(callId, qint16(digit)); }

private slots:
    void initTestCase()
    {
        m_database = std::make_unique<TempSettingsDatabase>();
        QVERIFY2(m_database->isValid(), qPrintable(m_database->errorString()));
        // The only menu entry: digits "12" run function 2 with value "201", which the transfer
        // tests expect to see as target "pbx:201".
        CommonDB::RunSql(QStringLiteral("Insert into [DTMF] ([id], [DTMF], [FunctionId], [Var]) values (1, '12', 2, '201');"));
    }

    void init()
    {
        m_pbx = std::make_unique<FakeCallControl>();
        m_pbx->setReportClosedOnClose(true);
        m_engine = std::make_unique<CallEngine>(*m_pbx);
        m_dtmf = std::make_unique<DtmfHandler>(*m_engine);
        for (int row : {0, 1}) {
            m_engine->ringRows().setSelected(row, true);
            m_engine->ringRows().setExtension(row, QStringLiteral("2%1").arg(row));
        }
        m_engine->ringRows().setGCount(QStringLiteral("2"));
        m_pbx->arrive(QStringLiteral("7"), QStringLiteral("5551"));
        m_pbx->state(QStringLiteral("7"), CallControl::Connected);
        // Drops the answer, dial and play operations recorded during setup, so that each test
        // compares only what its own keys cause.
        m_pbx->clearOperations();
    }

    void cleanup()
    {
        // Destruction runs in reverse order of construction because the handler holds a reference
        // to the engine and the engine holds one to the PBX.
        m_dtmf.reset();
        m_engine.reset();
        m_pbx.reset();
    }

    void cleanupTestCase()
    {
        m_database.reset();
    }

    void codeTransfersTheCallerAndHangsUpTheRingingLegs()
    {
        key(QStringLiteral("7"), '1');
        // One digit of a two-digit code decides nothing, so nothing reaches the PBX yet.
        QCOMPARE(m_pbx->operations(), QStringList());
        key(QStringLiteral("7"), '2');

        // Playback stops first (empty file, flag 0), then both ringing legs close, then the caller
        // is transferred to the target built from function 2 and value 201.
        QCOMPARE(m_pbx->operations(), QStringList({"PlayFile(7, , 0)", "CloseCall(101)", "CloseCall(102)",
                                                   "TransferCall(7, pbx:201)"}));
        const CallRow &row = calls().callRow(1);
        QCOMPARE(row.dtmf, QStringLiteral("12"));
        QCOMPARE(row.details, QStringLiteral("pbx:201"));
        QVERIFY(row.transferredByDtmf);
        // A DTMF transfer counts as a hand-over, in the same way as a join.
        QCOMPARE(calls().HandedOverCount, 1);

        m_pbx->state(QStringLiteral("7"), CallControl::Closed);
        // The count drops again only when the transferred caller's own Closed arrives.
        QCOMPARE(calls().HandedOverCount, 0);
    }

    void wrongCodePlaysThePromptAndStartsAfresh()
    {
        key(QStringLiteral("7"), '1');
        key(QStringLiteral("7"), '9');
        // "19" matches no code at length 2: the prompt plays with flag 1 and the row's digits are
        // cleared, so the next key starts a new code.
        QCOMPARE(m_pbx->operations(), QStringList({"PlayFile(7, attinvext.wav, 1)"}));
        QCOMPARE(calls().callRow(1).dtmf, QString());
        QCOMPARE(calls().HandedOverCount, 0);
    }

    void callWithoutRowUsesTheSpareRowAndCountsNoHandOver()
    {
        // Call "55" never arrived, so it has no call row: its digits go to spare row 0, and its
        // transfer is counted neither on transfer nor on close.
        key(QStringLiteral("55"), '1');
        key(QStringLiteral("55"), '2');
        QVERIFY(m_pbx->operations().contains("TransferCall(55, pbx:201)"));
        QCOMPARE(calls().callRow(0).dtmf, QStringLiteral("12"));
        QCOMPARE(calls().HandedOverCount, 0);
        m_pbx->state(QStringLiteral("55"), CallControl::Closed);
        QCOMPARE(calls().HandedOverCount, 0);
    }

    void digitLandsOnItsCallWhenRowsMoveWhileTheLookupWaits()
    {
        m_pbx->arrive(QStringLiteral("8"), QStringLiteral("5552"));
        // Caller 8 arrives second and takes row 2.
        QCOMPARE(calls().find_caller(QStringLiteral("8")), 2);
        // While the database is locked the lookup waits, and caller 7 hangs up meanwhile: caller 8 moves up.
        DatabaseLock writer(m_database->folder.databasePath(), DatabaseLock::Kind::Exclusive);
        QVERIFY(writer.isLocked());
        // At 20 ms, while the lookup is blocked, caller 7 closes and caller 8 moves up to row 1;
        // the lock is released at 80 ms.
        QTimer::singleShot(20ms, this, [this] { m_pbx->state(QStringLiteral("7"), CallControl::Closed); });
        QObject lockScope; // the release never outlives the lock
        QTimer::singleShot(80ms, &lockScope, [&writer] { writer.release(); });

        // The checks after this call need the timers to have fired already, so the handler has to
        // run the event loop while its lookup waits.
        key(QStringLiteral("8"), '1');

        QCOMPARE(calls().find_caller(QStringLiteral("8")), 1);
        // The digit lands on the row caller 8 holds after the lookup, not on the row it held when
        // the key arrived.
        QCOMPARE(calls().callRow(1).dtmf, QStringLiteral("1"));
    }

    void handlingClosedWhileTheLookupWaitsIsNotTouched()
    {
        DatabaseLock writer(m_database->folder.databasePath(), DatabaseLock::Kind::Exclusive);
        QVERIFY(writer.isLocked());
        QTimer::singleShot(20ms, this, [this] {
            // Handler and engine are destroyed from inside the handler's own wait.
            m_dtmf.reset();
            m_engine.reset();
        });
        QObject lockScope;
        QTimer::singleShot(80ms, &lockScope, [&writer] { writer.release(); });

        key(QStringLiteral("7"), '1');

        QVERIFY(!m_engine);
        // The digit that was waiting is dropped, and the PBX sees no operation.
        QCOMPARE(m_pbx->operations(), QStringList());
    }

    void lengthBoxDecidesAndIsSavedAsTyped()
    {
        // The length is given as text; at 3, "12" is still too short to decide.
        m_dtmf->setDtmfCt(QStringLiteral("3"));
        key(QStringLiteral("7"), '1');
        key(QStringLiteral("7"), '2');
        QCOMPARE(m_pbx->operations(), QStringList());
        QCOMPARE(calls().callRow(1).dtmf, QStringLiteral("12"));

        // A value that is no plain number is stored in Global Settings exactly as typed when the
        // box loses focus, and no message box appears.
        m_dtmf->setDtmfCt(QStringLiteral("4'"));
        m_dtmf->DtmfCt_LostFocus();
        QCOMPARE(CommonDB::DLookup("DTMFLength", "Global Settings", false, {}, true).toString(), QStringLiteral("4'"));
        QCOMPARE(m_database->folder.prompter().shown().size(), 0);
    }
};

QTEST_MAIN(DtmfHandlerTest)
#include "tst_dtmfhandler.moc"
