#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

// Small timing and window-placement services of the maintenance tools.
class clsMiscForm
{
public:
    // Waits, processing events, until the clock's "hh:mm:ss" text has passed that of now plus `amount`
    // units of `interval` ("yyyy", "q", "m", "y", "d", "w", "ww", "h", "n", "s"). The texts are compared,
    // so a target past midnight ends the wait at once.
    void Delay(int amount, const QString &interval);
    // Waits `milliseconds`, processing events.
    void Mini_Delay(qint64 milliseconds);
    // True when another instance of this program holds the program's single-instance lock.
    bool IsAnotherInstance();
    // Where a window of size `window` stands centred on a screen of size `screen`.
    static QPoint CenteredPosition(const QSize &screen, const QSize &window);
};
