/*
 * Builds the test-call page: two identical call panels with join and unjoin buttons between them,
 * plus the incoming-call switch and the CDR subscription. Each button reads its boxes at click
 * time and hands the values to TestCallCommands. Results come back through two signals. The test
 * panel's changed signal redraws one call panel through showCall. The connection panel's changed
 * signal redraws the switch and subscription controls through showConnection. Everything is drawn
 * once from the current state at the end of construction.
 */
#include "gui/main/MakeCallTab.h"

#include "calls/engine/CallHandling.h"
#include "gui/main/FormControls.h"
#include "calls/engine/TestCallCommands.h"
#include "gui/main/TestCallPrompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using FormControls::named;

MakeCallTab::MakeCallTab(CallHandling &handling, TestCallCommands &commands, QWidget *parent)
    : QWidget(parent), m_handling(handling), m_commands(commands)
{
    btnJoinCalls = named<QPushButton>(QStringLiteral("btnJoinCalls"), QStringLiteral("-> Join <-"));
    btnUnjoinCalls = named<QPushButton>(QStringLiteral("btnUnjoinCalls"), QStringLiteral("<- Unjoin ->"));
    auto *between = new QVBoxLayout;
    between->addStretch();
    between->addWidget(btnJoinCalls);
    between->addWidget(btnUnjoinCalls);
    // The stretches above and below keep the two buttons centred vertically between the panels.
    between->addStretch();

    auto *calls = new QHBoxLayout;
    calls->addWidget(buildCall(TestCallPanel::First));
    calls->addLayout(between);
    calls->addWidget(buildCall(TestCallPanel::Second));
    auto *lower = new QHBoxLayout;
    lower->addWidget(buildIncoming());
    // Only the CDR frame takes spare width; the incoming frame keeps its natural size.
    lower->addWidget(buildCdrSubscription(), 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(calls);
    layout->addLayout(lower);
    layout->addStretch();

    // Binding runs after both panels are built, because bindCall reaches their controls through
    // call().
    for (int panel : {TestCallPanel::First, TestCallPanel::Second})
        bindCall(panel);
    connect(btnJoinCalls, &QPushButton::clicked, this, [this] { m_commands.btnJoinCalls(); });
    connect(btnUnjoinCalls, &QPushButton::clicked, this, [this] { m_commands.btnUnjoinCalls(); });
    // The extension is read when the button is clicked, not when it is bound.
    connect(btnIncomingOn, &QPushButton::clicked, this, [this] { m_commands.btnIncoming(extName->text(), true); });
    connect(btnIncomingOff, &QPushButton::clicked, this, [this] { m_commands.btnIncoming(extName->text(), false); });
    connect(btnCDRSubscribe, &QPushButton::clicked, this, [this] { m_commands.btnCDRSubscribe(); });
    connect(btnCDRUnsubscribe, &QPushButton::clicked, this, [this] { m_commands.btnCDRUnsubscribe(); });
    connect(&handling.engine().testPanel(), &TestCallPanel::changed, this, &MakeCallTab::showCall);
    connect(&handling.connectionPanel(), &ConnectionPanel::changed, this, &MakeCallTab::showConnection);
    // Both panels are drawn here, because otherwise showCall only runs when the test panel reports
    // a change.
    showCall(TestCallPanel::First);
    showCall(TestCallPanel::Second);
    showConnection();
}

QGroupBox *MakeCallTab::buildCall(int panel)
{
    // n is the panel number as text; it ends every objectName and the frame's title, so panel 1
    // gives "Caller1" and "Call 1".
    const QString n = QString::number(panel);
    const auto name = [&n](const char *control) { return QLatin1String(control) + n; };
    // The slot must be the one call(panel) returns, which gives the second slot to panel 2 and the
    // first to any other number.
    TestCallControls &c = m_calls[panel == TestCallPanel::Second ? 1 : 0];
    c.Caller = named<QLineEdit>(name("Caller"), QStringLiteral("00"));
    // The default callee appends the panel number to "pbx:1", so panel 1 starts with "pbx:11" and
    // panel 2 with "pbx:12".
    c.Callee = named<QLineEdit>(name("Callee"), QStringLiteral("pbx:1") + QString::number(panel));
    c.DispName = named<QLineEdit>(name("DispName"), QStringLiteral("Test call"));
    c.cmbFileName = named<QComboBox>(name("cmbFileName"));
    // Editable, so a prompt missing from TestCallPrompts::names() can be typed; btnPlay receives
    // whatever currentText shows.
    c.cmbFileName->setEditable(true);
    c.cmbFileName->addItems(TestCallPrompts::names());
    c.cmbFileName->setCurrentText(QStringLiteral("welcome.wav"));
    // Count is passed on as text, and any parsing is left to btnPlay.
    c.Count = named<QLineEdit>(name("Count"), QStringLiteral("1"));
    c.Inject = named<QLineEdit>(name("Inject"));
    c.chkEnableDtmf = named<QCheckBox>(name("chkEnableDtmf"), QStringLiteral("Detect"));
    c.lblCallID = named<QLabel>(name("lblCallID"));
    c.lblCallState = named<QLabel>(name("lblCallState"));
    c.lblDtmf = named<QLabel>(name("lblDtmf"));
    c.btnCreateCall = named<QPushButton>(name("btnCreateCall"), QStringLiteral("Create"));
    c.btnCloseCall = named<QPushButton>(name("btnCloseCall"), QStringLiteral("Close"));
    c.btnTransferCall = named<QPushButton>(name("btnTransferCall"), QStringLiteral("Transfer..."));
    c.btnPlay = named<QPushButton>(name("btnPlay"), QStringLiteral("Play"));
    c.btnInject = named<QPushButton>(name("btnInject"), QStringLiteral("Inject"));

    auto *frame = named<QGroupBox>(name("FrameCall"), QStringLiteral("Call ") + n);
    auto *form = new QFormLayout(frame);
    form->addRow(QStringLiteral("Caller:"), c.Caller);
    form->addRow(QStringLiteral("Callee:"), c.Callee);
    form->addRow(QStringLiteral("Display name:"), c.DispName);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {c.btnCreateCall, c.btnCloseCall, c.btnTransferCall})
        buttons->addWidget(button);
    form->addRow(buttons);
    form->addRow(QStringLiteral("Call ID:"), c.lblCallID);
    form->addRow(QStringLiteral("State:"), c.lblCallState);
    auto *play = new QHBoxLayout;
    play->addWidget(c.cmbFileName, 1);
    play->addWidget(c.Count);
    play->addWidget(c.btnPlay);
    c.Count->setMaximumWidth(50);
    form->addRow(QStringLiteral("Play:"), play);
    auto *inject = new QHBoxLayout;
    inject->addWidget(c.Inject, 1);
    inject->addWidget(c.btnInject);
    form->addRow(QStringLiteral("Inject:"), inject);
    auto *dtmf = new QHBoxLayout;
    dtmf->addWidget(c.chkEnableDtmf);
    dtmf->addWidget(c.lblDtmf, 1);
    form->addRow(QStringLiteral("DTMF:"), dtmf);
    return frame;
}

QGroupBox *MakeCallTab::buildIncoming()
{
    extName = named<QLineEdit>(QStringLiteral("extName"), QStringLiteral("11"));
    btnIncomingOn = named<QPushButton>(QStringLiteral("btnIncomingOn"), QStringLiteral("On"));
    btnIncomingOff = named<QPushButton>(QStringLiteral("btnIncomingOff"), QStringLiteral("Off"));
    auto *frame = named<QGroupBox>(QStringLiteral("FrameIncoming"), QStringLiteral("Incoming call handling"));
    auto *row = new QHBoxLayout(frame);
    row->addWidget(new QLabel(QStringLiteral("Extension:")));
    row->addWidget(extName);
    row->addWidget(btnIncomingOn);
    row->addWidget(btnIncomingOff);
    return frame;
}

QGroupBox *MakeCallTab::buildCdrSubscription()
{
    btnCDRSubscribe = named<QPushButton>(QStringLiteral("btnCDRSubscribe"), QStringLiteral("Subscribe"));
    btnCDRUnsubscribe = named<QPushButton>(QStringLiteral("btnCDRUnsubscribe"), QStringLiteral("Unsubscribe"));
    lblCDRSubscrState = named<QLabel>(QStringLiteral("lblCDRSubscrState"));
    auto *frame = named<QGroupBox>(QStringLiteral("FrameCDR"), QStringLiteral("CDR subscription"));
    auto *row = new QHBoxLayout(frame);
    row->addWidget(btnCDRSubscribe);
    row->addWidget(btnCDRUnsubscribe);
    row->addWidget(lblCDRSubscrState, 1);
    return frame;
}

void MakeCallTab::bindCall(int panel)
{
    // c refers into m_calls, a member of this tab, and every connection uses this tab as context,
    // so the lambdas never outlive the controls they read.
    const TestCallControls &c = call(panel);
    connect(c.btnCreateCall, &QPushButton::clicked, this, [this, panel, &c] {
        // The three boxes are read when Create is clicked, so the values typed last are the ones
        // sent.
        m_commands.btnCreateCall(panel, c.Caller->text(), c.Callee->text(), c.DispName->text());
    });
    connect(c.btnCloseCall, &QPushButton::clicked, this, [this, panel] { m_commands.btnCloseCall(panel); });
    connect(c.btnPlay, &QPushButton::clicked, this,
            [this, panel, &c] { m_commands.btnPlay(panel, c.cmbFileName->currentText(), c.Count->text()); });
    connect(c.btnInject, &QPushButton::clicked, this, [this, panel, &c] { m_commands.btnInject(panel, c.Inject->text()); });
    // A user's tick reaches chkEnableDtmf from the event loop once the click is complete. A tick
    // set by showCall is blocked there and never reaches the commands.
    FormControls::onToggled(c.chkEnableDtmf, [this, panel](bool on) { m_commands.chkEnableDtmf(panel, on); });
    connect(c.btnTransferCall, &QPushButton::clicked, this, [this, panel] {
        // transferRequested goes out only after btnTransferCall has returned.
        m_commands.btnTransferCall(panel);
        emit transferRequested();
    });
}

void MakeCallTab::showCall(int panel)
{
    const TestCall &state = m_handling.engine().testPanel().call(panel);
    const TestCallControls &c = call(panel);
    c.lblCallID->setText(state.lblCallID);
    // callState is optional; without one the state label is blank.
    c.lblCallState->setText(state.callState ? CallControl::stateText(*state.callState) : QString());
    c.lblDtmf->setText(state.lblDtmf);
    // Each button's enabled state is copied from the panel's state, so this tab decides none of
    // them itself.
    c.btnCreateCall->setEnabled(state.createEnabled);
    c.btnCloseCall->setEnabled(state.closeEnabled);
    c.btnTransferCall->setEnabled(state.transferEnabled);
    c.btnPlay->setEnabled(state.playEnabled);
    c.btnInject->setEnabled(state.injectEnabled);
    c.chkEnableDtmf->setEnabled(state.dtmfEnabled);
    // The panel's state already holds the change; the box only follows it.
    const QSignalBlocker blocker(c.chkEnableDtmf);
    // The blocker stays in scope to the end of the function, but since this is the last call it
    // covers only setChecked.
    c.chkEnableDtmf->setChecked(state.dtmfChecked);
}

void MakeCallTab::showConnection()
{
    const ConnectionControls &controls = m_handling.connectionPanel().controls();
    // Each flag of the connection controls enables or disables one button, and the subscription
    // label shows its text as given.
    btnIncomingOn->setEnabled(controls.btnIncomingOn);
    btnIncomingOff->setEnabled(controls.btnIncomingOff);
    btnCDRSubscribe->setEnabled(controls.btnCDRSubscribe);
    btnCDRUnsubscribe->setEnabled(controls.btnCDRUnsubscribe);
    lblCDRSubscrState->setText(controls.lblCDRSubscrState);
}
