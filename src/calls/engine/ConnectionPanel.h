#pragma once

#include <QObject>
#include <QString>
#include <functional>

// The main window's controls that follow the PBX connection: the logon tab, the menus, the CDR
// subscription and incoming-call buttons and the two connection labels. They start logged out.
struct ConnectionControls
{
    bool setupTabAvailable = true; // tab 9, the PBX logon settings
    bool mnuConnect = true;
    bool mnuDisconnect = false;
    bool mnuSettings = true;
    bool btnCDRSubscribe = false;
    bool btnCDRUnsubscribe = false;
    QString lblCDRSubscrState;
    bool btnIncomingOn = false;
    bool btnIncomingOff = false;
    QString lblConnState;
    QString lblSystemInfo; // the PBX's id and software version as the last login found them
};

// The state of those controls that the window binds; the login, the test panel's CDR buttons and the
// component's events change it.
class ConnectionPanel : public QObject
{
    Q_OBJECT

public:
    explicit ConnectionPanel(QObject *parent = nullptr);

    const ConnectionControls &controls() const { return m_controls; }
    // Changes the controls and reports it.
    void update(const std::function<void(ConnectionControls &)> &change);

signals:
    void changed();

private:
    ConnectionControls m_controls;
};
