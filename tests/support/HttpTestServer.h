#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTcpServer>

// An HTTP/1.1 server on 127.0.0.1 inside the test process, served by the test's own event loop: GET
// only, one request per connection. Plain, or TLS from the first byte with a certificate of the test.
class HttpTestServer : public QTcpServer
{
    Q_OBJECT

public:
    struct Reply
    {
        int status = 200;
        QByteArray body;
        QByteArray location;   // for redirects
        qint64 announced = -1; // the Content-Length sent; -1: the body's own
        int msPerByte = 0;     // 0: the body at once; else one byte at a time with this pause
    };

    explicit HttpTestServer(QObject *parent = nullptr);

    // TLS with this certificate and RSA key (PEM files).
    void useTls(const QString &certificateFile, const QString &keyFile);
    bool listen();
    // "http://127.0.0.1:<port>" + path, or https with TLS.
    QString url(const QString &path) const;

    void serve(const QString &path, const QByteArray &body, int status = 200);
    void redirect(const QString &path, const QByteArray &location);
    // Requests for this path are read and never answered.
    void hold(const QString &path);
    // Sends the body one byte at a time, `msPerByte` apart.
    void trickle(const QString &path, const QByteArray &body, int msPerByte);
    // Answers 200 with headers that announce `length` bytes, then sends nothing more.
    void promise(const QString &path, qint64 length);

    // Every path requested, in order.
    const QStringList &requests() const { return m_requests; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void answer(class QSslSocket *socket, const QByteArray &request);

    QString m_certificateFile;
    QString m_keyFile;
    QHash<QString, Reply> m_replies;
    QSet<QString> m_held;
    QStringList m_requests;
};
