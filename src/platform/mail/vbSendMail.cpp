#include "platform/mail/vbSendMail.h"

#include "platform/mail/SmtpTransfer.h"

#include <QThread>

vbSendMail::vbSendMail(QObject *parent) : QObject(parent) {}

vbSendMail::~vbSendMail()
{
    stopWorker();
}

void vbSendMail::Send()
{
    if (isSending()) {
        QMetaObject::invokeMethod(
            this, [this] { emit SendFailed(QStringLiteral("Another message is still being sent.")); },
            Qt::QueuedConnection);
        return;
    }
    m_cancel = std::make_shared<std::atomic_bool>(false);
    auto transfer = std::make_shared<SmtpTransfer>(m_server, m_message, QDateTime::currentDateTime());
    // The worker only posts to this object: a posted event dies with its receiver.
    m_worker.reset(QThread::create([this, transfer, cancel = m_cancel] {
        const SmtpTransfer::Events events{
            [this](int percent) {
                QMetaObject::invokeMethod(this, [this, percent] { emit Progress(percent); }, Qt::QueuedConnection);
            },
            [this](const QString &line) {
                QMetaObject::invokeMethod(this, [this, line] { emit Status(line); }, Qt::QueuedConnection);
            }};
        const std::optional<QString> failure = transfer->run(events, *cancel);
        QMetaObject::invokeMethod(this, [this, failure] { finish(failure); }, Qt::QueuedConnection);
    }));
    m_worker->start();
}

void vbSendMail::finish(const std::optional<QString> &failure)
{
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
    *m_cancel = true;
    m_worker->wait();
    m_worker.reset();
}
