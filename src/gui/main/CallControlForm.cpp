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

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

using FormControls::named;

namespace {
constexpr int Timer1Interval = 500;

QAction *menuEntry(QMenu *menu, const QString &name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}
} // namespace

CallControlForm::CallControlForm(QWidget *parent)
    : QMainWindow(parent),
      m_component(CallControlFactory::create(UserSettings::pbxAuthorityFile())),
      m_handling(std::make_unique<CallHandling>(*m_component)),
      m_logon(AppContext::instance().Logon),
      m_options(std::make_unique<OptionSettings>(*m_handling, m_logon)),
      m_commands(std::make_unique<TestCallCommands>(m_handling->engine(), m_handling->connectionPanel(), m_logon))
{
    setObjectName(QStringLiteral("CallControlForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(AppContext::instance().AppTitle);
    buildMenus();
    buildTabs();
    bindConnection();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(Timer1Interval);
    connect(Timer1, &QTimer::timeout, &m_handling->engine(), &CallEngine::Timer1_Timer);
    Timer1->start();

    for (int tab : {int(MakeCall), 4, 5, 6, 7, 8, int(Setup), int(MasterUtilities), 11})
        setTabAvailable(tab, false);
    RefreshPosOptions();
}

CallControlForm::~CallControlForm()
{
    // The pages go before the call handling that they show.
    delete takeCentralWidget();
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
}

void CallControlForm::buildTabs()
{
    CallEngine &engine = m_handling->engine();
    mainTab = named<MainTab>(QStringLiteral("MainTab"), *m_handling);
    makeCallTab = named<MakeCallTab>(QStringLiteral("MakeCallTab"), *m_handling, *m_commands);
    audioTab = named<AudioTab>(QStringLiteral("AudioTab"), engine.steps(), engine.waves());
    dtmfTab = named<DtmfTab>(QStringLiteral("DtmfTab"));
    m_playSchedulePage = named<QWidget>(QStringLiteral("Tab4"));
    auto *playSchedule = named<PlaySchedulePanel>(QStringLiteral("PlaySchedulePanel"));
    (new QVBoxLayout(m_playSchedulePage))->addWidget(playSchedule);
    connect(this, &CallControlForm::playScheduleEntered, playSchedule, &PlaySchedulePanel::reload);
    setupTab = named<SetupTab>(QStringLiteral("SetupTab"), m_logon, *m_options, m_handling->dtmfHandler());
    masterTab = named<MasterTab>(QStringLiteral("MasterTab"), *m_options);
    transferForm = new TransferForm(*m_commands, this);

    TabMenu = named<QTabWidget>(QStringLiteral("TabMenu"));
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
    FormControls::onLostFocus(TabMenu->tabBar(), [this] { TabMenu_LostFocus(); });
    connect(audioTab, &AudioTab::stepChosen, this, [this] { m_stepsEdited = true; });
    connect(setupTab, &SetupTab::posOptionsChanged, this, &CallControlForm::RefreshPosOptions);
    connect(setupTab->btnConnect, &QPushButton::clicked, this, &CallControlForm::btnConnect_Click);
    connect(makeCallTab, &MakeCallTab::transferRequested, transferForm, &QDialog::exec);
    connect(&engine.ringRows(), &RingRows::focusRequested, this,
            [this](int index, RingRows::Box box) { focusRingRowBox(index, box); });
}

void CallControlForm::bindConnection()
{
    const auto show = [this] {
        const ConnectionControls &controls = m_handling->connectionPanel().controls();
        mnuConnect->setEnabled(controls.mnuConnect);
        mnuDisconnect->setEnabled(controls.mnuDisconnect);
        mnuSettings->setEnabled(controls.mnuSettings);
        // Only a change of the connection moves tab 9; the login's own steps may move it meanwhile.
        if (controls.setupTabAvailable != m_setupTabAvailable) {
            m_setupTabAvailable = controls.setupTabAvailable;
            setTabAvailable(Setup, m_setupTabAvailable);
        }
    };
    connect(&m_handling->connectionPanel(), &ConnectionPanel::changed, this, show);
    show();
}

void CallControlForm::setTabAvailable(int tab, bool available)
{
    // Making the shown tab unavailable makes the tab strip show another one; that is no user's move.
    const QSignalBlocker blocker(TabMenu);
    TabMenu->setTabEnabled(tab, available);
    m_previousTab = TabMenu->currentIndex();
}

bool CallControlForm::isTabAvailable(int tab) const
{
    return TabMenu->isTabEnabled(tab);
}

void CallControlForm::onCurrentTabChanged(int index)
{
    const int left = m_previousTab;
    m_previousTab = index;
    TabMenu_Click(left);
}

void CallControlForm::TabMenu_Click(int previousTab)
{
    switch (previousTab) {
    case Audio:
        m_handling->engine().steps().SaveSteps();
        m_stepsEdited = false;
        break;
    case Setup:
        if (m_logon.SettingsChanged)
            saveLogonDetails();
        break;
    case MasterUtilities:
        setTabAvailable(MasterUtilities, false);
        RefreshPosOptions();
        break;
    default:
        break;
    }

    const int shown = TabMenu->currentIndex();
    if (shown == previousTab)
        return;
    switch (shown) {
    case Audio:
        audioTab->FillWaveCombos();
        break;
    case Dtmf:
        dtmfTab->refresh();
        break;
    case PlaySchedule:
        emit playScheduleEntered();
        break;
    case Setup:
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
    const bool statusSwitchedOff = masterTab->TCP_status->isChecked();
    mainTab->setPosAvailable(posOn, !statusSwitchedOff);
    // Timer2 runs only while the caller-id option is on and the display is not switched off.
    m_handling->setTcpStatus(statusSwitchedOff);

    const bool dtmfOn = setupTab->chkOptions[CallEngine::DtmfOnArrival]->isChecked();
    setTabAvailable(Dtmf, dtmfOn);
    setupTab->DtmfCt->setEnabled(dtmfOn);
    setupTab->lbldtmf->setEnabled(dtmfOn);

    if (isTabAvailable(MasterUtilities))
        setTabAvailable(MasterUtilities, false);
}

void CallControlForm::ValidateExtensions()
{
    const bool posOn = setupTab->chkOptions[CallEngine::CallerIdToPos]->isChecked();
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
            if (alive)
                focusRingRowBox(i, box);
            return;
        }
    }
}

void CallControlForm::focusRingRowBox(int index, RingRows::Box box)
{
    TabMenu->setCurrentIndex(MainTabIndex);
    mainTab->box(index, box)->setFocus(Qt::OtherFocusReason);
}

void CallControlForm::btnConnect_Click()
{
    if (m_logon.SettingsChanged)
        saveLogonDetails();
    mnuConnect_Click();
}

void CallControlForm::mnuConnect_Click()
{
    Log::WriteLog(QStringLiteral("Login requested"), QStringLiteral("call control main"));
}
