#pragma once

#include <QObject>
#include <QSystemTrayIcon>
#include <optional>

class QAction;
class QIcon;
class QMenu;
class QWidget;

// The main window's icon in the notification area, and its pop-up menu "Tray" with "&Main", "&Update"
// and "E&xit". A double click asks for the window; a single left click does nothing; the right button
// pops up the menu. Whether the desktop has a notification area is asked here and nowhere else.
class TrayIcon final : public QObject
{
    Q_OBJECT

public:
    TrayIcon(const QIcon &icon, QWidget *window);

    // True when the desktop shows tray icons; tests decide it with setPresent.
    static bool isPresent();
    static void setPresent(std::optional<bool> present);

    void add();
    // Removing an icon that is gone already does nothing.
    void remove();
    bool isShown() const;

    // How the icon reports the mouse: only the double click is acted on here.
    void iconActivated(QSystemTrayIcon::ActivationReason reason);

    QMenu *mTray;
    QAction *mMain, *mUpdate, *mExit;

signals:
    void restoreRequested();

private:
    QSystemTrayIcon *m_icon;
};
