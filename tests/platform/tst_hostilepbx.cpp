#include "NetworkCallControl.h"
#include "ProtocolCodec.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

#include <atomic>

namespace {

// A PBX of the test's making on loopback, in a thread of its own (the component's operations block this
// one): it accepts one program, answers every request with true, and writes whatever the test gives it,
// also bytes that are no protocol at all.
class ScriptedPbx
{
public:
    ScriptedPbx()
    {
        m_peer = new Peer(m_linked);
        m_peer->moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(m_peer, [this] { m_peer->listen(); }, Qt::BlockingQueuedConnection);
    }
    ~ScriptedPbx()
    {
        QMetaObject::invokeMethod(m_peer, [this] { delete m_peer; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    quint16 port() const { return m_peer->port(); }
    bool linked() const { return m_linked; }

    void write(const QByteArray &bytes)
    {
        QMetaObject::invokeMethod(m_peer, [peer = m_peer, bytes] { peer->write(bytes); });
    }
    void sendEvent(const QString &name, const QJsonObject &args = {})
    {
        write(ProtocolCodec::encode(ProtocolCodec::event(name, args)));
    }

private:
    class Peer : public QObject
    {
    public:
        explicit Peer(std::atomic<bool> &linked) : m_linked(linked)
        {
            connect(&m_server, &QTcpServer::newConnection, this, [this] {
                m_link = m_server.nextPendingConnection();
                m_linked = true;
                connect(m_link, &QTcpSocket::readyRead, this, &Peer::answerRequests);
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
            if (m_link)
                m_link->write(bytes);
        }

    private:
        void answerRequests()
        {
            while (m_link && m_link->canReadLine()) {
                const std::optional<QJsonObject> request = ProtocolCodec::decode(m_link->readLine());
                if (request)
                    write(ProtocolCodec::encode(ProtocolCodec::reply(request->value("seq").toInteger(), true)));
            }
        }

        std::atomic<bool> &m_linked;
        QTcpServer m_server{this}; // a child, so that it moves to the thread with its peer
        QPointer<QTcpSocket> m_link;
        std::atomic<quint16> m_port = 0;
    };

    std::atomic<bool> m_linked = false;
    QThread m_thread;
    Peer *m_peer = nullptr;
};

} // namespace

// The component against a PBX that does what no PBX should.
class HostilePbxTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScriptedPbx> m_pbx;
    std::unique_ptr<NetworkCallControl> m_component;

private slots:
    void init()
    {
        m_pbx = std::make_unique<ScriptedPbx>();
        m_component = std::make_unique<NetworkCallControl>();
        QVERIFY(m_component->Connect(QStringLiteral("127.0.0.1"), m_pbx->port(), 5, "admin", "pw"));
        QTRY_VERIFY(m_pbx->linked());
    }

    void cleanup()
    {
        m_component.reset();
        m_pbx.reset();
    }

    void eventNamedDisconnectedFromTheWireIsIgnored()
    {
        QSignalSpy disconnected(m_component.get(), &CallControl::Disconnected);
        QSignalSpy states(m_component.get(), &CallControl::CallStateChanged);
        m_pbx->sendEvent(QStringLiteral("Disconnected"));
        m_pbx->sendEvent(QStringLiteral("CallStateChanged"), {{"callId", "1001"}, {"state", 2}});
        QTRY_COMPARE(states.size(), 1);

        QCOMPARE(disconnected.size(), 0);
        QVERIFY(m_component->CloseCall(QStringLiteral("1001"))); // the link is still up
    }
};

QTEST_GUILESS_MAIN(HostilePbxTest)
#include "tst_hostilepbx.moc"
