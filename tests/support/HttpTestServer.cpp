/*
 * Serves canned HTTP replies to local test clients, looked up by request path. `serve`,
 * `redirect`, `trickle` and `promise` store a `Reply` under a path, and `hold` marks a path to be
 * left unanswered; these are set before the client connects. Each accepted connection gets a
 * socket whose `readyRead` handler gathers bytes until the blank line that ends the headers.
 * `answer` then takes the path from the request line, logs it, and writes the stored reply in one
 * of three ways. When `useTls` was called, encryption starts at once, so the handshake comes
 * before any request.
 */
#include "support/HttpTestServer.h"

#include <QFile>
#include <QHostAddress>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>

namespace {
// Any status not listed gets the generic word, so 500 produces the status line "HTTP/1.1 500
// Status".
QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    default: return "Status";
    }
}
} // namespace

HttpTestServer::HttpTestServer(QObject *parent) : QTcpServer(parent) {}

void HttpTestServer::useTls(const QString &certificateFile, const QString &keyFile)
{
    m_certificateFile = certificateFile;
    m_keyFile = keyFile;
}

bool HttpTestServer::listen()
{
    return QTcpServer::listen(QHostAddress::LocalHost);
}

QString HttpTestServer::url(const QString &path) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(m_certificateFile.isEmpty() ? QStringLiteral("http") : QStringLiteral("https"))
        .arg(serverPort())
        .arg(path);
}

void HttpTestServer::serve(const QString &path, const QByteArray &body, int status)
{
    // A later call for the same path replaces the earlier entry; `announced` stays -1 and
    // `msPerByte` stays 0, so the real body size is announced and the body is sent at once.
    m_replies.insert(path, {status, body, {}});
}

void HttpTestServer::redirect(const QString &path, const QByteArray &location)
{
    m_replies.insert(path, {302, {}, location});
}

void HttpTestServer::hold(const QString &path)
{
    // `answer` checks held paths before `m_replies`, so holding wins over any reply stored for the
    // same path.
    m_held.insert(path);
}

void HttpTestServer::trickle(const QString &path, const QByteArray &body, int msPerByte)
{
    m_replies.insert(path, {200, body, {}, -1, msPerByte});
}

void HttpTestServer::promise(const QString &path, qint64 length)
{
    // A non-negative `announced` makes `answer` write only the head, so the client waits for bytes
    // that never come.
    m_replies.insert(path, {200, {}, {}, length, 0});
}

void HttpTestServer::incomingConnection(qintptr descriptor)
{
    // A `QSslSocket` is used for plain connections too; without `startServerEncryption` it carries
    // plain TCP.
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // The buffer is shared with the lambda so that partial reads across several `readyRead` calls
    // add up per connection.
    auto request = std::make_shared<QByteArray>();
    connect(socket, &QSslSocket::readyRead, this, [this, socket, request] {
        *request += socket->readAll();
        // Only the headers are waited for; `exchange` empties the buffer so a later `readyRead`
        // starts fresh, and bytes after the blank line go to `answer` unused.
        if (request->contains("\r\n\r\n"))
            answer(socket, std::exchange(*request, QByteArray()));
    });
    // Deleting the socket also deletes its child pace timer.
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    if (!m_certificateFile.isEmpty()) {
        QFile certificate(m_certificateFile), key(m_keyFile);
        certificate.open(QIODevice::ReadOnly);
        key.open(QIODevice::ReadOnly);
        socket->setLocalCertificate(QSslCertificate(&certificate, QSsl::Pem));
        socket->setPrivateKey(QSslKey(&key, QSsl::Rsa, QSsl::Pem));
        socket->startServerEncryption();
    }
}

void HttpTestServer::answer(QSslSocket *socket, const QByteArray &request)
{
    // Splitting "GET /x?y=1 HTTP/1.1" on spaces gives "/x?y=1" as the path, query included.
    const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = line.size() >= 2 ? QString::fromUtf8(line.at(1)) : QString();
    // The path is logged before the held check, so held requests still appear in `requests()`.
    m_requests.append(path);
    // Nothing is written and the socket stays open until the client closes it.
    if (m_held.contains(path))
        return;
    const Reply reply = m_replies.value(path, {404, "no such file", {}});
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status) + "\r\n";
    if (!reply.location.isEmpty())
        head += "Location: " + reply.location + "\r\n";
    // A promise of 1000 sends "Content-Length: 1000" and then no body bytes at all.
    const qint64 length = reply.announced >= 0 ? reply.announced : reply.body.size();
    head += "Content-Length: " + QByteArray::number(length) + "\r\nConnection: close\r\n\r\n";
    if (reply.announced >= 0) {
        socket->write(head);
    } else if (reply.msPerByte > 0) {
        socket->write(head);
        auto *pace = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        // Each tick writes one byte, and the tick after the last byte stops the timer and closes.
        // With a 3-byte body at 50 ms, the bytes go at 50, 100 and 150 ms and the close at 200 ms.
        connect(pace, &QTimer::timeout, socket, [socket, pace, sent, body = reply.body] {
            if (*sent == body.size()) {
                pace->stop();
                socket->disconnectFromHost();
            } else {
                socket->write(body.mid((*sent)++, 1));
            }
        });
        pace->start(reply.msPerByte);
    } else {
        socket->write(head + reply.body);
        // `disconnectFromHost` waits for the pending write to finish, so the body is not cut off.
        socket->disconnectFromHost();
    }
}
