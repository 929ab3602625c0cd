/*
 * Tests how the call-handling engine reacts to the fake call control's events, and how it hands
 * caller numbers to POS terminals. Each test gets a fresh TestContext, a FakeCallControl and a
 * CallHandling built on that fake in init, and cleanup destroys them in reverse order. A test
 * drives events by calling arrive and state on the fake or by emitting its signals. It then reads
 * the results from the engine, the connection panel's controls, the prompter's record of boxes and
 * the log files under the context folder. POS tests start two local PosTerminal listeners and
 * point ring rows 1 and 2 at their ports.
 */
#include "core/common/AppContext.h"
#include "calls/engine/CallHandling.h"
#include "support/FakeCallControl.h"
#include "core/logs/Log.h"
#include "pbxsim/PosTerminal.h"
#include "support/TestContext.h"

#include <QDir>
#include <QtTest>

// The component's other events and the POS hand-over, on the engine with a fake component.
class CallHandlingTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestContext> m_context;
    // Must outlive m_handling, because CallHandling is built from a reference to it.
    std::unique_ptr<FakeCallControl> m_pbx;
    std::unique_ptr<CallHandling> m_handling;

    // Shortcut to the engine of the current handling; valid only while m_handling is set.
    CallEngine &engine() { return m_handling->engine(); }
    // Returns a reference, so each call after an event reads the panel's current state.
    const ConnectionControls &controls() { return m_handling->connectionPanel().controls(); }

    // Rows 1 and 2 ring extensions 21 and 22, each with its own POS terminal.
    void setUpRingRows(const PosTerminal &terminal1, const PosTerminal &terminal2)
    {
        RingRows &rows = engine().ringRows();
        // Pairs each row number with its terminal so both rows are set up the same way.
        for (const auto &[row, terminal] : {std::pair{1, &terminal1}, {2, &terminal2}}) {
            rows.setSelected(row, true);
            // With row 1 this gives extension "21", with row 2 "22".
            rows.setExtension(row, QStringLiteral("2%1").arg(row));
            rows.setExtip(row, QStringLiteral("127.0.0.1"));
            // The terminal must already be listening, so that port() is the port it accepts on.
            rows.setExtPort(row, QString::number(terminal->port()));
        }
        // The group count is given as text and matches the two selected rows.
        rows.setGCount(QStringLiteral("2"));
    }

private slots:
    void init()
    {
        m_context = std::make_unique<TestContext>();
        // Aborts the test at once if the context could not be prepared.
        QVERIFY(m_context->isValid());
        m_pbx = std::make_unique<FakeCallControl>();
        m_handling = std::make_unique<CallHandling>(*m_pbx);
    }

    void cleanup()
    {
        // The handling goes first because it still refers to the fake.
        m_handling.reset();
        m_pbx.reset();
    }

    void eachJoinedLegSendsItsOwnCallersNumberToItsRowsTerminal()
    {
        PosTerminal terminal1, terminal2;
        QVERIFY(terminal1.listen());
        QVERIFY(terminal2.listen());
        setUpRingRows(terminal1, terminal2);
        engine().setOption(CallEngine::CallerIdToPos, true);

        // Caller 7 arrives with a full SIP URI and caller 8 with a plain number, to check both
        // forms reach the terminals.
        m_pbx->arrive(QStringLiteral("7"), QStringLiteral("sip:5551@192.0.2.7"));
        m_pbx->state(QStringLiteral("7"), CallControl::Connected);
        m_pbx->arrive(QStringLiteral("8"), QStringLiteral("5552"));
        m_pbx->state(QStringLiteral("8"), CallControl::Connected);
        // Leg 101 (row 1) takes caller 7; its sister leg is hung up and row 2 is rung again (leg 103).
        m_pbx->state(QStringLiteral("101"), CallControl::Connected);
        // The re-ring of row 2 must already exist when leg 101's connect has been handled, so 103
        // is the newest id.
        QCOMPARE(m_pbx->lastCreatedId(), QStringLiteral("103"));
        m_pbx->state(QStringLiteral("103"), CallControl::Connected);
        // The caller number stored for each leg keeps the URI as it arrived.
        QCOMPARE(engine().PosCallerNumber(QStringLiteral("101")), QStringLiteral("sip:5551@192.0.2.7"));
        QCOMPARE(engine().PosCallerNumber(QStringLiteral("103")), QStringLiteral("5552"));

        // The joins are reported after the second caller was taken: each row still gets its own caller.
        m_pbx->state(QStringLiteral("103"), CallControl::Joined);
        // The joins arrive in the reverse order of the connects, so each terminal's number must
        // come from its own leg's stored caller and not from the latest caller.
        m_pbx->state(QStringLiteral("101"), CallControl::Joined);
        QTRY_COMPARE(terminal1.numbers(), QStringList{QStringLiteral("5551")});
        QTRY_COMPARE(terminal2.numbers(), QStringList{QStringLiteral("5552")});
    }

    // The refusal of a port that is no number comes up in a box inside the join's event: the join reported
    // again meanwhile puts no box on top of it, and the handling may be gone when it closes.
    void refusedPortBoxOfAJoinMayOutliveTheHandling()
    {
        PosTerminal terminal1, terminal2;
        QVERIFY(terminal1.listen());
        QVERIFY(terminal2.listen());
        setUpRingRows(terminal1, terminal2);
        // A port that is not a number makes the join on leg 101 fail with a box that quotes it.
        engine().ringRows().setExtPort(1, QStringLiteral("x1"));
        engine().setOption(CallEngine::CallerIdToPos, true);
        m_pbx->arrive(QStringLiteral("7"), QStringLiteral("5551"));
        m_pbx->state(QStringLiteral("7"), CallControl::Connected);
        m_pbx->state(QStringLiteral("101"), CallControl::Connected);
        // Makes the scripted box run a nested event loop as a real box does, so that events can
        // arrive while it is up.
        m_context->prompter->setNestedLoop(50);
        m_context->prompter->whileNextBoxIsUp([this] {
            // Inside the box: the same join is reported again, and then the handling is destroyed
            // before the box closes.
            m_pbx->state(QStringLiteral("101"), CallControl::Joined);
            m_handling.reset();
        });

        m_pbx->state(QStringLiteral("101"), CallControl::Joined);

        // Only the refusal of the first join was shown; the repeated join added none.
        QCOMPARE(m_context->prompter->shown().size(), 1);
        QVERIFY(m_context->prompter->texts().first().contains(QStringLiteral("\"x1\"")));
        // No two boxes were open at the same time.
        QCOMPARE(m_context->prompter->mostOpenBoxes(), 1);
        // The test passes only if nothing used the destroyed handling after the box closed.
        QVERIFY(!m_handling);
    }

    void joinWithThePosOptionOffSendsNothing()
    {
        PosTerminal terminal1, terminal2;
        QVERIFY(terminal1.listen());
        QVERIFY(terminal2.listen());
        setUpRingRows(terminal1, terminal2);

        m_pbx->arrive(QStringLiteral("7"), QStringLiteral("5551"));
        m_pbx->state(QStringLiteral("7"), CallControl::Connected);
        m_pbx->state(QStringLiteral("101"), CallControl::Connected);
        m_pbx->state(QStringLiteral("101"), CallControl::Joined);
        // Gives any connection time to arrive, so that a count of zero means none was made.
        QTest::qWait(100);
        // Only terminal 1 is checked, because only row 1's leg joined.
        QCOMPARE(terminal1.connections().size(), 0);
    }

    // The status timer runs only when the POS option is on and tcpStatus, the display-off box, is
    // false.
    void statusTimerRunsWithThePosOptionUnlessTheDisplayIsOff_data()
    {
        QTest::addColumn<bool>("posOption");
        QTest::addColumn<bool>("tcpStatus");
        QTest::addColumn<bool>("running");
        QTest::newRow("option off") << false << false << false;
        QTest::newRow("option on") << true << false << true;
        QTest::newRow("option on, display off") << true << true << false;
        QTest::newRow("option off, display off") << false << true << false;
    }

    void statusTimerRunsWithThePosOptionUnlessTheDisplayIsOff()
    {
        QFETCH(bool, posOption);
        QFETCH(bool, tcpStatus);
        QFETCH(bool, running);
        // Either order of the two boxes gives the same result.
        m_handling->setTcpStatus(tcpStatus);
        engine().setOption(CallEngine::CallerIdToPos, posOption);
        QCOMPARE(m_handling->posLink().isStatusTimerRunning(), running);

        // A second handling on the same fake sets the option before the box, the reverse order of
        // m_handling above.
        CallHandling other(*m_pbx);
        other.engine().setOption(CallEngine::CallerIdToPos, posOption);
        other.setTcpStatus(tcpStatus);
        QCOMPARE(other.posLink().isStatusTimerRunning(), running);
    }

    void tcpLogBoxSwitchesThePosTrace()
    {
        // The box switches the POS link's trace both on and off.
        m_handling->setTcpLog(true);
        QVERIFY(m_handling->posLink().isTcpLogEnabled());
        m_handling->setTcpLog(false);
        QVERIFY(!m_handling->posLink().isTcpLogEnabled());
    }

    void cdrIsListedAndLoggedOnlyWithTheCdrLogOption_data()
    {
        QTest::addColumn<bool>("cdrLog");
        QTest::newRow("log on") << true;
        QTest::newRow("log off") << false;
    }

    void cdrIsListedAndLoggedOnlyWithTheCdrLogOption()
    {
        QFETCH(bool, cdrLog);
        engine().setOption(CallEngine::CdrLog, cdrLog);
        // A minimal record; only the fields set here are filled in.
        CdrRecord cdr;
        cdr.subscrID = QStringLiteral("1");
        cdr.fileType = 2;
        cdr.callerUser = QStringLiteral("5551");
        emit m_pbx->CdrReceived(cdr);

        // The record is listed whether or not the log option is on.
        QCOMPARE(m_handling->cdrRecorder().list().rowCount(), 1);
        const QDir logs(m_context->filePath(QString::fromLatin1(Log::CdrFolderName)));
        // A file matching "*CDR_LOG*" exists in the CDR folder exactly when the log option is on.
        QCOMPARE(logs.exists() && !logs.entryList({QStringLiteral("*CDR_LOG*")}, QDir::Files).isEmpty(), cdrLog);
    }

    void dialogChangeGoesToTheDialogLog()
    {
        DialogInfo dialog;
        dialog.callID = QStringLiteral("1001");
        dialog.remoteName = QStringLiteral("5551");
        emit m_pbx->DialogChanged(dialog);

        // Dialog events go to a Dialog_LOG folder under the context path, one file per month.
        const QDir logs(m_context->filePath(QStringLiteral("Dialog_LOG")));
        const QStringList files = logs.entryList({QStringLiteral("Dialog_LOG *.TXT")}, QDir::Files);
        QCOMPARE(files.size(), 1);
        QFile file(logs.filePath(files.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The call id is written as a tab-separated field.
        QVERIFY(file.readAll().contains("\t1001\t"));
        // Writing the dialog shows no box.
        QVERIFY(m_context->prompter->shown().isEmpty());
    }

    void disconnectedResetsTheConnectionControlsAndTheTestPanel()
    {
        // First every control is put into a connected-looking state, so that the reset is visible.
        m_handling->connectionPanel().update([](ConnectionControls &c) {
            c.mnuDisconnect = c.btnCDRSubscribe = c.btnCDRUnsubscribe = c.btnIncomingOn = c.btnIncomingOff = true;
            c.lblCDRSubscrState = QStringLiteral("ID: 1, confirmed:True, errorCode: 0");
            c.lblConnState = QStringLiteral("Connected");
        });
        for (int panel : {TestCallPanel::First, TestCallPanel::Second}) {
            // Both test panels get an id, enabled buttons, a DTMF label and a connected state.
            engine().testPanel().update(panel, [](TestCall &call) {
                call.id = QStringLiteral("55");
                call.createEnabled = call.closeEnabled = call.transferEnabled = true;
                call.playEnabled = call.injectEnabled = call.dtmfEnabled = true;
                call.lblDtmf = QStringLiteral("12");
                call.callState = CallControl::Connected;
            });
        }
        // The spy is made before the event so that it counts the changes the event causes.
        QSignalSpy changes(&m_handling->connectionPanel(), &ConnectionPanel::changed);

        emit m_pbx->Disconnected();

        QVERIFY(changes.count() > 0);
        QVERIFY(controls().setupTabAvailable);
        QVERIFY(controls().mnuConnect && controls().mnuSettings && !controls().mnuDisconnect);
        QVERIFY(!controls().btnCDRSubscribe && !controls().btnCDRUnsubscribe);
        QVERIFY(!controls().btnIncomingOn && !controls().btnIncomingOff);
        QCOMPARE(controls().lblCDRSubscrState, QString());
        QCOMPARE(controls().lblConnState, QStringLiteral("Disconnected."));
        for (int panel : {TestCallPanel::First, TestCallPanel::Second}) {
            const TestCall &call = engine().testPanel().call(panel);
            QVERIFY(!call.createEnabled && !call.closeEnabled && !call.transferEnabled);
            QVERIFY(!call.playEnabled && !call.injectEnabled && !call.dtmfEnabled);
            QCOMPARE(call.lblDtmf, QString());
            // The call state is cleared to an empty optional, not set to some state.
            QCOMPARE(call.callState, std::optional<CallControl::State>());
            QCOMPARE(call.id, QStringLiteral("55")); // the calls themselves are not touched
        }
    }

    void subscriptionConfirmation_data()
    {
        QTest::addColumn<QString>("subscrID");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<int>("errorCode");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("subscribeEnabled");
        QTest::addColumn<bool>("unsubscribeEnabled");
        // The error code is written with a leading blank when it is not negative (" 0", " 17") and
        // without one when negative ("-5").
        QTest::newRow("confirmed") << "S1" << true << 0 << "ID: S1, confirmed:True, errorCode: 0" << false << true;
        QTest::newRow("refused") << "S1" << false << -5 << "ID: S1, confirmed:False, errorCode:-5" << true << false;
        QTest::newRow("refused, positive code")
            << "S1" << false << 17 << "ID: S1, confirmed:False, errorCode: 17" << true << false;
        // An id other than the engine's current one ("S2" against "S1") leaves the label at
        // "before" and both buttons off.
        QTest::newRow("another subscription") << "S2" << true << 0 << "before" << false << false;
    }

    void subscriptionConfirmation()
    {
        QFETCH(QString, subscrID);
        QFETCH(bool, confirmed);
        QFETCH(int, errorCode);
        QFETCH(QString, label);
        QFETCH(bool, subscribeEnabled);
        QFETCH(bool, unsubscribeEnabled);
        // Only confirmations for this id are applied.
        engine().setCdrSubscriptionId(QStringLiteral("S1"));
        // A known label shows whether the event changed it.
        m_handling->connectionPanel().update([](ConnectionControls &c) { c.lblCDRSubscrState = QStringLiteral("before"); });

        emit m_pbx->SubscriptionConfirmed(subscrID, confirmed, errorCode);

        QCOMPARE(controls().lblCDRSubscrState, label);
        QCOMPARE(controls().btnCDRSubscribe, subscribeEnabled);
        QCOMPARE(controls().btnCDRUnsubscribe, unsubscribeEnabled);
    }

    void mailArrivedShowsABox()
    {
        emit m_pbx->MailArrived(QStringLiteral("new"), QStringLiteral("5551"), QStringLiteral("12:00"), 42, -1);

        QCOMPARE(m_context->prompter->shown().size(), 1);
        const ScriptedPrompter::Shown &box = m_context->prompter->shown().first();
        // The duration 42 is written as " 42" with a leading blank, while the id -1 has none.
        QCOMPARE(box.text, QStringLiteral("MailArrived: new, caller: 5551, time: 12:00, duration:  42, id: -1"));
        QCOMPARE(box.title, QString());
        QCOMPARE(box.icon, Prompt::Icon::None);
        QCOMPARE(box.buttons, Prompt::Buttons::Ok);
    }

    // A box runs an event loop: mail that arrives while the mail box is up is logged, not stacked on it.
    void mailArrivingWhileItsBoxIsUpIsLogged()
    {
        m_context->prompter->setNestedLoop(100);
        // While the first box is up, a second mail arrives through the nested loop.
        m_context->prompter->whileNextBoxIsUp([this] {
            emit m_pbx->MailArrived(QStringLiteral("second"), QStringLiteral("5552"), QStringLiteral("12:01"), 7, 2);
        });
        emit m_pbx->MailArrived(QStringLiteral("first"), QStringLiteral("5551"), QStringLiteral("12:00"), 42, 1);

        // Only the first mail's text was shown in a box.
        QCOMPARE(m_context->prompter->texts(),
                 QStringList{"MailArrived: first, caller: 5551, time: 12:00, duration:  42, id:  1"});
        QCOMPARE(m_context->prompter->mostOpenBoxes(), 1);
        QString log;
        // Every file in the context folder is read and joined, so the check does not depend on the
        // log file's name.
        for (const QFileInfo &file : QDir(m_context->path()).entryInfoList(QDir::Files)) {
            QFile content(file.filePath());
            QVERIFY(content.open(QIODevice::ReadOnly));
            log += QString::fromUtf8(content.readAll());
        }
        // The log line names the source "call control main" and carries the second mail's text,
        // ending in CR LF; on failure the whole log is printed.
        QVERIFY2(log.contains("\tcall control main\t")
                     && log.contains("\tMailArrived: second, caller: 5552, time: 12:01, duration:  7, id:  2\r\n"),
                 qPrintable(log));

        emit m_pbx->MailArrived(QStringLiteral("third"), QStringLiteral("5553"), QStringLiteral("12:02"), 1, 3);
        // Once the first box has closed, the next mail shows a box again.
        QCOMPARE(m_context->prompter->shown().size(), 2); // the box is there again once the first one closed
    }

    void mailBoxMayOutliveTheCallHandling()
    {
        m_context->prompter->setNestedLoop(50);
        // The handling is destroyed while its mail box is up; the box must be able to close
        // without it.
        m_context->prompter->whileNextBoxIsUp([this] { m_handling.reset(); });
        emit m_pbx->MailArrived(QStringLiteral("first"), QStringLiteral("5551"), QStringLiteral("12:00"), 42, 1);
        QCOMPARE(m_context->prompter->shown().size(), 1);
        QVERIFY(!m_handling);
    }

    void requestFailedChangesNothing()
    {
        // A failed request must neither change the connection panel nor show a box.
        QSignalSpy changes(&m_handling->connectionPanel(), &ConnectionPanel::changed);
        emit m_pbx->RequestFailed(QStringLiteral("CloseCall"), 3, QStringLiteral("unknown call"));
        QCOMPARE(changes.count(), 0);
        QVERIFY(m_context->prompter->shown().isEmpty());
    }
};

// Runs the tests without a GUI; the moc include is needed because the Q_OBJECT class is defined in
// this .cpp file.
QTEST_GUILESS_MAIN(CallHandlingTest)
#include "tst_callhandling.moc"
