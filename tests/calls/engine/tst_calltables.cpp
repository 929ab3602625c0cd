/*
 * Tests the Calls tables: a call table addressed from row 1, an audio-call table addressed from 0,
 * and ten ring slots. The engine's clock lives in the process-wide AppContext, which init resets
 * before each test so that a clock installed by one test does not leak into the next. AddCall
 * stamps each new row from that clock. A failed search returns 0 in the call table and -1 in the
 * audio table and the ring slots. The searches are checked after removals, growth and a full
 * reinit, because rows are found through an index.
 */
#include "core/common/AppContext.h"
#include "calls/engine/Calls.h"
#include "support/FixedClock.h"

#include <QtTest>

// Module Calls: searches and changes of the call, ring-leg and queue-position tables.
class CallTablesTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { AppContext::reset(); }

    void addedRowsHoldTheArrival()
    {
        // A fixed time lets arrivedAt be compared exactly.
        auto clock = std::make_shared<FixedClock>(QDateTime(QDate(2026, 3, 5), QTime(9, 4, 7)));
        AppContext::instance().setClock(clock);
        Calls calls;
        // With the counter at 7, the new row's arrivalNumber is 7.
        calls.ArrivedCallCounter = 7;
        calls.AddCall(QStringLiteral("44"), QStringLiteral("sip:5551@pbx"), QString());
        // The first row added is row 1.
        const CallRow &row = calls.callRow(1);
        QCOMPARE(row.arrivalNumber, 7);
        QCOMPARE(row.arrivedAt, QDateTime(QDate(2026, 3, 5), QTime(9, 4, 7)));
        QCOMPARE(row.caller, QStringLiteral("sip:5551@pbx"));
        // step starts at 0 and is held as an optional.
        QCOMPARE(row.step, std::optional(0));
        QCOMPARE(row.playStatus, CallRow::Playback::Start);
        QCOMPARE(row.dtmf, QString());
    }

    void searchesFollowTheTableOrder()
    {
        Calls calls;
        for (const char *id : {"10", "11", "10", "12"})
            calls.AddCall(QString::fromLatin1(id), QString(), QString());
        // With ids 10, 11, 10, 12 the search returns the last match, row 3; 0 means no match.
        QCOMPARE(calls.find_caller(QStringLiteral("10")), 3); // the later of two rows
        QCOMPARE(calls.find_caller(QStringLiteral("99")), 0);
        // With no connected row, the result is the text "0".
        QCOMPARE(calls.GetConnectedCallID(), QStringLiteral("0"));
        calls.callRow(4).state = CallControl::Connected;
        calls.callRow(2).state = CallControl::Connected;
        // Rows 2 and 4 are both connected, and the first one in table order wins.
        QCOMPARE(calls.GetConnectedCallID(), QStringLiteral("11")); // the earlier one
        calls.callRow(2).joinedToExtension = true;
        // A row joined to an extension is skipped, so row 4 ("12") is found.
        QCOMPARE(calls.GetConnectedCallID(), QStringLiteral("12"));
    }

    // Rows are found through an index: it must follow removals at the front, in the middle and of one of
    // two rows with the same id.
    void searchesFollowRemovals()
    {
        Calls calls;
        for (const char *id : {"10", "11", "10", "12", "13"})
            calls.AddCall(QString::fromLatin1(id), QString(), QString());
        // The rows below move up to give 11, 10, 12, 13: "10" is now row 2 and "13" is row 4.
        calls.RemoveCall(1); // the first "10"
        QCOMPARE(calls.find_caller(QStringLiteral("10")), 2);
        QCOMPARE(calls.find_caller(QStringLiteral("13")), 4);
        // This leaves 11, 12, 13: no "10" is left and "12" is row 2.
        calls.RemoveCall(2); // the second "10"
        QCOMPARE(calls.find_caller(QStringLiteral("10")), 0);
        QCOMPARE(calls.find_caller(QStringLiteral("12")), 2);
        calls.AddCall(QStringLiteral("10"), QString(), QString());
        // The new row goes to the end as row 4.
        QCOMPARE(calls.find_caller(QStringLiteral("10")), 4);
        QCOMPARE(calls.callRow(calls.find_caller(QStringLiteral("13"))).callId, QStringLiteral("13"));
        // Empties the table and its index, so no id is found afterwards.
        calls.InitCallArrays();
        QCOMPARE(calls.find_caller(QStringLiteral("13")), 0);
    }

    void removingKeepsTheSpareRow()
    {
        Calls calls;
        calls.RemoveCall(1); // empty table: nothing
        calls.AddCall(QStringLiteral("1"), QString(), QString());
        // Row 0 is not a call row, so removing it leaves the count at 1.
        calls.RemoveCall(0);
        QCOMPARE(calls.CallCount(), 1);
        calls.RemoveCall(1);
        QCOMPARE(calls.CallCount(), 0);
    }

    void tablesGrowPastTheirOldLimits()
    {
        Calls calls;
        // 120 rows in each table, beyond the sizes the tables used to be limited to.
        for (int id = 1; id <= 120; ++id) {
            calls.AddCall(QString::number(id), QString(), QString());
            calls.AddAudioCall(QString::number(id), 0);
        }
        QCOMPARE(calls.CallCount(), 120);
        QCOMPARE(calls.find_caller(QStringLiteral("120")), 120);
        // The audio table counts from 0, so the 100th row added is index 99.
        QCOMPARE(calls.FindAudioCall(QStringLiteral("100")), 99);
    }

    void audioRowsCloseUpAndLabel39ShowsTheCount()
    {
        Calls calls;
        QSignalSpy shown(&calls, &Calls::audioCountChanged);
        calls.AddAudioCall(QStringLiteral("a"), 0);
        calls.AddAudioCall(QStringLiteral("b"), 1);
        calls.AddAudioCall(QStringLiteral("c"), 2);
        // Removing the middle row "b" moves "c" from index 2 to 1 with its phase 2.
        calls.DeleteAudioCall(calls.FindAudioCall(QStringLiteral("b")));
        QCOMPARE(calls.FindAudioCall(QStringLiteral("c")), 1);
        QCOMPARE(calls.audioRow(1).phase, 2);
        QCOMPARE(calls.FindAudioCall(QStringLiteral("b")), -1);
        QCOMPARE(calls.audioCount(), 2);
        QVERIFY(!shown.isEmpty());
    }

    void ringSlotsAreSearchedFromZeroToNine()
    {
        Calls calls;
        QCOMPARE(calls.FindJoinSlot(QStringLiteral("")), -1);
        // Only slots 0 and 9 are filled, so the searches must cover the full range 0 to 9.
        calls.ringSlot(0) = RingSlot{QStringLiteral("500"), 3, QString()};
        calls.ringSlot(9) = RingSlot{QStringLiteral("509"), 4, QString()};
        QCOMPARE(calls.FindJoinSlot(QStringLiteral("500")), 0);
        QCOMPARE(calls.FindJoinSlot(QStringLiteral("509")), 9);
        // Finds slot 9 through its ring row 4.
        QCOMPARE(calls.FindSlotOfRingRow(4), 9);
        // With slot 0 taken, this gives 1.
        QCOMPARE(calls.FirstFreeSlot(0), 1);
        QCOMPARE(calls.FindJoinSlot(QStringLiteral("501")), -1);
    }
};

QTEST_GUILESS_MAIN(CallTablesTest)
#include "tst_calltables.moc"
