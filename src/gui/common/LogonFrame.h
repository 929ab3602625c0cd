#pragma once

#include "core/registry/LogonState.h"

#include <QGroupBox>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The "PBX Logon Details" frame of the settings tab and the setup wizard: server and port, user,
// password (shown as "*"), time-out, the secure-connection box, a notice under it and the connect button.
class LogonFrame final : public QGroupBox
{
    Q_OBJECT

public:
    LogonFrame(QLabel *notice, const QString &connectCaption, QWidget *parent = nullptr);

    // The boxes as the logon save takes them.
    LogonDetails details() const;
    void setDetails(const LogonDetails &details);

    QLineEdit *ServerAddress, *ServerPort, *Username, *Password, *timeout;
    QCheckBox *ChkSecure;
    QPushButton *btnConnect;
};
