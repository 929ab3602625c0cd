#pragma once

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <optional>

class PbxClientSession;
class QTcpServer;
class QTimer;

// What an extension does when the program calls it.
struct ExtensionBehaviour
{
    enum Kind { Answer, Ring, Refuse, Fail, Unreachable };
    Kind kind = Ring;
    int answerAfterMs = 0; // Answer: the time it rings first
};

// A PBX on loopback for tests and demonstrations: accounts, a watched extension where callers arrive,
// extensions that answer, ring, refuse or fail, announcements that play for a set time, joins, transfers,
// DTMF, CDRs and dialog events. It speaks the component's line protocol and reports every request and
// every event it sends through report().
class SimulatedPbx : public QObject
{
    Q_OBJECT

public:
    struct Outcome
    {
        bool ok = true;
        QJsonValue result = true;
        QString error;
    };

    explicit SimulatedPbx(QObject *parent = nullptr);
    ~SimulatedPbx() override;

    // Plain TCP, or TLS when a certificate and key are given. False when the address cannot be bound.
    bool listen(const QString &address, quint16 port, const QSslCertificate &certificate = QSslCertificate(),
                const QSslKey &key = QSslKey());
    quint16 port() const;

    void addAccount(const QString &user, const QString &password) { m_accounts.insert(user, password); }
    void setSystemInfo(const QString &uniqueId, const QString &version);
    void setPlayMilliseconds(int milliseconds) { m_playMs = milliseconds; }
    // Also for the calls ringing at the extension now.
    void setBehaviour(const QString &extension, ExtensionBehaviour behaviour);

    // Driving the PBX from outside; a refusal says why.
    // A caller rings the extension; the new call's id, or nothing when no program watches the extension.
    std::optional<QString> arrive(const QString &extension, const QString &caller);
    // The extension of a ringing leg picks up.
    Outcome answer(const QString &callId);
    // The far side of a call hangs up (a joined partner goes with it).
    Outcome hangUp(const QString &callId);
    Outcome sendDigits(const QString &callId, const QString &digits);
    // Cuts every program's link, as a lost network would.
    void dropLinks();
    // A silent PBX hangs: requests are reported but neither carried out nor answered. Events still go out.
    void setSilent(bool silent) { m_silent = silent; }
    bool isSilent() const { return m_silent; }

    // A request of a logged-in session.
    Outcome handle(PbxClientSession &session, const QString &op, const QJsonObject &args);
    bool checkLogin(const QString &user, const QString &password) const;

signals:
    void report(const QJsonObject &line);

private:
    struct Call
    {
        QString id;
        QPointer<PbxClientSession> owner;
        bool incoming = false;
        QString caller;
        QString extension; // the watched extension of an arrival, the callee of a leg
        int state = -1; // -1 until its first state
        QString partner;
        bool dtmf = false;
        qint64 startedAt = 0;
        qint64 connectedAt = 0;
        QPointer<QTimer> playback;
        QPointer<QTimer> answering; // a leg's extension picks up when it fires
    };

    void acceptLinks(QTcpServer *server);
    Call *find(const QString &callId);
    QString newCallId();
    void setState(const QString &callId, int state);
    void endCall(const QString &callId, int state);
    // A ringing leg does what its extension's behaviour says.
    void followBehaviour(const QString &callId);
    static void stopTimer(QPointer<QTimer> &timer);
    void sendCdr(const Call &call);
    void sendDialog(const Call &call);

    Outcome setIncomingCallHandling(PbxClientSession &session, const QJsonObject &args);
    Outcome subscribeCdrs(PbxClientSession &session);
    Outcome subscribeDialogs(PbxClientSession &session, const QJsonObject &args);
    Outcome createCall(PbxClientSession &session, const QJsonObject &args);
    Outcome closeCall(const QJsonObject &args);
    Outcome joinCalls(const QJsonObject &args, bool join);
    Outcome playFile(const QJsonObject &args);
    Outcome answerCall(const QJsonObject &args);
    Outcome transferCall(const QJsonObject &args);
    Outcome setDtmfDetection(const QJsonObject &args);

    QTcpServer *m_server = nullptr;
    QHash<QString, QString> m_accounts;
    QHash<QString, ExtensionBehaviour> m_behaviours;
    QHash<QString, Call> m_calls;
    QList<QPointer<PbxClientSession>> m_sessions;
    QString m_uniqueId = QStringLiteral("SIM-0001");
    QString m_version = QStringLiteral("4.1.40");
    int m_playMs = 2000;
    int m_nextCallId = 1000;
    int m_nextSubscription = 0;
    bool m_silent = false;
};
