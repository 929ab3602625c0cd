/*
 * Wraps a QSystemTrayIcon with its pop-up menu and turns a double click on the icon into
 * restoreRequested. Whether a tray exists comes from a file-wide override when one is set, and
 * otherwise from Qt's own check.
 */
#include "gui/main/TrayIcon.h"

#include "gui/main/FormControls.h"

#include <QAction>
#include <QIcon>
#include <QMenu>

namespace {
// Empty means ask Qt. It is set through setPresent and shared by every TrayIcon.
std::optional<bool> s_present;
} // namespace

TrayIcon::TrayIcon(const QIcon &icon, QWidget *window) : QObject(window)
{
    // The menu is parented to the window, so the window owns it; the icon itself is a child of
    // this object.
    mTray = FormControls::named<QMenu>(QStringLiteral("mTray"), QStringLiteral("Tray"), window);
    mMain = FormControls::menuEntry(mTray, QStringLiteral("mMain"), QStringLiteral("&Main"));
    mTray->addSeparator();
    mUpdate = FormControls::menuEntry(mTray, QStringLiteral("mUpdate"), QStringLiteral("&Update"));
    mTray->addSeparator();
    mExit = FormControls::menuEntry(mTray, QStringLiteral("mExit"), QStringLiteral("E&xit"));

    m_icon = new QSystemTrayIcon(icon, this);
    m_icon->setToolTip(QStringLiteral("Orbelo Call Control"));
    m_icon->setContextMenu(mTray);
    connect(m_icon, &QSystemTrayIcon::activated, this, &TrayIcon::iconActivated);
}

bool TrayIcon::isPresent()
{
    return s_present.value_or(QSystemTrayIcon::isSystemTrayAvailable());
}

void TrayIcon::setPresent(std::optional<bool> present)
{
    s_present = present;
}

void TrayIcon::add()
{
    // With no tray present the icon is never shown, so isShown stays false.
    if (isPresent())
        m_icon->show();
}

void TrayIcon::remove()
{
    m_icon->hide();
}

bool TrayIcon::isShown() const
{
    return m_icon->isVisible();
}

void TrayIcon::iconActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::DoubleClick)
        emit restoreRequested();
}
