#pragma once

#include "platform/callcontrol/CallControl.h"

#include <QDeadlineTimer>
#include <QJsonObject>
#include <QQueue>
#include <optional>

class QSslSocket;

// The component over the network: JSON lines over TCP, or TLS with the server's certificate verified
// (PROTOCOL.md). Operations send a request and wait for its reply; events that arrive meanwhile are kept
// and handed out through the event loop in arrival order.
class NetworkCallControl final : public CallControl
{
    Q_OBJECT

public:
    static constexpr int DefaultReplyTimeoutMs = 5000;
    static constexpr int DefaultConnectTimeoutSeconds = 10;
    // The longest line the PBX may send, LF included; a longer one drops the link.
    static constexpr qsizetype MaxLineBytes = 64 * 1024;
    // A handler's box runs an event loop, and events that arrive meanwhile are handed out inside it;
    // deliveries nest no deeper than this, and later events wait until a box closes.
    static constexpr int MaxNestedDeliveries = 3;

    explicit NetworkCallControl(QObject *parent = nullptr);
    ~NetworkCallControl() override;

    // Authorities trusted besides the system's for a secure connection (a PEM file); empty for none.
    void setCaCertificatesFile(const QString &path) { m_caFile = path; }
    // How long an operation waits for its reply before the PBX is taken as lost.
    void setReplyTimeout(int milliseconds) { m_replyTimeoutMs = milliseconds; }

    bool Connect(const QString &server, quint16 port, qint32 timeoutSeconds, const QString &user,
                 const QString &password) override;
    void Disconnect() override;
    QString CreateCall(const QString &caller, const QString &callee, const QString &displayName) override;
    bool CloseCall(const QString &callId) override;
    void TransferCall(const QString &callId, const QString &target) override;
    void JoinCalls(const QString &callId1, const QString &callId2) override;
    void UnjoinCalls(const QString &callId1, const QString &callId2) override;
    bool PlayFile(const QString &callId, const QString &fileName, qint16 count) override;
    void SetDtmfDetection(const QString &callId, bool on) override;
    bool SetIncomingCallHandling(const QString &extension, bool on) override;
    void AnswerCall(const QString &callId, const QString &text1, const QString &text2, bool flag) override;
    void UnsubscribeCdrs(const QString &subscriptionId) override;
    void Inject(const QString &callId, const QString &text) override;
    QString SubscribeCdrs() override;
    void SetSecureConnection(bool secure) override;
    QString SubscribeDialogs(const QString &extension) override;
    void GetSystemInfo(QString &uniqueId, QString &softwareVersion) override;

private:
    // What the event loop hands out: an event of the wire, or the loss of the link, which has no message
    // of its own and so no name that a PBX could send.
    struct Incoming
    {
        QJsonObject event;
        bool linkLost = false;
    };

    // The reply's result; nothing when the request was refused, unanswered or the link is down.
    std::optional<QJsonValue> call(const QString &op, const QJsonObject &args = {});
    std::optional<QJsonValue> call(const QString &op, const QJsonObject &args, QDeadlineTimer deadline);
    bool openLink(const QString &server, quint16 port, QDeadlineTimer deadline);
    void closeLink();
    // Closes the link, reporting it lost when it was logged in; `why` goes to the log.
    void dropLink(const QString &why);
    void readLines();
    void takeLine(const QByteArray &line);
    void keep(const Incoming &incoming);
    void deliverEvents();
    void emitEvent(const Incoming &incoming);
    void onLinkLost();

    QSslSocket *m_socket = nullptr;
    bool m_secure = false;
    bool m_closing = false;
    bool m_loggedIn = false;
    bool m_deliveryPosted = false;
    int m_deliveryDepth = 0;
    int m_replyTimeoutMs = DefaultReplyTimeoutMs;
    QString m_caFile;
    qint64 m_lastSeq = 0;
    // Only the request under way keeps its reply; any other reply is dropped as it comes.
    qint64 m_awaitedSeq = 0;
    std::optional<QJsonObject> m_reply;
    QQueue<Incoming> m_events;
};
