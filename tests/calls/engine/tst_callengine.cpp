/*
 * Tests CallEngine against the fake PBX. An arriving caller is answered and listed in a call row,
 * and every ticked ring row is dialled as a leg into a ring slot. The first leg that connects is
 * joined to a connected caller that is not yet joined or transferred; the other legs are closed
 * and, while callers still wait, dialled again. Legs that fail or are refused are dialled again by
 * Timer3. Caller states move rows and change the call and hand-over counts, and Timer1 builds the
 * list shown. Rows 0, 2 and 5 are ticked, so the fake numbers their legs 101, 102 and 103 in
 * dialling order.
 */
#include "core/common/AppContext.h"
#include "platform/callcontrol/CallControl.h"
#include "calls/engine/CallEngine.h"
#include "support/FakeCallControl.h"
#include "support/TestContext.h"

#include <QDir>
#include <QtTest>

namespace {
// The last argument of every expected CreateCall.
const QString Ring = QStringLiteral("Orbelo Call Control");

QString createCall(const QString &extension)
{
    // Builds the text recorded when one extension is dialled, e.g. createCall("22") for row 2.
    return QStringLiteral("CreateCall(00, %1, %2)").arg(extension, Ring);
}
} // namespace

// The engine with the in-process component: rows 0, 2 and 5 ticked, extensions 20, 22 and 25.
class CallEngineTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestContext> m_context;
    std::unique_ptr<FakeCallControl> m_pbx;
    std::unique_ptr<CallEngine> m_engine;

    Calls &calls() { return m_engine->calls(); }
    // Shows the text of the last state reported for a row's leg, or empty if none was reported
    // yet.
    QString label(int ringRow) const
    {
        const std::optional<CallControl::State> state = m_engine->ringRows().row(ringRow).state;
        return state ? CallControl::stateText(*state) : QString();
    }
    // Slots fill in dialling order rather than by row number, so slot 1 holds row 2's leg.
    QString slotLeg(int slot) { return calls().ringSlot(slot).legId; }

    // A caller arrives and is answered; its legs are 101, 102, 103 for rows 0, 2, 5.
    void arriveConnected(const QString &callId, const QString &caller = QStringLiteral("5551"))
    {
        m_pbx->arrive(callId, caller);
        m_pbx->state(callId, CallControl::Connected);
    }

private slots:
    void init()
    {
        m_context = std::make_unique<TestContext>();
        m_pbx = std::make_unique<FakeCallControl>();
        // With this set, each CloseCall queues a Closed report that deliverQueued hands back
        // later, as the join test counts.
        m_pbx->setReportClosedOnClose(true);
        m_engine = std::make_unique<CallEngine>(*m_pbx);
        RingRows &rows = m_engine->ringRows();
        for (const auto &[row, extension] : {std::pair{0, "20"}, {2, "22"}, {5, "25"}}) {
            rows.setSelected(row, true);
            rows.setExtension(row, QString::fromLatin1(extension));
        }
        rows.setExtension(1, QStringLiteral("21")); // not ticked: never rung
        // Passed as text; Timer1 later shows it unchanged in Label26.
        rows.setGCount(QStringLiteral("3"));
        // Gives Connected a file to play, so the join tests can check that playback stops.
        m_engine->steps().setStep(0, QStringLiteral("greeting.wav"));
    }

    void cleanup()
    {
        m_engine.reset();
        m_pbx.reset();
    }

    void arrivalAnswersListsAndRingsTickedRows()
    {
        m_pbx->arrive(QStringLiteral("1"), QStringLiteral("5551"));

        // Answering comes first, then one CreateCall per ticked row in row order; unticked row 1
        // is skipped.
        QCOMPARE(m_pbx->operations(),
                 QStringList({QStringLiteral("AnswerCall(1, , , true)"), createCall("20"), createCall("22"),
                              createCall("25")}));
        for (const auto &[slot, leg, row] : {std::tuple{0, "101", 0}, {1, "102", 2}, {2, "103", 5}}) {
            QCOMPARE(slotLeg(slot), QString::fromLatin1(leg));
            QCOMPARE(calls().ringSlot(slot).ringRow, row);
        }
        QCOMPARE(calls().CallCount(), 1);
        QCOMPARE(calls().callRow(1).callId, QStringLiteral("1"));
        // The caller's row keeps no state until the caller itself reports one.
        QCOMPARE(calls().callRow(1).state, std::optional<CallControl::State>());
        QCOMPARE(calls().callRow(1).arrivalNumber, 1);

        m_pbx->state(QStringLiteral("101"), CallControl::Trying);
        m_pbx->state(QStringLiteral("103"), CallControl::Ringing);
        QCOMPARE(label(0), QStringLiteral("Trying"));
        QCOMPARE(label(5), QStringLiteral("Ringing"));
        QCOMPARE(calls().callRow(1).state,
                 std::optional<CallControl::State>()); // leg states never reach the caller's row
    }

    void dtmfOptionSwitchesDetectionOnForArrivals()
    {
        m_engine->setOption(CallEngine::DtmfOnArrival, true);
        m_pbx->arrive(QStringLiteral("1"), QStringLiteral("5551"));
        // With DtmfOnArrival on, the last operation on arrival switches DTMF detection on.
        QCOMPARE(m_pbx->operations().last(), QStringLiteral("SetDtmfDetection(1, true)"));
    }

    void firstExtensionToAnswerIsJoinedAndOtherLegsHungUp()
    {
        arriveConnected(QStringLiteral("1"));
        // Step 0 plays with flag 1.
        QCOMPARE(m_pbx->operations().last(), QStringLiteral("PlayFile(1, greeting.wav, 1)"));
        m_pbx->clearOperations();

        m_pbx->state(QStringLiteral("102"), CallControl::Connected);

        // Playback stops (empty file, flag 0) before the join, and only after the join are the
        // other legs closed, in slot order.
        QCOMPARE(m_pbx->operations(),
                 QStringList({QStringLiteral("PlayFile(1, , 0)"), QStringLiteral("JoinCalls(1, 102)"),
                              QStringLiteral("CloseCall(101)"), QStringLiteral("CloseCall(103)")}));
        QCOMPARE(calls().ringSlot(1).joinedCallerId, QStringLiteral("1"));
        QCOMPARE(label(0), QStringLiteral("Closed"));
        QCOMPARE(label(2), QStringLiteral("Connected"));
        QCOMPARE(label(5), QStringLiteral("Closed"));
        // The closed legs' slots are free at once, before any Closed comes back from the PBX.
        QVERIFY(calls().ringSlot(0).isFree());
        QVERIFY(calls().ringSlot(2).isFree());
        QCOMPARE(calls().HandedOverCount, 1);
        QCOMPARE(m_engine->PosCallerNumber(QStringLiteral("102")), QStringLiteral("5551"));
        // Only the joined leg has a caller number; a hung-up leg gives an empty string.
        QCOMPARE(m_engine->PosCallerNumber(QStringLiteral("101")), QString());

        // The PBX's own late Closed for the hung-up legs finds their slots free and changes nothing.
        m_pbx->clearOperations();
        QCOMPARE(m_pbx->deliverQueued(), 2);
        QCOMPARE(calls().CallCount(), 1);
        QVERIFY(m_pbx->operations().isEmpty());

        m_pbx->state(QStringLiteral("1"), CallControl::Joined);
        m_pbx->state(QStringLiteral("102"), CallControl::Joined);
        QCOMPARE(calls().callRow(1).state, std::optional(CallControl::Joined));
        QCOMPARE(label(2), QStringLiteral("Joined"));

        // The caller hangs up: the joined leg keeps its slot, and the count goes back down.
        m_pbx->state(QStringLiteral("1"), CallControl::Closed);
        QCOMPARE(calls().CallCount(), 0);
        QCOMPARE(calls().HandedOverCount, 0);
        QCOMPARE(slotLeg(1), QStringLiteral("102"));
        QVERIFY(m_pbx->operations(QStringList{QStringLiteral("CloseCall")}).isEmpty());
        m_pbx->state(QStringLiteral("102"), CallControl::Closed);
        QVERIFY(calls().ringSlot(1).isFree());
        // Nobody else waits, so the freed rows are not dialled again.
        QVERIFY(m_pbx->operations(QStringList{QStringLiteral("CreateCall")}).isEmpty());
    }

    void joinedLegSendsCallerIdOnlyWithThePosOption_data()
    {
        QTest::addColumn<bool>("posOption");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }

    void joinedLegSendsCallerIdOnlyWithThePosOption()
    {
        QFETCH(bool, posOption);
        m_engine->setOption(CallEngine::CallerIdToPos, posOption);
        QSignalSpy sent(m_engine.get(), &CallEngine::SendCallerIDRequested);
        arriveConnected(QStringLiteral("1"));
        m_pbx->state(QStringLiteral("103"), CallControl::Connected);
        m_pbx->state(QStringLiteral("103"), CallControl::Joined);
        QCOMPARE(sent.size(), posOption ? 1 : 0);
        if (posOption)
            QCOMPARE(sent.first(), QVariantList({QStringLiteral("103"), 5}));
    }

    void noConnectedCallerMeansNoJoin()
    {
        m_pbx->arrive(QStringLiteral("1"), QStringLiteral("5551")); // answered, Connected not yet reported
        m_pbx->clearOperations();

        // Start_join returns false when no caller has reported Connected yet.
        QVERIFY(!m_engine->Start_join(QStringLiteral("101")));

        // The other legs are hung up all the same; the caller still waits, so their rows ring anew.
        QCOMPARE(m_pbx->operations(),
                 QStringList({QStringLiteral("CloseCall(102)"), createCall("22"), QStringLiteral("CloseCall(103)"),
                              createCall("25")}));
        QCOMPARE(calls().HandedOverCount, 0);
        QVERIFY(calls().ringSlot(0).joinedCallerId.isEmpty());
        QCOMPARE(m_engine->PosCallerNumber(QStringLiteral("101")), QString());
    }

    void legErrorRingsOnceMoreOnTimer3()
    {
        // A short retry interval lets QTRY_VERIFY see Timer3 fire.
        m_engine->setRetryInterval(20);
        arriveConnected(QStringLiteral("1"));
        m_pbx->clearOperations();

        m_pbx->state(QStringLiteral("102"), CallControl::Error);
        QCOMPARE(label(2), QStringLiteral("Error"));
        QVERIFY(calls().ringSlot(1).isFree());
        QVERIFY(m_engine->isTimer3Active());
        // An Error from a leg frees its slot at once, but the row is dialled again only on the
        // timer.
        QVERIFY(m_pbx->operations().isEmpty());

        QTRY_VERIFY(!m_engine->isTimer3Active());
        QCOMPARE(m_pbx->operations(), QStringList{createCall("22")});
        QCOMPARE(slotLeg(1), m_pbx->lastCreatedId());
        QTest::qWait(60);
        // 60 ms spans several intervals, yet only one dial is recorded: the timer stops after each
        // tick.
        QCOMPARE(m_pbx->operations().size(), 1); // one tick per start
    }

    void timer3RingsNothingWhenNoCallerWaits()
    {
        arriveConnected(QStringLiteral("1"));
        m_pbx->state(QStringLiteral("102"), CallControl::Error);
        m_pbx->state(QStringLiteral("1"), CallControl::Closed);
        m_pbx->clearOperations();
        // Called directly: no caller waits any more, so nothing is dialled and the timer stays
        // stopped.
        m_engine->Timer3_Timer();
        QVERIFY(m_pbx->operations().isEmpty());
        QVERIFY(!m_engine->isTimer3Active());
    }

    void unknownLegStateShowsInvalidArgument()
    {
        m_pbx->arrive(QStringLiteral("1"), QStringLiteral("5551"));
        m_pbx->state(QStringLiteral("102"), CallControl::Ringing);

        // 9 is no CallControl state, so it is passed as a plain int.
        m_pbx->state(QStringLiteral("102"), 9);

        QCOMPARE(m_context->prompter->texts(), QStringList{QStringLiteral("Invalid argument: 9")});
        // The box has no icon, and both the row's label and the slot keep the leg as it was.
        QCOMPARE(m_context->prompter->shown().first().icon, Prompt::Icon::None);
        QCOMPARE(label(2), QStringLiteral("Ringing"));
        QCOMPARE(slotLeg(1), QStringLiteral("102"));
    }

    // The box runs the event loop: the leg may close and the engine go away before it is closed.
    void invalidArgumentBoxMayOutliveItsLegAndTheEngine()
    {
        m_pbx->arrive(QStringLiteral("1"), QStringLiteral("5551"));
        m_pbx->state(QStringLiteral("102"), CallControl::Ringing);
        // The fake box runs a nested event loop, during which the next callback closes the leg and
        // destroys the engine.
        m_context->prompter->setNestedLoop(50);
        m_context->prompter->whileNextBoxIsUp([this] {
            m_pbx->state(QStringLiteral("102"), CallControl::Closed);
            m_engine.reset();
        });

        m_pbx->state(QStringLiteral("102"), 9);

        QCOMPARE(m_context->prompter->texts(), QStringList{QStringLiteral("Invalid argument: 9")});
        // Reaching this point with the engine gone shows that the state handling did not touch the
        // engine after the box closed.
        QVERIFY(!m_engine);
    }

    void unknownCallerStateOnlyWritesTheLog()
    {
        m_pbx->arrive(QStringLiteral("1"), QStringLiteral("5551"));
        // 7 is no caller state: the row stays without a state, no box appears, and only the log
        // files in the context's folder record it.
        m_pbx->state(QStringLiteral("1"), 7);
        QCOMPARE(calls().callRow(1).state, std::optional<CallControl::State>());
        QVERIFY(m_context->prompter->shown().isEmpty());
        QString logText;
        for (const QFileInfo &file : QDir(m_context->path()).entryInfoList(QDir::Files)) {
            QFile log(file.filePath());
            QVERIFY(log.open(QIODevice::ReadOnly));
            logText += QString::fromLatin1(log.readAll());
        }
        QVERIFY2(logText.contains(QStringLiteral("THIS CODE SHOULD NOT HAVE RUN")), qPrintable(logText));
        QVERIFY(logText.contains(QStringLiteral("CODE IN CallStateChanged  Case Else")));
    }

    void callIdZeroIsIgnored()
    {
        m_pbx->arrive(QStringLiteral("1"), QStringLiteral("5551"));
        m_pbx->clearOperations();
        // Id "0" is dropped before anything else, so unlike the unknown id 77 below it does not
        // even write the spare row.
        m_pbx->state(QStringLiteral("0"), CallControl::Connected);
        QVERIFY(m_pbx->operations().isEmpty());
        QCOMPARE(calls().callRow(0).state, std::optional<CallControl::State>());
    }

    void refusedLegTakesNoSlotAndRetriesOnTimer3_data()
    {
        QTest::addColumn<QString>("refusedId");
        QTest::newRow("zero") << QStringLiteral("0");
        QTest::newRow("empty") << QString();
    }

    void refusedLegTakesNoSlotAndRetriesOnTimer3()
    {
        QFETCH(QString, refusedId);
        // The next CreateCall returns this id, which the engine treats as a refused dial.
        m_pbx->queueCreateCallResult(refusedId);
        m_pbx->arrive(QStringLiteral("1"), QStringLiteral("5551"));

        // The refused row shows Error and takes no slot, so rows 2 and 5 move into slots 0 and 1
        // and Timer3 starts.
        QCOMPARE(label(0), QStringLiteral("Error"));
        QCOMPARE(calls().ringSlot(0).ringRow, 2);
        QCOMPARE(calls().ringSlot(1).ringRow, 5);
        QVERIFY(calls().ringSlot(2).isFree());
        QVERIFY(m_engine->isTimer3Active());

        m_pbx->clearOperations();
        // The tick dials only the refused row again, which now takes free slot 2.
        m_engine->Timer3_Timer();
        QCOMPARE(m_pbx->operations(), QStringList{createCall("20")});
        QCOMPARE(calls().ringSlot(2).ringRow, 0);
    }

    void aLegRefusedOnTimer3IsTriedAgainOnTheNextTick()
    {
        m_engine->setRetryInterval(20);
        m_pbx->queueCreateCallResult(QStringLiteral("0")); // row 0 refused on arrival (legs 101, 102 for 2, 5)
        m_pbx->arrive(QStringLiteral("1"), QStringLiteral("5551"));
        // Queued for the first Timer3 tick, so row 0 succeeds only on the second tick.
        m_pbx->queueCreateCallResult(QStringLiteral("0")); // and again on the first tick

        // Refused dials take no leg id here, so the third dial of row 0 gets 103, the next id
        // after 101 and 102.
        QTRY_COMPARE(slotLeg(2), QStringLiteral("103"));
        QCOMPARE(calls().ringSlot(2).ringRow, 0);
        QCOMPARE(m_pbx->operations(QStringList{QStringLiteral("CreateCall")}).count(createCall("20")), 3);
    }

    void aRowWithALiveLegIsNotRungAgain()
    {
        m_pbx->arrive(QStringLiteral("1"), QStringLiteral("5551"));
        m_pbx->clearOperations();
        m_pbx->arrive(QStringLiteral("2"), QStringLiteral("5552"));
        // Every ticked row already has a live leg, so a second caller dials nothing new.
        QCOMPARE(m_pbx->operations(QStringList{QStringLiteral("CreateCall")}), QStringList());
    }

    void hangingUpLegsWhileCallersWaitRingsEachRowOnce()
    {
        arriveConnected(QStringLiteral("1"), QStringLiteral("5551"));
        arriveConnected(QStringLiteral("2"), QStringLiteral("5552"));
        m_pbx->clearOperations();

        m_pbx->state(QStringLiteral("102"), CallControl::Connected);

        // Caller 2 still waits: each hung-up row is dialled again, once, into a free slot.
        QCOMPARE(m_pbx->operations(),
                 QStringList({QStringLiteral("PlayFile(1, , 0)"), QStringLiteral("JoinCalls(1, 102)"),
                              QStringLiteral("CloseCall(101)"), createCall("20"), QStringLiteral("CloseCall(103)"),
                              createCall("25")}));
        // Slot 0 takes row 0 again as leg 104, slot 2 takes row 5 as leg 105, and slot 1 keeps the
        // joined leg 102.
        QCOMPARE(calls().ringSlot(0).ringRow, 0);
        QCOMPARE(calls().ringSlot(1).joinedCallerId, QStringLiteral("1"));
        QCOMPARE(calls().ringSlot(2).ringRow, 5);
        QCOMPARE(slotLeg(0), QStringLiteral("104"));
        QCOMPARE(slotLeg(2), QStringLiteral("105"));

        // The next extension that answers takes caller 2, not caller 1 whose join is under way.
        m_pbx->clearOperations();
        m_pbx->state(QStringLiteral("105"), CallControl::Connected);
        QCOMPARE(m_pbx->operations(QStringList{QStringLiteral("JoinCalls")}),
                 QStringList{QStringLiteral("JoinCalls(2, 105)")});
        // Each join adds one hand-over: caller 1 and caller 2.
        QCOMPARE(calls().HandedOverCount, 2);
    }

    void callerHangsUpWhileExtensionsRing()
    {
        arriveConnected(QStringLiteral("1"));
        m_pbx->clearOperations();

        m_pbx->state(QStringLiteral("1"), CallControl::Closed);

        // A caller closing while legs ring hangs up every leg, in slot order.
        QCOMPARE(m_pbx->operations(),
                 QStringList({QStringLiteral("CloseCall(101)"), QStringLiteral("CloseCall(102)"),
                              QStringLiteral("CloseCall(103)")}));
        for (int row : {0, 2, 5})
            QCOMPARE(label(row), QStringLiteral("Closed"));
        QCOMPARE(calls().CallCount(), 0);

        // An extension that answers just too late is joined to nobody.
        m_pbx->clearOperations();
        m_pbx->state(QStringLiteral("102"), CallControl::Connected);
        QVERIFY(m_pbx->operations(QStringList{QStringLiteral("JoinCalls")}).isEmpty());
        // No join also means no hand-over is counted.
        QCOMPARE(calls().HandedOverCount, 0);
    }

    void callerErrorHangsUpLegsAlthoughOthersWait()
    {
        arriveConnected(QStringLiteral("1"));
        arriveConnected(QStringLiteral("2"));
        m_pbx->clearOperations();
        m_pbx->state(QStringLiteral("1"), CallControl::Error);
        // An Error from the caller closes all three legs even though caller 2 still waits.
        QCOMPARE(m_pbx->operations(QStringList{QStringLiteral("CloseCall")}),
                 QStringList({QStringLiteral("CloseCall(101)"), QStringLiteral("CloseCall(102)"),
                              QStringLiteral("CloseCall(103)")}));
        // Only caller 1's row is removed; caller 2 stays listed.
        QCOMPARE(calls().CallCount(), 1);
    }

    // A joined caller is still listed, but nobody waits for the extensions any more: they stop ringing.
    void lastWaitingCallerLeavingHangsUpRingingLegs_data()
    {
        QTest::addColumn<bool>("answered"); // caller 2 was answered before it left
        QTest::addColumn<int>("leaving");   // how caller 2 leaves
        QTest::newRow("hangs up during the announcement") << true << int(CallControl::Closed);
        QTest::newRow("hangs up before it is answered") << false << int(CallControl::Closed);
        QTest::newRow("ends in an error") << true << int(CallControl::Error);
    }
    void lastWaitingCallerLeavingHangsUpRingingLegs()
    {
        QFETCH(bool, answered);
        QFETCH(int, leaving);
        arriveConnected(QStringLiteral("1"));
        m_pbx->state(QStringLiteral("102"), CallControl::Connected);
        // Delivers the queued Closed reports for legs 101 and 103, so that rows 0 and 5 are free
        // for caller 2.
        m_pbx->deliverQueued();
        m_pbx->clearOperations();
        // Rows 0 and 5 ring for caller 2 (legs 104 and 105); row 2 talks to caller 1.
        if (answered)
            arriveConnected(QStringLiteral("2"));
        else
            m_pbx->arrive(QStringLiteral("2"), QStringLiteral("5552"));
        QCOMPARE(m_pbx->operations(QStringList{QStringLiteral("CreateCall")}),
                 QStringList({createCall("20"), createCall("25")}));
        m_pbx->clearOperations();

        // Closed and Error are both passed as ints, since the data column holds int.
        m_pbx->state(QStringLiteral("2"), leaving);

        QCOMPARE(m_pbx->operations(QStringList{QStringLiteral("CloseCall"), QStringLiteral("CreateCall")}),
                 QStringList({QStringLiteral("CloseCall(104)"), QStringLiteral("CloseCall(105)")}));
        QCOMPARE(label(0), QStringLiteral("Closed"));
        QCOMPARE(label(5), QStringLiteral("Closed"));
        QCOMPARE(slotLeg(1), QStringLiteral("102"));
        // Joined caller 1 stays listed and keeps its hand-over.
        QCOMPARE(calls().CallCount(), 1);
        QCOMPARE(calls().HandedOverCount, 1);
    }

    void extensionAnswersDuringAnnouncement()
    {
        arriveConnected(QStringLiteral("1"));
        m_pbx->state(QStringLiteral("101"), CallControl::Connected);
        m_pbx->clearOperations();

        // The stopped announcement reports its end after the join: nothing more is played.
        m_pbx->playFinished(QStringLiteral("1"));
        QVERIFY(m_pbx->operations().isEmpty());
    }

    void twoExtensionsAnswerAtOnce()
    {
        arriveConnected(QStringLiteral("1"));
        m_pbx->state(QStringLiteral("101"), CallControl::Connected);
        m_pbx->state(QStringLiteral("103"), CallControl::Connected); // already hung up by the first join
        // Only the first leg to connect is joined; the second Connected finds its leg already
        // closed.
        QCOMPARE(m_pbx->operations(QStringList{QStringLiteral("JoinCalls")}),
                 QStringList{QStringLiteral("JoinCalls(1, 101)")});
        QCOMPARE(calls().HandedOverCount, 1);
        QCOMPARE(calls().ringSlot(0).joinedCallerId, QStringLiteral("1"));
    }

    void transferredCallerIsNotJoined()
    {
        arriveConnected(QStringLiteral("1"));
        arriveConnected(QStringLiteral("2"));
        // The DTMF menu transferred caller 1; the PBX has not closed it yet.
        calls().callRow(1).transferredByDtmf = true;
        // Raised by hand to match what a DTMF transfer would have counted.
        ++calls().HandedOverCount;

        m_pbx->state(QStringLiteral("102"), CallControl::Connected);
        QCOMPARE(m_pbx->operations(QStringList{QStringLiteral("JoinCalls")}),
                 QStringList{QStringLiteral("JoinCalls(2, 102)")});

        m_pbx->state(QStringLiteral("1"), CallControl::Closed);
        // The count was 2 (the manual one plus caller 2's join); caller 1's close takes it down by
        // one.
        QCOMPARE(calls().HandedOverCount, 1);
    }

    // However the joined caller leaves, it leaves the count of hand-overs once.
    void joinedCallerLeavingLowersTheCount_data()
    {
        QTest::addColumn<QList<int>>("reported"); // the caller's states after the join; the last one ends it
        QTest::newRow("closed before Joined is reported") << QList<int>{CallControl::Closed};
        QTest::newRow("joined, then closed") << QList<int>{CallControl::Joined, CallControl::Closed};
        QTest::newRow("joined, unjoined, then closed")
            << QList<int>{CallControl::Joined, CallControl::Unjoined, CallControl::Closed};
        QTest::newRow("joined, then an error") << QList<int>{CallControl::Joined, CallControl::Error};
    }
    void joinedCallerLeavingLowersTheCount()
    {
        QFETCH(QList<int>, reported);
        arriveConnected(QStringLiteral("1"));
        m_pbx->state(QStringLiteral("102"), CallControl::Connected);
        QCOMPARE(calls().HandedOverCount, 1);
        // Every reported state goes to caller 1, and only the last of them ends the call.
        for (int state : reported)
            m_pbx->state(QStringLiteral("1"), state);
        QCOMPARE(calls().HandedOverCount, 0);
        QCOMPARE(calls().CallCount(), 0);
    }

    void unjoinedCallerThatClosedLeavesTheExtensionsToTheNext()
    {
        arriveConnected(QStringLiteral("1"));
        m_pbx->state(QStringLiteral("102"), CallControl::Connected);
        m_pbx->state(QStringLiteral("1"), CallControl::Joined);
        m_pbx->state(QStringLiteral("1"), CallControl::Unjoined);
        // Unjoined is stored on the caller's row like any other caller state.
        QCOMPARE(calls().callRow(1).state, std::optional(CallControl::Unjoined));
        m_pbx->state(QStringLiteral("1"), CallControl::Closed);

        // With the count back at 0, the next caller gets the extensions again.
        m_pbx->deliverQueued();
        m_pbx->state(QStringLiteral("102"), CallControl::Closed);
        m_pbx->clearOperations();
        m_pbx->arrive(QStringLiteral("2"), QStringLiteral("5552"));
        // With the hand-over gone and leg 102 closed, all three ticked rows are dialled for caller
        // 2.
        QCOMPARE(m_pbx->operations(QStringList{QStringLiteral("CreateCall")}).size(), 3);
    }

    void removingACallerMovesLaterRowsUp()
    {
        for (const char *id : {"1", "2", "3"})
            m_pbx->arrive(QString::fromLatin1(id), QStringLiteral("555") + QString::fromLatin1(id));
        // The row of caller 2, the middle one, is removed.
        m_pbx->state(QStringLiteral("2"), CallControl::Closed);
        QCOMPARE(calls().CallCount(), 2);
        QCOMPARE(calls().callRow(2).callId, QStringLiteral("3"));
        // Caller 3 moves up from row 3 to row 2 but keeps arrival number 3.
        QCOMPARE(calls().callRow(2).arrivalNumber, 3);
    }

    void callWithoutRowWritesOnlyTheSpareRow()
    {
        m_pbx->arrive(QStringLiteral("1"), QStringLiteral("5551"));
        m_pbx->state(QStringLiteral("77"), CallControl::Ringing);
        // Unknown id 77 writes its state to spare row 0.
        QCOMPARE(calls().callRow(0).state, std::optional(CallControl::Ringing));
        m_pbx->state(QStringLiteral("77"), CallControl::Closed);
        // Closing an unknown id removes no listed caller.
        QCOMPARE(calls().CallCount(), 1);
        QCOMPARE(calls().callRow(1).callId, QStringLiteral("1"));
    }

    void testPanelFollowsItsCalls()
    {
        TestCallPanel &panel = m_engine->testPanel();
        // update changes the panel's fields for one slot: here Second holds call 300 with Close
        // enabled.
        panel.update(TestCallPanel::Second, [](TestCall &call) {
            call.id = QStringLiteral("300");
            call.closeEnabled = true;
        });
        QSignalSpy changed(&panel, &TestCallPanel::changed);

        m_pbx->state(QStringLiteral("300"), CallControl::Connected);
        const TestCall &call = panel.call(TestCallPanel::Second);
        // A Connected report for the panel's id sets the state and label, enables the call's
        // actions and emits changed once with the slot index.
        QCOMPARE(call.callState, std::optional(CallControl::Connected));
        QCOMPARE(call.lblCallID, QStringLiteral("300"));
        QVERIFY(call.transferEnabled && call.playEnabled && call.injectEnabled && call.dtmfEnabled);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toInt(), TestCallPanel::Second);
        QCOMPARE(panel.call(TestCallPanel::First).callState, std::optional<CallControl::State>());

        panel.update(TestCallPanel::Second, [](TestCall &call) {
            call.dtmfChecked = true;
            call.lblDtmf = QStringLiteral("12");
        });
        m_pbx->state(QStringLiteral("300"), CallControl::Error);
        QCOMPARE(call.callState, std::optional(CallControl::Error));
        // An Error clears the id but keeps the label showing 300.
        QCOMPARE(call.id, QString());
        QCOMPARE(call.lblCallID, QStringLiteral("300"));
        QVERIFY(call.createEnabled);
        QVERIFY(!call.closeEnabled && !call.transferEnabled && !call.playEnabled && !call.injectEnabled);
        // The DTMF box is unticked and disabled and its digits are cleared.
        QVERIFY(!call.dtmfChecked && !call.dtmfEnabled);
        QCOMPARE(call.lblDtmf, QString());
    }

    void timer1ShowsHandOversCallsAndDurations()
    {
        m_engine->Timer1_Timer();
        // With no calls the counts are {0, 0}, the list is empty and Label26 shows the GCount
        // text.
        QCOMPARE(m_engine->handOverCounts(), (CallEngine::HandOverCounts{0, 0}));
        QVERIFY(m_engine->callListRows().isEmpty());
        QCOMPARE(m_engine->Label26(), QStringLiteral("3"));

        m_context->clock->set(QDateTime(QDate(2026, 3, 5), QTime(23, 59, 50)));
        arriveConnected(QStringLiteral("1"), QStringLiteral("5551"));
        m_pbx->state(QStringLiteral("102"), CallControl::Connected);
        // The clock moves 75 s past 23:59:50, so the call runs across midnight.
        m_context->clock->advance(75); // past midnight
        QSignalSpy label36(m_engine.get(), &CallEngine::handOverCountsChanged);
        m_engine->Timer1_Timer();

        QCOMPARE(m_engine->handOverCounts(), (CallEngine::HandOverCounts{1, 1}));
        // The counts change from {0, 0} to {1, 1}, and this tick emits handOverCountsChanged once.
        QCOMPARE(label36.size(), 1);
        // The arrival time stays 23:59:50, and the duration 00:01:15 is measured across midnight,
        // next to the caller's number, its state Connected and step 0's file.
        QCOMPARE(m_engine->callListRows(),
                 QList<QStringList>{QStringList({QStringLiteral("1"), QStringLiteral("23:59:50"), QStringLiteral("1"),
                                                 QStringLiteral("5551"), QStringLiteral("00:01:15"),
                                                 QStringLiteral("Connected"), QString(), QString(),
                                                 QStringLiteral("greeting.wav"), QStringLiteral("start")})});
    }
};

QTEST_GUILESS_MAIN(CallEngineTest)
#include "tst_callengine.moc"
