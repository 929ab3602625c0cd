/*
 * Drives the PBX over one socket of JSON lines. Each operation writes a numbered request through
 * call() and blocks in waitForReadyRead until readLines and takeLine find the reply with that
 * number or the deadline passes. Events read in the meantime go through keep into a queue, and
 * deliverEvents hands them out later from the event loop, so no signal fires inside an operation.
 * Operations do nothing until Connect succeeds. A link lost while logged in, or a request left
 * unanswered, goes through dropLink and becomes a Disconnected signal queued behind the events
 * already kept.
 */
#include "platform/callcontrol/NetworkCallControl.h"

#include "platform/callcontrol/ProtocolCodec.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <utility>

namespace {
Q_LOGGING_CATEGORY(pbxLink, "orbelo.pbx")

QString text(const QJsonObject &args, const char *name)
{
    // A missing or non-string argument gives an empty string.
    return args.value(QLatin1String(name)).toString();
}

int number(const QJsonObject &args, const char *name)
{
    // A missing or non-numeric argument gives 0.
    return args.value(QLatin1String(name)).toInt();
}

// The key's character code, as the component reports digits.
qint16 digitCode(const QString &digit)
{
    // Only the first character counts: "7" gives 55 and "#" gives 35. An empty digit gives 0.
    return digit.isEmpty() ? qint16(0) : qint16(digit.at(0).unicode());
}
} // namespace

NetworkCallControl::NetworkCallControl(QObject *parent) : CallControl(parent) {}

NetworkCallControl::~NetworkCallControl()
{
    // Closes without queuing Disconnected, since only dropLink reports a loss.
    closeLink();
}

// ---- The link

bool NetworkCallControl::openLink(const QString &server, quint16 port, QDeadlineTimer deadline)
{
    // Called only from Connect, right after closeLink, so no earlier socket is left.
    m_socket = new QSslSocket(this);
    connect(m_socket, &QSslSocket::readyRead, this, &NetworkCallControl::readLines);
    connect(m_socket, &QSslSocket::disconnected, this, &NetworkCallControl::onLinkLost);
    // Requests wait for their replies: small lines must not sit in the send buffer.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // The mode is whatever SetSecureConnection last set, read here at connect time.
    if (!m_secure) {
        m_socket->connectToHost(server, port);
        // Plain TCP succeeds once the connection stands, within what is left of the deadline.
        return m_socket->waitForConnected(int(deadline.remainingTime()));
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Extra authorities are added to the system's; an empty path keeps only the system's.
    if (!m_caFile.isEmpty())
        configuration.addCaCertificates(m_caFile, QSsl::Pem);
    // The handshake fails unless the server's certificate verifies against these authorities and
    // matches the host name.
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    m_socket->setSslConfiguration(configuration);
    m_socket->connectToHostEncrypted(server, port);
    // Waits for the connection and the handshake together, so the one deadline bounds both.
    return m_socket->waitForEncrypted(int(deadline.remainingTime()));
}

void NetworkCallControl::closeLink()
{
    if (!m_socket)
        return;
    // Stays set while the socket is torn down, so onLinkLost reports no loss if abort still
    // reaches it.
    m_closing = true;
    // Removes every connection to this object before abort, which could otherwise emit
    // disconnected into onLinkLost.
    m_socket->disconnect(this);
    m_socket->abort();
    // Uses deleteLater rather than delete because closeLink can run inside readLines, a slot of
    // this socket's own readyRead.
    m_socket->deleteLater();
    m_socket = nullptr;
    m_closing = false;
    // A closed link is never logged in. Resetting m_reply drops any reply already read for a
    // request that is still waiting.
    m_loggedIn = false;
    m_reply.reset();
}

void NetworkCallControl::dropLink(const QString &why)
{
    qCWarning(pbxLink).noquote() << why;
    // Read before closeLink, which clears it.
    const bool wasLoggedIn = m_loggedIn;
    closeLink();
    // The loss is queued, not emitted, so Disconnected reaches handlers from the event loop after
    // the events kept before it.
    if (wasLoggedIn) // a login that fails is Connect's result
        keep({{}, /*linkLost=*/true});
}

void NetworkCallControl::onLinkLost()
{
    // Only a link that was logged in can be lost; a refused login is reported by Connect's result.
    if (m_closing || !m_loggedIn)
        return;
    dropLink(QStringLiteral("The PBX closed the connection."));
}

std::optional<QJsonValue> NetworkCallControl::call(const QString &op, const QJsonObject &args)
{
    // Every operation except Login waits m_replyTimeoutMs, counted afresh for each request.
    return call(op, args, QDeadlineTimer(m_replyTimeoutMs));
}

std::optional<QJsonValue> NetworkCallControl::call(const QString &op, const QJsonObject &args,
                                                   QDeadlineTimer deadline)
{
    // With no link, or a socket not yet or no longer connected, this fails at once without
    // sending.
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return std::nullopt;
    // Numbers start at 1, leaving 0 free to mean that no reply is awaited.
    const qint64 seq = ++m_lastSeq;
    m_awaitedSeq = seq;
    // Clears any leftover reply so that only a line read from now on can answer.
    m_reply.reset();
    m_socket->write(ProtocolCodec::encode(ProtocolCodec::request(seq, op, args)));
    // flush pushes the request out now, since the loop below only reads.
    m_socket->flush();
    // Each waitForReadyRead runs readLines synchronously. That may set m_reply, or drop the link
    // and null m_socket. The loop ends on a reply, a closed socket or the deadline.
    while (m_socket && !m_reply && m_socket->state() == QAbstractSocket::ConnectedState && !deadline.hasExpired())
        m_socket->waitForReadyRead(int(deadline.remainingTime()));
    // From here on, a late reply with this number is dropped by takeLine.
    m_awaitedSeq = 0;
    const std::optional<QJsonObject> reply = std::exchange(m_reply, std::nullopt);
    // No reply means the deadline passed, the socket closed, or readLines dropped the link.
    if (!reply) {
        // A PBX that leaves a request unanswered is gone or hung: dropping the link makes the next
        // operations fail at once instead of freezing the window once more each.
        if (m_socket && m_loggedIn)
            dropLink(QStringLiteral("The PBX did not answer %1 within %2 ms; the connection is dropped.")
                         .arg(op)
                         .arg(m_replyTimeoutMs));
        return std::nullopt;
    }
    // A refusal ("ok" false) fails this one operation but keeps the link.
    if (!reply->value(QStringLiteral("ok")).toBool())
        return std::nullopt;
    // A reply without "result" gives an undefined value, which callers' toBool or toString turn
    // into false or an empty string.
    return reply->value(QStringLiteral("result"));
}

void NetworkCallControl::readLines()
{
    // A line that grows past the bound is no message of the protocol: nothing of it is kept.
    const auto dropOverlongLine = [this] {
        dropLink(QStringLiteral("The PBX sent a line longer than %1 bytes; the connection is dropped.")
                     .arg(MaxLineBytes));
    };
    // Takes every complete buffered line; m_socket goes null once a line has dropped the link.
    while (m_socket && m_socket->canReadLine()) {
        const QByteArray line = m_socket->readLine(MaxLineBytes + 1); // gives one byte less than asked
        // With the 64 KiB bound, a line of 65536 bytes including LF passes. A line of 65537 bytes
        // is read as 65536 bytes without LF and drops the link.
        if (!line.endsWith('\n'))
            return dropOverlongLine();
        takeLine(line);
    }
    // No complete line is left here, so MaxLineBytes or more buffered bytes are an unfinished line
    // already past the bound.
    if (m_socket && m_socket->bytesAvailable() >= MaxLineBytes)
        dropOverlongLine();
}

void NetworkCallControl::takeLine(const QByteArray &line)
{
    // A line that is no JSON object is skipped without dropping the link.
    const std::optional<QJsonObject> message = ProtocolCodec::decode(line);
    if (!message)
        return;
    // A message naming an event is kept for later even while a request waits. Any other message
    // counts only as the reply to the awaited number.
    if (message->contains(QStringLiteral("event")))
        keep({*message});
    else if (m_awaitedSeq != 0 && message->value(QStringLiteral("seq")).toInteger() == m_awaitedSeq)
        m_reply = *message;
}

// ---- Events: always from the event loop, never inside an operation

void NetworkCallControl::keep(const Incoming &incoming)
{
    // Events queue in arrival order, and a lost link queues behind them.
    m_events.enqueue(incoming);
    // At most one delivery is posted at a time, and it drains everything queued by the time it
    // runs.
    if (m_deliveryPosted)
        return;
    m_deliveryPosted = true;
    // Queued, so handlers run from the event loop and never inside call() or readLines.
    QMetaObject::invokeMethod(this, &NetworkCallControl::deliverEvents, Qt::QueuedConnection);
}

void NetworkCallControl::deliverEvents()
{
    // Cleared first, so events kept during this delivery post another one.
    m_deliveryPosted = false;
    // A delivery under way (its handler is in a box) takes what is left once the box closes.
    if (m_deliveryDepth >= MaxNestedDeliveries)
        return;
    // A handler may delete this object; the guard lets the loop stop without touching members.
    const QPointer<NetworkCallControl> alive(this);
    ++m_deliveryDepth;
    while (!m_events.isEmpty()) {
        // A handler that opens a box spins an event loop, where a posted deliverEvents runs nested
        // and takes over the queue. Depth counts these levels, so a fourth nested call returns at
        // once and leaves the events queued.
        emitEvent(m_events.dequeue());
        if (!alive)
            return; // a handler deleted the component
    }
    --m_deliveryDepth;
}

void NetworkCallControl::emitEvent(const Incoming &incoming)
{
    // The loss carries no message and becomes Disconnected alone.
    if (incoming.linkLost) {
        emit Disconnected();
        return;
    }
    const QString name = incoming.event.value(QStringLiteral("event")).toString();
    // Missing args give an empty object, so every field falls back to empty text, 0 or false. An
    // unknown event name emits nothing.
    const QJsonObject args = incoming.event.value(QStringLiteral("args")).toObject();
    if (name == QLatin1String("CallStateChanged"))
        emit CallStateChanged(text(args, "callId"), number(args, "state"));
    else if (name == QLatin1String("PlayFinished"))
        emit PlayFinished(text(args, "callId"));
    else if (name == QLatin1String("DtmfReceived"))
        emit DtmfReceived(text(args, "callId"), digitCode(text(args, "digit")));
    else if (name == QLatin1String("RequestFailed"))
        emit RequestFailed(text(args, "text"), number(args, "code"), text(args, "failureText"));
    else if (name == QLatin1String("CallArrived"))
        emit CallArrived(text(args, "callId"), text(args, "caller"), text(args, "text1"), text(args, "text2"));
    else if (name == QLatin1String("MailArrived"))
        emit MailArrived(text(args, "text"), text(args, "caller"), text(args, "time"), number(args, "duration"),
                         number(args, "id"));
    else if (name == QLatin1String("SubscriptionConfirmed"))
        emit SubscriptionConfirmed(text(args, "subscrID"), args.value(QStringLiteral("confirmed")).toBool(),
                                   number(args, "errorCode"));
    else if (name == QLatin1String("CdrReceived"))
        emit CdrReceived(ProtocolCodec::cdrFromJson(args));
    else if (name == QLatin1String("DialogChanged"))
        emit DialogChanged(ProtocolCodec::dialogFromJson(args));
}

// ---- Operations

bool NetworkCallControl::Connect(const QString &server, quint16 port, qint32 timeoutSeconds, const QString &user,
                                 const QString &password)
{
    // Any earlier link is closed first, silently, so reconnecting does not report Disconnected.
    closeLink();
    // Zero or negative means the default: 0 gives 10 seconds, a deadline of 10000 ms.
    const int seconds = timeoutSeconds > 0 ? timeoutSeconds : DefaultConnectTimeoutSeconds;
    // The one deadline covers connecting, the handshake and the login together.
    const QDeadlineTimer deadline(qint64(seconds) * 1000);
    if (!openLink(server, port, deadline)) {
        // closeLink here frees the socket that failed to connect.
        closeLink();
        return false;
    }
    // Login waits on what is left of that deadline, not on the reply timeout. m_loggedIn is still
    // false, so an unanswered login is not reported as a lost link.
    const std::optional<QJsonValue> loggedIn =
        call(QStringLiteral("Login"), {{QStringLiteral("user"), user}, {QStringLiteral("password"), password}},
             deadline);
    // An unanswered or refused login fails the connect, and so does a reply whose result is not
    // true.
    if (!loggedIn || !loggedIn->toBool()) {
        closeLink();
        return false;
    }
    // Only from here on can a lost link or an unanswered request raise Disconnected.
    m_loggedIn = true;
    return true;
}

void NetworkCallControl::Disconnect()
{
    // A logout is no lost link, whether the PBX closes at once or does not answer at all.
    m_loggedIn = false;
    // The Logout reply, or the lack of one, is ignored; with no link the call fails at once.
    call(QStringLiteral("Logout"));
    closeLink();
}

QString NetworkCallControl::CreateCall(const QString &caller, const QString &callee, const QString &displayName)
{
    // The PBX's call id, or "0" when the request fails.
    return call(QStringLiteral("CreateCall"), {{QStringLiteral("caller"), caller},
                                               {QStringLiteral("callee"), callee},
                                               {QStringLiteral("displayName"), displayName}})
        .value_or(QStringLiteral("0"))
        .toString();
}

bool NetworkCallControl::CloseCall(const QString &callId)
{
    // False when refused, unanswered or not connected.
    return call(QStringLiteral("CloseCall"), {{QStringLiteral("callId"), callId}}).value_or(false).toBool();
}

void NetworkCallControl::TransferCall(const QString &callId, const QString &target)
{
    // Operations without a result send their request and ignore the outcome.
    call(QStringLiteral("TransferCall"), {{QStringLiteral("callId"), callId}, {QStringLiteral("target"), target}});
}

void NetworkCallControl::JoinCalls(const QString &callId1, const QString &callId2)
{
    call(QStringLiteral("JoinCalls"), {{QStringLiteral("callId1"), callId1}, {QStringLiteral("callId2"), callId2}});
}

void NetworkCallControl::UnjoinCalls(const QString &callId1, const QString &callId2)
{
    call(QStringLiteral("UnjoinCalls"), {{QStringLiteral("callId1"), callId1}, {QStringLiteral("callId2"), callId2}});
}

bool NetworkCallControl::PlayFile(const QString &callId, const QString &fileName, qint16 count)
{
    return call(QStringLiteral("PlayFile"), {{QStringLiteral("callId"), callId},
                                             {QStringLiteral("fileName"), fileName},
                                             {QStringLiteral("count"), count}})
        .value_or(false)
        .toBool();
}

void NetworkCallControl::SetDtmfDetection(const QString &callId, bool on)
{
    call(QStringLiteral("SetDtmfDetection"), {{QStringLiteral("callId"), callId}, {QStringLiteral("on"), on}});
}

bool NetworkCallControl::SetIncomingCallHandling(const QString &extension, bool on)
{
    return call(QStringLiteral("SetIncomingCallHandling"),
                {{QStringLiteral("extension"), extension}, {QStringLiteral("on"), on}})
        .value_or(false)
        .toBool();
}

void NetworkCallControl::AnswerCall(const QString &callId, const QString &text1, const QString &text2, bool flag)
{
    call(QStringLiteral("AnswerCall"), {{QStringLiteral("callId"), callId},
                                        {QStringLiteral("text1"), text1},
                                        {QStringLiteral("text2"), text2},
                                        {QStringLiteral("flag"), flag}});
}

void NetworkCallControl::UnsubscribeCdrs(const QString &subscriptionId)
{
    call(QStringLiteral("UnsubscribeCdrs"), {{QStringLiteral("subscriptionId"), subscriptionId}});
}

void NetworkCallControl::Inject(const QString &callId, const QString &text)
{
    call(QStringLiteral("Inject"), {{QStringLiteral("callId"), callId}, {QStringLiteral("text"), text}});
}

QString NetworkCallControl::SubscribeCdrs()
{
    // An empty id when the subscription fails.
    return call(QStringLiteral("SubscribeCdrs")).value_or(QString()).toString();
}

void NetworkCallControl::SetSecureConnection(bool secure)
{
    // Takes effect at the next Connect, where openLink reads it.
    m_secure = secure;
}

QString NetworkCallControl::SubscribeDialogs(const QString &extension)
{
    return call(QStringLiteral("SubscribeDialogs"), {{QStringLiteral("extension"), extension}})
        .value_or(QString())
        .toString();
}

void NetworkCallControl::GetSystemInfo(QString &uniqueId, QString &softwareVersion)
{
    // A failed request leaves both outputs empty.
    const QJsonObject info = call(QStringLiteral("GetSystemInfo")).value_or(QJsonObject()).toObject();
    uniqueId = info.value(QStringLiteral("uniqueId")).toString();
    softwareVersion = info.value(QStringLiteral("softwareVersion")).toString();
}
