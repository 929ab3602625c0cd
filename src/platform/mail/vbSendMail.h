#pragma once

#include "platform/mail/MailMessage.h"
#include "platform/mail/SmtpTransfer.h"

#include <QObject>
#include <chrono>
#include <memory>
#include <optional>

class QThread;
class SmtpSockets;

// The mail component: its settings are written one by one, then Send delivers one message over SMTP
// in a worker thread. Its events arrive on the thread that owns it (the GUI thread) in this order:
// Progress and Status while it works, then SendSuccesful or SendFailed. Deleting the component stops a
// delivery that is still on its way at once; no event follows its deletion.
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
    // The deadline of the deliveries that start from now on: a grace plus the time the message takes at
    // the least rate (the program's: 60 s and 16 KiB a second).
    void setDeadline(std::chrono::milliseconds grace, qint64 leastBytesPerSecond);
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
    SmtpTransfer::Deadline m_deadline;
    std::shared_ptr<SmtpSockets> m_sockets;
};
