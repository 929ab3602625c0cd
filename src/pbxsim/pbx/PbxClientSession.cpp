/*
 * Serves one connection to the simulated PBX. Each complete line is decoded as a request, reported
 * through the PBX's report signal with the password taken out, and then answered. Login and Logout
 * are handled here. Every other request needs a login and goes to SimulatedPbx::handle(), whose
 * outcome becomes a reply or a refusal. Events reach the program through sendEvent(), which the
 * PBX calls for calls and subscriptions.
 */
#include "pbxsim/pbx/PbxClientSession.h"

#include "platform/callcontrol/ProtocolCodec.h"
#include "pbxsim/pbx/SimulatedPbx.h"

#include <QTcpSocket>

namespace {
// The request as the report shows it: the password never leaves the PBX.
QJsonObject reportable(const QJsonObject &request, int session)
{
    QJsonObject args = request.value(QStringLiteral("args")).toObject();
    args.remove(QStringLiteral("password"));
    return {{QStringLiteral("report"), QStringLiteral("request")},
            {QStringLiteral("session"), session},
            {QStringLiteral("op"), request.value(QStringLiteral("op"))},
            {QStringLiteral("args"), args}};
}
} // namespace

PbxClientSession::PbxClientSession(SimulatedPbx &pbx, QTcpSocket *socket, int number)
    : QObject(&pbx), m_pbx(pbx), m_socket(socket), m_number(number)
{
    // The socket now belongs to the session and is deleted with it.
    socket->setParent(this);
    // Small answers and events go out at once instead of waiting to be merged into larger
    // segments.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket, &QTcpSocket::readyRead, this, &PbxClientSession::readRequests);
    connect(socket, &QTcpSocket::disconnected, this, &PbxClientSession::closed);
}

void PbxClientSession::readRequests()
{
    while (m_socket->canReadLine()) {
        const std::optional<QJsonObject> request = ProtocolCodec::decode(m_socket->readLine());
        // A line that does not decode gets no answer at all.
        if (request)
            answer(*request);
    }
}

void PbxClientSession::answer(const QJsonObject &request)
{
    const qint64 seq = request.value(QStringLiteral("seq")).toInteger();
    const QString op = request.value(QStringLiteral("op")).toString();
    const QJsonObject args = request.value(QStringLiteral("args")).toObject();
    // Every request is reported, also when the PBX is silent or the sender has not logged in.
    emit m_pbx.report(reportable(request, m_number));
    if (m_pbx.isSilent())
        return;

    if (op == QLatin1String("Login")) {
        m_loggedIn = m_pbx.checkLogin(args.value(QStringLiteral("user")).toString(),
                                      args.value(QStringLiteral("password")).toString());
        send(m_loggedIn ? ProtocolCodec::reply(seq, true)
                        : ProtocolCodec::refusal(seq, QStringLiteral("login refused")));
        // A refused login ends the connection after its refusal has been written.
        if (!m_loggedIn)
            close();
        return;
    }
    // Before a login, every request but Login is refused, Logout included.
    if (!m_loggedIn) {
        send(ProtocolCodec::refusal(seq, QStringLiteral("not logged in")));
        return;
    }
    if (op == QLatin1String("Logout")) {
        send(ProtocolCodec::reply(seq, true));
        close();
        return;
    }
    const SimulatedPbx::Outcome outcome = m_pbx.handle(*this, op, args);
    send(outcome.ok ? ProtocolCodec::reply(seq, outcome.result) : ProtocolCodec::refusal(seq, outcome.error));
    if (!outcome.ok)
        sendEvent(QStringLiteral("RequestFailed"), {{QStringLiteral("text"), op},
                                                    {QStringLiteral("code"), 404},
                                                    {QStringLiteral("failureText"), outcome.error}});
}

void PbxClientSession::sendEvent(const QString &name, const QJsonObject &args)
{
    // Events for a connection that has not logged in, or has closed, are neither reported nor
    // sent.
    if (!m_loggedIn)
        return;
    emit m_pbx.report({{QStringLiteral("report"), QStringLiteral("event")},
                       {QStringLiteral("session"), m_number},
                       {QStringLiteral("event"), name},
                       {QStringLiteral("args"), args}});
    send(ProtocolCodec::event(name, args));
}

void PbxClientSession::send(const QJsonObject &message)
{
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->write(ProtocolCodec::encode(message));
}

void PbxClientSession::close()
{
    // Cleared first, so no event goes out after close().
    m_loggedIn = false;
    m_socket->disconnectFromHost();
}
