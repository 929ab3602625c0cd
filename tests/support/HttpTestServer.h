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
        QByteArray location; // for redirects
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
