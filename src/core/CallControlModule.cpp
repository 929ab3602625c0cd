/*
 * Keeps the program-wide short-date format in AppContext and drives the loading window.
 * ShowLoadingMessage opens that window only when no top-level window already carries its object
 * name, then passes each message on to it.
 */
#include "CallControlModule.h"

#include "AppContext.h"
#include "FrmLoading.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

bool CallControlModule::SetShortDateFormat(const QString &format)
{
    // An empty format is refused, and the stored one stays as it was.
    if (format.isEmpty())
        return false;
    AppContext::instance().ShortDateFormat = format;
    return true;
}

void CallControlModule::ShowLoadingMessage(const QString &text)
{
    if (!IsFormLoaded(QStringLiteral("frmloading")))
        FrmLoading::instance()->show();
    FrmLoading::instance()->LoadChange(text);
}

bool CallControlModule::IsFormLoaded(const QString &name)
{
    const QString wanted = name.toLower();
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(),
                       [&](const QWidget *window) { return window->objectName().toLower() == wanted; });
}
