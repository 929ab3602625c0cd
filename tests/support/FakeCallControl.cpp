/*
 * Implements CallControl with no network behind it. Each operation appends a "Name(args)" line
 * through record and answers from fields that a test sets beforehand. CreateCall uses ids the test
 * queued before counting up from m_nextId, and both kinds of subscription share one counter.
 * CloseCall can queue a Closed state change that runs only inside deliverQueued, so the test
 * decides when that report arrives.
 */
#include "support/FakeCallControl.h"

namespace {
// Bools are recorded as the words true and false, so operation lines compare as plain text.
QString flag(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

FakeCallControl::FakeCallControl(QObject *parent) : CallControl(parent) {}

QStringList FakeCallControl::operations(const QStringList &names) const
{
    QStringList picked;
    for (const QString &operation : m_operations) {
        // An operation's name is the text before its first '(', so "Connect" matches Connect(...)
        // but "Conn" does not.
        if (names.contains(operation.section(QLatin1Char('('), 0, 0)))
            picked.append(operation);
    }
    return picked;
}

void FakeCallControl::setSystemInfo(const QString &uniqueId, const QString &version)
{
    m_uniqueId = uniqueId;
    m_version = version;
}

int FakeCallControl::deliverQueued()
{
    int delivered = 0;
    // The loop runs until the queue is empty, so a report queued while another is being delivered
    // also goes out in this call and is counted.
    while (!m_queued.isEmpty()) {
        m_queued.dequeue()();
        ++delivered;
    }
    return delivered;
}

void FakeCallControl::record(const QString &name, const QStringList &arguments)
{
    // For example, CreateCall with 21, 22 and an empty name records "CreateCall(21, 22, )".
    m_operations.append(name + QLatin1Char('(') + arguments.join(QStringLiteral(", ")) + QLatin1Char(')'));
}

bool FakeCallControl::Connect(const QString &server, quint16 port, qint32 timeoutSeconds, const QString &user,
                              const QString &)
{
    // The password is never recorded, as no log of the program may hold it.
    record(QStringLiteral("Connect"), {server, QString::number(port), QString::number(timeoutSeconds), user});
    return m_connectResult;
}

void FakeCallControl::Disconnect()
{
    record(QStringLiteral("Disconnect"));
}

QString FakeCallControl::CreateCall(const QString &caller, const QString &callee, const QString &displayName)
{
    record(QStringLiteral("CreateCall"), {caller, callee, displayName});
    // With nothing queued, the first two calls give 101 and 102; a queued id is used without
    // advancing the counter.
    m_lastCreatedId = m_createResults.isEmpty() ? QString::number(m_nextId++) : m_createResults.dequeue();
    return m_lastCreatedId;
}

bool FakeCallControl::CloseCall(const QString &callId)
{
    record(QStringLiteral("CloseCall"), {callId});
    // Closed is queued only when the close itself succeeds. The call id is captured by value, so
    // the report names the call that was closed.
    if (m_reportClosedOnClose && m_closeCallResult)
        m_queued.enqueue([this, callId] { emit CallStateChanged(callId, Closed); });
    return m_closeCallResult;
}

void FakeCallControl::TransferCall(const QString &callId, const QString &target)
{
    record(QStringLiteral("TransferCall"), {callId, target});
}

void FakeCallControl::JoinCalls(const QString &callId1, const QString &callId2)
{
    record(QStringLiteral("JoinCalls"), {callId1, callId2});
}

void FakeCallControl::UnjoinCalls(const QString &callId1, const QString &callId2)
{
    record(QStringLiteral("UnjoinCalls"), {callId1, callId2});
}

bool FakeCallControl::PlayFile(const QString &callId, const QString &fileName, qint16 count)
{
    record(QStringLiteral("PlayFile"), {callId, fileName, QString::number(count)});
    return true;
}

void FakeCallControl::SetDtmfDetection(const QString &callId, bool on)
{
    record(QStringLiteral("SetDtmfDetection"), {callId, flag(on)});
}

bool FakeCallControl::SetIncomingCallHandling(const QString &extension, bool on)
{
    record(QStringLiteral("SetIncomingCallHandling"), {extension, flag(on)});
    return m_incomingResult;
}

void FakeCallControl::AnswerCall(const QString &callId, const QString &text1, const QString &text2, bool flagValue)
{
    record(QStringLiteral("AnswerCall"), {callId, text1, text2, flag(flagValue)});
}

void FakeCallControl::UnsubscribeCdrs(const QString &subscriptionId)
{
    record(QStringLiteral("UnsubscribeCdrs"), {subscriptionId});
}

void FakeCallControl::Inject(const QString &callId, const QString &text)
{
    record(QStringLiteral("Inject"), {callId, text});
}

QString FakeCallControl::SubscribeCdrs()
{
    record(QStringLiteral("SubscribeCdrs"));
    // CDR and dialog subscriptions draw on one counter, so SubscribeCdrs followed by
    // SubscribeDialogs gives cdr-1 and then dlg-2.
    return QStringLiteral("cdr-") + QString::number(m_nextSubscription++);
}

void FakeCallControl::SetSecureConnection(bool secure)
{
    record(QStringLiteral("SetSecureConnection"), {flag(secure)});
}

QString FakeCallControl::SubscribeDialogs(const QString &extension)
{
    record(QStringLiteral("SubscribeDialogs"), {extension});
    return QStringLiteral("dlg-") + QString::number(m_nextSubscription++);
}

void FakeCallControl::GetSystemInfo(QString &uniqueId, QString &softwareVersion)
{
    record(QStringLiteral("GetSystemInfo"));
    // The out-parameters receive the scripted values, which are the header's defaults until
    // setSystemInfo is called.
    uniqueId = m_uniqueId;
    softwareVersion = m_version;
}
