#pragma once

#include <QString>
#include <optional>

// One message as the mail component sends it. Address lists and the attachment list are texts split at
// `delimiter`; a display name goes with its list only when the list holds one address.
struct MailMessage
{
    QString delimiter = QStringLiteral(";");
    QString from;
    QString fromDisplayName;
    QString recipient;
    QString recipientDisplayName;
    QString ccRecipient;
    QString ccDisplayName;
    QString bccRecipient; // envelope only, never a header
    QString replyTo;
    QString subject;
    QString body;
    bool asHtml = false;
    QString attachments;
    int priority = 3; // 1 high, 3 normal, 5 low
    bool receipt = false;
};

// The server that carries the message and how to reach it.
struct SmtpServer
{
    // StartTls upgrades a plain connection and refuses a server that cannot; Smtps speaks TLS from the
    // first byte; None is accepted only for a loopback address.
    enum class Security { StartTls, Smtps, None };

    QString host;
    quint16 port = 587;
    Security security = Security::StartTls;
    bool useAuthentication = false;
    QString username;
    QString password;
    QString caFile; // extra trusted authorities (PEM); empty: the system's trust store only

    // "starttls", "smtps" or "none", in any case; nothing for any other text.
    static std::optional<Security> securityFromText(const QString &text);
};
