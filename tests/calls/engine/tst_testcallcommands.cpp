/*
 * Drives the test-call panel's button handlers in TestCallCommands against a CallHandling engine
 * built on FakeCallControl. Each test checks the operation texts the fake records, then the panel
 * and connection controls. init builds fresh objects for every test. TestCallCommands is built
 * last because it takes the engine, the connection panel and the LogonState by reference, and
 * cleanup resets it first. createBothCalls brings both panel calls to Connected and then clears
 * the recorded operations, so later comparisons see only the operations of the button under test.
 */
#include "core/common/AppContext.h"
#include "calls/engine/CallHandling.h"
#include "support/FakeCallControl.h"
#include "core/registry/LogonState.h"
#include "support/TestContext.h"
#include "calls/engine/TestCallCommands.h"

#include <QtTest>

// The test panel's buttons on the engine with a fake component: which operations run in which order,
// and what the panel shows after.
class TestCallCommandsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestContext> m_context;
    // Records every call-control operation as one text, such as "CreateCall(00, pbx:11, Test
    // call)", for the tests to compare through operations(); the results of create, close and
    // incoming handling are set or queued on it per test.
    std::unique_ptr<FakeCallControl> m_pbx;
    std::unique_ptr<CallHandling> m_handling;
    // Held by value and reassigned in init; TestCallCommands keeps a reference to it, and the
    // transfer button leaves the chosen call's id in its TransferCallId.
    LogonState m_logon;
    std::unique_ptr<TestCallCommands> m_commands;

    // Both views reach through m_handling, so they are only usable between init and cleanup.
    TestCallPanel &panel() { return m_handling->engine().testPanel(); }
    const ConnectionControls &controls() { return m_handling->connectionPanel().controls(); }

    // Both test calls created (ids "101" and "102") and connected.
    void createBothCalls()
    {
        // The fake hands out ids in creation order, so the first panel's call gets "101" and the
        // second's "102".
        for (int n : {TestCallPanel::First, TestCallPanel::Second}) {
            // The create button is enabled before each press, matching the state the single-create
            // test starts from.
            panel().update(n, [](TestCall &call) { call.createEnabled = true; });
            // The address is "pbx:1" followed by the panel's number.
            m_commands->btnCreateCall(n, QStringLiteral("00"), QStringLiteral("pbx:1%1").arg(n),
                                      QStringLiteral("Test call"));
            // The fake reports the new call as Connected, as the engine would hear it from the
            // PBX.
            m_pbx->state(panel().call(n).id, CallControl::Connected);
        }
        // Creation and state operations are dropped so each test compares only what its own button
        // sends.
        m_pbx->clearOperations();
    }

private slots:
    // The order matters: CallHandling takes the fake by reference, and TestCallCommands takes the
    // engine, the connection panel and the logon state.
    void init()
    {
        m_context = std::make_unique<TestContext>();
        m_pbx = std::make_unique<FakeCallControl>();
        m_handling = std::make_unique<CallHandling>(*m_pbx);
        // The logon state is reassigned rather than rebuilt because it is a plain member that the
        // commands object refers to.
        m_logon = LogonState();
        m_commands = std::make_unique<TestCallCommands>(m_handling->engine(), m_handling->connectionPanel(), m_logon);
    }

    // Reverse construction order, so no object outlives what it refers to; m_context stays until
    // the next init replaces it.
    void cleanup()
    {
        m_commands.reset();
        m_handling.reset();
        m_pbx.reset();
    }

    void createShowsANewCallAndSwapsTheButtons()
    {
        panel().update(TestCallPanel::First, [](TestCall &call) { call.createEnabled = true; });
        // A successful create stores the returned id in both the call and its label, and swaps
        // create off and close on.
        m_commands->btnCreateCall(TestCallPanel::First, "00", "pbx:11", "Test call");
        QCOMPARE(m_pbx->operations(), QStringList{"CreateCall(00, pbx:11, Test call)"});
        const TestCall &call = panel().call(TestCallPanel::First);
        QCOMPARE(call.id, QStringLiteral("101"));
        QCOMPARE(call.lblCallID, QStringLiteral("101"));
        QVERIFY(!call.createEnabled);
        QVERIFY(call.closeEnabled);
    }

    // Three refusals: the id "0", an empty id and a reply that is no number.
    void createRefusedLeavesThePanelAsItWas_data()
    {
        QTest::addColumn<QString>("result");
        QTest::newRow("0") << "0";
        QTest::newRow("empty") << "";
        QTest::newRow("no number") << "busy";
    }

    void createRefusedLeavesThePanelAsItWas()
    {
        QFETCH(QString, result);
        panel().update(TestCallPanel::Second, [](TestCall &call) {
            call.createEnabled = true;
            call.lblCallID = QStringLiteral("earlier");
        });
        // The queued text becomes the fake's answer to the next CreateCall.
        m_pbx->queueCreateCallResult(result);

        m_commands->btnCreateCall(TestCallPanel::Second, "00", "pbx:12", "Test call");

        const TestCall &call = panel().call(TestCallPanel::Second);
        // The returned text is still kept as the call's id, but the label keeps "earlier", create
        // stays enabled and close stays disabled.
        QCOMPARE(call.id, result);
        QCOMPARE(call.lblCallID, QStringLiteral("earlier"));
        QVERIFY(call.createEnabled);
        QVERIFY(!call.closeEnabled);
    }

    void closeAppliesClosedAtOnce_data()
    {
        QTest::addColumn<int>("panelNumber");
        QTest::addColumn<bool>("closed");
        QTest::newRow("call 1") << int(TestCallPanel::First) << true;
        QTest::newRow("call 2") << int(TestCallPanel::Second) << true;
        QTest::newRow("call 1 refused") << int(TestCallPanel::First) << false;
        QTest::newRow("call 2 refused") << int(TestCallPanel::Second) << false;
    }

    void closeAppliesClosedAtOnce()
    {
        QFETCH(int, panelNumber);
        QFETCH(bool, closed);
        createBothCalls();
        const QString id = panel().call(panelNumber).id;
        // Sets the fake's answer to CloseCall, so success and refusal both run on each panel.
        m_pbx->setCloseCallResult(closed);

        m_commands->btnCloseCall(panelNumber);

        QCOMPARE(m_pbx->operations(), QStringList{"CloseCall(" + id + ")"});
        const TestCall &call = panel().call(panelNumber);
        // The state is applied as soon as CloseCall returns, with no state event from the PBX:
        // Closed on success, still Connected when refused.
        QCOMPARE(call.callState, std::optional(closed ? CallControl::Closed : CallControl::Connected));
        // The label keeps showing the id after the call is closed.
        QCOMPARE(call.lblCallID, id);
        // The create and close buttons swap only on success.
        QCOMPARE(call.createEnabled, closed);
        QCOMPARE(call.closeEnabled, !closed);
    }

    // Rounding is half to even ("2.5" gives 2, "3.5" gives 4); results below 1, empty text and
    // letters give 1; blanks around are ignored; anything above 32767, as far as "1e30", is held
    // at 32767.
    void playCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("3") << "3" << 3;
        QTest::newRow("0") << "0" << 1;
        QTest::newRow("empty") << "" << 1;
        QTest::newRow("letters") << "abc" << 1;
        QTest::newRow("2.5 to even") << "2.5" << 2;
        QTest::newRow("3.5 to even") << "3.5" << 4;
        QTest::newRow("0.4 rounds to 0") << "0.4" << 1;
        QTest::newRow("blanks around") << " 7 " << 7;
        QTest::newRow("largest") << "32767" << 32767;
        QTest::newRow("above the largest") << "40000" << 32767;
        QTest::newRow("far above") << "1e30" << 32767;
    }

    void playCount()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QCOMPARE(int(TestCallCommands::playCount(text)), count);
    }

    void playUsesThePanelsCallFileAndCount()
    {
        createBothCalls();
        // The count text goes through playCount, so "2.5" goes out as 2 for the second panel's
        // call 102.
        m_commands->btnPlay(TestCallPanel::Second, "welcome.wav", "2.5");
        QCOMPARE(m_pbx->operations(), QStringList{"PlayFile(102, welcome.wav, 2)"});
    }

    void joinStopsBothPlaybacksFirst()
    {
        createBothCalls();
        // Joining first stops playback on both calls, shown as PlayFile with an empty file and
        // count 0; unjoining sends only UnjoinCalls.
        m_commands->btnJoinCalls();
        m_commands->btnUnjoinCalls();
        QCOMPARE(m_pbx->operations(), (QStringList{"PlayFile(101, , 0)", "PlayFile(102, , 0)", "JoinCalls(101, 102)",
                                                   "UnjoinCalls(101, 102)"}));
    }

    void transferFromPanel2StopsBothThenTransfersAndClosesIt()
    {
        createBothCalls();
        // Transfer on the second panel leaves its call id "102" in TransferCallId, where OKButton
        // takes it from.
        m_commands->btnTransferCall(TestCallPanel::Second);
        QCOMPARE(m_logon.TransferCallId, QStringLiteral("102"));

        // After confirming the target, the fake holds the two playback stops and then the transfer
        // of 102; only the second panel's call is marked Closed.
        m_commands->OKButton("pbx:12");

        QCOMPARE(m_pbx->operations(), (QStringList{"PlayFile(101, , 0)", "PlayFile(102, , 0)", "TransferCall(102, pbx:12)"}));
        QCOMPARE(panel().call(TestCallPanel::Second).callState, std::optional(CallControl::Closed));
        QCOMPARE(panel().call(TestCallPanel::First).callState, std::optional(CallControl::Connected));
    }

    void injectAndDetectGoToThePanelsCall()
    {
        createBothCalls();
        m_commands->btnInject(TestCallPanel::First, "hello");
        // The DTMF check box sends the setting for the second panel's call and keeps the box's
        // checked state on the panel.
        m_commands->chkEnableDtmf(TestCallPanel::Second, true);
        QCOMPARE(m_pbx->operations(), (QStringList{"Inject(101, hello)", "SetDtmfDetection(102, true)"}));
        QVERIFY(panel().call(TestCallPanel::Second).dtmfChecked);
    }

    // On and off swap only when the fake accepts; a refusal leaves on enabled and off disabled,
    // whichever way was asked.
    void incomingSwitchFollowsItsResult_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("onEnabled");
        QTest::addColumn<bool>("offEnabled");
        QTest::newRow("on") << true << true << false << true;
        QTest::newRow("off") << false << true << true << false;
        QTest::newRow("on refused") << true << false << true << false;
        QTest::newRow("off refused") << false << false << true << false;
    }

    void incomingSwitchFollowsItsResult()
    {
        QFETCH(bool, on);
        QFETCH(bool, accepted);
        QFETCH(bool, onEnabled);
        QFETCH(bool, offEnabled);
        // On starts enabled, which is the state the refused rows expect to keep.
        m_handling->connectionPanel().update([](ConnectionControls &controls) { controls.btnIncomingOn = true; });
        m_pbx->setIncomingCallHandlingResult(accepted);

        // "11" is passed unchanged as the first argument of SetIncomingCallHandling.
        m_commands->btnIncoming("11", on);

        QCOMPARE(m_pbx->operations(), QStringList{QStringLiteral("SetIncomingCallHandling(11, %1)").arg(on ? "true" : "false")});
        QCOMPARE(controls().btnIncomingOn, onEnabled);
        QCOMPARE(controls().btnIncomingOff, offEnabled);
    }

    void cdrSubscriptionIsConfirmedByItsOwnIdAndUnsubscribedAgain()
    {
        // Subscribing disables the subscribe button at once; unsubscribe only becomes enabled when
        // the confirmation arrives.
        m_commands->btnCDRSubscribe();
        QVERIFY(!controls().btnCDRSubscribe);
        // The confirmation carries the id "cdr-1", which the engine keeps and the later
        // unsubscribe sends.
        m_handling->cCallControl_SubscriptionConfirmed(QStringLiteral("cdr-1"), true, 0);
        QVERIFY(controls().btnCDRUnsubscribe);

        m_commands->btnCDRUnsubscribe();

        // Unsubscribing sends the confirmed id, restores the subscribe button and empties the
        // state label.
        QCOMPARE(m_pbx->operations(), (QStringList{"SubscribeCdrs()", "UnsubscribeCdrs(cdr-1)"}));
        QVERIFY(controls().btnCDRSubscribe);
        QVERIFY(!controls().btnCDRUnsubscribe);
        QCOMPARE(controls().lblCDRSubscrState, QString());
    }
};

QTEST_MAIN(TestCallCommandsTest)
#include "tst_testcallcommands.moc"
