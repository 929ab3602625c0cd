/*
 * Tells whether a host text names this computer: "localhost" in any case, or a literal loopback
 * address.
 */
#include "platform/loopback/LoopbackHost.h"

#include <QHostAddress>

bool LoopbackHost::isThisComputer(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}
