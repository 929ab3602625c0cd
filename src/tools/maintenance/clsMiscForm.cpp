/*
 * Waits by spinning on a steady timer while processing events, so windows keep answering; Delay
 * first turns a calendar interval into milliseconds through dateAdd. IsAnotherInstance asks the
 * single-instance lock and, when another instance holds it, retitles this program and logs the
 * activation request.
 */
#include "tools/maintenance/clsMiscForm.h"

#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/logs/Log.h"
#include "core/startup/SingleInstance.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

namespace {

// Maps an interval code, in any case, to a calendar step; "y", "d" and "w" all add days, and any
// other code, "s" among them, adds seconds. Example: ("q", 2) adds 6 months.
QDateTime dateAdd(const QString &interval, int amount, const QDateTime &moment)
{
    const QString code = interval.toLower();
    if (code == QLatin1String("yyyy"))
        return moment.addYears(amount);
    if (code == QLatin1String("q"))
        return moment.addMonths(3 * amount);
    if (code == QLatin1String("m"))
        return moment.addMonths(amount);
    if (code == QLatin1String("y") || code == QLatin1String("d") || code == QLatin1String("w"))
        return moment.addDays(amount);
    if (code == QLatin1String("ww"))
        return moment.addDays(7 * qint64(amount));
    if (code == QLatin1String("h"))
        return moment.addSecs(3600 * qint64(amount));
    if (code == QLatin1String("n"))
        return moment.addSecs(60 * qint64(amount));
    return moment.addSecs(amount);
}

} // namespace

void clsMiscForm::Delay(int amount, const QString &interval)
{
    // The clock gives the length of the wait (a month is not always as long); a steady timer measures
    // it, so neither midnight nor a clock set back can keep the wait from ending.
    const QDateTime now = AppContext::instance().clock().now();
    // A negative amount gives a negative wait, so the loop never runs.
    const qint64 wait = now.msecsTo(dateAdd(interval, amount, now));
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < wait) {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
}

void clsMiscForm::Mini_Delay(qint64 milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents();
}

bool clsMiscForm::IsAnotherInstance(const QString &title)
{
    if (SingleInstance::program().tryAcquire())
        return false;
    AppContext &context = AppContext::instance();
    // Read before it is overwritten, so the log names the earlier title.
    const QString previousTitle = context.AppTitle;
    context.AppTitle = title;
    ActivatePrevInstance(previousTitle);
    return true;
}

void clsMiscForm::ActivatePrevInstance(const QString &title)
{
    Log::WriteLog(QStringLiteral("Another instance is running; its window \"%1\" cannot be brought to the front here.")
                      .arg(title));
}

QPoint clsMiscForm::CenteredPosition(const QSize &screen, const QSize &window)
{
    // Each half rounds down on its own: a 1920×1080 screen and an 801×600 window give (960 - 400,
    // 540 - 300) = (560, 240).
    return {screen.width() / 2 - window.width() / 2, screen.height() / 2 - window.height() / 2};
}
