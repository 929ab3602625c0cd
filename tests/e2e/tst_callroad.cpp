#include "core/common/AppContext.h"
#include "calls/engine/CallEngine.h"
#include "platform/callcontrol/NetworkCallControl.h"
#include "pbxsim/PbxSimProcess.h"
#include "support/ScriptedPrompter.h"

#include <QtTest>

// One incoming call along the main road, over real sockets: the simulated PBX, the networked component
// and the call engine.
class CallRoadTest : public QObject
{
    Q_OBJECT

private:
    // The files played into a call, in the order the PBX was asked for them.
    static QStringList playedInto(const PbxSimProcess &pbx, const QString &callId)
    {
        QStringList files;
        for (const QJsonObject &report : pbx.reports()) {
            const QJsonObject args = report.value("args").toObject();
            if (report.value("op").toString() == "PlayFile" && args.value("callId").toString() == callId)
                files.append(args.value("fileName").toString());
        }
        return files;
    }

private slots:
    void initTestCase()
    {
        AppContext::reset();
        AppContext::instance().setPrompter(std::make_shared<ScriptedPrompter>());
    }

    void callerIsAnsweredHearsItsPlaceAndIsJoinedToTheFirstExtension()
    {
        PbxSimProcess pbx;
        QVERIFY(pbx.start({"--account", "admin:e2e-pass", "--play-ms", "100", "--ext", "20:ring", "--ext",
                           "22:answer:900"}));
        NetworkCallControl component;
        QVERIFY(component.Connect(QStringLiteral("127.0.0.1"), pbx.port(), 5, "admin", "e2e-pass"));
        QVERIFY(component.SetIncomingCallHandling(QStringLiteral("11"), true));

        CallEngine engine(component);
        engine.steps().setStep(0, QStringLiteral("greeting.wav"));
        engine.steps().setStep(1, QStringLiteral("You Are #"));
        for (const auto &[row, extension] : {std::pair{0, "20"}, {2, "22"}}) {
            engine.ringRows().setSelected(row, true);
            engine.ringRows().setExtension(row, QString::fromLatin1(extension));
        }
        engine.ringRows().setGCount(QStringLiteral("2"));

        const auto arrival = pbx.commandReport(QStringLiteral("call 11 sip:5551@192.0.2.7"));
        QVERIFY(arrival && arrival->value("ok").toBool());
        const QString caller = arrival->value("callId").toString();

        const auto join = pbx.waitFor(PbxSimProcess::request(QStringLiteral("JoinCalls")), 0, 10000);
        QVERIFY(join);
        const QString leg = join->value("args").toObject().value("callId2").toString();
        QCOMPARE(join->value("args").toObject().value("callId1").toString(), caller);
        QCOMPARE(engine.calls().ringSlot(engine.calls().FindJoinSlot(leg)).ringRow, 2);

        // Answered, then the first step and the queue position, then the stop before the join.
        const QStringList played = playedInto(pbx, caller);
        QVERIFY2(played.mid(0, 5) == QStringList({"greeting.wav", "You_are.wav", "digit1.wav", "In_The_Cue.wav",
                                                  "greeting.wav"}),
                 qPrintable(played.join(',')));
        QCOMPARE(played.last(), QString());
        QVERIFY(pbx.waitFor(PbxSimProcess::request(QStringLiteral("AnswerCall"))));

        // The other leg is hung up; the caller and the extension are joined.
        QVERIFY(pbx.waitFor(PbxSimProcess::request(QStringLiteral("CloseCall"))));
        QTRY_COMPARE(engine.calls().callRow(1).state, std::optional(CallControl::Joined));
        QTRY_COMPARE(engine.ringRows().row(2).state, std::optional(CallControl::Joined));
        QCOMPARE(engine.ringRows().row(0).state, std::optional(CallControl::Closed));
        QCOMPARE(engine.calls().HandedOverCount, 1);
        QCOMPARE(engine.PosCallerNumber(leg), QStringLiteral("sip:5551@192.0.2.7"));

        // The caller hangs up: the PBX ends the joined leg as well, and the engine is idle again.
        QVERIFY(pbx.command(QStringLiteral("hangup ") + caller));
        QTRY_COMPARE(engine.calls().CallCount(), 0);
        QTRY_COMPARE(engine.ringRows().row(2).state, std::optional(CallControl::Closed));
        QCOMPARE(engine.calls().HandedOverCount, 0);
        QCOMPARE(engine.calls().FindJoinSlot(leg), -1);
        component.Disconnect();
    }
};

QTEST_GUILESS_MAIN(CallRoadTest)
#include "tst_callroad.moc"
