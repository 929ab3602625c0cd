/*
 * Stands in for a POS terminal on a loopback TCP server. Each accepted connection gets one index
 * into m_received and m_unanswered. receive() stores the connection's bytes and splits out
 * complete lines. For each line starting with "CID=" it records the number, and it answers every
 * line through reply(). reply() writes the reply pieces one by one, PiecePause milliseconds apart,
 * by scheduling itself again.
 */
#include "pbxsim/PosTerminal.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace {
constexpr int PiecePause = 30; // ms: long enough for the pieces to arrive as separate reads
const QByteArray CidPrefix = QByteArrayLiteral("CID=");
}

PosTerminal::PosTerminal(QObject *parent)
    : QObject(parent), m_server(this), m_reply({QByteArrayLiteral("OK\r\n")})
{
    connect(&m_server, &QTcpServer::newConnection, this, &PosTerminal::acceptConnection);
}

PosTerminal::~PosTerminal()
{
    // The server's connections outlive the members that their handlers use.
    const auto sockets = m_server.findChildren<QTcpSocket *>();
    for (QTcpSocket *socket : sockets)
        socket->disconnect(this);
}

bool PosTerminal::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

quint16 PosTerminal::port() const
{
    return m_server.serverPort();
}

void PosTerminal::acceptConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // The index is fixed when the connection is accepted and its entries are never removed, so
        // it stays valid after the socket is deleted.
        const int index = m_received.size();
        m_received.append(QByteArray());
        m_unanswered.append(QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, index] { receive(socket, index); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket, index] {
            emit connectionClosed(index);
            socket->deleteLater();
        });
    }
}

void PosTerminal::receive(QTcpSocket *socket, int index)
{
    const QByteArray data = socket->readAll();
    m_received[index] += data;
    QByteArray &unanswered = m_unanswered[index];
    unanswered += data;
    for (qsizetype end = unanswered.indexOf('\n'); end >= 0; end = unanswered.indexOf('\n')) {
        const QByteArray line = unanswered.left(end + 1);
        unanswered.remove(0, end + 1);
        if (line.startsWith(CidPrefix)) {
            // The number is the rest of the line without its final newline.
            const QString number = QString::fromLatin1(line.mid(CidPrefix.size()).chopped(1));
            m_numbers.append(number);
            emit numberReceived(number);
        }
        // Every complete line is answered, whether or not it carries a number.
        reply(socket, 0);
    }
}

void PosTerminal::reply(QTcpSocket *socket, int piece)
{
    // Past the last piece, or with no pieces set, nothing more is written.
    if (piece >= m_reply.size())
        return;
    socket->write(m_reply.at(piece));
    socket->flush();
    // The socket may be deleted or disconnected during the pause; then the remaining pieces are
    // not sent.
    QPointer<QTcpSocket> guarded(socket);
    QTimer::singleShot(PiecePause, this, [this, guarded, piece] {
        if (guarded && guarded->state() == QAbstractSocket::ConnectedState)
            reply(guarded, piece + 1);
    });
}
