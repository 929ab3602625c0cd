#pragma once

#include <QByteArray>
#include <QStringList>

// What the status list shows of an SMTP conversation: the commands and the server's replies, one line
// each, without the login: an AUTH command, its challenges and the answers to them (which carry the
// account and password) are left out until the server's verdict, which is shown.
class SmtpStatusFilter
{
public:
    enum class Direction { FromServer, ToServer };

    // The lines to show for this piece of the conversation; a piece may hold several lines or none.
    QStringList shown(Direction direction, const QByteArray &piece);

    // The server's last reply that was shown, for a failure's explanation.
    QString lastReply() const { return m_lastReply; }

private:
    bool isShown(Direction direction, const QString &line);

    bool m_inLogin = false;
    QString m_lastReply;
};
