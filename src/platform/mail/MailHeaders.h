#pragma once

#include "platform/mail/MailMessage.h"

#include <QDateTime>
#include <QStringList>

// The header lines of a message. Every value is cut to one line (CR and LF removed), so no outside text
// can start a header of its own; text beyond printable ASCII goes as encoded words (UTF-8, base64).
namespace MailHeaders {

QString singleLine(const QString &text);

// The text as it may stand in a header: unchanged when printable ASCII, else encoded words joined by
// `separator` (a folding line break in a header, a blank in a parameter).
QString encodedText(const QString &text, const QString &separator = QStringLiteral("\r\n "));

// The addresses of a list split at `delimiter`, each on one line and trimmed; empty ones dropped.
QStringList addresses(const QString &list, const QString &delimiter);

// An address that may go into an SMTP command and a header: no blanks, controls or angle brackets, and
// an "@" with text on both sides.
bool isValidAddress(const QString &address);

// "Name <address>", the name quoted or encoded as needed; "<address>" without a name.
QString mailbox(const QString &address, const QString &displayName);

// Date in the form mail wants, "Sat, 12 Dec 2026 22:10:00 +0000".
QString date(const QDateTime &moment);

// A new unique "<...@domain>", the domain taken from the sender's address.
QString messageId(const QString &fromAddress);

// The attachment's file name as a MIME parameter: no quotes, backslashes or line breaks, encoded
// when beyond ASCII.
QString attachmentName(const QString &path);

// Date, From, To, Cc, Reply-To, Subject, Message-ID, X-Priority and, with a receipt, the notification
// request; Cc and Reply-To only when they have an address. The addresses must have been checked.
QStringList headers(const MailMessage &message, const QDateTime &moment);

} // namespace MailHeaders
