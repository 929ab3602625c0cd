#pragma once

#include "platform/mail/MailMessage.h"

#include <QObject>
#include <atomic>
#include <memory>
#include <optional>

class QThread;

// The mail component: its settings are written one by one, then Send delivers one message over SMTP
// in a worker thread. Its events arrive on the thread that owns it (the GUI thread) in this order:
// Progress and Status while it works, then SendSuccesful or SendFailed. Deleting the component stops a
// delivery that is still on its way; no event follows its deletion.
class vbSendMail : public QObject
{
    Q_OBJECT

public:
    explicit vbSendMail(QObject *parent = nullptr);
    ~vbSendMail() override;

    MailMessage &message() { return m_message; }
    SmtpServer &server() { return m_server; }

    // Starts delivering the message as the settings stand now; returns at once. While a message is on
    // its way a second Send is refused with SendFailed.
    void Send();
    bool isSending() const { return m_worker != nullptr; }

signals:
    void Progress(int percent);
    void Status(const QString &text);
    void SendSuccesful();
    void SendFailed(const QString &explanation);

private:
    void finish(const std::optional<QString> &failure);
    void stopWorker();

    MailMessage m_message;
    SmtpServer m_server;
    std::unique_ptr<QThread> m_worker;
    std::shared_ptr<std::atomic_bool> m_cancel;
};
