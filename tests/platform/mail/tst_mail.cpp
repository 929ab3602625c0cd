/*
 * Tests the mail component in two layers. MailHeaders and SmtpStatusFilter are checked directly.
 * vbSendMail is checked end to end against an SmtpTestServer listening on loopback. Each delivery
 * test builds server options with withLogin and, for TLS, withCertificate, then points the mail at
 * the server with aimAt and fills the message with address. sendAndWait returns std::nullopt on
 * success and the failure text otherwise, and the server's records show what actually arrived.
 * TestAuthority supplies the certificate and the CA file that decides whether the server is
 * trusted.
 */
#include "platform/mail/MailHeaders.h"
#include "platform/mail/SmtpStatusFilter.h"
#include "platform/mail/SmtpTransfer.h"
#include "support/MailDelivery.h"
#include "support/SmtpTestServer.h"
#include "support/TestAuthority.h"
#include "platform/mail/vbSendMail.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The mail component against an SMTP server inside the test, on loopback.
class MailTest : public QObject
{
    Q_OBJECT

private:
    static inline const QString Account = QStringLiteral("sender@maker.example");
    static inline const QString Password = QStringLiteral("Pw-316270-x");
    TestAuthority m_authority;
    QTemporaryDir m_files;

    // The open and write results are not checked. Returns the full path for use in the attachments
    // list.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        QFile file(m_files.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return file.fileName();
    }

    static SmtpTestServer::Options withLogin(SmtpTestServer::Tls tls = SmtpTestServer::Tls::None)
    {
        SmtpTestServer::Options options;
        options.tls = tls;
        options.username = Account;
        options.password = Password;
        return options;
    }

    // Adds the authority's certificate and key to options that already carry the login.
    SmtpTestServer::Options withCertificate(SmtpTestServer::Options options) const
    {
        options.certificateFile = m_authority.certificateFile();
        options.keyFile = m_authority.keyFile();
        return options;
    }

    static void aimAt(vbSendMail &mail, const SmtpTestServer &server, SmtpServer::Security security)
    {
        mail.server().host = QStringLiteral("127.0.0.1");
        mail.server().port = server.port();
        mail.server().security = security;
        mail.server().useAuthentication = true;
        mail.server().username = Account;
        mail.server().password = Password;
    }

    static void address(vbSendMail &mail)
    {
        MailMessage &message = mail.message();
        message.from = QStringLiteral("customer@shop.example");
        message.fromDisplayName = QStringLiteral("Acme Pty");
        message.recipient = QStringLiteral("support@maker.example");
        message.recipientDisplayName = QStringLiteral("Call Control Support");
        // The double space and the "From:" inside the subject are checked to arrive unchanged.
        message.subject = QStringLiteral("Idea  From: Acme Pty");
        message.body = QStringLiteral("Line one\nLine two");
    }

private slots:
    void initTestCase() { QVERIFY(m_authority.isValid()); }

    void headerValuesStayOnOneLine_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("name");
        // Line breaks in a subject or display name must not start headers of their own.
        QTest::newRow("line breaks") << "Hi\r\nBcc: victim@example.com" << "Evil\nX-Injected: 1";
        QTest::newRow("non-ASCII") << QString::fromUtf8("Grüße aus Köln – a long subject that needs several "
                                                        "encoded words to carry all of it ✓")
                                   << QString::fromUtf8("Zoë & Søn");
    }

    void headerValuesStayOnOneLine()
    {
        QFETCH(QString, subject);
        QFETCH(QString, name);
        MailMessage message;
        message.from = QStringLiteral("a@b.example");
        message.fromDisplayName = name;
        message.recipient = QStringLiteral("c@d.example");
        message.subject = subject;
        const QStringList lines = MailHeaders::headers(message, QDateTime::currentDateTime());
        for (const QString &line : lines) {
            for (const QString &physical : line.split(QStringLiteral("\r\n"))) {
                QVERIFY2(!physical.contains(QLatin1Char('\r')) && !physical.contains(QLatin1Char('\n')), qPrintable(line));
                // Lines with encoded words must fit in 78 characters; other lines are not bound
                // here.
                QVERIFY2(physical.size() <= 78 || !physical.contains(QStringLiteral("=?")), qPrintable(physical));
                // Non-ASCII text must reach the headers encoded, never raw.
                for (QChar c : physical)
                    QVERIFY2(c.unicode() < 0x80, qPrintable(physical));
            }
            QVERIFY(!line.startsWith(QLatin1String("Bcc")) && !line.startsWith(QLatin1String("X-Injected")));
        }
    }

    void displayNamesWithSpecialsAreQuoted()
    {
        // A name containing a comma or quotes is quoted, with inner quotes escaped by backslashes.
        // A plain name is left bare, and an empty name gives the address in angle brackets alone.
        QCOMPARE(MailHeaders::mailbox(QStringLiteral("a@b.example"), QStringLiteral("Smith, \"Jo\"")),
                 QStringLiteral("\"Smith, \\\"Jo\\\"\" <a@b.example>"));
        QCOMPARE(MailHeaders::mailbox(QStringLiteral("a@b.example"), QStringLiteral("Acme Pty")),
                 QStringLiteral("Acme Pty <a@b.example>"));
        QCOMPARE(MailHeaders::mailbox(QStringLiteral("a@b.example"), QString()), QStringLiteral("<a@b.example>"));
    }

    void addressesThatCouldChangeACommandAreRefused_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "a@b.example" << true;
        // The closing bracket would end the path in a MAIL or RCPT command, and the rest would
        // become a parameter.
        QTest::newRow("parameter") << "a@b.example> SIZE=1" << false;
        QTest::newRow("no at") << "support" << false;
        QTest::newRow("empty domain") << "a@" << false;
        // A control character in the domain must also be refused.
        QTest::newRow("control") << QStringLiteral("a@b\x01.example") << false;
    }

    void addressesThatCouldChangeACommandAreRefused()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QCOMPARE(MailHeaders::isValidAddress(address), valid);
    }

    void statusLeavesOutTheLogin()
    {
        using D = SmtpStatusFilter::Direction;
        SmtpStatusFilter filter;
        QStringList shown;
        const QList<std::pair<D, QByteArray>> conversation = {
            {D::FromServer, "250-test.example\r\n250 AUTH LOGIN PLAIN\r\n"},
            {D::ToServer, "AUTH LOGIN\r\n"},
            {D::FromServer, "334 VXNlcm5hbWU6\r\n"},
            {D::ToServer, "c2VuZGVy\r\n"},
            {D::FromServer, "334 UGFzc3dvcmQ6\r\n"},
            {D::ToServer, "c2VjcmV0\r\n"},
            {D::FromServer, "235 Authentication successful\r\n"},
            {D::ToServer, "AUTH PLAIN AHNlbmRlcgBzZWNyZXQ=\r\n"},
            {D::FromServer, "535 Authentication credentials invalid\r\n"},
            {D::ToServer, "MAIL FROM:<a@b.example>\r\n"},
        };
        // Pieces are fed in conversation order, each tagged with its direction.
        for (const auto &[direction, piece] : conversation)
            shown << filter.shown(direction, piece);
        // Every AUTH command from the client and every 334 challenge from the server is left out.
        // All other lines are kept, split at CRLF.
        QCOMPARE(shown, QStringList({"250-test.example", "250 AUTH LOGIN PLAIN", "235 Authentication successful",
                                     "535 Authentication credentials invalid", "MAIL FROM:<a@b.example>"}));
        // The last server reply is kept even though earlier lines were hidden.
        QCOMPARE(filter.lastReply(), QStringLiteral("535 Authentication credentials invalid"));
    }

    void deliversTheMessageAsBuilt()
    {
        SmtpTestServer server(withLogin());
        QVERIFY(server.listen());
        vbSendMail mail;
        aimAt(mail, server, SmtpServer::Security::None);
        address(mail);
        mail.message().ccRecipient = QStringLiteral("dealer@supplier.example");
        mail.message().ccDisplayName = QStringLiteral("Best Supplier");
        mail.message().replyTo = mail.message().from;
        mail.message().receipt = true;
        QByteArray binary;
        // 70000 bytes of a repeating pattern; char wraps, so every byte value is present.
        for (int i = 0; i < 70000; ++i)
            binary += char(i * 7);
        // A line holding only a dot must survive the SMTP end-of-data convention, and the CRLFs
        // must come through unchanged.
        const QString first = writeFile(QStringLiteral("log one.txt"), "first\r\n.\r\nline");
        const QString second = writeFile(QString::fromUtf8("Grüße.bin"), binary);
        // Paths are separated by ';', and the spaces around the list must be trimmed. The second
        // name is non-ASCII.
        mail.message().attachments = QStringLiteral("  ") + first + QStringLiteral(";") + second + QStringLiteral(" ");
        QSignalSpy progress(&mail, &vbSendMail::Progress);
        QSignalSpy status(&mail, &vbSendMail::Status);

        QCOMPARE(sendAndWait(mail), std::nullopt);

        QCOMPARE(server.received().size(), 1);
        const ReceivedMail &received = server.received().first();
        QCOMPARE(received.login, Account);
        QCOMPARE(received.mailFrom, QStringLiteral("customer@shop.example"));
        // The Cc address joins the envelope recipients after the main recipient.
        QCOMPARE(received.recipients, QStringList({"support@maker.example", "dealer@supplier.example"}));
        QCOMPARE(received.header("Subject"), QStringLiteral("Idea  From: Acme Pty"));
        QCOMPARE(received.header("From"), QStringLiteral("Acme Pty <customer@shop.example>"));
        QCOMPARE(received.header("To"), QStringLiteral("Call Control Support <support@maker.example>"));
        QCOMPARE(received.header("Cc"), QStringLiteral("Best Supplier <dealer@supplier.example>"));
        // replyTo has no display name, so only the bracketed address appears.
        QCOMPARE(received.header("Reply-To"), QStringLiteral("<customer@shop.example>"));
        // receipt is set, so the notification header names the sender with its display name.
        QCOMPARE(received.header("Disposition-Notification-To"), QStringLiteral("Acme Pty <customer@shop.example>"));
        QCOMPARE(received.header("X-Priority"), QStringLiteral("3"));
        // A 36-character UUID at the sender's domain.
        QVERIFY(QRegularExpression(QStringLiteral("^<[0-9a-f-]{36}@shop\\.example>$"))
                    .match(received.header("Message-ID")).hasMatch());
        const QDateTime date = QDateTime::fromString(received.header("Date"), Qt::RFC2822Date);
        QVERIFY2(date.isValid(), qPrintable(received.header("Date")));
        // Parsed as an RFC 2822 date and within two minutes of now.
        QVERIFY(qAbs(date.secsTo(QDateTime::currentDateTime())) < 120);
        QCOMPARE(received.text(), QStringLiteral("Line one\r\nLine two"));
        const QMap<QString, QByteArray> attachments = received.attachments();
        // QMap keys are sorted, so the name beginning with G comes before "log one.txt".
        QCOMPARE(attachments.keys(), QStringList({QString::fromUtf8("Grüße.bin"), "log one.txt"}));
        QCOMPARE(attachments.value(QStringLiteral("log one.txt")), QByteArray("first\r\n.\r\nline"));
        QCOMPARE(attachments.value(QString::fromUtf8("Grüße.bin")), binary);

        QVERIFY(!progress.isEmpty());
        // The last progress report is 100.
        QCOMPARE(progress.last().first().toInt(), 100);
        QStringList lines;
        for (const QList<QVariant> &event : status)
            lines << event.first().toString();
        QVERIFY(lines.contains(QStringLiteral("235 2.7.0 Authentication successful")));
        QVERIFY(lines.contains(QStringLiteral("250 2.0.0 Queued")));
        for (const QString &line : lines)
            QVERIFY2(!line.startsWith(QLatin1String("AUTH"), Qt::CaseInsensitive), qPrintable(line));
        const QString all = lines.join(QLatin1Char('\n'));
        QVERIFY(!all.contains(Password));
        // Neither the password nor the start of its base64 form may appear in the status text.
        QVERIFY(!all.contains(QString::fromLatin1(Password.toUtf8().toBase64()).left(8)));
    }

    void noCopyWithoutACopyAddress()
    {
        SmtpTestServer server(withLogin());
        QVERIFY(server.listen());
        vbSendMail mail;
        aimAt(mail, server, SmtpServer::Security::None);
        address(mail);
        // A display name without a copy address must not produce a Cc header.
        mail.message().ccDisplayName = QStringLiteral("Best Supplier");
        QCOMPARE(sendAndWait(mail), std::nullopt);
        QCOMPARE(server.received().size(), 1);
        QVERIFY(!server.received().first().hasHeader(QStringLiteral("Cc")));
        // receipt was not set, so no notification header is expected either.
        QVERIFY(!server.received().first().hasHeader(QStringLiteral("Disposition-Notification-To")));
        QCOMPARE(server.received().first().recipients, QStringList({"support@maker.example"}));
        QVERIFY(server.received().first().attachments().isEmpty());
    }

    void refusedRecipientFails()
    {
        SmtpTestServer::Options options = withLogin();
        // The server refuses the only recipient.
        options.refusedRecipients = {QStringLiteral("support@maker.example")};
        SmtpTestServer server(options);
        QVERIFY(server.listen());
        vbSendMail mail;
        aimAt(mail, server, SmtpServer::Security::None);
        address(mail);
        const std::optional<QString> failure = sendAndWait(mail);
        QVERIFY(failure);
        // The failure text carries the server's 550 reply.
        QVERIFY2(failure->contains(QStringLiteral("550")), qPrintable(*failure));
        QVERIFY(server.received().isEmpty());
        // After a failure the mail is no longer sending.
        QVERIFY(!mail.isSending());
    }

    void tlsWithTheServersCertificateChecked_data()
    {
        QTest::addColumn<SmtpTestServer::Tls>("serverTls");
        QTest::addColumn<SmtpServer::Security>("security");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("delivered");
        // The client trusts the server only when the authority's CA file is set. The last row
        // requires STARTTLS from a server that never offers it.
        QTest::newRow("STARTTLS trusted") << SmtpTestServer::Tls::StartTls << SmtpServer::Security::StartTls << true << true;
        QTest::newRow("SMTPS trusted") << SmtpTestServer::Tls::Implicit << SmtpServer::Security::Smtps << true << true;
        QTest::newRow("STARTTLS unknown authority") << SmtpTestServer::Tls::StartTls << SmtpServer::Security::StartTls << false << false;
        QTest::newRow("SMTPS unknown authority") << SmtpTestServer::Tls::Implicit << SmtpServer::Security::Smtps << false << false;
        QTest::newRow("no STARTTLS offered") << SmtpTestServer::Tls::None << SmtpServer::Security::StartTls << true << false;
    }

    void tlsWithTheServersCertificateChecked()
    {
        QFETCH(SmtpTestServer::Tls, serverTls);
        QFETCH(SmtpServer::Security, security);
        QFETCH(bool, trusted);
        QFETCH(bool, delivered);
        SmtpTestServer server(withCertificate(withLogin(serverTls)));
        QVERIFY(server.listen());
        vbSendMail mail;
        aimAt(mail, server, security);
        // Without a CA file only the system's trust store is used, which does not know the test
        // authority.
        if (trusted)
            mail.server().caFile = m_authority.caFile();
        address(mail);
        const std::optional<QString> failure = sendAndWait(mail);
        QCOMPARE(!failure.has_value(), delivered);
        QCOMPARE(server.received().size(), delivered ? 1 : 0);
        // After any failure, the server must never have received AUTH or MAIL.
        if (!delivered) {
            // Nothing went out in the clear: neither the login nor the envelope.
            for (const QString &command : server.commands())
                QVERIFY2(!command.startsWith(QLatin1String("AUTH")) && !command.startsWith(QLatin1String("MAIL")),
                         qPrintable(command));
        }
    }

    // Plain SMTP only to this computer: a loopback address or the name localhost; nothing goes out to any
    // other host, not even one whose name begins with localhost.
    void plainTextOnlyToThisComputer_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("delivered");
        QTest::newRow("127.0.0.1") << "127.0.0.1" << true;
        QTest::newRow("localhost") << "localhost" << true;
        QTest::newRow("LOCALHOST") << "LOCALHOST" << true;
        // A trailing root dot is not accepted as this computer.
        QTest::newRow("localhost.") << "localhost." << false;
        QTest::newRow("another host") << "192.0.2.1" << false;
    }
    void plainTextOnlyToThisComputer()
    {
        QFETCH(QString, host);
        QFETCH(bool, delivered);
        SmtpTestServer server(withLogin());
        QVERIFY(server.listen());
        vbSendMail mail;
        aimAt(mail, server, SmtpServer::Security::None);
        mail.server().host = host;
        address(mail);
        const std::optional<QString> failure = sendAndWait(mail);
        QCOMPARE(server.received().size(), delivered ? 1 : 0);
        if (!delivered) {
            QVERIFY(failure);
            // The refusal comes from the component, with its own message rather than a server
            // reply.
            QVERIFY2(failure->contains(QStringLiteral("plain SMTP is used only on this computer")),
                     qPrintable(*failure));
        }
    }

    void unreadableAttachmentFailsBeforeConnecting()
    {
        SmtpTestServer server(withLogin());
        QVERIFY(server.listen());
        vbSendMail mail;
        aimAt(mail, server, SmtpServer::Security::None);
        address(mail);
        // A path to a file that was never written.
        mail.message().attachments = m_files.filePath(QStringLiteral("missing.txt"));
        const std::optional<QString> failure = sendAndWait(mail);
        QVERIFY(failure);
        QVERIFY(failure->contains(QStringLiteral("missing.txt")));
        // The attachment is read before any connection is made, so the server saw no command at
        // all.
        QVERIFY(server.commands().isEmpty());
    }

    // A server that goes silent in the middle of the message: a failure at the deadline, with no wait
    // for an answer to QUIT.
    void aServerThatHangsInDataFailsAtTheDeadline()
    {
        SmtpTestServer::Options options = withLogin();
        options.hangInData = true;
        SmtpTestServer server(options);
        QVERIFY(server.listen());
        vbSendMail mail;
        // A three-second deadline; the run must end well within 15 seconds even though the server
        // never answers.
        mail.setDeadline(std::chrono::seconds(3), 1000);
        aimAt(mail, server, SmtpServer::Security::None);
        address(mail);
        QElapsedTimer clock;
        clock.start();
        const std::optional<QString> failure = sendAndWait(mail);
        QVERIFY(failure);
        QVERIFY2(failure->contains(QRegularExpression(QStringLiteral("time(d )?out"))), qPrintable(*failure));
        QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
        // Some message bytes reached the server, so the hang happened inside DATA.
        QVERIFY(server.dataBytes() > 0);
        QVERIFY(!mail.isSending());
    }

    void deletedWhileTheServerHangsInDataEndsAtOnce()
    {
        SmtpTestServer::Options options = withLogin();
        options.hangInData = true;
        SmtpTestServer server(options);
        QVERIFY(server.listen());
        auto mail = std::make_unique<vbSendMail>();
        aimAt(*mail, server, SmtpServer::Security::None);
        address(*mail);
        mail->Send();
        // Waits until message bytes start to arrive.
        QVERIFY(QTest::qWaitFor([&] { return server.dataBytes() > 0; }, 10000));
        QTest::qWait(1500); // the message has gone out: only the answer is missing
        QElapsedTimer clock;
        clock.start();
        // Deleting the mail must not wait for the silent server.
        mail.reset();
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    }

    void deletedWhileSendingStaysQuiet()
    {
        // The connection is accepted, but no greeting is ever sent.
        QTcpServer silent; // accepts and never greets
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        auto mail = std::make_unique<vbSendMail>();
        mail->server().host = QStringLiteral("127.0.0.1");
        mail->server().port = silent.serverPort();
        mail->server().security = SmtpServer::Security::None;
        address(*mail);
        int events = 0;
        // Deleting the mail must emit neither SendFailed nor SendSuccesful.
        connect(mail.get(), &vbSendMail::SendFailed, this, [&] { ++events; });
        connect(mail.get(), &vbSendMail::SendSuccesful, this, [&] { ++events; });
        mail->Send();
        // Waits until the connection has reached the server, so the mail is deleted mid-session.
        QVERIFY(QTest::qWaitFor([&] { return silent.hasPendingConnections(); }, 5000));
        QElapsedTimer timer;
        timer.start();
        mail.reset();
        QVERIFY(timer.elapsed() < 3000);
        // Gives any queued signal time to arrive before the count is checked.
        QTest::qWait(200);
        QCOMPARE(events, 0);
    }
};

QTEST_GUILESS_MAIN(MailTest)
#include "tst_mail.moc"
