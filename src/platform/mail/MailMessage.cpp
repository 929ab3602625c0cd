/*
 * Reads the security mode from its text name, ignoring case and surrounding blanks.
 */
#include "platform/mail/MailMessage.h"

std::optional<SmtpServer::Security> SmtpServer::securityFromText(const QString &text)
{
    const QString word = text.trimmed().toLower();
    if (word == QLatin1String("starttls"))
        return Security::StartTls;
    if (word == QLatin1String("smtps"))
        return Security::Smtps;
    if (word == QLatin1String("none"))
        return Security::None;
    // Any other word, empty text included, gives nothing.
    return std::nullopt;
}
