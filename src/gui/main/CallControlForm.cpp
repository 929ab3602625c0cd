/*
 * Builds the main window around one PBX component and the call-handling objects made from it. It
 * lays out twelve tabs, the Connection and Help menus and the tray icon, and routes their signals
 * to the call engine, the PBX session and the settings stores. Tab changes pass through
 * onCurrentTabChanged, which remembers the tab left so that leaveTab can store its edits before
 * enterTab reloads the tab shown. setTabAvailable blocks the tab widget's signals, so only the
 * user's own moves run those rules. Form_Load must follow construction to fill the controls and
 * log in, and closeEvent undoes it by keeping pending edits and writing the per-user settings.
 */
#include "gui/main/CallControlForm.h"

#include "core/common/AppContext.h"
#include "gui/main/AudioTab.h"
#include "platform/callcontrol/CallControlFactory.h"
#include "calls/engine/CallHandling.h"
#include "gui/main/DtmfTab.h"
#include "gui/main/FormControls.h"
#include "core/logs/Log.h"
#include "gui/main/MainTab.h"
#include "gui/main/MakeCallTab.h"
#include "gui/main/MasterTab.h"
#include "gui/main/PlaySchedulePanel.h"
#include "calls/engine/OptionSettings.h"
#include "core/common/Prompter.h"
#include "gui/main/SetupTab.h"
#include "calls/engine/TestCallCommands.h"
#include "gui/main/TransferForm.h"
#include "core/registry/UserSettings.h"
#include "calls/engine/PbxSession.h"
#include "core/data/CommonDB.h"
#include "core/startup/CallControlModule.h"
#include "core/common/PasswordCheck.h"
#include "core/registry/ProgramSettings.h"
#include "gui/main/TrayIcon.h"
#include "gui/common/frmAbout.h"
#include "calls/engine/UploadPage.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

using FormControls::menuEntry;
using FormControls::named;

namespace {
// Timer1's period in milliseconds, as QTimer takes it; each tick runs the engine's Timer1_Timer.
constexpr int Timer1Interval = 500;
} // namespace

// Members are built in their declaration order, each from the ones before it: the component comes
// from the stored PBX authority file, the call handling wraps it, and the options, test-call
// commands and session take the handling or its parts plus the shared logon state. Reordering the
// header's declarations would hand them unbuilt objects.
CallControlForm::CallControlForm(ToolWindowMakers tools, QWidget *parent)
    : QMainWindow(parent),
      m_component(CallControlFactory::create(UserSettings::pbxAuthorityFile())),
      m_handling(std::make_unique<CallHandling>(*m_component)),
      m_logon(AppContext::instance().Logon),
      m_options(std::make_unique<OptionSettings>(*m_handling, m_logon)),
      m_commands(std::make_unique<TestCallCommands>(m_handling->engine(), m_handling->connectionPanel(), m_logon)),
      m_session(std::make_unique<PbxSession>(*m_handling, *m_commands, m_logon)),
      m_tools(std::move(tools))
{
    setObjectName(QStringLiteral("CallControlForm"));
    // The icon is set before buildMenus because the tray icon is made from windowIcon().
    setWindowIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
    setWindowTitle(AppContext::instance().AppTitle);
    // Menus, then tabs, then the connection binding: the binding's first refresh enables menu
    // entries and checks the Setup tab, so both must already exist.
    buildMenus();
    buildTabs();
    bindConnection();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(Timer1Interval);
    // Connected straight to the engine, so the call list keeps refreshing while the window is
    // hidden in the tray.
    connect(Timer1, &QTimer::timeout, &m_handling->engine(), &CallEngine::Timer1_Timer);
    Timer1->start();

    // Disables every tab except Main, Audio and DTMF; DTMF then gets its state from its option in
    // the RefreshPosOptions call that follows.
    for (int tab : {int(MakeCall), 4, 5, 6, 7, 8, int(Setup), int(MasterUtilities), 11})
        setTabAvailable(tab, false);
    RefreshPosOptions();
}

CallControlForm::~CallControlForm()
{
    // The pages go before the call handling that they show.
    delete takeCentralWidget();
    // TransferForm is a child of this window, which QObject would delete only after the unique_ptr
    // members are gone; it is built from *m_commands, so it is deleted here first.
    delete transferForm;
}

void CallControlForm::buildMenus()
{
    QMenu *connection = menuBar()->addMenu(QStringLiteral("&Connection"));
    mnuConnect = menuEntry(connection, QStringLiteral("mnuConnect"), QStringLiteral("Connect..."));
    mnuDisconnect = menuEntry(connection, QStringLiteral("mnuDisconnect"), QStringLiteral("Disconnect"));
    mnuSettings = menuEntry(connection, QStringLiteral("mnuSettings"), QStringLiteral("Settings"));
    connection->addSeparator();
    mnuExit = menuEntry(connection, QStringLiteral("mnuExit"), QStringLiteral("E&xit"));
    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    MnuAbout = menuEntry(help, QStringLiteral("MnuAbout"), QStringLiteral("About"));
    MnuUpdate = menuEntry(help, QStringLiteral("MnuUpdate"), QStringLiteral("Update Software"));
    help->addSeparator();
    Mnutips = menuEntry(help, QStringLiteral("Mnutips"), QStringLiteral("Tips && Suggestions"));
    connect(mnuConnect, &QAction::triggered, this, &CallControlForm::mnuConnect_Click);
    connect(mnuDisconnect, &QAction::triggered, this, &CallControlForm::mnuDisconnect_Click);
    connect(mnuSettings, &QAction::triggered, this, &CallControlForm::mnuSettings_Click);
    connect(mnuExit, &QAction::triggered, this, &CallControlForm::mnuExit_Click);

    connect(MnuAbout, &QAction::triggered, this, &CallControlForm::MnuAbout_Click);
    connect(Mnutips, &QAction::triggered, this, &CallControlForm::Mnutips_Click);
    connect(MnuUpdate, &QAction::triggered, this, &CallControlForm::MnuUpdate_Click);

    m_tray = new TrayIcon(windowIcon(), this);
    // The tray's restore request and its Main item both go through mMain_Click, so both are behind
    // the tray lock.
    connect(m_tray, &TrayIcon::restoreRequested, this, &CallControlForm::mMain_Click);
    connect(m_tray->mMain, &QAction::triggered, this, &CallControlForm::mMain_Click);
    connect(m_tray->mUpdate, &QAction::triggered, this, &CallControlForm::mUpdate_Click);
    connect(m_tray->mExit, &QAction::triggered, this, &CallControlForm::mExit_Click);
}

void CallControlForm::buildTabs()
{
    CallEngine &engine = m_handling->engine();
    mainTab = named<MainTab>(QStringLiteral("MainTab"), *m_handling);
    makeCallTab = named<MakeCallTab>(QStringLiteral("MakeCallTab"), *m_handling, *m_commands);
    // The Audio page is handed the engine's steps and waves, so its boxes edit the engine's own
    // step list.
    audioTab = named<AudioTab>(QStringLiteral("AudioTab"), engine.steps(), engine.waves());
    dtmfTab = named<DtmfTab>(QStringLiteral("DtmfTab"));
    m_playSchedulePage = named<QWidget>(QStringLiteral("Tab4"));
    auto *playSchedule = named<PlaySchedulePanel>(QStringLiteral("PlaySchedulePanel"));
    (new QVBoxLayout(m_playSchedulePage))->addWidget(playSchedule);
    // The panel reloads only when tab 4 is entered, through enterTab.
    connect(this, &CallControlForm::playScheduleEntered, playSchedule, &PlaySchedulePanel::reload);
    setupTab = named<SetupTab>(QStringLiteral("SetupTab"), m_logon, *m_options, m_handling->dtmfHandler());
    masterTab = named<MasterTab>(QStringLiteral("MasterTab"), *m_options);
    // The transfer dialog is not placed on a tab; MakeCallTab's transferRequested opens it modally
    // through exec.
    transferForm = new TransferForm(*m_commands, this);

    TabMenu = named<QTabWidget>(QStringLiteral("TabMenu"));
    // The position in this array is the tab index, so the entries must stay in the order of the
    // Tab enum (Setup at 9, MasterUtilities at 10); tabs 5 to 8 and 11 are empty pages.
    const std::pair<QWidget *, QString> pages[TabCount] = {
        {mainTab, QStringLiteral("Main")},           {makeCallTab, QStringLiteral("Make Call")},
        {audioTab, QStringLiteral("Audio")},         {dtmfTab, QStringLiteral("DTMF")},
        {m_playSchedulePage, QStringLiteral("Tab 4")}, {new QWidget, QStringLiteral("Tab 5")},
        {new QWidget, QStringLiteral("Tab 6")},      {new QWidget, QStringLiteral("Tab 7")},
        {new QWidget, QStringLiteral("Tab 8")},      {setupTab, QStringLiteral("SETUP")},
        {masterTab, QStringLiteral("Master")},       {new QWidget, QStringLiteral("Tab 11")}};
    for (const auto &[page, caption] : pages)
        TabMenu->addTab(page, caption);
    setCentralWidget(TabMenu);

    connect(TabMenu, &QTabWidget::currentChanged, this, &CallControlForm::onCurrentTabChanged);
    // A click on a tab takes the focus, so the box being left and then the tab strip lose it as the user moves on.
    TabMenu->tabBar()->setFocusPolicy(Qt::StrongFocus);
    // Leaving the tab strip stores any announcement step chosen since the last save.
    FormControls::onLostFocus(TabMenu->tabBar(), [this] { TabMenu_LostFocus(); });
    // Each choice in a step box marks the steps unsaved; leaving Audio or the tab strip saves them
    // and clears the mark.
    connect(audioTab, &AudioTab::stepChosen, this, [this] { m_stepsEdited = true; });
    connect(setupTab, &SetupTab::posOptionsChanged, this, &CallControlForm::RefreshPosOptions);
    connect(setupTab->btnConnect, &QPushButton::clicked, this, &CallControlForm::btnConnect_Click);
    connect(setupTab->Master, &QPushButton::clicked, this, &CallControlForm::Master_Click);
    FormControls::onClick(audioTab->Label38, [this] { Label38_Click(); });
    FormControls::onDoubleClick(makeCallTab->lblCDRSubscrState, [this] { lblCDRSubscrState_DblClick(); });
    connect(makeCallTab, &MakeCallTab::transferRequested, transferForm, &QDialog::exec);
    // The ring rows ask for the focus on one of their boxes; focusRingRowBox shows Main first.
    connect(&engine.ringRows(), &RingRows::focusRequested, this,
            [this](int index, RingRows::Box box) { focusRingRowBox(index, box); });
}

void CallControlForm::bindConnection()
{
    // Mirrors the connection panel's state onto the Connection menu and the Setup tab, once now
    // and again on each change.
    const auto show = [this] {
        const ConnectionControls &controls = m_handling->connectionPanel().controls();
        mnuConnect->setEnabled(controls.mnuConnect);
        mnuDisconnect->setEnabled(controls.mnuDisconnect);
        mnuSettings->setEnabled(controls.mnuSettings);
        // Compared first so that only a real change goes through setTabAvailable.
        if (isTabAvailable(Setup) != controls.setupTabAvailable)
            setTabAvailable(Setup, controls.setupTabAvailable);
    };
    connect(&m_handling->connectionPanel(), &ConnectionPanel::changed, this, show);
    show();
    connect(m_session.get(), &PbxSession::setupTabRequested, this, &CallControlForm::showSetupTab);
}

void CallControlForm::showSetupTab()
{
    TabMenu->setCurrentIndex(Setup);
}

void CallControlForm::setTabAvailable(int tab, bool available)
{
    // Example: with Master (10) shown, setTabAvailable(10, false) disables it and selects Main
    // with signals blocked, so onCurrentTabChanged and tab 10's leave rule do not run;
    // m_previousTab becomes 0, and enterTab(0) does nothing for Main.
    const bool shownTabGoes = !available && TabMenu->currentIndex() == tab;
    {
        // Making the shown tab unavailable makes the tab strip show whichever tab comes next; that is no
        // user's move, so the tab that goes keeps its leave rule, and Main is shown instead.
        const QSignalBlocker blocker(TabMenu);
        TabMenu->setTabEnabled(tab, available);
        if (shownTabGoes)
            TabMenu->setCurrentIndex(MainTabIndex);
    }
    // Recorded even when the shown tab did not move, so the next currentChanged treats the tab now
    // shown as the one left.
    m_previousTab = TabMenu->currentIndex();
    if (shownTabGoes)
        enterTab(MainTabIndex);
}

bool CallControlForm::isTabAvailable(int tab) const
{
    return TabMenu->isTabEnabled(tab);
}

void CallControlForm::onCurrentTabChanged(int index)
{
    // QTabWidget reports only the new index, so the old one comes from m_previousTab, which is
    // updated before the leave rules run because leaving Master calls setTabAvailable, which
    // writes m_previousTab too.
    const int left = m_previousTab;
    m_previousTab = index;
    TabMenu_Click(left);
}

void CallControlForm::TabMenu_Click(int previousTab)
{
    leaveTab(previousTab);
    // Read again after the leave rules, which may switch tabs; enter rules run only when the shown
    // tab differs from the one left.
    const int shown = TabMenu->currentIndex();
    if (shown != previousTab)
        enterTab(shown);
}

void CallControlForm::leaveTab(int tab)
{
    switch (tab) {
    case Audio:
        // Leaving Audio always stores the steps, edited or not, and clears the mark so
        // TabMenu_LostFocus does not store them again.
        m_handling->engine().steps().SaveSteps();
        m_stepsEdited = false;
        break;
    case Setup:
        // Setup's boxes are written only when the logon state marks its settings changed.
        if (m_logon.SettingsChanged)
            saveLogonDetails();
        break;
    case MasterUtilities:
        // Leaving Master disables it again, so Master_Click asks for the password on each visit.
        setTabAvailable(MasterUtilities, false);
        // TCP_status lives on the Master tab, so its tick is applied on the way out.
        RefreshPosOptions();
        break;
    default:
        break;
    }
}

void CallControlForm::enterTab(int tab)
{
    switch (tab) {
    case Audio:
        // Refilled on each entry so the boxes show the current wave list and the stored step
        // texts.
        audioTab->FillWaveCombos();
        break;
    case Dtmf:
        dtmfTab->refresh();
        break;
    case PlaySchedule:
        emit playScheduleEntered();
        break;
    case Setup:
        // The server boxes are set again from the logon state on each entry.
        setupTab->ServerAddress->setText(m_logon.LoginServer);
        setupTab->ServerPort->setText(m_logon.LoginPort);
        setupTab->ChkSecure->setChecked(m_logon.SecureConnection);
        break;
    default:
        break;
    }
}

void CallControlForm::TabMenu_LostFocus()
{
    // Stores only when a step was chosen since the last save, so focus moves without edits write
    // nothing.
    if (!m_stepsEdited)
        return;
    m_handling->engine().steps().SaveSteps();
    m_stepsEdited = false;
}

void CallControlForm::saveLogonDetails()
{
    LogonSettings::SaveLogonDetails(m_logon, setupTab->logonDetails());
}

void CallControlForm::RefreshPosOptions()
{
    const bool posOn = setupTab->chkOptions[CallEngine::CallerIdToPos]->isChecked();
    // A ticked TCP_status box counts as the status display switched off, and Main gets it
    // inverted.
    const bool statusSwitchedOff = masterTab->TCP_status->isChecked();
    mainTab->setPosAvailable(posOn, !statusSwitchedOff);
    // Timer2 runs only while the caller-id option is on and the display is not switched off.
    m_handling->setTcpStatus(statusSwitchedOff);

    const bool dtmfOn = setupTab->chkOptions[CallEngine::DtmfOnArrival]->isChecked();
    setTabAvailable(Dtmf, dtmfOn);
    setupTab->DtmfCt->setEnabled(dtmfOn);
    setupTab->lbldtmf->setEnabled(dtmfOn);

    // Any refresh closes the master utilities if they are open, so they need the master password
    // again.
    if (isTabAvailable(MasterUtilities))
        setTabAvailable(MasterUtilities, false);
}

void CallControlForm::ValidateExtensions()
{
    const bool posOn = setupTab->chkOptions[CallEngine::CallerIdToPos]->isChecked();
    // Stops at the first gap: every ticked row needs its extension, and IP and port only while the
    // caller-id-to-POS option is ticked, which is why the loop breaks at the first check after
    // Text1 when it is off. Example: the row at index 2 ticked, with an extension, an empty IP and
    // POS on, shows the IP prompt and focuses that row's Extip box.
    for (int i = 0; i < RingRows::RowCount; ++i) {
        if (!mainTab->Ext[i]->isChecked())
            continue;
        const std::pair<RingRows::Box, QString> checks[] = {{RingRows::Box::Text1, QStringLiteral("Please Input Extension")},
                                                            {RingRows::Box::Extip, QStringLiteral("Please Input IP of the POS System")},
                                                            {RingRows::Box::ExtPort, QStringLiteral("Please Input Port")}};
        for (const auto &[box, text] : checks) {
            if (box != RingRows::Box::Text1 && !posOn)
                break;
            if (!mainTab->box(i, box)->text().isEmpty())
                continue;
            const QPointer<CallControlForm> alive(this); // the box runs the event loop
            AppContext::instance().prompter().message({text, QString(), Prompt::Icon::None, Prompt::Buttons::Ok});
            // The form may have been closed while the box was open; then nothing is focused.
            if (alive)
                focusRingRowBox(i, box);
            return;
        }
    }
}

void CallControlForm::focusRingRowBox(int index, RingRows::Box box)
{
    // Main must be shown first: a hidden widget does not take the focus until it is shown.
    TabMenu->setCurrentIndex(MainTabIndex);
    mainTab->box(index, box)->setFocus(Qt::OtherFocusReason);
}

void CallControlForm::btnConnect_Click()
{
    // Changed Setup boxes are written to the logon state before the connect is attempted.
    if (m_logon.SettingsChanged)
        saveLogonDetails();
    mnuConnect_Click();
}

void CallControlForm::mnuConnect_Click()
{
    // Passes the timeout, user name and password from Setup and the extension name from Make Call.
    m_session->mnuConnect_Click({setupTab->timeout->text(), setupTab->Username->text(), setupTab->Password->text(),
                                 makeCallTab->extName->text()});
}

void CallControlForm::mnuDisconnect_Click()
{
    m_session->mnuDisconnect_Click();
}

void CallControlForm::mnuSettings_Click()
{
    TabMenu->setCurrentIndex(Setup);
}

void CallControlForm::mnuExit_Click()
{
    // Exit is refused while the engine holds any call; otherwise close() from code is not
    // spontaneous, so closeEvent unloads the form instead of hiding it.
    if (m_handling->engine().calls().CallCount() != 0) {
        AppContext::instance().prompter().box(QStringLiteral("All calls need to be disconnected befor disconnection from the PBX"),
                                              QStringLiteral("Active Calls In Queue!"), Prompt::Icon::Critical);
        return;
    }
    close();
}

void CallControlForm::Form_Load()
{
    using CallControlModule::ShowLoadingMessage;
    m_tray->add();
    ShowLoadingMessage(QStringLiteral("Basic inishizils"));
    CallEngine &engine = m_handling->engine();
    // The call arrays and the wave list are loaded before the step boxes are filled from them.
    engine.calls().InitCallArrays();
    engine.waves().LoadWaveList();
    audioTab->RefreshWaveList();
    audioTab->FillWaveCombos();

    ShowLoadingMessage(QStringLiteral("Major Settings"));
    loadLogonBoxes();
    // A true result from the stored identity brings up the firmware notice, which also disables
    // the secure-connection box.
    if (m_session->loadStoredIdentity())
        showFirmwareNotice();
    engine.calls().ArrivedCallCounter = 0;
    loadUserSettings();
    loadOptions();
    setWindowTitle(AppContext::instance().AppTitle);
    // Run again now that loadUserSettings and loadOptions have set the boxes it reads.
    RefreshPosOptions();

    ShowLoadingMessage(QStringLiteral("Connecting to PBX"));
    // A first run never connects; the form disconnects instead.
    if (PbxSession::readFirstRun() == PbxSession::FirstRun::No) {
        mnuConnect_Click();
        if (m_logon.LoggedIn) {
            ShowLoadingMessage(QStringLiteral("Connected"));
            // After a successful login SettingsChanged is cleared, so the settings just loaded are
            // not written back when Setup is left.
            m_logon.SettingsChanged = false;
        } else {
            ShowLoadingMessage(QStringLiteral("Connection Failed"));
        }
    } else {
        ShowLoadingMessage(QStringLiteral("NOT Connected This is the First Time"));
        mnuDisconnect_Click();
    }
    // Without a notification area the window is the only way in.
    if (masterTab->Open_Full->isChecked() || !TrayIcon::isPresent())
        show();
}

void CallControlForm::loadLogonBoxes()
{
    // Server, port and secure go into the logon state and from there into the boxes; user name,
    // password and timeout go into the boxes only.
    const PbxLogon &pbx = AppContext::instance().Pbx;
    m_logon.LoginServer = pbx.server;
    m_logon.LoginPort = pbx.port;
    setupTab->Username->setText(pbx.username);
    setupTab->Password->setText(pbx.password);
    setupTab->timeout->setText(pbx.timeout);
    m_logon.SecureConnection = pbx.secure;
    setupTab->ServerAddress->setText(m_logon.LoginServer);
    setupTab->ServerPort->setText(m_logon.LoginPort);
    setupTab->ChkSecure->setChecked(m_logon.SecureConnection);
}

void CallControlForm::showFirmwareNotice()
{
    setupTab->ChkSecure->setEnabled(false);
    setupTab->lbltooltext->show();
    const QStringList lines{QStringLiteral("To run this software on The Tessik "),
                            QStringLiteral("You Need The Minumin Firmware Version!   "),
                            QString(),
                            QStringLiteral("\tTessik2x   = 4.1.40"),
                            QStringLiteral("\tTessik4x   = 4.1.40"),
                            QStringLiteral("\tTessik16x = 4.1.40"),
                            QStringLiteral("\tTessik6L    = 4.1.36")};
    AppContext::instance().prompter().box(lines.join(QLatin1Char('\r')), QStringLiteral("Version Upgrade Notice"),
                                          Prompt::Icon::Critical);
}

FormUserSettings::Values CallControlForm::userValues() const
{
    FormUserSettings::Values values;
    // The two test calls are numbered 1 and 2 on the Make Call tab and stored at n - 1.
    for (int n : {1, 2}) {
        const TestCallControls &c = makeCallTab->call(n);
        values.calls[n - 1] = {c.Caller->text(), c.Callee->text(), c.DispName->text(), c.cmbFileName->currentText(),
                               c.Count->text()};
    }
    values.extension = makeCallTab->extName->text();
    values.gCount = m_handling->engine().ringRows().gCount();
    return values;
}

void CallControlForm::loadUserSettings()
{
    // read gets the current box values, and the boxes are then set from what it returns.
    const FormUserSettings::Values values = FormUserSettings::read(userValues());
    for (int n : {1, 2}) {
        const TestCallControls &c = makeCallTab->call(n);
        const FormUserSettings::TestCallFields &fields = values.calls[n - 1];
        c.Caller->setText(fields.caller);
        c.Callee->setText(fields.callee);
        c.DispName->setText(fields.displayName);
        c.cmbFileName->setCurrentText(fields.playFile);
        c.Count->setText(fields.playCount);
    }
    makeCallTab->extName->setText(values.extension);
    const std::pair<QCheckBox *, const char *> masterBoxes[] = {
        {masterTab->TCP_log, "tcplog"}, {masterTab->TCP_status, "tcpstat"}, {masterTab->Open_Full, "Open_Full"}};
    for (const auto &[box, key] : masterBoxes)
        box->setChecked(FormUserSettings::readMasterBox(QLatin1String(key), box->isChecked() ? 1 : 0) != 0);

    RingRows &rows = m_handling->engine().ringRows();
    rows.load();
    // The stored count wins over what the rows' handlers counted.
    const QString gCount = FormUserSettings::readGCount(rows.gCount());
    // An empty stored count becomes "0".
    rows.setGCount(gCount.isEmpty() ? QStringLiteral("0") : gCount);
}

void CallControlForm::loadOptions()
{
    // Options are ticked when their OptN value in Global Settings is non-zero.
    const auto applyOption = [this](int index) {
        const QVariant value =
            CommonDB::DLookup(QStringLiteral("Opt%1").arg(index), QStringLiteral("Global Settings"), false);
        setupTab->chkOptions[index]->setChecked(value.toInt() != 0);
    };
    for (int index : {0, 1, 2})
        applyOption(index);
    // Read before option 3 is applied, so a stored password keeps the prompt for one away.
    m_logon.LogonPassword = FormUserSettings::readLogonPassword();
    for (int index : {3, 4})
        applyOption(index);
    const QString dtmfLength =
        CommonDB::DLookup(QStringLiteral("DTMFLength"), QStringLiteral("Global Settings"), true, QString(), true)
            .toString();
    // An empty DTMFLength leaves the box's current text.
    if (!dtmfLength.isEmpty())
        setupTab->DtmfCt->setText(dtmfLength);
}

void CallControlForm::closeEvent(QCloseEvent *event)
{
    // The close box only hides the window: the program lives on in the tray. A close from code (the exit
    // commands, the desktop session ending) goes ahead.
    if (event->spontaneous()) {
        event->ignore();
        // Hidden without a tray icon, the window could not be reached again.
        if (TrayIcon::isPresent())
            hide();
        else
            showMinimized();
        return;
    }
    const QPointer<CallControlForm> alive(this); // a failed save shows its box
    keepPendingEdits();
    // If the form was deleted while a save prompt was open, the unload is skipped.
    if (!alive)
        return;
    Form_Unload();
    event->accept();
    // Emitted last, after the tray icon is gone and the settings are written.
    emit unloaded();
}

void CallControlForm::keepPendingEdits()
{
    // What the user typed and has not left yet is kept as if they had left the box and then the tab.
    const QPointer<CallControlForm> alive(this);
    FormControls::leaveEditedBox(this);
    // Skipped if leaving the box deleted the form.
    if (alive)
        leaveTab(TabMenu->currentIndex());
}

void CallControlForm::Form_Unload()
{
    // The tray icon goes before the settings are written.
    CloseTray();
    SaveUnloadSettings();
}

void CallControlForm::CloseTray()
{
    m_tray->remove();
}

bool CallControlForm::passesTrayLock()
{
    if (!m_handling->engine().option(CallEngine::LogonPassword))
        return true;
    const QPointer<CallControlForm> alive(this); // the question runs the event loop
    // A password that passes still fails if the form was deleted while it was being asked.
    return PasswordCheck::Ask(m_logon.LogonPassword, QStringLiteral("Login box")) && alive;
}

void CallControlForm::restoreWindow()
{
    // Clears minimized and maximized so the window comes back at its normal size.
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    show();
    raise();
    activateWindow();
}

void CallControlForm::mMain_Click()
{
    if (passesTrayLock())
        restoreWindow();
}

void CallControlForm::mUpdate_Click()
{
    if (passesTrayLock())
        MnuUpdate_Click();
}

void CallControlForm::mExit_Click()
{
    if (passesTrayLock())
        mnuExit_Click();
}

void CallControlForm::MnuAbout_Click()
{
    // Made once and kept; if it is ever deleted the QPointer turns null and a new one is made.
    if (!m_about)
        m_about = new frmAbout(m_logon.StoredSoftVersion, m_logon.StoredUniqueID, this);
    m_about->show();
    m_about->raise();
}

void CallControlForm::Mnutips_Click()
{
    if (m_supportMail)
        m_supportMail->raise();
    else if (m_tools.supportMail)
        m_supportMail = m_tools.supportMail();
}

void CallControlForm::MnuUpdate_Click()
{
    if (m_webUpdate)
        m_webUpdate->raise();
    else if (m_tools.webUpdate)
        m_webUpdate = m_tools.webUpdate([this] { CloseTray(); }, [this] { SaveUnloadSettings(); });
}

void CallControlForm::Label38_Click()
{
    UploadPage::open(setupTab->ServerAddress->text());
}

void CallControlForm::lblCDRSubscrState_DblClick()
{
    // A double-click on the CDR state label empties the recorder's list.
    m_handling->cdrRecorder().list().clear();
}

void CallControlForm::Master_Click()
{
    const QPointer<CallControlForm> alive(this); // the question runs the event loop
    // The master password is read from the program folder's settings on each click, and
    // NothingPasses refuses everyone when none is stored.
    const QString stored = ProgramSettings(AppContext::instance().programFolder()).masterPassword();
    if (PasswordCheck::Ask(stored, QStringLiteral("Master Utilits"), PasswordCheck::WhenNoneStored::NothingPasses)
        && alive)
        setTabAvailable(MasterUtilities, true);
}

void CallControlForm::SaveUnloadSettings()
{
    // Writes the same values that loadUserSettings reads, plus what the engine holds.
    FormUserSettings::writeUnload(userValues(), m_handling->engine());
}
