#pragma once

#include "core/common/SingleBox.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class PosExchange;

// The caller-ID link to the POS terminals beside the ring extensions. Each ring row runs its own
// exchange; a new exchange for a row cuts off that row's earlier one, and the status display follows the
// latest exchange of any row.
class PosLink final : public QObject
{
    Q_OBJECT

public:
    // The TCP/IP status frame of the main window; the window shows these texts in the labels of the same names.
    struct StatusDisplay
    {
        QString Label27 = QStringLiteral("2"); // socket state number
        QString Label28 = QStringLiteral("Connection closed by remotehost"); // socket state text
        QString Label29; // remote host and address while connected
        QString Label31; // host of the last attempt
        QString Label32; // port of the last attempt
        QString Label34; // the last refused connection
    };

    explicit PosLink(QObject *parent = nullptr);
    ~PosLink() override;

    // Hands callerNumber to the terminal at host:portText of ring row `row`.
    void SendCallerID(const QString &callerNumber, int row, const QString &host, const QString &portText);

    // The TCP_log check box: trace lines reach the TCP log only while it is set.
    void setTcpLogEnabled(bool enabled) { m_tcpLogEnabled = enabled; }
    bool isTcpLogEnabled() const { return m_tcpLogEnabled; }

    // Timer2: runs while the POS option is on and the status display is not switched off.
    void setStatusTimerRunning(bool running);
    bool isStatusTimerRunning() const { return m_timer2.isActive(); }
    // One tick of Timer2: shows the latest exchange's socket state when it changed.
    void refreshStatus();

    const StatusDisplay &status() const { return m_status; }

signals:
    void statusChanged();

private:
    void refusePort(int row, const QString &portText);
    void trace(const QString &text);
    // One box of the link at a time; the rest are in the TCP log only.
    void showBox(const QString &text);

    QHash<int, PosExchange *> m_exchanges;
    QPointer<PosExchange> m_latest;
    StatusDisplay m_status;
    bool m_tcpLogEnabled = false;
    QTimer m_timer2;
    SingleBox m_box;
};
