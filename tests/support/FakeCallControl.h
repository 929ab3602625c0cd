#pragma once

#include "platform/callcontrol/CallControl.h"

#include <QList>
#include <QQueue>
#include <QStringList>
#include <functional>

// The component in-process: records every operation in order, answers from a script, and raises events
// when the test says so. Events raised by a test arrive at once (the test stands in for the event loop);
// events that the PBX would send on its own later (Closed after CloseCall) wait in a queue until
// deliverQueued().
class FakeCallControl final : public CallControl
{
    Q_OBJECT

public:
    explicit FakeCallControl(QObject *parent = nullptr);

    // Every operation as "Name(arg1, arg2, ...)", in call order.
    const QStringList &operations() const { return m_operations; }
    // The operations whose name is one of these, in call order.
    QStringList operations(const QStringList &names) const;
    void clearOperations() { m_operations.clear(); }

    // CreateCall answers the queued ids first, then "101", "102", ...
    void queueCreateCallResult(const QString &id) { m_createResults.enqueue(id); }
    QString lastCreatedId() const { return m_lastCreatedId; }
    void setConnectResult(bool result) { m_connectResult = result; }
    void setSystemInfo(const QString &uniqueId, const QString &version);
    // CloseCall queues the PBX's own Closed report for the call.
    void setReportClosedOnClose(bool on) { m_reportClosedOnClose = on; }
    // What CloseCall and SetIncomingCallHandling answer (True unless told otherwise).
    void setCloseCallResult(bool result) { m_closeCallResult = result; }
    void setIncomingCallHandlingResult(bool result) { m_incomingResult = result; }

    // Raising events.
    void arrive(const QString &callId, const QString &caller) { emit CallArrived(callId, caller, {}, {}); }
    void state(const QString &callId, int state) { emit CallStateChanged(callId, state); }
    void playFinished(const QString &callId) { emit PlayFinished(callId); }
    // Delivers the queued reports in order; returns how many.
    int deliverQueued();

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
    void record(const QString &name, const QStringList &arguments = {});

    QStringList m_operations;
    QQueue<QString> m_createResults;
    QQueue<std::function<void()>> m_queued;
    int m_nextId = 101;
    QString m_lastCreatedId;
    bool m_connectResult = true;
    bool m_reportClosedOnClose = false;
    bool m_closeCallResult = true;
    bool m_incomingResult = true;
    QString m_uniqueId = QStringLiteral("FAKE-000001");
    QString m_version = QStringLiteral("4.1.40");
    int m_nextSubscription = 1;
};
