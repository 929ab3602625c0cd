#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QTcpServer>

class QSslSocket;

// One message as the test server received it, with a small reader for its headers and MIME parts.
struct ReceivedMail
{
    struct Part
    {
        QMap<QString, QString> headers; // lower-case names, unfolded values
        QByteArray body;                // decoded from base64 or quoted-printable
    };

    QString mailFrom;
    QStringList recipients;
    QString login; // the account that logged in, empty without a login
    QByteArray data;

    // A top-level header, unfolded, as sent; empty when missing.
    QString header(const QString &name) const;
    bool hasHeader(const QString &name) const;
    // The same with RFC 2047 words decoded.
    QString decodedHeader(const QString &name) const;
    QList<Part> parts() const;
    // The parts that carry a file name, by that (decoded) name.
    QMap<QString, QByteArray> attachments() const;
    QString text() const;
};

// An SMTP server on 127.0.0.1 inside the test process, served by the test's own event loop: EHLO,
// STARTTLS or TLS from the first byte, AUTH PLAIN and LOGIN, MAIL, RCPT, DATA, RSET, NOOP, QUIT.
class SmtpTestServer : public QTcpServer
{
    Q_OBJECT

public:
    enum class Tls { None, StartTls, Implicit };

    struct Options
    {
        Tls tls = Tls::None;
        QString certificateFile;
        QString keyFile;
        QString username; // empty: no login offered or needed
        QString password;
        QSet<QString> refusedRecipients;
        bool hangInData = false; // once the message's data begins, read on and answer nothing, QUIT included
    };

    explicit SmtpTestServer(Options options, QObject *parent = nullptr);

    bool listen();
    quint16 port() const { return serverPort(); }

    const QList<ReceivedMail> &received() const { return m_received; }
    // Every command line the server read, in order.
    const QStringList &commands() const { return m_commands; }
    // Bytes of message data read so far, also of a message that has not ended.
    qint64 dataBytes() const { return m_dataBytes; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Session;
    void serve(Session &session);
    void command(Session &session, const QString &line);
    void login(Session &session, const QString &line);
    void finishData(Session &session);

    Options m_options;
    QList<ReceivedMail> m_received;
    QStringList m_commands;
    qint64 m_dataBytes = 0;
};
