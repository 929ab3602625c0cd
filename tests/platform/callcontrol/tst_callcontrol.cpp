/*
 * Tests NetworkCallControl against a simulated PBX run as a separate process and reached over
 * loopback. init starts a fresh simulator with a known account, fixed system info and two preset
 * extensions, and creates an unconnected component. cleanup destroys the component before the
 * simulator. Most tests log in, drive the component's requests or the simulator's own command line
 * (call, ext, hangup, dtmf, silent, drop), and check the results through QSignalSpy on CallControl
 * signals and through the JSON reports the simulator writes. The remaining tests check the
 * simulator itself: how it answers bad or overlong lines, which reports it keeps, and what its
 * help lists.
 */
#include "platform/callcontrol/NetworkCallControl.h"
#include "pbxsim/PbxSimProcess.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QtTest>

// The networked component against the simulated PBX over loopback.
class CallControlTest : public QObject
{
    Q_OBJECT

private:
    // The one account the simulator accepts. The "wrong password" row below differs from it only
    // by the last character, so a login accepted on a prefix would fail that row.
    static inline const QString Password = QStringLiteral("Pw-9f2c!");
    std::unique_ptr<PbxSimProcess> m_pbx;
    std::unique_ptr<NetworkCallControl> m_component;

    // The 5 is the same time-out argument that, set to 1, makes connectGivesUpAfterItsTimeOut give
    // up after about a second.
    bool login() { return m_component->Connect(QStringLiteral("127.0.0.1"), m_pbx->port(), 5, "admin", Password); }

    // A call that arrives at the watched extension 11; its id.
    QString arrive()
    {
        // The spy exists before the command is sent, so a CallArrived emitted while commandReport
        // is still waiting is not lost.
        QSignalSpy arrived(m_component.get(), &CallControl::CallArrived);
        const auto report = m_pbx->commandReport(QStringLiteral("call 11 sip:5551@10.0.0.9"));
        // commandReport may already have let the signal through. The code waits only when the spy
        // is still empty. An empty string tells callers that either the command or the arrival
        // failed.
        if (!report || (arrived.isEmpty() && !arrived.wait(3000)))
            return {};
        // The first argument of the first CallArrived is the new call's id.
        return arrived.first().first().toString();
    }

private slots:
    void init()
    {
        // Each test gets its own simulator, so no extension behaviour, call or subscription
        // carries over between tests.
        m_pbx = std::make_unique<PbxSimProcess>();
        // Extension 20 answers 50 ms after ringing and 21 rings without end; tests use 21 for legs
        // that must stay open. The unique id and version are what GetSystemInfo must return after
        // a good login.
        QVERIFY(m_pbx->start({"--account", "admin:" + Password, "--play-ms", "100", "--ext", "20:answer:50",
                              "--ext", "21:ring", "--unique-id", "PBX-77", "--software-version", "4.1.41"}));
        // The component starts unconnected; each test that needs the link logs in itself.
        m_component = std::make_unique<NetworkCallControl>();
    }

    void cleanup()
    {
        // The component goes first, while the simulator it is linked to still runs.
        m_component.reset();
        m_pbx.reset();
    }

    // The first report is the "listening" line, even when extensions are preset by the arguments
    // in init.
    void pbxsimNamesItsPortInItsFirstReport()
    {
        // Scripts read the port from the first line, also when extensions are set on the command line.
        QCOMPARE(m_pbx->reports().first().value("report").toString(), QStringLiteral("listening"));
    }

    void loginNeedsTheAccount_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("loggedIn");
        // Only the exact account logs in; a wrong password and an unknown user are both refused.
        QTest::newRow("right") << "admin" << Password << true;
        QTest::newRow("wrong password") << "admin" << "Pw-9f2c" << false;
        QTest::newRow("unknown user") << "root" << Password << false;
    }

    void loginNeedsTheAccount()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, loggedIn);
        // The spy is set before Connect, so a Disconnected raised during a refused login would be
        // counted.
        QSignalSpy disconnected(m_component.get(), &CallControl::Disconnected);
        QCOMPARE(m_component->Connect(QStringLiteral("127.0.0.1"), m_pbx->port(), 5, user, password), loggedIn);
        // Gives a Disconnected queued after the refusal time to arrive before the count is
        // checked.
        QTest::qWait(100);
        QCOMPARE(disconnected.size(), 0); // a refused login is its result, not a lost link
        // Refused or not, nothing reaches the PBX's reports but the user name.
        QVERIFY(m_pbx->waitFor(PbxSimProcess::request(QStringLiteral("Login"))));
        QVERIFY(!m_pbx->output().contains(password.toUtf8()));
        QString uniqueId, version;
        m_component->GetSystemInfo(uniqueId, version);
        // After a refused login GetSystemInfo leaves both values empty.
        QCOMPARE(uniqueId, loggedIn ? QStringLiteral("PBX-77") : QString());
        QCOMPARE(version, loggedIn ? QStringLiteral("4.1.41") : QString());
    }

    void connectGivesUpAfterItsTimeOut()
    {
        // The connection is accepted, so Connect can end only through its own time-out. With a
        // time-out of 1 it must take between 900 and 4000 ms.
        QTcpServer silent; // accepts and never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!m_component->Connect(QStringLiteral("127.0.0.1"), silent.serverPort(), 1, "admin", Password));
        QVERIFY2(clock.elapsed() >= 900 && clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));

        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        // Listening and then closing yields a local port with nobody on it, so this connection is
        // refused outright rather than timed out.
        const quint16 nobody = closed.serverPort();
        closed.close();
        QVERIFY(!m_component->Connect(QStringLiteral("127.0.0.1"), nobody, 1, "admin", Password));
    }

    void eventsComeThroughTheEventLoopNeverInsideAnOperation()
    {
        QVERIFY(login());
        QVERIFY(m_component->SetIncomingCallHandling(QStringLiteral("11"), true));
        bool insideOperation = false;
        QList<int> states;
        // QVERIFY inside the lambda only returns from the lambda, but the failure is still
        // recorded against the test.
        connect(m_component.get(), &CallControl::CallStateChanged, this, [&](const QString &, int state) {
            QVERIFY(!insideOperation);
            states.append(state);
        });
        const QString caller = arrive();
        QVERIFY(!caller.isEmpty());

        // While the flag is set, three calls are made to the component. The handler fails the test
        // if any CallStateChanged arrives synchronously during one of them.
        insideOperation = true;
        m_component->AnswerCall(caller, QString(), QString(), true);
        // The leg goes to extension 20, which answers 50 ms after ringing, so it yields Trying,
        // Ringing and Connected.
        const QString leg = m_component->CreateCall(QStringLiteral("00"), QStringLiteral("20"), QStringLiteral("x"));
        // The leg's own states are on their way; a further request makes sure they have reached us.
        QVERIFY(m_component->PlayFile(caller, QStringLiteral("greeting.wav"), 1));
        insideOperation = false;
        QVERIFY(!CallControl::isNoCall(leg));
        // None of the states were delivered during the operations, even though the PlayFile round
        // trip let them reach the component.
        QVERIFY(states.isEmpty());

        // The order is the caller's answer, then the new leg's three states. They are all
        // delivered only once the event loop runs.
        QTRY_COMPARE(states, QList<int>({CallControl::Connected, CallControl::Trying, CallControl::Ringing,
                                         CallControl::Connected}));
    }

    void playsReportTheirEndButAStopReportsNothing()
    {
        QVERIFY(login());
        QSignalSpy finished(m_component.get(), &CallControl::PlayFinished);
        // The leg rings at 21 and stays open, so it can be played to.
        const QString leg = m_component->CreateCall(QStringLiteral("00"), QStringLiteral("21"), QString());
        QVERIFY(m_component->PlayFile(leg, QStringLiteral("a.wav"), 2));
        // With --play-ms 100 the play ends well within the 2000 ms wait, and PlayFinished names
        // the leg.
        QVERIFY(finished.wait(2000));
        QCOMPARE(finished.first().first().toString(), leg);

        QVERIFY(m_component->PlayFile(leg, QStringLiteral("b.wav"), 1));
        // An empty file with count 0 stops the running play, and no PlayFinished follows for the
        // stopped b.wav.
        QVERIFY(m_component->PlayFile(leg, QString(), 0));
        QVERIFY(!finished.wait(400));
        QCOMPARE(finished.size(), 1);
        // A play to a call id the PBX does not know is refused.
        QVERIFY(!m_component->PlayFile(QStringLiteral("424242"), QStringLiteral("a.wav"), 1));
    }

    void joinedCallsCloseTogether()
    {
        QVERIFY(login());
        QSignalSpy states(m_component.get(), &CallControl::CallStateChanged);
        const QString one = m_component->CreateCall(QStringLiteral("00"), QStringLiteral("21"), QString());
        // The same extension is reached here through the "pbx:" form of the target.
        const QString two = m_component->CreateCall(QStringLiteral("00"), QStringLiteral("pbx:21"), QString());
        m_component->JoinCalls(one, two);
        // A join reports Joined for both legs.
        QTRY_VERIFY(states.contains(QVariantList({two, int(CallControl::Joined)})));
        QVERIFY(states.contains(QVariantList({one, int(CallControl::Joined)})));

        m_component->UnjoinCalls(one, two);
        QTRY_VERIFY(states.contains(QVariantList({two, int(CallControl::Unjoined)})));
        m_component->JoinCalls(one, two);
        // Unjoining and joining again gives the first leg a second Joined.
        QTRY_COMPARE(states.count(QVariantList({one, int(CallControl::Joined)})), 2);

        // Hanging up one joined leg from the PBX side closes both legs. Closing the first leg
        // again then fails.
        QVERIFY(m_pbx->command(QStringLiteral("hangup ") + one));
        QTRY_VERIFY(states.contains(QVariantList({two, int(CallControl::Closed)})));
        QVERIFY(states.contains(QVariantList({one, int(CallControl::Closed)})));
        QVERIFY(!m_component->CloseCall(one));
    }

    void transferAndCloseEndTheCall()
    {
        QVERIFY(login());
        QSignalSpy states(m_component.get(), &CallControl::CallStateChanged);
        const QString one = m_component->CreateCall(QStringLiteral("00"), QStringLiteral("21"), QString());
        const QString two = m_component->CreateCall(QStringLiteral("00"), QStringLiteral("21"), QString());
        // The transferred leg ends as Closed, just like the leg closed explicitly.
        m_component->TransferCall(one, QStringLiteral("pbx:12"));
        QVERIFY(m_component->CloseCall(two));
        QTRY_VERIFY(states.contains(QVariantList({one, int(CallControl::Closed)})));
        QTRY_VERIFY(states.contains(QVariantList({two, int(CallControl::Closed)})));
        // The simulator's report must show the transfer request with the target exactly as given.
        QVERIFY(m_pbx->waitFor([](const QJsonObject &report) {
            return report.value("op").toString() == "TransferCall"
                && report.value("args").toObject().value("target").toString() == "pbx:12";
        }));
    }

    void digitsArriveWhileDetectionIsOn()
    {
        QVERIFY(login());
        QVERIFY(m_component->SetIncomingCallHandling(QStringLiteral("11"), true));
        const QString caller = arrive();
        QSignalSpy digits(m_component.get(), &CallControl::DtmfReceived);
        // Before SetDtmfDetection the simulator refuses to send digits to the call.
        QVERIFY(!m_pbx->command(QStringLiteral("dtmf ") + caller + QStringLiteral(" 1")));
        m_component->SetDtmfDetection(caller, true);
        QVERIFY(m_pbx->command(QStringLiteral("dtmf ") + caller + QStringLiteral(" 7*#")));
        // The three characters "7*#" arrive as three separate DtmfReceived signals, each carrying
        // the character's code as a qint16.
        QTRY_COMPARE(digits.size(), 3);
        QCOMPARE(digits.at(0), QVariantList({caller, qint16('7')}));
        QCOMPARE(digits.at(2), QVariantList({caller, qint16('#')}));
    }

    void cdrsAndDialogsFollowTheirSubscriptions()
    {
        QVERIFY(login());
        QSignalSpy confirmed(m_component.get(), &CallControl::SubscriptionConfirmed);
        QSignalSpy cdrs(m_component.get(), &CallControl::CdrReceived);
        QSignalSpy dialogs(m_component.get(), &CallControl::DialogChanged);
        const QString subscription = m_component->SubscribeCdrs();
        QVERIFY(!subscription.isEmpty());
        QVERIFY(!m_component->SubscribeDialogs(QStringLiteral("20")).isEmpty());
        // Only one confirmation is expected, carrying the CDR subscription's id, true and 0; the
        // dialog subscription adds none.
        QTRY_COMPARE(confirmed.size(), 1);
        QCOMPARE(confirmed.first(), QVariantList({subscription, true, 0}));

        const QString leg = m_component->CreateCall(QStringLiteral("00"), QStringLiteral("20"), QString());
        // A leg to 20 goes through at least trying, early and confirmed dialog states.
        QTRY_VERIFY(dialogs.size() >= 3); // trying, early, confirmed
        QVERIFY(m_component->CloseCall(leg));
        QTRY_COMPARE(cdrs.size(), 1);
        const auto cdr = cdrs.first().first().value<CdrRecord>();
        QCOMPARE(cdr.subscrID, subscription);
        QCOMPARE(cdr.callGUID, leg);
        QCOMPARE(cdr.calledUser, QStringLiteral("20"));
        QCOMPARE(cdr.fileType, qint16(1));
        // The last dialog change, after the close, has state 3 for this leg.
        const auto last = dialogs.last().first().value<DialogInfo>();
        QCOMPARE(last.callID, leg);
        QCOMPARE(last.dialogState, qint16(3));

        // After unsubscribing, a second call that is closed produces no further CDR within 200 ms.
        m_component->UnsubscribeCdrs(subscription);
        const QString second = m_component->CreateCall(QStringLiteral("00"), QStringLiteral("21"), QString());
        QVERIFY(m_component->CloseCall(second));
        QTest::qWait(200);
        QCOMPARE(cdrs.size(), 1);
    }

    void refusedRequestsReportTheFailure()
    {
        QVERIFY(login());
        QSignalSpy failed(m_component.get(), &CallControl::RequestFailed);
        // Neither call exists, so the PBX refuses the join. The component reports RequestFailed,
        // naming the operation as its first argument.
        m_component->JoinCalls(QStringLiteral("1"), QStringLiteral("2"));
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().toString(), QStringLiteral("JoinCalls"));
    }

    void unreachableExtensionGivesNoCall()
    {
        QVERIFY(login());
        QVERIFY(m_pbx->command(QStringLiteral("ext 30 unreachable")));
        // An unreachable extension makes CreateCall return the no-call value rather than a leg.
        QVERIFY(CallControl::isNoCall(m_component->CreateCall(QStringLiteral("00"), QStringLiteral("30"), QString())));
    }

    void aRingingCallFollowsANewBehaviour_data()
    {
        QTest::addColumn<QString>("behaviour");
        QTest::addColumn<int>("state");
        // Each row is a behaviour set by "ext 21", paired with the state the already ringing leg
        // must reach.
        QTest::newRow("answer") << "answer 50" << int(CallControl::Connected);
        QTest::newRow("refuse") << "refuse" << int(CallControl::Closed);
        QTest::newRow("fail") << "fail" << int(CallControl::Error);
    }

    // A behaviour set while a call rings at the extension applies to that call too, not only to the next.
    void aRingingCallFollowsANewBehaviour()
    {
        QFETCH(QString, behaviour);
        QFETCH(int, state);
        QVERIFY(login());
        QSignalSpy states(m_component.get(), &CallControl::CallStateChanged);
        const QString leg = m_component->CreateCall(QStringLiteral("00"), QStringLiteral("21"), QString());
        QTRY_VERIFY(states.contains(QVariantList({leg, int(CallControl::Ringing)})));
        QVERIFY(m_pbx->command(QStringLiteral("ext 21 ") + behaviour));
        QTRY_VERIFY(states.contains(QVariantList({leg, state})));
    }

    void ringingAgainCancelsAnAnswerOnItsWay()
    {
        constexpr int AnswerAfterMs = 3000;
        QVERIFY(login());
        // Extension 21 is set to answer after 3000 ms. Setting "ring" again while the answer is
        // pending must cancel it, so 4000 ms pass with no Connected.
        QVERIFY(m_pbx->command(QStringLiteral("ext 21 answer %1").arg(AnswerAfterMs)));
        QSignalSpy states(m_component.get(), &CallControl::CallStateChanged);
        const QString leg = m_component->CreateCall(QStringLiteral("00"), QStringLiteral("21"), QString());
        QTRY_VERIFY(states.contains(QVariantList({leg, int(CallControl::Ringing)})));
        QVERIFY(m_pbx->command(QStringLiteral("ext 21 ring")));
        QTest::qWait(AnswerAfterMs + 1000);
        QVERIFY(!states.contains(QVariantList({leg, int(CallControl::Connected)})));
    }

    void commandsAnswerWithWhatWentWrong_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown") << "foo bar"
                                 << "unknown command \"foo\"; help lists the commands";
        QTest::newRow("missing argument") << "hangup"
                                          << "not understood; the form is: hangup <callId>";
        // Only the start of the usage text is compared; the rest of the error may follow it.
        QTest::newRow("unknown behaviour") << "ext 21 sing"
                                           << "not understood; the form is: ext <extension> ";
        // The malformed account line must not echo its password. The check for this is the last
        // line of the test function below.
        QTest::newRow("password kept out") << "account admin Pw-kept extra"
                                           << "the form is: account <user> <password>";
        QTest::newRow("no such call") << "hangup 4242"
                                      << "no call 4242";
        QTest::newRow("digits to no call") << "dtmf 4242 1"
                                           << "no call 4242";
        QTest::newRow("answer no call") << "answer 4242"
                                        << "no call 4242";
        // A call to an extension nobody handles is refused, since no program has asked for its
        // incoming calls.
        QTest::newRow("nobody watches") << "call 99 0401555123"
                                        << "no program handles the calls to extension 99";
    }

    void commandsAnswerWithWhatWentWrong()
    {
        QFETCH(QString, line);
        QFETCH(QString, error);
        const auto answer = m_pbx->commandReport(line);
        QVERIFY(answer);
        QCOMPARE(answer->value("ok").toBool(), false);
        // The error is matched with contains, so each expected text is a part of the whole error.
        QVERIFY2(answer->value("error").toString().contains(error), qPrintable(answer->value("error").toString()));
        QVERIFY(!m_pbx->output().contains("Pw-kept"));
    }

    // A line longer than any command is not held without end: it is left out, answered, and the next
    // line is a command again.
    void aLineTooLongIsLeftOutAndAnswered()
    {
        // Starting from the current report count makes waitFor look only at reports written after
        // this line is sent.
        const qsizetype from = m_pbx->reportCount();
        // The line is 12288 x's plus a password-like word, three times the 4096-byte limit.
        m_pbx->send(QString(3 * 4096, 'x') + " Pw-kept");
        const auto answer = m_pbx->waitFor(
            [](const QJsonObject &report) { return report.value("report").toString() == "command"; }, from);
        QVERIFY(answer);
        QCOMPARE(answer->value("ok").toBool(), false);
        QCOMPARE(answer->value("error").toString(), QString("a line longer than 4096 bytes was left out"));
        // Neither the dropped content nor the word in it reaches the output.
        QVERIFY(!m_pbx->output().contains("xxxx"));
        QVERIFY(!m_pbx->output().contains("Pw-kept"));
        // The next command still works, so the reader has resynchronised on the following line.
        QVERIFY(m_pbx->command("playtime 100"));
    }

    void aLineThatIsNotTextIsLeftOutAndAnswered_data()
    {
        QTest::addColumn<QString>("line");
        // Each row breaks a different rule of plain text: a NUL byte, a carriage return inside the
        // line, and a terminal escape sequence.
        QTest::newRow("a NUL") << QString("help") + QChar(0) + "x";
        QTest::newRow("a carriage return within") << QString("hangup\r1001");
        QTest::newRow("a terminal's escape sequence") << QString("\x1b]0;title\x07");
    }

    // Left out and answered, as a line too long; the next line is a command again.
    void aLineThatIsNotTextIsLeftOutAndAnswered()
    {
        QFETCH(QString, line);
        const qsizetype from = m_pbx->reportCount();
        m_pbx->send(line);
        const auto answer = m_pbx->waitFor(
            [](const QJsonObject &report) { return report.value("report").toString() == "command"; }, from);
        QVERIFY(answer);
        // The answer echoes no command text for the rejected line.
        QCOMPARE(answer->value("command").toString(), QString());
        QCOMPARE(answer->value("error").toString(), QString("a line that is not text was left out"));
        QVERIFY(m_pbx->command("playtime 100"));
    }

    // A run of days holds steady: of the reports and the output only the latest are kept, and the count of
    // reports goes on across those let go.
    void aLongRunKeepsOnlyTheLatestReports()
    {
        // The run sends three times as many lines as the simulator keeps reports.
        constexpr qsizetype Lines = 3 * PbxSimProcess::KeptReports;
        const qsizetype from = m_pbx->reportCount();
        for (qsizetype line = 0; line < Lines; ++line)
            m_pbx->send(QStringLiteral("help")); // the longest answer
        QVERIFY(m_pbx->command(QStringLiteral("playtime 100")));
        // The count covers every report, including those dropped: Lines help answers plus the one
        // playtime.
        QCOMPARE(m_pbx->reportCount(), from + Lines + 1);
        // Only the newest KeptReports remain, and the last of them is the playtime command.
        QCOMPARE(m_pbx->reports().size(), PbxSimProcess::KeptReports);
        QCOMPARE(m_pbx->reports().last().value("command").toString(), QStringLiteral("playtime 100"));
        // The long help answers fill the kept output exactly to its cap, and the newest command is
        // still in it.
        QCOMPARE(m_pbx->output().size(), PbxSimProcess::KeptOutputBytes);
        QVERIFY(m_pbx->output().contains("playtime 100"));
    }

    void helpListsTheCommands()
    {
        const auto answer = m_pbx->commandReport(QStringLiteral("help"));
        QVERIFY(answer);
        QStringList forms;
        for (const QJsonValue &command : answer->value("commands").toArray()) {
            QVERIFY(!command.toObject().value("meaning").toString().isEmpty());
            // Only the first word of each form is kept. Duplicates are then removed, so a command
            // listed with several forms counts once. QCOMPARE also checks the order.
            forms << command.toObject().value("form").toString().section(' ', 0, 0);
        }
        forms.removeDuplicates();
        QCOMPARE(forms, QStringList({"call", "ext", "answer", "hangup", "dtmf", "playtime", "sysinfo", "account",
                                     "drop", "silent", "quit", "help"}));
    }

    void aSilentPbxHoldsUpOneOperationOnly()
    {
        constexpr int Timeout = 300;
        // A reply time-out of 300 ms. The test expects the first unanswered request to mark the
        // link lost, so later requests fail without waiting.
        m_component->setReplyTimeout(Timeout);
        QVERIFY(login());
        QSignalSpy disconnected(m_component.get(), &CallControl::Disconnected);
        QVERIFY(m_pbx->command(QStringLiteral("silent on")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("did not answer CreateCall within 300 ms"));

        QElapsedTimer clock;
        clock.start();
        // Only CreateCall waits out the full time-out, so the three calls together take between
        // 300 and 600 ms.
        QVERIFY(CallControl::isNoCall(m_component->CreateCall(QStringLiteral("00"), QStringLiteral("21"), QString())));
        QVERIFY(!m_component->CloseCall(QStringLiteral("1001")));
        QVERIFY(!m_component->SetIncomingCallHandling(QStringLiteral("11"), true));
        const qint64 waited = clock.elapsed();
        QVERIFY2(waited >= Timeout && waited < 2 * Timeout, qPrintable(QString::number(waited)));
        // Losing the link raises Disconnected exactly once.
        QTRY_COMPARE(disconnected.size(), 1);

        // Once it answers again, a new login works.
        QVERIFY(m_pbx->command(QStringLiteral("silent off")));
        // After "silent off" a fresh login and request work, with no further Disconnected.
        QVERIFY(login());
        QVERIFY(m_component->SetIncomingCallHandling(QStringLiteral("11"), true));
        QCOMPARE(disconnected.size(), 1);
    }

    void aDroppedLinkRaisesDisconnectedButALogoutDoesNot()
    {
        QVERIFY(login());
        QSignalSpy disconnected(m_component.get(), &CallControl::Disconnected);
        // A logout the component asks for raises no Disconnected, and a CreateCall made after it
        // returns no call.
        m_component->Disconnect();
        QVERIFY(!disconnected.wait(300));
        QVERIFY(CallControl::isNoCall(m_component->CreateCall(QStringLiteral("00"), QStringLiteral("21"), QString())));

        QVERIFY(login());
        // A drop from the PBX side counts as a lost link: Disconnected is raised once and later
        // requests fail.
        QVERIFY(m_pbx->command(QStringLiteral("drop")));
        QTRY_COMPARE(disconnected.size(), 1);
        QVERIFY(!m_component->CloseCall(QStringLiteral("1001")));
    }
};

// Runs under QCoreApplication; these tests need no widgets.
QTEST_GUILESS_MAIN(CallControlTest)
#include "tst_callcontrol.moc"
