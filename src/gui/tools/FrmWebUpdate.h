#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTextBrowser;
class QTimer;
class WebUpdate;

// The web update window: the running and the latest version, the change log, and the button that
// downloads and installs a newer build. Shown modeless; it deletes itself when closed. Once an archive
// has arrived the program ends.
class FrmWebUpdate : public QWidget
{
    Q_OBJECT

public:
    // `CloseTray` takes the tray icon away; `writeUnloadSettings` writes the main window's per-user
    // settings as its unload would, since the program ends without that unload.
    FrmWebUpdate(std::function<void()> CloseTray, std::function<void()> writeUnloadSettings, QWidget *parent = nullptr);

    QTextBrowser *Web;
    QLabel *CurrentVersion, *CurrentVersionNumber;
    QLabel *LatestVersionAvailable, *LatestVersionNumber;
    QLabel *Lcomm;
    QPushButton *BtnUpdate, *BtnExit;
    QProgressBar *ProgressBar;
    QLabel *DlText, *abc, *FtpResponse, *note;
    QTimer *Timer, *Timer1;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void Timer_Timer();
    void Timer1_Timer();
    void render();

    WebUpdate *m_update;
    QString m_shownChangeLog;
};
