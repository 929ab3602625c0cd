/*
 * Turns call-state codes into the names the windows show and tells whether a call id stands for no
 * call.
 */
#include "platform/callcontrol/CallControl.h"

QString CallControl::stateText(int state)
{
    switch (state) {
    case Trying: return QStringLiteral("Trying");
    case Ringing: return QStringLiteral("Ringing");
    case Connected: return QStringLiteral("Connected");
    case Closed: return QStringLiteral("Closed");
    case Joined: return QStringLiteral("Joined");
    case Unjoined: return QStringLiteral("Unjoined");
    case Error: return QStringLiteral("Error");
    default: return QString();
    }
}

// Only zeros before the first non-digit count: "00", " 0x" and "" give true, "007" gives false.
bool CallControl::isNoCall(const QString &callId)
{
    // The numeric value of the id's leading digits (blanks skipped); text without digits reads as 0.
    const QString trimmed = callId.trimmed();
    for (const QChar c : trimmed) {
        if (!c.isDigit())
            break;
        if (c != QLatin1Char('0'))
            return false;
    }
    return true;
}
