#pragma once

#include "calls/engine/CallEngine.h"
#include "core/registry/LogonState.h"

#include <QWidget>
#include <array>

class DtmfHandler;
class OptionSettings;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Tab 9 ("SETUP"): the "PBX Logon Details" frame with the Connect button and the "OPTIONS" frame.
// Logon edits mark the logon details for saving; each option box stores its value as it changes.
class SetupTab final : public QWidget
{
    Q_OBJECT

public:
    SetupTab(LogonState &logon, OptionSettings &options, DtmfHandler &dtmf, QWidget *parent = nullptr);

    // The logon boxes as the logon save takes them.
    LogonDetails logonDetails() const;
    void ChkSecure_Click(bool checked);

    QLineEdit *ServerAddress, *ServerPort, *Username, *Password, *timeout;
    QCheckBox *ChkSecure;
    QLabel *lbltooltext;
    QPushButton *btnConnect;
    std::array<QCheckBox *, CallEngine::OptionCount> chkOptions{};
    QLineEdit *DtmfCt;
    QLabel *lbldtmf;
    QPushButton *Master;

signals:
    // Option 0 or 1 changed: the POS and DTMF controls follow.
    void posOptionsChanged();

private:
    QWidget *buildLogonFrame();
    QWidget *buildOptionsFrame(OptionSettings &options, DtmfHandler &dtmf);

    LogonState &m_logon;
};
