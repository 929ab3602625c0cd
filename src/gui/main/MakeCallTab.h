#pragma once

#include <QWidget>
#include <array>

class CallHandling;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TestCallCommands;

// The controls of one test call's panel (n = 1 or 2: "Caller1", "btnPlay2", ...).
struct TestCallControls
{
    QLineEdit *Caller, *Callee, *DispName, *Count, *Inject;
    QComboBox *cmbFileName;
    QCheckBox *chkEnableDtmf;
    QLabel *lblCallID, *lblCallState, *lblDtmf;
    QPushButton *btnCreateCall, *btnCloseCall, *btnTransferCall, *btnPlay, *btnInject;
};

// Tab 1 ("Make Call"): the two test calls, their join, the incoming-call switch and the CDR
// subscription, bound to the test panel's and the connection's state; the buttons run the commands.
class MakeCallTab final : public QWidget
{
    Q_OBJECT

public:
    MakeCallTab(CallHandling &handling, TestCallCommands &commands, QWidget *parent = nullptr);

    const TestCallControls &call(int panel) const { return m_calls[panel == 2 ? 1 : 0]; }

    QPushButton *btnJoinCalls, *btnUnjoinCalls;
    QLineEdit *extName;
    QPushButton *btnIncomingOn, *btnIncomingOff, *btnCDRSubscribe, *btnCDRUnsubscribe;
    QLabel *lblCDRSubscrState;

signals:
    // A Transfer button was pressed; the transfer window takes it from here.
    void transferRequested();

private:
    QGroupBox *buildCall(int panel);
    QGroupBox *buildIncoming();
    QGroupBox *buildCdrSubscription();
    void bindCall(int panel);
    void showCall(int panel);
    void showConnection();

    CallHandling &m_handling;
    TestCallCommands &m_commands;
    std::array<TestCallControls, 2> m_calls{};
};
