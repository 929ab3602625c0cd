#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

// Small timing and window-placement services of the maintenance tools.
class clsMiscForm
{
public:
    // Waits, processing events, for as long as it is from now to now plus `amount` units of `interval`
    // ("yyyy", "q", "m", "y", "d", "w", "ww", "h", "n", "s"); also across midnight.
    void Delay(int amount, const QString &interval);
    // Waits `milliseconds`, processing events.
    void Mini_Delay(qint64 milliseconds);
    // True when another instance of this program holds the program's single-instance lock; this program's
    // title then becomes `title`, and the other instance's window is asked to come to the front.
    bool IsAnotherInstance(const QString &title);
    // Where a window of size `window` stands centred on a screen of size `screen`.
    static QPoint CenteredPosition(const QSize &screen, const QSize &window);

private:
    // Linux gives a program no means to find another process's window by its caption and raise it (the
    // window system decides, and an offscreen or Wayland session offers nothing): the request is logged.
    static void ActivatePrevInstance(const QString &title);
};
