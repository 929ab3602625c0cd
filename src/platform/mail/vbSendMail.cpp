/*
 * Runs one SmtpTransfer at a time on a QThread it owns. Send starts the worker, and the worker
 * posts Progress, Status and its result back as queued calls on this object's thread. finish joins
 * the thread and emits the final signal. The shared SmtpSockets lets the destructor cancel a
 * running transfer and wait for it.
 */
#include "platform/mail/vbSendMail.h"

#include "platform/mail/SmtpSockets.h"

#include <QThread>

vbSendMail::vbSendMail(QObject *parent) : QObject(parent) {}

vbSendMail::~vbSendMail()
{
    stopWorker();
}

void vbSendMail::Send()
{
    // The refusal is emitted through the queue, so the caller receives it after Send returns, like
    // any other result.
    if (isSending()) {
        QMetaObject::invokeMethod(
            this, [this] { emit SendFailed(QStringLiteral("Another message is still being sent.")); },
            Qt::QueuedConnection);
        return;
    }
    // Each send gets fresh sockets. The worker holds its own shared copy, which keeps them alive
    // while run uses them.
    m_sockets = std::make_shared<SmtpSockets>();
    // The settings are copied into the transfer now, so changing them after Send does not affect
    // this delivery.
    auto transfer = std::make_shared<SmtpTransfer>(m_server, m_message, QDateTime::currentDateTime(), m_deadline);
    // The worker only posts to this object: a posted event dies with its receiver.
    m_worker.reset(QThread::create([this, transfer, sockets = m_sockets] {
        const SmtpTransfer::Events events{
            [this](int percent) {
                QMetaObject::invokeMethod(this, [this, percent] { emit Progress(percent); }, Qt::QueuedConnection);
            },
            [this](const QString &line) {
                QMetaObject::invokeMethod(this, [this, line] { emit Status(line); }, Qt::QueuedConnection);
            }};
        const std::optional<QString> failure = transfer->run(events, *sockets);
        QMetaObject::invokeMethod(this, [this, failure] { finish(failure); }, Qt::QueuedConnection);
    }));
    m_worker->start();
}

void vbSendMail::setDeadline(std::chrono::milliseconds grace, qint64 leastBytesPerSecond)
{
    m_deadline = {grace, leastBytesPerSecond};
}

void vbSendMail::finish(const std::optional<QString> &failure)
{
    // The worker posts this call as its last act, so the wait ends almost at once.
    m_worker->wait();
    m_worker.reset();
    if (failure)
        emit SendFailed(*failure);
    else
        emit SendSuccesful();
}

void vbSendMail::stopWorker()
{
    if (!m_worker)
        return;
    // Cancelling first makes run return promptly, so the wait does not last a whole transfer.
    m_sockets->cancel();
    m_worker->wait();
    m_worker.reset();
}
