/*
 * Starts one PosExchange per ring row, keeps them in a hash keyed by row, passes their trace lines
 * to the TCP log and their faults to a single box, and shows the latest exchange's socket state.
 * Timer2 polls that state every 200 ms. A row's port is checked before any exchange starts, and a
 * bad port is traced and shown in a box instead.
 */
#include "calls/pos/PosLink.h"

#include "core/logs/Log.h"
#include "calls/pos/PosExchange.h"
#include "platform/winsock/WinsockStatus.h"

namespace {
constexpr int StatusInterval = 200;
}

PosLink::PosLink(QObject *parent) : QObject(parent)
{
    m_timer2.setObjectName(QStringLiteral("Timer2"));
    m_timer2.setInterval(StatusInterval);
    connect(&m_timer2, &QTimer::timeout, this, &PosLink::refreshStatus);
}

PosLink::~PosLink()
{
    // Cutting the exchanges off stops their sockets' signals from reaching this link while it is
    // being destroyed. As children of this link, they are deleted with it.
    for (PosExchange *exchange : std::as_const(m_exchanges))
        exchange->cutOff();
}

void PosLink::SendCallerID(const QString &callerNumber, int row, const QString &host, const QString &portText)
{
    bool isNumber = false;
    // The trimmed text must parse fully. For example, " 8080 " is accepted, while "80a", "0" and
    // "70000" are refused.
    const int port = portText.trimmed().toInt(&isNumber);
    if (!isNumber || port < 1 || port > 65535) {
        refusePort(row, portText);
        return;
    }

    if (PosExchange *earlier = m_exchanges.take(row)) {
        earlier->cutOff();
        // deleteLater rather than delete, so the exchange is only freed once control is back in
        // the event loop.
        earlier->deleteLater(); // it may be the one whose handler is running
    }
    auto *exchange = new PosExchange(callerNumber, this);
    m_exchanges.insert(row, exchange);
    // m_latest becomes null when its exchange is deleted, and refreshStatus then shows the Closed
    // state.
    m_latest = exchange;
    connect(exchange, &PosExchange::traced, this, &PosLink::trace);
    connect(exchange, &PosExchange::connectionRefused, this, [this](const QString &text) {
        m_status.Label34 = text;
        emit statusChanged();
    });
    // Queued: the box comes up after the exchange's socket handler has returned, so the exchange may be
    // cut off and deleted while the box is up.
    connect(exchange, &PosExchange::errorBox, this, &PosLink::showBox, Qt::QueuedConnection);

    // The host and port labels are set before start, so a fault during connecting appears against
    // this attempt.
    m_status.Label31 = host;
    m_status.Label32 = portText;
    emit statusChanged();
    exchange->start(host, quint16(port));
}

void PosLink::refusePort(int row, const QString &portText)
{
    const QString text = QStringLiteral("The POS port \"%1\" of ring extension row %2 is no number from 1 to 65535; "
                                        "the caller's number was not sent.")
                             .arg(portText, QString::number(row));
    trace(text);
    showBox(text);
}

void PosLink::showBox(const QString &text)
{
    m_box.show({text, QString(), Prompt::Icon::None, Prompt::Buttons::Ok});
}

void PosLink::setStatusTimerRunning(bool running)
{
    if (running)
        m_timer2.start();
    else
        m_timer2.stop();
}

void PosLink::refreshStatus()
{
    const int state = m_latest ? m_latest->state() : WinsockStatus::Closed;
    const QString number = QString::number(state);
    // Nothing is emitted while the state number is unchanged. Label29 changes only on Connected,
    // so after that it keeps the last remote details.
    if (number == m_status.Label27)
        return;
    m_status.Label27 = number;
    m_status.Label28 = WinsockStatus::stateText(state);
    if (state == WinsockStatus::Connected)
        m_status.Label29 = m_latest->remoteDetails();
    emit statusChanged();
}

void PosLink::trace(const QString &text)
{
    if (m_tcpLogEnabled)
        Log::TCP_Log(text);
}
