#pragma once

#include "calls/engine/FormUserSettings.h"
#include "calls/engine/RingRows.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class AudioTab;
class CallControl;
class CallHandling;
class DtmfTab;
class MainTab;
class MakeCallTab;
class MasterTab;
class OptionSettings;
class PbxSession;
class QAction;
class QTabWidget;
class QTimer;
class SetupTab;
class TestCallCommands;
class TrayIcon;
class TransferForm;
struct LogonState;
class frmAbout;

// The tools' windows that the Help menu opens, made by the executable: each maker shows its window and
// returns it.
struct ToolWindowMakers
{
    // "Tips & Suggestions": the support mail.
    std::function<QWidget *()> supportMail;
    // "Update Software": the web update, handed CloseTray and the writer of the unload's settings.
    std::function<QWidget *(std::function<void()> closeTray, std::function<void()> writeUnloadSettings)> webUpdate;
};

// The main window: owns the PBX component and the call handling, shows their state on the tabs of
// TabMenu and forwards the user's edits to them. Tab availability changes go through setTabAvailable,
// so the tab strip's own switch away from a tab made unavailable never runs the leave rules; Main is
// shown then.
//
// It lives for the whole run: the close box only hides it, and only the exit commands (or the desktop
// session ending) unload it, which writes the per-user settings and reports unloaded().
class CallControlForm : public QMainWindow
{
    Q_OBJECT

public:
    enum Tab { MainTabIndex = 0, MakeCall = 1, Audio = 2, Dtmf = 3, PlaySchedule = 4, Setup = 9, MasterUtilities = 10,
               TabCount = 12 };

    explicit CallControlForm(ToolWindowMakers tools = {}, QWidget *parent = nullptr);
    ~CallControlForm() override;

    // Loads the settings into the controls and logs in (unless this is a first run); the window stays
    // hidden unless Open_Full is ticked.
    void Form_Load();
    // Writes the per-user settings that the unload writes.
    void SaveUnloadSettings();
    // Removes the tray icon; the web update calls it before it hands over to a new build.
    void CloseTray();
    TrayIcon &trayIcon() const { return *m_tray; }

    CallControl &component() const { return *m_component; }
    CallHandling &handling() const { return *m_handling; }

    void setTabAvailable(int tab, bool available);
    bool isTabAvailable(int tab) const;

    // Save on leaving the tab `previousTab`, load on entering the tab now shown.
    void TabMenu_Click(int previousTab);
    // The tab strip lost the focus: pending announcement steps are stored.
    void TabMenu_LostFocus();
    void RefreshPosOptions();
    // Checks the ticked ring rows for missing fields; the first one found gets the focus.
    void ValidateExtensions();
    void btnConnect_Click();
    void saveLogonDetails();

    // The page of tab 4; the play schedule lives on it.
    QWidget *playSchedulePage() const { return m_playSchedulePage; }

    QTabWidget *TabMenu;
    QTimer *Timer1; // refreshes the call list and its counts
    MainTab *mainTab;
    MakeCallTab *makeCallTab;
    AudioTab *audioTab;
    DtmfTab *dtmfTab;
    SetupTab *setupTab;
    MasterTab *masterTab;
    TransferForm *transferForm;
    QAction *mnuConnect, *mnuDisconnect, *mnuSettings, *mnuExit;
    QAction *MnuAbout, *MnuUpdate, *Mnutips;

public slots:
    void mnuConnect_Click();
    void mnuDisconnect_Click();
    void mnuSettings_Click();
    // Refused while calls are held; otherwise the window is unloaded.
    void mnuExit_Click();
    // Master utilities: tab 10 after the master password.
    void Master_Click();
    // One about window, with the PBX values stored at load.
    void MnuAbout_Click();
    void Mnutips_Click();
    void MnuUpdate_Click();
    // Opens the PBX's upload page for the address in ServerAddress.
    void Label38_Click();
    void lblCDRSubscrState_DblClick();
    // The tray's commands, each behind the tray lock.
    void mMain_Click();
    void mUpdate_Click();
    void mExit_Click();

signals:
    // Tab 4 was entered: the play schedule reads its rows again.
    void playScheduleEntered();
    // The window was unloaded: the program ends.
    void unloaded();

protected:
    // Form_QueryUnload and Form_Unload.
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildTabs();
    void bindConnection();
    void onCurrentTabChanged(int index);
    void leaveTab(int tab);
    void enterTab(int tab);
    void focusRingRowBox(int index, RingRows::Box box);
    void showSetupTab();
    void loadLogonBoxes();
    void showFirmwareNotice();
    void loadUserSettings();
    void loadOptions();
    FormUserSettings::Values userValues() const;
    // Before the unload: the leave rules of the box and the tab the user is in.
    void keepPendingEdits();
    void Form_Unload();
    // The tray lock: true when the password logon is off or the right password was given.
    bool passesTrayLock();
    void restoreWindow();

    std::unique_ptr<CallControl> m_component;
    std::unique_ptr<CallHandling> m_handling;
    LogonState &m_logon;
    std::unique_ptr<OptionSettings> m_options;
    std::unique_ptr<TestCallCommands> m_commands;
    std::unique_ptr<PbxSession> m_session;
    TrayIcon *m_tray;
    ToolWindowMakers m_tools;
    QPointer<frmAbout> m_about;
    QPointer<QWidget> m_supportMail;
    QPointer<QWidget> m_webUpdate;
    QWidget *m_playSchedulePage = nullptr;
    int m_previousTab = 0;
    bool m_stepsEdited = false; // an announcement step was chosen since the steps were last stored
};
