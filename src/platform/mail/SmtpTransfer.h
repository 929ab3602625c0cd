#pragma once

#include "platform/mail/MailMessage.h"

#include <QDateTime>
#include <chrono>
#include <functional>
#include <optional>

class SmtpSockets;

// One delivery over libcurl's SMTP, run to its end on the calling thread (the mail component's worker).
// It checks the message first: addresses, readable attachments, and plain text only to this computer
// (LoopbackHost); then it speaks TLS as the server's security says, with the server's certificate checked.
// It fails at its deadline, a grace plus the time the message's size takes at the least rate; after a
// failure the connection is cut rather than closed with a QUIT that a silent server would never answer.
class SmtpTransfer
{
public:
    struct Events
    {
        std::function<void(int percent)> progress;
        std::function<void(const QString &line)> status;
    };

    struct Deadline
    {
        std::chrono::milliseconds grace{60000};
        qint64 leastBytesPerSecond = 16 * 1024;
    };

    SmtpTransfer(SmtpServer server, MailMessage message, QDateTime moment, Deadline deadline);

    // Sends the message; nothing on success, else a readable explanation. Cancelling `sockets` from
    // another thread ends it at once.
    std::optional<QString> run(const Events &events, SmtpSockets &sockets);

private:
    std::optional<QString> check() const;
    qint64 deadlineMs() const;

    SmtpServer m_server;
    MailMessage m_message;
    QDateTime m_moment;
    Deadline m_deadline;
};
