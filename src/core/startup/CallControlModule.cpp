/*
 * Keeps the program's own short-date format in the shared AppContext and formats moments with it;
 * loading-window and form lookups go to the current WindowHooks.
 */
#include "core/startup/CallControlModule.h"

#include "core/common/AppContext.h"
#include "core/common/WindowHooks.h"
#include "core/logs/Log.h"

#include <QLocale>

bool CallControlModule::SetShortDateFormat(const QString &format)
{
    if (format.isEmpty())
        return false;
    AppContext::instance().ShortDateFormat = format;
    return true;
}

QString CallControlModule::GeneralDateText(const QDateTime &moment)
{
    const QString &format = AppContext::instance().ShortDateFormat;
    if (format.isEmpty())
        return Log::DateTimeText(moment);
    // The C locale keeps any month or day names in the format the same on every system. With
    // "dd.MM.yyyy", a moment at exactly 00:00:00 gives only the date, and any other time appends "
    // hh:mm:ss".
    const QString date = QLocale::c().toString(moment.date(), format);
    if (moment.time() == QTime(0, 0))
        return date;
    return date + u' ' + QLocale::c().toString(moment.time(), QStringLiteral("hh:mm:ss"));
}

void CallControlModule::ShowLoadingMessage(const QString &text)
{
    WindowHooks::current().showLoadingMessage(text);
}

bool CallControlModule::IsFormLoaded(const QString &name)
{
    return WindowHooks::current().isFormLoaded(name);
}
