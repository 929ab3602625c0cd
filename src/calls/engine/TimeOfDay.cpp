/*
 * Normalises typed times by trying each form in order.
 */
#include "calls/engine/TimeOfDay.h"

#include <QTime>

std::optional<QString> TimeOfDay::text(const QString &typed)
{
    static const char *const forms[] = {"H:m:s", "H:m", "h:m:s AP", "h:m AP", "h:m:sAP", "h:mAP"};
    const QString trimmed = typed.trimmed();
    // The whole trimmed text must match a form. For example, "9:05 PM" only matches "h:m AP" and
    // gives "21:05:00".
    for (const char *form : forms) {
        const QTime time = QTime::fromString(trimmed, QLatin1String(form));
        if (time.isValid())
            return time.toString(QStringLiteral("HH:mm:ss"));
    }
    return std::nullopt;
}
