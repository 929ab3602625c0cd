/*
 * Runs a caller's road over real sockets. A simulated PBX process gets an admin account and ring
 * extensions, NetworkCallControl logs in and watches extension 11, and CallHandling drives the
 * engine. Each test fills ring rows, places a call with a PBX command, and then reads the PBX's
 * request reports and the engine's rows. The tests cover the caller's number reaching only the
 * answering row's POS terminal, a silent PBX stalling the event loop for no more than one reply
 * time-out, and DTMF digits transferring the call.
 */
#include "core/common/AppContext.h"
#include "calls/engine/CallHandling.h"
#include "core/data/CommonDB.h"
#include "platform/callcontrol/NetworkCallControl.h"
#include "pbxsim/PbxSimProcess.h"
#include "pbxsim/PosTerminal.h"
#include "support/ScriptedPrompter.h"
#include "support/TempSettingsDatabase.h"

#include <QtTest>

// A caller's road past the join and through the DTMF menu, over real sockets: the simulated PBX, the
// networked component, the call handling and a POS terminal beside each ring extension.
class CallHandlingRoadTest : public QObject
{
    Q_OBJECT

    static void setUpRingRow(CallHandling &handling, int row, const QString &extension, const PosTerminal *terminal)
    {
        // Rows are changed in place on the engine that handling owns.
        RingRows &rows = handling.engine().ringRows();
        rows.setSelected(row, true);
        rows.setExtension(row, extension);
        // Without a terminal the row gets no IP or port.
        if (terminal) {
            rows.setExtip(row, QStringLiteral("127.0.0.1"));
            rows.setExtPort(row, QString::number(terminal->port()));
        }
        // The count is taken from the rows selected so far, so after rows 0 and 2 are set up it
        // reads "2".
        rows.setGCount(QString::number(rows.selectedCount()));
    }

    // pbxsim with these extensions, the component logged in and watching extension 11.
    static bool startAndLogIn(PbxSimProcess &pbx, NetworkCallControl &component, const QStringList &extensions)
    {
        QStringList arguments{"--account", "admin:e2e-pass", "--play-ms", "5000"};
        for (const QString &extension : extensions)
            arguments << QStringLiteral("--ext") << extension;
        // The steps run in order and stop at the first failure; the component only logs in once
        // the PBX has started.
        return pbx.start(arguments) &&
               component.Connect(QStringLiteral("127.0.0.1"), pbx.port(), 5, "admin", "e2e-pass") &&
               component.SetIncomingCallHandling(QStringLiteral("11"), true);
    }

private slots:
    void joinedCallersNumberReachesTheTerminalOfTheRowThatAnswered()
    {
        AppContext::reset();
        auto prompter = std::make_shared<ScriptedPrompter>();
        AppContext::instance().setPrompter(prompter);
        PosTerminal ringingTerminal, answeringTerminal;
        QVERIFY(ringingTerminal.listen());
        QVERIFY(answeringTerminal.listen());

        PbxSimProcess pbx;
        NetworkCallControl component;
        // Row 0 gets extension 20 and row 2 gets extension 22, each beside its own terminal.
        QVERIFY(startAndLogIn(pbx, component, {"20:ring", "22:answer:300"}));

        CallHandling handling(component);
        handling.engine().steps().setStep(0, QStringLiteral("greeting.wav"));
        handling.engine().setOption(CallEngine::CallerIdToPos, true);
        setUpRingRow(handling, 0, QStringLiteral("20"), &ringingTerminal);
        setUpRingRow(handling, 2, QStringLiteral("22"), &answeringTerminal);

        QVERIFY(pbx.command(QStringLiteral("call 11 sip:5551@192.0.2.7")));
        // Waits up to 10000 ms for a JoinCalls request, searching the reports from the first one.
        QVERIFY(pbx.waitFor(PbxSimProcess::request(QStringLiteral("JoinCalls")), 0, 10000));

        QTRY_COMPARE_WITH_TIMEOUT(answeringTerminal.numbers(), QStringList{QStringLiteral("5551")}, 10000);
        // The number is the user part of the caller's SIP address, sent once in a single
        // connection.
        QTRY_COMPARE(answeringTerminal.connections(), QList<QByteArray>{"Protocol=1\nCID=5551\n"});
        // The row that only rang never opened its terminal.
        QCOMPARE(ringingTerminal.connections().size(), 0);
        QCOMPARE(handling.engine().ringRows().row(2).state, std::optional(CallControl::Joined));
        // No box came up; any box texts go into the failure message.
        QVERIFY2(prompter->shown().isEmpty(), qPrintable(prompter->texts().join('|')));
        component.Disconnect();
    }

    void silentPbxHoldsTheRoadUpForOneTimeOutOnly()
    {
        // The time-out set as the component's reply time-out; the gap check allows it plus 400 ms,
        // so 900 ms.
        constexpr int Timeout = 500;
        AppContext::reset();
        AppContext::instance().setPrompter(std::make_shared<ScriptedPrompter>());
        PbxSimProcess pbx;
        NetworkCallControl component;
        component.setReplyTimeout(Timeout);
        QVERIFY(startAndLogIn(pbx, component, {"20:ring", "21:ring", "22:ring"}));
        CallHandling handling(component);
        for (int row = 0; row < 3; ++row)
            setUpRingRow(handling, row, QString::number(20 + row), nullptr);
        QSignalSpy disconnected(&component, &CallControl::Disconnected);
        QVERIFY(pbx.command(QStringLiteral("silent on")));

        // The longest time the event loop did not come round, as the window would feel it.
        qint64 longestGap = 0;
        QElapsedTimer sinceTick;
        QTimer heartbeat;
        // Each 10 ms tick records the time since the last one. A wait that blocked the event loop
        // shows as a long gap.
        connect(&heartbeat, &QTimer::timeout, this, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
        sinceTick.start();
        heartbeat.start(10);
        QVERIFY(pbx.command(QStringLiteral("call 11 sip:5551@192.0.2.7"))); // answer, then three rings
        // Exactly one disconnect within 5000 ms.
        QTRY_COMPARE_WITH_TIMEOUT(disconnected.size(), 1, 5000);
        // Lets events that are already queued run before the checks.
        QTest::qWait(50);

        QVERIFY2(longestGap < Timeout + 400, qPrintable(QString::number(longestGap)));
        QVERIFY(pbx.waitFor(PbxSimProcess::request(QStringLiteral("AnswerCall"))));
        // With a start index of 0 and no time to wait, only the reports already in are searched.
        QVERIFY(!pbx.waitFor(PbxSimProcess::request(QStringLiteral("CreateCall")), 0, 0)); // never sent
    }

    void callersDigitsTransferTheCallThroughTheDtmfMenu()
    {
        TempSettingsDatabase database;
        QVERIFY2(database.isValid(), qPrintable(database.errorString()));
        // One DTMF row: the digits "12" with FunctionId 2 and Var "201". The transfer checked
        // below goes to "pbx:201", so Var is the target.
        CommonDB::RunSql(QStringLiteral("Insert into [DTMF] ([id], [DTMF], [FunctionId], [Var]) values (?, ?, ?, ?);"),
                         {1, QStringLiteral("12"), 2, QStringLiteral("201")});

        PbxSimProcess pbx;
        NetworkCallControl component;
        QVERIFY(startAndLogIn(pbx, component, {"20:ring"}));

        CallHandling handling(component);
        handling.engine().steps().setStep(0, QStringLiteral("greeting.wav"));
        handling.engine().setOption(CallEngine::DtmfOnArrival, true);
        setUpRingRow(handling, 0, QStringLiteral("20"), nullptr);

        // The report of the call command gives the caller's call id, which is used for the digits
        // and the transfer check.
        const auto arrival = pbx.commandReport(QStringLiteral("call 11 5551"));
        QVERIFY(arrival && arrival->value("ok").toBool());
        const QString caller = arrival->value("callId").toString();
        // The engine calls the ring extension before it turns on digit detection.
        const auto leg = pbx.waitFor(PbxSimProcess::request(QStringLiteral("CreateCall")));
        QVERIFY(leg);
        QVERIFY(pbx.waitFor(PbxSimProcess::request(QStringLiteral("SetDtmfDetection"))));
        QTRY_COMPARE(handling.engine().calls().callRow(1).state, std::optional(CallControl::Connected));

        // The digits are sent on the caller's call, matching the DTMF row's code.
        QVERIFY(pbx.command(QStringLiteral("dtmf ") + caller + QStringLiteral(" 12")));

        const auto transfer = pbx.waitFor(PbxSimProcess::request(QStringLiteral("TransferCall")));
        QVERIFY(transfer);
        const QJsonObject args = transfer->value("args").toObject();
        QCOMPARE(args.value("callId").toString(), caller);
        QCOMPARE(args.value("target").toString(), QStringLiteral("pbx:201"));
        // The extension that still rang was hung up before the transfer.
        QVERIFY(pbx.waitFor(PbxSimProcess::request(QStringLiteral("CloseCall"))));
        QTRY_COMPARE(handling.engine().ringRows().row(0).state, std::optional(CallControl::Closed));

        // The transferred call leaves the PBX and the program: nothing stays handed over.
        QTRY_COMPARE(handling.engine().calls().CallCount(), 0);
        // The count of handed-over calls falls back to 0, so the transfer left nothing held.
        QCOMPARE(handling.engine().calls().HandedOverCount, 0);
        QVERIFY2(database.folder.prompter().shown().isEmpty(),
                 qPrintable(database.folder.prompter().texts().join('|')));
        component.Disconnect();
    }
};

QTEST_MAIN(CallHandlingRoadTest)
#include "tst_callhandling.moc"
