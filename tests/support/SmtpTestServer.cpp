/*
 * Plays the server side of an SMTP dialogue for each connection and parses the messages it
 * received. `incomingConnection` wraps each socket in a `Session` shared by its handlers. `serve`
 * splits incoming bytes into CRLF lines and routes them by session state to `command`, `login` or
 * the DATA collector. `finishData` appends the finished `ReceivedMail` to `received()`.
 * `ReceivedMail`'s readers re-parse the stored raw data on every call with `splitHeaders` and the
 * decoding helpers.
 */
#include "support/SmtpTestServer.h"

#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSslKey>
#include <QSslSocket>

namespace {

// "=41" is read as hex 41. An '=' too near the end to carry two hex digits is dropped, and the
// characters after it are kept.
QByteArray decodeQuotedPrintable(const QByteArray &text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '=') {
            out += text[i];
        } else if (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n')) {
            // A soft break "=\r\n" skips two more characters, and "=\n" skips one.
            i += text[i + 1] == '\r' && i + 2 < text.size() && text[i + 2] == '\n' ? 2 : 1; // soft break
        } else if (i + 2 < text.size()) {
            out += char(text.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        }
    }
    return out;
}

QString decodeWords(const QString &text)
{
    // Only UTF-8 base64 words are decoded; the whitespace after a word is consumed so that
    // neighbouring words join. The search restarts from the start after each replacement.
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([^?]*)\\?=\\s*"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    QRegularExpressionMatch match;
    while ((match = word.match(out)).hasMatch())
        out.replace(match.capturedStart(), match.capturedLength(),
                    QString::fromUtf8(QByteArray::fromBase64(match.captured(1).toLatin1())));
    return out;
}

// Header block into lower-case names and unfolded values; the rest is the body.
QMap<QString, QString> splitHeaders(const QByteArray &entity, QByteArray *body)
{
    // Without a blank line, the whole entity counts as headers and the body is empty.
    qsizetype end = entity.indexOf("\r\n\r\n");
    const QByteArray block = end < 0 ? entity : entity.left(end);
    if (body)
        *body = end < 0 ? QByteArray() : entity.mid(end + 4);
    QByteArray unfolded = block;
    // A folded "Subject: a\r\n b" becomes "Subject: a b".
    unfolded.replace("\r\n ", " ").replace("\r\n\t", " ");
    QMap<QString, QString> headers;
    // Splitting on '\n' leaves '\r' at each line end; `trimmed()` removes it from the value.
    for (const QByteArray &line : unfolded.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QString name = QString::fromLatin1(line.left(colon)).trimmed().toLower();
        // For a repeated header, the first occurrence wins.
        if (!headers.contains(name))
            headers.insert(name, QString::fromUtf8(line.mid(colon + 1)).trimmed());
    }
    return headers;
}

} // namespace

QString ReceivedMail::header(const QString &name) const
{
    // The name is lower-cased, so lookups ignore case.
    return splitHeaders(data, nullptr).value(name.toLower());
}

bool ReceivedMail::hasHeader(const QString &name) const
{
    return splitHeaders(data, nullptr).contains(name.toLower());
}

QString ReceivedMail::decodedHeader(const QString &name) const
{
    return decodeWords(header(name));
}

QList<ReceivedMail::Part> ReceivedMail::parts() const
{
    // Quotes around the boundary are optional; a message with no boundary parameter has no parts.
    static const QRegularExpression boundaryParameter(QStringLiteral("boundary=\"?([^\";]+)\"?"));
    const QRegularExpressionMatch match = boundaryParameter.match(header(QStringLiteral("Content-Type")));
    if (!match.hasMatch())
        return {};
    const QByteArray boundary = "--" + match.captured(1).toLatin1();
    QList<Part> parts;
    qsizetype at = data.indexOf(boundary);
    while (at >= 0) {
        // A part's content starts after the CRLF that ends its delimiter line.
        const qsizetype start = data.indexOf("\r\n", at) + 2;
        // The part ends before the CRLF that precedes the next delimiter; that CRLF belongs to the
        // delimiter.
        const qsizetype next = data.indexOf("\r\n" + boundary, start);
        // Parsing stops at the closing "--boundary--" delimiter or when no further delimiter
        // follows.
        if (next < 0 || data.mid(at + boundary.size(), 2) == "--")
            break;
        Part part;
        QByteArray body;
        part.headers = splitHeaders(data.mid(start, next - start), &body);
        const QString encoding = part.headers.value(QStringLiteral("content-transfer-encoding")).toLower();
        // Other encodings such as 7bit or 8bit are kept as they are.
        part.body = encoding == QLatin1String("base64")             ? QByteArray::fromBase64(body)
                    : encoding == QLatin1String("quoted-printable") ? decodeQuotedPrintable(body)
                                                                    : body;
        parts << part;
        // Advances past the CRLF so that `at` points at the next delimiter.
        at = next + 2;
    }
    return parts;
}

QMap<QString, QByteArray> ReceivedMail::attachments() const
{
    static const QRegularExpression fileName(QStringLiteral("filename=\"([^\"]*)\""));
    QMap<QString, QByteArray> files;
    // Only top-level parts are searched, and only a quoted `filename` is matched.
    for (const Part &part : parts()) {
        const QRegularExpressionMatch match = fileName.match(part.headers.value(QStringLiteral("content-disposition")));
        if (match.hasMatch())
            files.insert(decodeWords(match.captured(1)), part.body);
    }
    return files;
}

QString ReceivedMail::text() const
{
    for (const Part &part : parts()) {
        // The first top-level part whose type starts with "text/" is returned, read as UTF-8.
        if (part.headers.value(QStringLiteral("content-type")).startsWith(QLatin1String("text/")))
            return QString::fromUtf8(part.body);
    }
    return {};
}

struct SmtpTestServer::Session
{
    // The three `Auth` states each wait for one base64 line.
    enum class State { Command, Data, AuthPlain, AuthLoginUser, AuthLoginPassword };

    QSslSocket *socket = nullptr;
    QByteArray pending;
    State state = State::Command;
    ReceivedMail mail;
    QString loginUser;
    QByteArray data;

    void reply(const QByteArray &line) { socket->write(line + "\r\n"); }
    bool encrypted() const { return socket->isEncrypted(); }
};

SmtpTestServer::SmtpTestServer(Options options, QObject *parent) : QTcpServer(parent), m_options(std::move(options))
{
}

bool SmtpTestServer::listen()
{
    return QTcpServer::listen(QHostAddress::LocalHost);
}

void SmtpTestServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    if (m_options.tls != Tls::None) {
        QFile certificate(m_options.certificateFile), key(m_options.keyFile);
        certificate.open(QIODevice::ReadOnly);
        key.open(QIODevice::ReadOnly);
        socket->setLocalCertificate(QSslCertificate(&certificate, QSsl::Pem));
        socket->setPrivateKey(QSslKey(&key, QSsl::Rsa, QSsl::Pem));
    }
    // The session lives as long as any of the connected lambdas holds it.
    auto session = std::make_shared<Session>();
    session->socket = socket;
    connect(socket, &QSslSocket::readyRead, this, [this, session] { serve(*session); });
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    // Clearing the pointer ends `serve`'s loop once the socket has been deleted.
    connect(socket, &QObject::destroyed, this, [session] { session->socket = nullptr; });
    if (m_options.tls == Tls::Implicit) {
        // The greeting waits until the handshake is done, so it is sent encrypted.
        connect(socket, &QSslSocket::encrypted, this, [session] { session->reply("220 test.example ESMTP ready"); });
        socket->startServerEncryption();
    } else {
        session->reply("220 test.example ESMTP ready");
    }
}

void SmtpTestServer::serve(Session &session)
{
    // `pending` keeps any partial line until its CRLF arrives, and the loop handles several lines
    // from one chunk.
    session.pending += session.socket->readAll();
    qsizetype end;
    while (session.socket && (end = session.pending.indexOf("\r\n")) >= 0) {
        const QByteArray line = session.pending.left(end);
        session.pending.remove(0, end + 2);
        if (session.state == Session::State::Data) {
            // Counts each line plus its CRLF, the final "." included, even in hang mode.
            m_dataBytes += line.size() + 2;
            // In hang mode, lines are consumed without any reply, and neither "." nor QUIT leaves
            // the Data state.
            if (m_options.hangInData)
                continue;
            if (line == ".") {
                finishData(session);
            } else {
                // Dot-stuffing is undone: "..x" is stored as ".x".
                session.data += (line.startsWith("..") ? line.mid(1) : line) + "\r\n";
            }
            continue;
        }
        // The base64 lines sent during AUTH are logged as commands too.
        m_commands << QString::fromUtf8(line);
        if (session.state == Session::State::Command)
            command(session, QString::fromUtf8(line));
        else
            login(session, QString::fromUtf8(line));
    }
}

void SmtpTestServer::command(Session &session, const QString &line)
{
    // In "MAIL FROM:<a@b>", the verb is "MAIL" and the argument is "FROM:<a@b>"; verbs are matched
    // in any case.
    const QString verb = line.section(QLatin1Char(' '), 0, 0).toUpper();
    const QString argument = line.section(QLatin1Char(' '), 1);
    const bool loginOffered = !m_options.username.isEmpty();
    if (verb == QLatin1String("EHLO") || verb == QLatin1String("HELO")) {
        session.reply("250-test.example");
        // STARTTLS is offered only before encryption; an EHLO after the handshake leaves it out.
        if (m_options.tls == Tls::StartTls && !session.encrypted())
            session.reply("250-STARTTLS");
        if (loginOffered)
            session.reply("250-AUTH PLAIN LOGIN");
        session.reply("250 8BITMIME");
    } else if (verb == QLatin1String("STARTTLS") && m_options.tls == Tls::StartTls && !session.encrypted()) {
        session.reply("220 Go ahead");
        // Plain-text bytes sent after STARTTLS are discarded instead of being read after the
        // switch.
        session.pending.clear();
        session.socket->startServerEncryption();
    } else if (verb == QLatin1String("AUTH") && loginOffered) {
        const QString mechanism = argument.section(QLatin1Char(' '), 0, 0).toUpper();
        const QString initial = argument.section(QLatin1Char(' '), 1);
        if (mechanism == QLatin1String("PLAIN")) {
            session.state = Session::State::AuthPlain;
            // "AUTH PLAIN" alone gets an empty 334 and waits for the credentials, while "AUTH
            // PLAIN <base64>" is checked at once.
            if (initial.isEmpty())
                session.reply("334 ");
            else
                login(session, initial);
        } else if (mechanism == QLatin1String("LOGIN")) {
            session.state = Session::State::AuthLoginUser;
            session.reply("334 VXNlcm5hbWU6");
        } else {
            session.reply("504 Unrecognized authentication type");
        }
    } else if (verb == QLatin1String("MAIL")) {
        // Login is required only when a username is configured; `mail.login` persists across
        // messages in the session.
        if (loginOffered && session.mail.login.isEmpty()) {
            session.reply("530 5.7.0 Authentication required");
            return;
        }
        const QString login = session.mail.login;
        // MAIL starts a fresh envelope, keeping only the login.
        session.mail = ReceivedMail{};
        session.mail.login = login;
        // The address sits between the first '<' and the next '>', so "FROM:<a@b> SIZE=10" yields
        // "a@b".
        session.mail.mailFrom = argument.section(QLatin1Char('<'), 1).section(QLatin1Char('>'), 0, 0);
        session.reply("250 OK");
    } else if (verb == QLatin1String("RCPT")) {
        const QString recipient = argument.section(QLatin1Char('<'), 1).section(QLatin1Char('>'), 0, 0);
        // Refused addresses are matched exactly, case included.
        if (m_options.refusedRecipients.contains(recipient)) {
            session.reply("550 5.1.1 No such user here");
            return;
        }
        session.mail.recipients << recipient;
        session.reply("250 OK");
    } else if (verb == QLatin1String("DATA")) {
        session.state = Session::State::Data;
        session.data.clear();
        session.reply("354 End data with <CR><LF>.<CR><LF>");
    } else if (verb == QLatin1String("RSET") || verb == QLatin1String("NOOP")) {
        session.reply("250 OK");
    } else if (verb == QLatin1String("QUIT")) {
        session.reply("221 Bye");
        // The disconnect leads to `deleteLater`, whose `destroyed` signal clears `session.socket`.
        session.socket->disconnectFromHost();
    } else {
        session.reply("502 Command not implemented");
    }
}

void SmtpTestServer::login(Session &session, const QString &line)
{
    // Every state's line is base64; bytes that fail to decode produce credentials that do not
    // match.
    const QString decoded = QString::fromUtf8(QByteArray::fromBase64(line.toLatin1()));
    QString user, password;
    switch (session.state) {
    case Session::State::AuthLoginUser:
        session.loginUser = decoded;
        session.state = Session::State::AuthLoginPassword;
        session.reply("334 UGFzc3dvcmQ6");
        return;
    case Session::State::AuthLoginPassword:
        user = session.loginUser;
        password = decoded;
        break;
    default: // PLAIN: authorisation id, user and password split by NUL
        // "\0user\0pass" gives "user" and "pass", and the authorisation id is ignored.
        user = decoded.section(QChar(0), 1, 1);
        password = decoded.section(QChar(0), 2, 2);
        break;
    }
    // Every outcome returns to the Command state.
    session.state = Session::State::Command;
    if (user == m_options.username && password == m_options.password) {
        // Recording the login lets MAIL pass and shows up as `ReceivedMail::login`.
        session.mail.login = user;
        session.reply("235 2.7.0 Authentication successful");
    } else {
        session.reply("535 5.7.8 Authentication credentials invalid");
    }
}

void SmtpTestServer::finishData(Session &session)
{
    session.state = Session::State::Command;
    // `session.mail` keeps its envelope, so a second DATA without a new MAIL reuses the sender and
    // recipients.
    session.mail.data = session.data;
    m_received << session.mail;
    session.reply("250 2.0.0 Queued");
}
