/*
 * Plays the PBX side of the call-control protocol. listen() accepts plain or TLS connections and
 * turns each into a PbxClientSession, numbered from 1. The sessions pass requests to handle(),
 * while the console calls arrive(), answer(), hangUp(), sendDigits() and the setters. Calls live
 * in m_calls by id. setState() tells the owning session of each change and sends dialog notices to
 * sessions subscribed to the extension; endCall() sends the call's CDRs before removing it. Most
 * requests that change a call reply first and change its state from a zero-delay timer, so the
 * program gets the reply before the events.
 */
#include "pbxsim/pbx/SimulatedPbx.h"

#include "platform/callcontrol/CallControl.h"
#include "pbxsim/pbx/PbxClientSession.h"
#include "platform/callcontrol/ProtocolCodec.h"

#include <QDateTime>
#include <QSslServer>
#include <QTcpServer>
#include <QTimer>

namespace {
QString argument(const QJsonObject &args, const char *name)
{
    // A missing or non-string argument reads as an empty string.
    return args.value(QLatin1String(name)).toString();
}

// "pbx:11", "tel:11" and "sip:11@host" all reach extension 11.
QString extensionOf(const QString &callee)
{
    // With no colon the whole string is kept, so "11" stays "11".
    QString extension = callee.section(QLatin1Char(':'), -1);
    return extension.section(QLatin1Char('@'), 0, 0);
}

qint64 nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

SimulatedPbx::Outcome refused(const QString &error)
{
    return {false, QJsonValue(), error};
}

SimulatedPbx::Outcome noCall(const QString &callId)
{
    return refused(QStringLiteral("no call ") + callId);
}
} // namespace

SimulatedPbx::SimulatedPbx(QObject *parent) : QObject(parent) {}

SimulatedPbx::~SimulatedPbx() = default;

bool SimulatedPbx::listen(const QString &address, quint16 port, const QSslCertificate &certificate,
                          const QSslKey &key)
{
    // A null certificate means plain TCP; otherwise the server uses TLS with this certificate and
    // key and asks the client for no certificate.
    if (certificate.isNull()) {
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, [this] { acceptLinks(m_server); });
    } else {
        auto *server = new QSslServer(this);
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(certificate);
        configuration.setPrivateKey(key);
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(configuration);
        // Sockets are handed out once encrypted.
        connect(server, &QSslServer::pendingConnectionAvailable, this, [this, server] { acceptLinks(server); });
        m_server = server;
    }
    // An address that QHostAddress cannot parse makes the listen fail.
    return m_server->listen(QHostAddress(address), port);
}

quint16 SimulatedPbx::port() const
{
    // 0 until listen() has created a server.
    return m_server ? m_server->serverPort() : 0;
}

void SimulatedPbx::acceptLinks(QTcpServer *server)
{
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        // m_sessions never shrinks, since a closed session only leaves a null pointer in it, so
        // each session gets a number that no other has had.
        auto *session = new PbxClientSession(*this, socket, int(m_sessions.size()) + 1);
        m_sessions.append(session);
        // Each session is deleted once its connection ends.
        connect(session, &PbxClientSession::closed, session, &QObject::deleteLater);
        emit report({{QStringLiteral("report"), QStringLiteral("link")}, {QStringLiteral("session"), session->number()}});
    }
}

void SimulatedPbx::setSystemInfo(const QString &uniqueId, const QString &version)
{
    m_uniqueId = uniqueId;
    m_version = version;
}

void SimulatedPbx::setBehaviour(const QString &extension, ExtensionBehaviour behaviour)
{
    m_behaviours.insert(extension, behaviour);
    // The ids are collected first because followBehaviour() may end a call and remove it from
    // m_calls while the loop is still walking it.
    QStringList ringing;
    for (const Call &call : std::as_const(m_calls)) {
        // Only calls placed by a program that are still ringing follow the new behaviour at once;
        // incoming calls are not affected.
        if (!call.incoming && call.extension == extension && call.state == CallControl::Ringing)
            ringing << call.id;
    }
    for (const QString &id : std::as_const(ringing))
        followBehaviour(id);
}

bool SimulatedPbx::checkLogin(const QString &user, const QString &password) const
{
    const auto account = m_accounts.constFind(user);
    // An unknown user is refused.
    return account != m_accounts.cend() && *account == password;
}

void SimulatedPbx::dropLinks()
{
    // Only live sessions are closed; each is then deleted when its connection reports that it
    // ended.
    for (const QPointer<PbxClientSession> &session : std::as_const(m_sessions)) {
        if (session)
            session->close();
    }
}

// ---- Calls

SimulatedPbx::Call *SimulatedPbx::find(const QString &callId)
{
    const auto call = m_calls.find(callId);
    // The pointer is only good until m_calls next changes, which is why callers look a call up
    // again after each step that can remove one.
    return call == m_calls.end() ? nullptr : &*call;
}

QString SimulatedPbx::newCallId()
{
    // Increments before use, so ids are never reused while the PBX runs.
    return QString::number(++m_nextCallId);
}

std::optional<QString> SimulatedPbx::arrive(const QString &extension, const QString &caller)
{
    // Sessions are tried in the order they connected, and only the first one watching the
    // extension gets the call.
    for (const QPointer<PbxClientSession> &session : std::as_const(m_sessions)) {
        if (!session || !session->watchedExtensions.contains(extension))
            continue;
        Call call;
        call.id = newCallId();
        call.owner = session;
        call.incoming = true;
        call.caller = caller;
        call.extension = extension;
        call.startedAt = nowSeconds();
        m_calls.insert(call.id, call);
        session->sendEvent(QStringLiteral("CallArrived"), {{QStringLiteral("callId"), call.id},
                                                           {QStringLiteral("caller"), caller},
                                                           {QStringLiteral("text1"), QString()},
                                                           {QStringLiteral("text2"), QString()}});
        return call.id;
    }
    return std::nullopt;
}

SimulatedPbx::Outcome SimulatedPbx::answer(const QString &callId)
{
    Call *call = find(callId);
    if (!call)
        return noCall(callId);
    // Only a call placed by a program can be answered here, and only while it is ringing.
    if (call->incoming || call->state != CallControl::Ringing)
        return refused(QStringLiteral("call %1 is not ringing at an extension").arg(callId));
    setState(callId, CallControl::Connected);
    return {};
}

SimulatedPbx::Outcome SimulatedPbx::hangUp(const QString &callId)
{
    if (!find(callId))
        return noCall(callId);
    // Ending one side of a join also ends its partner, through endCall().
    endCall(callId, CallControl::Closed);
    return {};
}

SimulatedPbx::Outcome SimulatedPbx::sendDigits(const QString &callId, const QString &digits)
{
    Call *call = find(callId);
    if (!call)
        return noCall(callId);
    if (!call->dtmf || !call->owner)
        return refused(QStringLiteral("call %1 does not listen for digits").arg(callId));
    // One DtmfReceived event per character: "12#" sends three.
    for (const QChar digit : digits)
        call->owner->sendEvent(QStringLiteral("DtmfReceived"),
                               {{QStringLiteral("callId"), callId}, {QStringLiteral("digit"), QString(digit)}});
    return {};
}

void SimulatedPbx::followBehaviour(const QString &callId)
{
    Call *call = find(callId);
    if (!call || call->incoming || call->state != CallControl::Ringing)
        return;
    // Stops an answer that was already scheduled, so a changed behaviour does not leave the old
    // delay running.
    stopTimer(call->answering);
    const ExtensionBehaviour behaviour = m_behaviours.value(call->extension);
    switch (behaviour.kind) {
    case ExtensionBehaviour::Answer: {
        auto *answering = new QTimer(this);
        answering->setSingleShot(true);
        connect(answering, &QTimer::timeout, this, [this, callId, answering] {
            answering->deleteLater();
            answer(callId);
        });
        // When the timer fires, the call goes through answer(), which refuses it if it has ended
        // or stopped ringing since.
        answering->start(behaviour.answerAfterMs);
        call->answering = answering;
        break;
    }
    case ExtensionBehaviour::Refuse: endCall(callId, CallControl::Closed); break;
    case ExtensionBehaviour::Fail: endCall(callId, CallControl::Error); break;
    case ExtensionBehaviour::Ring:
    case ExtensionBehaviour::Unreachable: // reached already: it goes on ringing
        break;
    }
}

void SimulatedPbx::setState(const QString &callId, int state)
{
    Call *call = find(callId);
    if (!call)
        return;
    call->state = state;
    // Only the first connect sets connectedAt, so later state changes do not restart the duration.
    if (state == CallControl::Connected && call->connectedAt == 0)
        call->connectedAt = nowSeconds();
    if (call->owner)
        call->owner->sendEvent(QStringLiteral("CallStateChanged"),
                               {{QStringLiteral("callId"), callId}, {QStringLiteral("state"), state}});
    sendDialog(*call);
}

void SimulatedPbx::endCall(const QString &callId, int state)
{
    Call *call = find(callId);
    if (!call)
        return;
    stopTimer(call->playback);
    stopTimer(call->answering);
    // Copied because the call is removed before its partner is ended.
    const QString partner = call->partner;
    setState(callId, state);
    // Sent while the call is still in m_calls; setState() removes nothing, so the lookup finds it.
    sendCdr(*find(callId));
    m_calls.remove(callId);
    // A hang-up on either side of a join ends both.
    if (!partner.isEmpty() && find(partner)) {
        // Cleared before the partner is ended, so its own endCall() has no partner left to follow.
        find(partner)->partner.clear();
        endCall(partner, CallControl::Closed);
    }
}

void SimulatedPbx::stopTimer(QPointer<QTimer> &timer)
{
    if (timer)
        timer->deleteLater();
    timer = nullptr;
}

void SimulatedPbx::sendCdr(const Call &call)
{
    if (!call.owner)
        return;
    // One CdrReceived event goes out per CDR subscription of the owner; a call whose owner is gone
    // gets none.
    for (const QString &subscription : std::as_const(call.owner->cdrSubscriptions)) {
        CdrRecord cdr;
        cdr.subscrID = subscription;
        cdr.fileType = call.connectedAt ? 1 : 2;
        cdr.callStartTime = qint32(call.startedAt);
        // Counted from the connect: connected at second 100 and ended at 130 gives 30, and a call
        // that never connected gives 0.
        cdr.callDuration = call.connectedAt ? qint32(nowSeconds() - call.connectedAt) : 0;
        cdr.calledUser = call.extension;
        cdr.callerUser = call.incoming ? call.caller : QStringLiteral("00");
        cdr.callGUID = call.id;
        cdr.rtpRxCodec = cdr.rtpTxCodec = QStringLiteral("PCMA");
        call.owner->sendEvent(QStringLiteral("CdrReceived"), ProtocolCodec::toJson(cdr));
    }
}

void SimulatedPbx::sendDialog(const Call &call)
{
    static const QHash<int, qint16> dialogStates{{CallControl::Trying, 0}, {CallControl::Ringing, 2},
                                                 {CallControl::Connected, 4}, {CallControl::Closed, 3},
                                                 {CallControl::Error, 3}};
    // Only states listed in dialogStates produce a notice.
    if (!dialogStates.contains(call.state))
        return;
    // Every session with a subscription for the call's extension is told, not only the call's
    // owner.
    for (const QPointer<PbxClientSession> &session : std::as_const(m_sessions)) {
        if (!session)
            continue;
        for (auto subscription = session->dialogSubscriptions.cbegin();
             subscription != session->dialogSubscriptions.cend(); ++subscription) {
            if (subscription.value() != call.extension)
                continue;
            DialogInfo dialog;
            dialog.subscrID = subscription.key();
            dialog.callID = call.id;
            dialog.direction = call.incoming ? 0 : 1;
            dialog.dialogState = dialogStates.value(call.state);
            dialog.stateEvent = call.state == CallControl::Error ? 5 : 3;
            // -1 marks a call that has not connected.
            dialog.duration = call.connectedAt ? qint32(nowSeconds() - call.connectedAt) : -1;
            dialog.callState = 2;
            dialog.localName = call.extension;
            dialog.remoteName = call.caller;
            session->sendEvent(QStringLiteral("DialogChanged"), ProtocolCodec::toJson(dialog));
        }
    }
}

// ---- Requests

SimulatedPbx::Outcome SimulatedPbx::handle(PbxClientSession &session, const QString &op, const QJsonObject &args)
{
    if (op == QLatin1String("CreateCall"))
        return createCall(session, args);
    if (op == QLatin1String("CloseCall"))
        return closeCall(args);
    if (op == QLatin1String("JoinCalls"))
        return joinCalls(args, true);
    if (op == QLatin1String("UnjoinCalls"))
        return joinCalls(args, false);
    if (op == QLatin1String("PlayFile"))
        return playFile(args);
    if (op == QLatin1String("AnswerCall"))
        return answerCall(args);
    if (op == QLatin1String("TransferCall"))
        return transferCall(args);
    if (op == QLatin1String("SetDtmfDetection"))
        return setDtmfDetection(args);
    if (op == QLatin1String("SetIncomingCallHandling"))
        return setIncomingCallHandling(session, args);
    if (op == QLatin1String("SubscribeCdrs"))
        return subscribeCdrs(session);
    if (op == QLatin1String("UnsubscribeCdrs")) {
        // Succeeds even for an id this session never had.
        session.cdrSubscriptions.remove(argument(args, "subscriptionId"));
        return {};
    }
    if (op == QLatin1String("SubscribeDialogs"))
        return subscribeDialogs(session, args);
    if (op == QLatin1String("GetSystemInfo"))
        return {true, QJsonObject{{QStringLiteral("uniqueId"), m_uniqueId}, {QStringLiteral("softwareVersion"), m_version}}, {}};
    if (op == QLatin1String("Inject"))
        return find(argument(args, "callId")) ? Outcome() : refused(QStringLiteral("no such call"));
    // An unknown op is refused, and the session follows the refusal with a RequestFailed event.
    return refused(QStringLiteral("unknown request"));
}

SimulatedPbx::Outcome SimulatedPbx::setIncomingCallHandling(PbxClientSession &session, const QJsonObject &args)
{
    const QString extension = argument(args, "extension");
    // A missing "on" counts as off.
    if (args.value(QStringLiteral("on")).toBool())
        session.watchedExtensions.insert(extension);
    else
        session.watchedExtensions.remove(extension);
    return {};
}

SimulatedPbx::Outcome SimulatedPbx::subscribeCdrs(PbxClientSession &session)
{
    // One counter serves CDR and dialog subscriptions, so ids such as "cdr-1" and "dialog-2" never
    // repeat across the two kinds.
    const QString id = QStringLiteral("cdr-") + QString::number(++m_nextSubscription);
    session.cdrSubscriptions.insert(id);
    // Deferred so the confirmation follows the reply; with the session as context, it is dropped
    // if the session is deleted first.
    QTimer::singleShot(0, &session, [&session, id] {
        session.sendEvent(QStringLiteral("SubscriptionConfirmed"), {{QStringLiteral("subscrID"), id},
                                                                    {QStringLiteral("confirmed"), true},
                                                                    {QStringLiteral("errorCode"), 0}});
    });
    return {true, id, {}};
}

SimulatedPbx::Outcome SimulatedPbx::subscribeDialogs(PbxClientSession &session, const QJsonObject &args)
{
    const QString id = QStringLiteral("dialog-") + QString::number(++m_nextSubscription);
    session.dialogSubscriptions.insert(id, argument(args, "extension"));
    return {true, id, {}};
}

SimulatedPbx::Outcome SimulatedPbx::createCall(PbxClientSession &session, const QJsonObject &args)
{
    const QString extension = extensionOf(argument(args, "callee"));
    const ExtensionBehaviour behaviour = m_behaviours.value(extension);
    // An unreachable extension gets a successful reply with id "0", and no call is recorded for
    // it.
    if (behaviour.kind == ExtensionBehaviour::Unreachable)
        return {true, QStringLiteral("0"), {}};
    Call call;
    call.id = newCallId();
    call.owner = &session;
    call.caller = argument(args, "caller");
    call.extension = extension;
    call.startedAt = nowSeconds();
    m_calls.insert(call.id, call);

    // The states follow the reply, as they would from a real PBX.
    const QString id = call.id;
    QTimer::singleShot(0, this, [this, id, extension] {
        // Looked up again here, so a behaviour set between the reply and this moment still counts.
        const ExtensionBehaviour::Kind kind = m_behaviours.value(extension).kind;
        // Example: with refuse set, the owner sees Trying and then Closed; with fail, it sees only
        // Error.
        if (kind == ExtensionBehaviour::Fail) {
            endCall(id, CallControl::Error);
            return;
        }
        setState(id, CallControl::Trying);
        if (kind == ExtensionBehaviour::Refuse) {
            endCall(id, CallControl::Closed);
            return;
        }
        setState(id, CallControl::Ringing);
        followBehaviour(id);
    });
    return {true, id, {}};
}

SimulatedPbx::Outcome SimulatedPbx::closeCall(const QJsonObject &args)
{
    const QString id = argument(args, "callId");
    // An unknown call is not refused: the reply succeeds with the result false.
    if (!find(id))
        return {true, false, {}};
    // Ended after the reply, so the result true arrives before the Closed event.
    QTimer::singleShot(0, this, [this, id] { endCall(id, CallControl::Closed); });
    return {true, true, {}};
}

SimulatedPbx::Outcome SimulatedPbx::joinCalls(const QJsonObject &args, bool join)
{
    const QString first = argument(args, "callId1");
    const QString second = argument(args, "callId2");
    Call *one = find(first);
    Call *two = find(second);
    if (!one || !two)
        return refused(QStringLiteral("no such call"));
    if (join) {
        // Joined calls stop playing, and their pending PlayFinished is never sent.
        stopTimer(one->playback);
        stopTimer(two->playback);
    }
    // Partners change at once, so a hang-up right after the reply already ends both calls; only
    // the state events wait.
    one->partner = join ? second : QString();
    two->partner = join ? first : QString();
    const int state = join ? CallControl::Joined : CallControl::Unjoined;
    QTimer::singleShot(0, this, [this, first, second, state] {
        setState(first, state);
        setState(second, state);
    });
    return {};
}

SimulatedPbx::Outcome SimulatedPbx::playFile(const QJsonObject &args)
{
    const QString id = argument(args, "callId");
    Call *call = find(id);
    // As with CloseCall, an unknown call gives a successful reply with the result false.
    if (!call)
        return {true, false, {}};
    stopTimer(call->playback);
    const QString file = argument(args, "fileName");
    // An empty file name only stops the current playback, and no PlayFinished is sent.
    if (file.isEmpty())
        return {};
    // Plays at least once; with playtime 2000 and count 3, the timer runs 6000 ms.
    const int count = qMax(1, args.value(QStringLiteral("count")).toInt());
    auto *playback = new QTimer(this);
    playback->setSingleShot(true);
    connect(playback, &QTimer::timeout, this, [this, id, playback] {
        playback->deleteLater();
        Call *call = find(id);
        // A timer that was replaced or stopped after it started finds another pointer, or none, in
        // the call and sends nothing.
        if (!call || call->playback != playback)
            return;
        call->playback = nullptr;
        if (call->owner)
            call->owner->sendEvent(QStringLiteral("PlayFinished"), {{QStringLiteral("callId"), id}});
    });
    playback->start(m_playMs * count);
    call->playback = playback;
    return {};
}

SimulatedPbx::Outcome SimulatedPbx::answerCall(const QJsonObject &args)
{
    const QString id = argument(args, "callId");
    Call *call = find(id);
    // Only calls that arrived from outside can be answered by the program.
    if (!call || !call->incoming)
        return refused(QStringLiteral("no such call"));
    QTimer::singleShot(0, this, [this, id] { setState(id, CallControl::Connected); });
    return {};
}

SimulatedPbx::Outcome SimulatedPbx::transferCall(const QJsonObject &args)
{
    const QString id = argument(args, "callId");
    if (!find(id))
        return refused(QStringLiteral("no such call"));
    // The call goes on elsewhere: for the program it is over.
    QTimer::singleShot(0, this, [this, id] { endCall(id, CallControl::Closed); });
    return {};
}

SimulatedPbx::Outcome SimulatedPbx::setDtmfDetection(const QJsonObject &args)
{
    Call *call = find(argument(args, "callId"));
    if (!call)
        return refused(QStringLiteral("no such call"));
    // A missing "on" turns detection off.
    call->dtmf = args.value(QStringLiteral("on")).toBool();
    return {};
}
