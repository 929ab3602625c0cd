/*
 * Splits each piece that libcurl logs into lines and hides the login exchange. An AUTH command
 * sets m_inLogin, which hides that command, every later command and each 334 challenge. The first
 * other server reply is shown, ends the login and becomes lastReply.
 */
#include "platform/mail/SmtpStatusFilter.h"

namespace {

// Matches "AUTH" alone or "AUTH " followed by arguments, in any case, but not a longer word that
// merely starts with AUTH.
bool startsLogin(const QString &command)
{
    return command.compare(QLatin1String("AUTH"), Qt::CaseInsensitive) == 0
           || command.startsWith(QLatin1String("AUTH "), Qt::CaseInsensitive);
}

// 334: the server waits for the next piece of the login.
bool isChallenge(const QString &reply)
{
    return reply.startsWith(QLatin1String("334"));
}

} // namespace

QStringList SmtpStatusFilter::shown(Direction direction, const QByteArray &piece)
{
    QStringList lines;
    for (const QByteArray &raw : piece.split('\n')) {
        // CR is removed so that CR LF lines come out bare; empty lines, such as the one after a
        // final newline, are dropped.
        const QString line = QString::fromUtf8(raw).remove(QLatin1Char('\r'));
        if (!line.isEmpty() && isShown(direction, line))
            lines << line;
    }
    return lines;
}

bool SmtpStatusFilter::isShown(Direction direction, const QString &line)
{
    if (direction == Direction::ToServer) {
        if (startsLogin(line))
            m_inLogin = true;
        return !m_inLogin;
    }
    if (m_inLogin && isChallenge(line))
        return false;
    // Any reply that is not a challenge, e.g. 235 or 535, ends the login, whatever its verdict.
    m_inLogin = false;
    m_lastReply = line;
    return true;
}
