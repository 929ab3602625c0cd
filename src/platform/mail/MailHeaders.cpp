/*
 * Builds the header lines of an outgoing message from a MailMessage. Every value passes through
 * singleLine first. Names and subjects beyond printable ASCII become base64 UTF-8 encoded words,
 * and addresses splits and trims the address lists. headers assembles the fixed sequence of lines
 * from these pieces, and display names reach a header only through mailbox and phrase.
 */
#include "platform/mail/MailHeaders.h"

#include <QFileInfo>
#include <QLocale>
#include <QSysInfo>
#include <QUuid>

namespace {

// Longest UTF-8 run of one encoded word: 39 bytes give 52 base64 characters, 64 with the frame.
constexpr qsizetype EncodedWordBytes = 39;

bool isPrintableAscii(const QString &text)
{
    // Printable ASCII runs from 0x20 to 0x7e, so tabs, line breaks and anything beyond ASCII fail.
    // Empty text passes.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
}

QString encodedWord(const QByteArray &utf8)
{
    // Base64 output is pure ASCII, so fromLatin1 copies it unchanged.
    return QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(utf8.toBase64()) + QStringLiteral("?=");
}

// A display name as a phrase: an atom list as it is, quoted when it holds specials.
QString phrase(const QString &name)
{
    // A name beyond printable ASCII is encoded rather than quoted.
    if (!isPrintableAscii(name))
        return MailHeaders::encodedText(name);
    static const QString specials = QStringLiteral("()<>[]:;@\\,.\"");
    // "." is among the specials, so "A. B" gets quoted.
    if (std::none_of(name.begin(), name.end(), [](QChar c) { return specials.contains(c); }))
        return name;
    QString quoted = name;
    // Backslashes are escaped first so the escapes added for quotes are not doubled: a"b becomes
    // "a\"b".
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString addressHeader(const QString &name, const QStringList &addresses, const QString &displayName)
{
    QStringList mailboxes;
    for (const QString &address : addresses)
        mailboxes << MailHeaders::mailbox(address, addresses.size() == 1 ? displayName : QString());
    return name + QStringLiteral(": ") + mailboxes.join(QStringLiteral(", "));
}

} // namespace

QString MailHeaders::singleLine(const QString &text)
{
    QString line = text;
    // CR and LF are removed, not replaced, so a line break inside "a" CRLF "b" yields "ab".
    line.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    return line;
}

QString MailHeaders::encodedText(const QString &text, const QString &separator)
{
    const QString line = singleLine(text);
    // Empty text counts as printable and comes back empty, with no encoded word.
    if (isPrintableAscii(line))
        return line;
    QStringList words;
    QByteArray run;
    for (qsizetype i = 0; i < line.size(); ++i) {
        // A surrogate pair is one character: never split it between two words.
        const qsizetype length = line[i].isHighSurrogate() && i + 1 < line.size() ? 2 : 1;
        const QByteArray character = line.mid(i, length).toUtf8();
        // A character that would push the run past 39 bytes starts a new word. Twenty 2-byte
        // characters give one word of 19 characters (38 bytes) and one of a single character.
        if (run.size() + character.size() > EncodedWordBytes) {
            words << encodedWord(run);
            run.clear();
        }
        run += character;
        // Skips the low surrogate taken with its high one.
        i += length - 1;
    }
    // The last run is not empty, since text that failed the ASCII test holds at least one
    // character.
    words << encodedWord(run);
    return words.join(separator);
}

QStringList MailHeaders::addresses(const QString &list, const QString &delimiter)
{
    QStringList result;
    // An empty delimiter keeps the whole text as one address.
    const QStringList parts = delimiter.isEmpty() ? QStringList{list} : list.split(delimiter);
    for (const QString &part : parts) {
        const QString address = singleLine(part).trimmed();
        if (!address.isEmpty())
            result << address;
    }
    return result;
}

bool MailHeaders::isValidAddress(const QString &address)
{
    // The last "@" splits off the domain, so "a@b@c" has domain "c".
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    // Refuses a missing "@" (-1), one at the start or one at the end: "@x" and "x@" fail, "x@y"
    // passes.
    if (at <= 0 || at == address.size() - 1)
        return false;
    // Any blank, control character, DEL, "<" or ">" anywhere fails.
    return std::none_of(address.begin(), address.end(), [](QChar c) {
        return c.isSpace() || c.unicode() < 0x20 || c.unicode() == 0x7f || c == QLatin1Char('<')
               || c == QLatin1Char('>');
    });
}

QString MailHeaders::mailbox(const QString &address, const QString &displayName)
{
    // A name that is empty after trimming gives the bare "<address>".
    const QString name = singleLine(displayName).trimmed();
    const QString angle = QLatin1Char('<') + singleLine(address) + QLatin1Char('>');
    return name.isEmpty() ? angle : phrase(name) + QLatin1Char(' ') + angle;
}

QString MailHeaders::date(const QDateTime &moment)
{
    // The offset is in minutes: UTC+05:30 gives 330 and prints "+0530", and -90 prints "-0130".
    const int offset = moment.offsetFromUtc() / 60;
    const QChar sign = offset < 0 ? QLatin1Char('-') : QLatin1Char('+');
    // The C locale keeps day and month names in English whatever the system language.
    return QLocale::c().toString(moment, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")) + sign
           + QStringLiteral("%1%2").arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0')).arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'));
}

QString MailHeaders::messageId(const QString &fromAddress)
{
    // Takes the domain after the last "@" of a valid sender, otherwise this machine's host name.
    QString domain = isValidAddress(fromAddress) ? fromAddress.mid(fromAddress.lastIndexOf(QLatin1Char('@')) + 1)
                                                 : QSysInfo::machineHostName();
    // An empty or non-ASCII domain falls back to "localhost".
    if (domain.isEmpty() || !isPrintableAscii(domain))
        domain = QStringLiteral("localhost");
    return QLatin1Char('<') + QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('@') + domain
           + QLatin1Char('>');
}

QString MailHeaders::attachmentName(const QString &path)
{
    QString name = singleLine(QFileInfo(path).fileName());
    // Quotes and backslashes go before encoding, so the name can stand inside a quoted parameter
    // as it is.
    name.remove(QLatin1Char('"')).remove(QLatin1Char('\\'));
    return encodedText(name, QStringLiteral(" "));
}

QStringList MailHeaders::headers(const MailMessage &message, const QDateTime &moment)
{
    // The sender is trimmed once and used alike for From, Message-ID and the receipt request.
    const QString from = singleLine(message.from).trimmed();
    QStringList lines;
    lines << QStringLiteral("Date: ") + date(moment);
    lines << QStringLiteral("From: ") + mailbox(from, message.fromDisplayName);
    // To is written even when its list is empty, as a bare "To: ".
    lines << addressHeader(QStringLiteral("To"), addresses(message.recipient, message.delimiter),
                           message.recipientDisplayName);
    const QStringList cc = addresses(message.ccRecipient, message.delimiter);
    if (!cc.isEmpty())
        lines << addressHeader(QStringLiteral("Cc"), cc, message.ccDisplayName);
    const QStringList replyTo = addresses(message.replyTo, message.delimiter);
    if (!replyTo.isEmpty())
        lines << addressHeader(QStringLiteral("Reply-To"), replyTo, QString());
    // Encoded words in the subject are joined by CRLF plus a blank.
    lines << QStringLiteral("Subject: ") + encodedText(message.subject);
    lines << QStringLiteral("Message-ID: ") + messageId(from);
    // The priority number goes out as given.
    lines << QStringLiteral("X-Priority: ") + QString::number(message.priority);
    if (message.receipt)
        lines << QStringLiteral("Disposition-Notification-To: ") + mailbox(from, message.fromDisplayName);
    // No line carries bccRecipient.
    return lines;
}
