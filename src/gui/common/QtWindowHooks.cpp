/*
 * Implements the window hooks on top of Qt. Calls that need widgets or a cursor first check which
 * kind of application object is running, and report false when it cannot do the job. The wait
 * window and the busy pointer are checked this way; the progress pause, loading message and splash
 * are not. Whenever showBusyPointer returns true, a matching restorePointer call should follow.
 */
#include "gui/common/QtWindowHooks.h"

#include "gui/common/FrmLoading.h"
#include "gui/common/FrmSplash.h"
#include "gui/common/FrmWait.h"
#include "gui/common/FrmWait5.h"
#include "gui/common/QtPrompter.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

#include <algorithm>

namespace {
// True only for a widget application; a plain QCoreApplication or a QGuiApplication gives false.
bool hasWindows()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

// QApplication derives from QGuiApplication, so this is true for both GUI kinds and false for a
// console-only application.
bool hasPointer()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}
} // namespace

std::shared_ptr<Prompter> QtWindowHooks::makePrompter()
{
    return std::make_shared<QtPrompter>();
}

// False when there are no widgets or FrmWait reports it did not load; otherwise the window runs
// modally and true comes back after it closes.
bool QtWindowHooks::showWaitWindow()
{
    if (!hasWindows())
        return false;
    FrmWait window;
    if (!window.isLoaded())
        return false;
    window.exec();
    return true;
}

void QtWindowHooks::showProgressPause(int start, int limit)
{
    FrmWait5 window;
    window.setProgress(start);
    // The stored limit is one less than given: a limit of 5 sets ProgressLimit to 4.
    window.ProgressLimit = limit - 1;
    window.exec();
}

void QtWindowHooks::showLoadingMessage(const QString &text)
{
    // Shows FrmLoading only when no top-level window named "frmloading" exists yet; the text is
    // updated either way.
    if (!isFormLoaded(QStringLiteral("frmloading")))
        FrmLoading::instance()->show();
    FrmLoading::instance()->LoadChange(text);
}

bool QtWindowHooks::isFormLoaded(const QString &name)
{
    // Both sides are lower-cased, so "FrmLoading" and "frmloading" match.
    const QString wanted = name.toLower();
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(),
                       [&](const QWidget *window) { return window->objectName().toLower() == wanted; });
}

// The caller owns the splash; dropping the returned pointer destroys the window.
std::unique_ptr<QObject> QtWindowHooks::showSplash()
{
    auto splash = std::make_unique<FrmSplash>();
    splash->show();
    return splash;
}

bool QtWindowHooks::showBusyPointer()
{
    if (!hasPointer())
        return false;
    // Qt keeps override cursors on a stack, so each successful call pushes one cursor that
    // restorePointer must pop.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    return true;
}

void QtWindowHooks::restorePointer()
{
    QGuiApplication::restoreOverrideCursor();
}

void QtWindowHooks::showArrowPointer()
{
    // Replaces the cursor on top of the override stack without pushing a new one, so the count of
    // needed restorePointer calls stays the same.
    if (hasPointer())
        QGuiApplication::changeOverrideCursor(QCursor(Qt::ArrowCursor));
}

void QtWindowHooks::showProgramTitle(const QString &title)
{
    QGuiApplication::setApplicationDisplayName(title);
}
