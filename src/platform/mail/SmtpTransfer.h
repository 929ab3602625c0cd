#pragma once

#include "platform/mail/MailMessage.h"

#include <QDateTime>
#include <atomic>
#include <functional>
#include <optional>

// One delivery over libcurl's SMTP, run to its end on the calling thread (the mail component's worker).
// It checks the message first: addresses, readable attachments, and plain text only to a loopback
// address; then it speaks TLS as the server's security says, with the server's certificate checked.
class SmtpTransfer
{
public:
    struct Events
    {
        std::function<void(int percent)> progress;
        std::function<void(const QString &line)> status;
    };

    SmtpTransfer(SmtpServer server, MailMessage message, QDateTime moment);

    // Sends the message; nothing on success, else a readable explanation. Setting `cancel` stops it soon.
    std::optional<QString> run(const Events &events, const std::atomic_bool &cancel);

    // True for "localhost" and for loopback address literals: the only hosts plain SMTP may go to.
    static bool isLoopbackHost(const QString &host);

private:
    std::optional<QString> check() const;

    SmtpServer m_server;
    MailMessage m_message;
    QDateTime m_moment;
};
