/*
 * Drives NetworkCallControl against a PBX written inside the test, ScriptedPbx, which runs a Peer
 * object on its own thread. The component's calls block the test thread while the peer keeps
 * reading and writing. The test thread reaches the peer only through queued invokeMethod calls.
 * State it reads directly is kept in atomics: the link flag and the port. init connects a fresh
 * component to a fresh PBX for every test, and cleanup tears them down in that order. The tests
 * then feed malformed, oversized, unasked-for or slowly dripped lines and check the component's
 * bounds.
 */
#include "platform/callcontrol/NetworkCallControl.h"
#include "platform/callcontrol/ProtocolCodec.h"
#include "support/ScriptedPrompter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

#include <atomic>

namespace {

// The resident memory of this process in KiB.
qint64 residentKiB()
{
    // Reads the Linux proc file. On other systems the function returns -1.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// A PBX of the test's making on loopback, in a thread of its own (the component's operations block this
// one): it accepts one program, answers every request with true, and writes whatever the test gives it,
// also bytes that are no protocol at all.
class ScriptedPbx
{
public:
    ScriptedPbx()
    {
        // The peer is created on the test thread, then moved, so its slots and its child server
        // run on m_thread.
        m_peer = new Peer(m_linked);
        m_peer->moveToThread(&m_thread);
        m_thread.start();
        // Blocking, so listen has finished and port() is valid when the constructor returns.
        QMetaObject::invokeMethod(m_peer, [this] { m_peer->listen(); }, Qt::BlockingQueuedConnection);
    }
    ~ScriptedPbx()
    {
        // The peer, and with it its server and socket, is deleted on its own thread before that
        // thread is stopped.
        QMetaObject::invokeMethod(m_peer, [this] { delete m_peer; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    quint16 port() const { return m_peer->port(); }
    bool linked() const { return m_linked; }

    void write(const QByteArray &bytes)
    {
        // Queued without waiting: the bytes go out some time after this returns, in order with
        // earlier queued writes.
        QMetaObject::invokeMethod(m_peer, [peer = m_peer, bytes] { peer->write(bytes); });
    }
    void sendEvent(const QString &name, const QJsonObject &args = {})
    {
        write(ProtocolCodec::encode(ProtocolCodec::event(name, args)));
    }
    // Writes `count` copies of `line` a few at a time, as the network takes them, so that the bytes wait
    // in the program and not in the PBX; then `last`.
    void stream(const QByteArray &line, int count, const QByteArray &last)
    {
        QMetaObject::invokeMethod(m_peer, [peer = m_peer, line, count, last] { peer->stream(line, count, last); });
    }
    // Writes `bytes` one byte every `intervalMs`, as a slow or hostile peer would.
    void drip(const QByteArray &bytes, int intervalMs)
    {
        QMetaObject::invokeMethod(m_peer, [peer = m_peer, bytes, intervalMs] { peer->drip(bytes, intervalMs); });
    }
    // Replies go out one byte every `intervalMs` (0: at once), or not at all.
    void setReplies(bool answering, int intervalMs = 0)
    {
        // Blocking, unlike the writers, so the new reply mode holds before the test sends its next
        // request.
        QMetaObject::invokeMethod(
            m_peer, [peer = m_peer, answering, intervalMs] { peer->setReplies(answering, intervalMs); },
            Qt::BlockingQueuedConnection);
    }

private:
    class Peer : public QObject
    {
    public:
        explicit Peer(std::atomic<bool> &linked) : m_linked(linked)
        {
            // Each new connection replaces m_link, so only the latest program is served.
            connect(&m_server, &QTcpServer::newConnection, this, [this] {
                m_link = m_server.nextPendingConnection();
                m_linked = true;
                connect(m_link, &QTcpSocket::readyRead, this, &Peer::answerRequests);
                // Lets linked() report a drop made by the component, which the overlong-line test
                // waits for.
                connect(m_link, &QTcpSocket::disconnected, this, [this] { m_linked = false; });
            });
        }
        void listen()
        {
            m_server.listen(QHostAddress::LocalHost);
            m_port = m_server.serverPort();
        }
        quint16 port() const { return m_port; }
        void write(const QByteArray &bytes)
        {
            // Writes are dropped silently when no program is connected or the link is down.
            if (m_link && m_link->state() == QAbstractSocket::ConnectedState)
                m_link->write(bytes);
        }
        void stream(const QByteArray &line, int count, const QByteArray &last)
        {
            // The counter is shared by every call of the lambda. It counts lines still to send,
            // and -1 means the last line has gone out.
            auto left = std::make_shared<int>(count);
            const auto more = [this, line, left, last] {
                // Refills only while fewer than 256 KiB wait in the socket, so the backlog sits in
                // the program under test. Example: count 20000 takes 313 rounds of at most 64
                // lines, the last round writing 32 lines and then `last`.
                if (!m_link || *left < 0 || m_link->bytesToWrite() > 256 * 1024)
                    return;
                for (int i = 0; i < 64 && *left > 0; ++i, --*left)
                    m_link->write(line);
                if (*left == 0) {
                    m_link->write(last);
                    *left = -1;
                }
            };
            // The connection stays after the end; later bytesWritten signals find *left at -1 and
            // return at once.
            connect(m_link, &QTcpSocket::bytesWritten, this, more);
            more();
        }
        void drip(const QByteArray &bytes, int intervalMs)
        {
            // A timer per drip, parented to the peer. Several drips can run at once and interleave
            // their bytes.
            auto *timer = new QTimer(this);
            auto next = std::make_shared<qsizetype>(0);
            connect(timer, &QTimer::timeout, this, [this, timer, bytes, next] {
                // Sends one byte per tick. The tick after the last byte deletes the timer, so 3
                // bytes take four ticks.
                if (*next < bytes.size())
                    write(bytes.mid((*next)++, 1));
                else
                    timer->deleteLater();
            });
            timer->start(intervalMs);
        }
        void setReplies(bool answering, int intervalMs)
        {
            m_answering = answering;
            m_replyIntervalMs = intervalMs;
        }

    private:
        // Reads only whole lines. Undecodable lines are skipped, and when replies are off a
        // request is read and dropped unanswered.
        void answerRequests()
        {
            while (m_link && m_link->canReadLine()) {
                const std::optional<QJsonObject> request = ProtocolCodec::decode(m_link->readLine());
                if (!request || !m_answering)
                    continue;
                // Every decodable line is answered with its own seq and true, whatever its op.
                const QByteArray reply =
                    ProtocolCodec::encode(ProtocolCodec::reply(request->value("seq").toInteger(), true));
                if (m_replyIntervalMs > 0)
                    drip(reply, m_replyIntervalMs);
                else
                    write(reply);
            }
        }

        std::atomic<bool> &m_linked;
        QTcpServer m_server{this}; // a child, so that it moves to the thread with its peer
        QPointer<QTcpSocket> m_link;
        // Atomic because port() reads it from the test thread while listen writes it on the peer's
        // thread.
        std::atomic<quint16> m_port = 0;
        bool m_answering = true;
        int m_replyIntervalMs = 0;
    };

    std::atomic<bool> m_linked = false;
    QThread m_thread;
    Peer *m_peer = nullptr;
};

} // namespace

// The component against a PBX that does what no PBX should: endless lines, replies nobody asked for,
// events named like the component's own markers, events dripping while a handler's box is up.
class HostilePbxTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScriptedPbx> m_pbx;
    std::unique_ptr<NetworkCallControl> m_component;

private slots:
    void init()
    {
        // A new PBX per test, so a link dropped by one test cannot affect the next.
        m_pbx = std::make_unique<ScriptedPbx>();
        m_component = std::make_unique<NetworkCallControl>();
        QVERIFY(m_component->Connect(QStringLiteral("127.0.0.1"), m_pbx->port(), 5, "admin", "pw"));
        // Connect returning does not mean the peer thread has handled newConnection yet, so this
        // waits for the flag.
        QTRY_VERIFY(m_pbx->linked());
    }

    void cleanup()
    {
        // The component goes first, so it closes its link while the peer thread still runs.
        m_component.reset();
        m_pbx.reset();
    }

    void eventNamedDisconnectedFromTheWireIsIgnored()
    {
        QSignalSpy disconnected(m_component.get(), &CallControl::Disconnected);
        QSignalSpy states(m_component.get(), &CallControl::CallStateChanged);
        m_pbx->sendEvent(QStringLiteral("Disconnected"));
        // This event serves as a marker. Lines are read in order, so once its signal arrives the
        // earlier "Disconnected" line has been handled.
        m_pbx->sendEvent(QStringLiteral("CallStateChanged"), {{"callId", "1001"}, {"state", 2}});
        QTRY_COMPARE(states.size(), 1);

        QCOMPARE(disconnected.size(), 0);
        // The PBX answers true, so this passes only if the wire event left the link open.
        QVERIFY(m_component->CloseCall(QStringLiteral("1001"))); // the link is still up
    }

    void overlongLineDropsTheLink_data()
    {
        QTest::addColumn<QByteArray>("ending");
        // One row never ends the line; the other ends it only after it is already past the bound.
        QTest::newRow("no LF ever") << QByteArray();
        QTest::newRow("LF after the bound") << QByteArray("\n");
    }
    void overlongLineDropsTheLink()
    {
        QFETCH(QByteArray, ending);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("line longer than"));
        QSignalSpy disconnected(m_component.get(), &CallControl::Disconnected);
        // Eight quarters make twice MaxLineBytes without a line feed.
        const QByteArray piece(NetworkCallControl::MaxLineBytes / 4, 'x');
        for (int i = 0; i < 8; ++i)
            m_pbx->write(piece);
        m_pbx->write(ending);
        QVERIFY(disconnected.wait(3000));

        QTRY_VERIFY(!m_pbx->linked());
        QElapsedTimer clock;
        clock.start();
        // A dropped link must make calls fail at once rather than wait for a reply timeout.
        QVERIFY(!m_component->CloseCall(QStringLiteral("1001")));
        QVERIFY(clock.elapsed() < 100);
    }

    void lineJustInsideTheBoundIsTaken()
    {
        QSignalSpy arrived(m_component.get(), &CallControl::CallArrived);
        QByteArray line = ProtocolCodec::encode(ProtocolCodec::event("CallArrived", {{"callId", "7"}, {"text1", ""}}));
        // The padding fills the encoded line, trailing line feed included, up to exactly
        // MaxLineBytes.
        const qsizetype padding = NetworkCallControl::MaxLineBytes - line.size();
        // Inserted between the two quotes of text1's empty value, so the line stays valid JSON and
        // the padding arrives as that string.
        line.insert(line.indexOf("\"\"") + 1, QByteArray(padding, 'y'));
        QCOMPARE(line.size(), NetworkCallControl::MaxLineBytes);
        m_pbx->write(line);
        QTRY_COMPARE(arrived.size(), 1);
        // The third argument of CallArrived carries the padded value, so the whole line was
        // accepted and none of it cut.
        QCOMPARE(arrived.first().at(2).toString().size(), padding);
    }

    void repliesNobodyAskedForAreNotKept()
    {
        const QByteArray padding(2048, 'r');
        // No request ever used seq 1000000, so none of these replies has a waiting caller.
        const QByteArray unasked = ProtocolCodec::encode(ProtocolCodec::reply(1'000'000, QString::fromLatin1(padding)));
        QSignalSpy states(m_component.get(), &CallControl::CallStateChanged);
        const qint64 before = residentKiB();
        // Streams about 40 MB of unasked replies in all (20000 × more than 2 KiB), then one event
        // as an end marker.
        m_pbx->stream(unasked, 20000,
                      ProtocolCodec::encode(ProtocolCodec::event("CallStateChanged", {{"callId", "1001"}, {"state", 2}})));
        QTRY_COMPARE_WITH_TIMEOUT(states.size(), 1, 20000); // everything before it has been read
        const qint64 grownKiB = residentKiB() - before;

        // Growth under 24 MiB shows the replies were not stored. Where residentKiB gives -1 both
        // times, the growth is 0.
        QVERIFY2(grownKiB < 24 * 1024, qPrintable(QString::number(grownKiB)));
        QVERIFY(m_component->CloseCall(QStringLiteral("1001")));
    }

    void lineArrivingByteByByteIsTaken()
    {
        QSignalSpy states(m_component.get(), &CallControl::CallStateChanged);
        // One byte per millisecond; the component must assemble the line from many small reads.
        m_pbx->drip(ProtocolCodec::encode(ProtocolCodec::event("CallStateChanged", {{"callId", "1001"}, {"state", 2}})),
                    1);
        QTRY_COMPARE(states.size(), 1);
        QCOMPARE(states.first().at(0).toString(), QStringLiteral("1001"));

        // Replies now drip at 2 ms per byte, so CloseCall must also wait out a slowly assembled
        // answer.
        m_pbx->setReplies(true, 2);
        QVERIFY(m_component->CloseCall(QStringLiteral("1001")));
    }

    // A PBX that keeps the link busy a byte at a time but never answers must not stretch the wait.
    void tricklingPbxHoldsUpOneTimeOutOnly()
    {
        constexpr int Timeout = 300;
        m_component->setReplyTimeout(Timeout);
        // Requests are read but never answered, while the trickle of events keeps bytes arriving
        // every 5 ms.
        m_pbx->setReplies(false);
        QByteArray trickle;
        for (int i = 0; i < 20; ++i)
            trickle +=
                ProtocolCodec::encode(ProtocolCodec::event("CallStateChanged", {{"callId", "1001"}, {"state", 1}}));
        m_pbx->drip(trickle, 5);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("did not answer CloseCall within 300 ms"));
        QSignalSpy disconnected(m_component.get(), &CallControl::Disconnected);

        QElapsedTimer clock;
        clock.start();
        QVERIFY(!m_component->CloseCall(QStringLiteral("1001")));
        QVERIFY(!m_component->CloseCall(QStringLiteral("1002")));
        const qint64 waited = clock.elapsed();
        // Arriving bytes must not restart the wait. The bound below twice Timeout allows only one
        // of the two calls to wait out the time-out.
        QVERIFY2(waited >= Timeout && waited < 2 * Timeout, qPrintable(QString::number(waited)));
        // The time-out drops the link once.
        QTRY_COMPARE(disconnected.size(), 1);
    }

    void eventsDrippingWhileBoxesAreUpNestBoundedAndKeepTheirOrder()
    {
        constexpr int Count = 30;
        ScriptedPrompter boxes;
        // Each handler opens a box, which runs a nested event loop. More events can be delivered
        // while it is open.
        boxes.setNestedLoop(60);
        QStringList handled;
        connect(m_component.get(), &CallControl::CallStateChanged, this, [&](const QString &callId, int) {
            handled.append(callId);
            boxes.message({callId, QString(), Prompt::Icon::None, Prompt::Buttons::Ok});
        });
        QStringList sent;
        QTimer drip;
        connect(&drip, &QTimer::timeout, this, [&] {
            // Call ids 1000 to 1029, one every 10 ms, recorded in the order they were sent.
            sent.append(QString::number(1000 + sent.size()));
            m_pbx->sendEvent(QStringLiteral("CallStateChanged"), {{"callId", sent.last()}, {"state", 1}});
            if (sent.size() == Count)
                drip.stop();
        });
        drip.start(10);
        QTRY_COMPARE_WITH_TIMEOUT(handled.size(), Count, 20000);

        // Nesting must not reorder deliveries: the handled ids match the sent ids one for one.
        QCOMPARE(handled, sent);
        // Deliveries nest exactly up to MaxNestedDeliveries and no deeper.
        QCOMPARE(boxes.mostOpenBoxes(), NetworkCallControl::MaxNestedDeliveries); // handled while boxes are up
        // Every box closes in the end.
        QTRY_COMPARE(boxes.openBoxes(), 0);
    }
};

QTEST_GUILESS_MAIN(HostilePbxTest)
#include "tst_hostilepbx.moc"
