/*
 * Tests the announcement steps the engine plays into a waiting caller. Connected plays step 0
 * exactly as written, and each PlayFinished plays the next non-empty step that is not "NONE". A
 * "You Are #" step expands over successive ends into You_are.wav, digitN.wav for the caller's
 * queue position and In_The_Cue.wav. After the last step the round starts again at step 0.
 * played() recovers, from the fake PBX's recorded operations, the files sent to one call.
 */
#include "core/common/AppContext.h"
#include "platform/callcontrol/CallControl.h"
#include "calls/engine/CallEngine.h"
#include "support/FakeCallControl.h"

#include <QtTest>

// The announcement steps as the caller hears them: Connected plays step 0 and each PlayFinished the next.
class AnnouncementsTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeCallControl> m_pbx;
    std::unique_ptr<CallEngine> m_engine;

    void setSteps(const QStringList &steps)
    {
        // steps.value gives an empty string past the end of the list, so every unused step is
        // explicitly set to empty.
        for (int index = 0; index < AnnouncementSteps::StepCount; ++index)
            m_engine->steps().setStep(index, steps.value(index));
    }

    // The files played into the call, in order.
    QStringList played(const QString &callId) const
    {
        QStringList files;
        for (const QString &operation : m_pbx->operations(QStringList{QStringLiteral("PlayFile")})) {
            // An operation reads like "PlayFile(7, greeting.wav, 1)": mid(9, size - 10) cuts the 9
            // characters of "PlayFile(" and the closing ")", leaving "7, greeting.wav, 1", which
            // splits into id, file and flag.
            const QStringList arguments = operation.mid(9, operation.size() - 10).split(QStringLiteral(", "));
            if (arguments.first() == callId)
                files.append(arguments.at(1));
        }
        return files;
    }

private slots:
    void init()
    {
        // Clears the shared context so that no state carries over from the previous test.
        AppContext::reset();
        m_pbx = std::make_unique<FakeCallControl>();
        m_engine = std::make_unique<CallEngine>(*m_pbx);
    }

    void stepsPlayInOrderWithTheQueuePosition_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("position");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("silentEnds"); // PlayFinished after the last file, which must play nothing

        QTest::newRow("greeting, position, NONE")
            << QStringList{"greeting.wav", "You Are #", "NONE"} << 2
            << QStringList{"greeting.wav", "You_are.wav", "digit2.wav", "In_The_Cue.wav", "greeting.wav",
                           "You_are.wav", "digit2.wav"} << 0;
        // The position expands at step 9, the last step, and the round then continues at s0.
        QTest::newRow("position at step 9 goes on at step 0")
            << QStringList{"s0.wav", "s1.wav", "s2.wav", "s3.wav", "s4.wav", "s5.wav", "s6.wav", "s7.wav", "s8.wav",
                           "You Are #"}
            << 1
            << QStringList{"s0.wav", "s1.wav", "s2.wav", "s3.wav", "s4.wav", "s5.wav", "s6.wav", "s7.wav",
                           "s8.wav", "You_are.wav", "digit1.wav", "In_The_Cue.wav", "s0.wav", "s1.wav"} << 0;
        QTest::newRow("two positions in a row")
            << QStringList{"hello.wav", "You Are #", "You Are #"} << 3
            << QStringList{"hello.wav", "You_are.wav", "digit3.wav", "In_The_Cue.wav", "You_are.wav", "digit3.wav",
                           "In_The_Cue.wav", "hello.wav"} << 0;
        // Connected plays "You Are #" exactly as written; only the ends that follow expand it,
        // here with digit12.wav.
        QTest::newRow("positions from 10 up")
            << QStringList{"You Are #"} << 12
            << QStringList{"You Are #", "You_are.wav", "digit12.wav", "In_The_Cue.wav", "You_are.wav"} << 0;
        QTest::newRow("a name that names no file is played as typed")
            << QStringList{"a.wav", "no such file"} << 1
            << QStringList{"a.wav", "no such file", "a.wav", "no such file"} << 0;
        // Step 0 plays as it stands on Connected; then nothing is left to play, and nothing spins.
        QTest::newRow("all steps NONE or empty") << QStringList{"NONE", "", "NONE"} << 1 << QStringList{"NONE"} << 3;
        QTest::newRow("step 0 skipped, later steps end the round")
            << QStringList{"NONE", "x.wav"} << 1 << QStringList{"NONE", "x.wav"} << 3;
    }

    void stepsPlayInOrderWithTheQueuePosition()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, position);
        QFETCH(QStringList, expected);
        QFETCH(int, silentEnds);
        setSteps(steps);
        // Callers 1 to position arrive in order, so the last one holds that queue position and its
        // id equals the number.
        for (int arrival = 1; arrival <= position; ++arrival)
            m_pbx->arrive(QString::number(arrival), QStringLiteral("555"));
        const QString callId = QString::number(position);

        m_pbx->state(callId, CallControl::Connected);
        // Connected already played the first file, so expected.size() - 1 ends play the rest, and
        // silentEnds further ends must add nothing.
        for (int finished = 1; finished < expected.size() + silentEnds; ++finished)
            m_pbx->playFinished(callId);

        QCOMPARE(played(callId), expected);
    }

    void eachCallerKeepsItsOwnQueuePhase()
    {
        // Neither caller is connected, so each end plays the next part of the position
        // announcement.
        setSteps({"You Are #"});
        m_pbx->arrive(QStringLiteral("1"), QStringLiteral("555"));
        m_pbx->arrive(QStringLiteral("2"), QStringLiteral("555"));
        m_pbx->playFinished(QStringLiteral("1"));
        m_pbx->playFinished(QStringLiteral("2"));
        m_pbx->playFinished(QStringLiteral("2"));
        m_pbx->playFinished(QStringLiteral("1"));
        // The ends for the two callers interleave, yet each caller hears its own position and its
        // own next part.
        QCOMPARE(played(QStringLiteral("1")), QStringList({"You_are.wav", "digit1.wav"}));
        QCOMPARE(played(QStringLiteral("2")), QStringList({"You_are.wav", "digit2.wav"}));
        // AUDIO() holds one entry for each caller whose position announcement is under way.
        QCOMPARE(m_engine->calls().AUDIO().size(), 2);

        // Joined or closed, the caller leaves the queue-position table.
        m_pbx->state(QStringLiteral("1"), CallControl::Joined);
        m_pbx->state(QStringLiteral("2"), CallControl::Closed);
        QVERIFY(m_engine->calls().AUDIO().isEmpty());
    }

    void aCallWithoutRowRunsTheStepsOnTheSpareRow()
    {
        setSteps({"test.wav", "You Are #"});
        // Call "900" never arrived, so its steps run on spare row 0.
        m_pbx->state(QStringLiteral("900"), CallControl::Connected);
        for (int finished = 0; finished < 3; ++finished)
            m_pbx->playFinished(QStringLiteral("900"));
        // The spare row starts with no step, so the first end plays step 0 once more.
        QCOMPARE(played(QStringLiteral("900")), QStringList({"test.wav", "test.wav", "You_are.wav", "digit0.wav"}));
        // After three ends the row stands at step 1, and its playback still counts as playing.
        QCOMPARE(m_engine->calls().callRow(0).step, std::optional(1));
        QCOMPARE(m_engine->calls().callRow(0).playStatus, CallRow::Playback::Playing);
    }

    void aTransferredCallerHearsNothingMore()
    {
        setSteps({"a.wav", "b.wav"});
        m_pbx->arrive(QStringLiteral("1"), QStringLiteral("555"));
        m_pbx->state(QStringLiteral("1"), CallControl::Connected);
        // Set by hand, just as the DTMF menu sets it; from then on the end of a.wav plays nothing.
        m_engine->calls().callRow(1).transferredByDtmf = true;
        m_pbx->playFinished(QStringLiteral("1"));
        QCOMPARE(played(QStringLiteral("1")), QStringList{"a.wav"});
    }
};

QTEST_GUILESS_MAIN(AnnouncementsTest)
#include "tst_announcements.moc"
