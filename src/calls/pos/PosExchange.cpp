#include "calls/pos/PosExchange.h"

#include "core/logs/Log.h"

#include <QHostAddress>

namespace {

const QByteArray ProtocolLine = QByteArrayLiteral("Protocol=1\n");
const QByteArray OkLine = QByteArrayLiteral("OK\r\n");

QString errorText(int number, const QString &description)
{
    return QStringLiteral("Error# %1  %2").arg(number).arg(description);
}

} // namespace

PosExchange::PosExchange(QString callerNumber, QObject *parent)
    : QObject(parent), m_socket(this), m_callerNumber(std::move(callerNumber))
{
    connect(&m_socket, &QTcpSocket::connected, this, &PosExchange::onConnected);
    connect(&m_socket, &QTcpSocket::readyRead, this, &PosExchange::onReadyRead);
    connect(&m_socket, &QTcpSocket::disconnected, this, &PosExchange::onDisconnected);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &PosExchange::onErrorOccurred);
    connect(&m_socket, &QTcpSocket::bytesWritten, this, &PosExchange::onBytesWritten);
    // Whatever a terminal sends beyond a reply's size waits in the network, not in our memory.
    m_socket.setReadBufferSize(MaxReceiveBuffer + 1);
}

void PosExchange::start(const QString &host, quint16 port)
{
    m_host = host;
    m_socket.connectToHost(host, port);
}

void PosExchange::cutOff()
{
    disconnect(&m_socket, nullptr, this, nullptr);
    m_socket.abort();
}

WinsockStatus::State PosExchange::state() const
{
    return WinsockStatus::stateNumber(m_socket.state(), m_failed);
}

QString PosExchange::remoteDetails() const
{
    return m_host + QStringLiteral("    ") + m_socket.peerAddress().toString();
}

QString PosExchange::cidNumber(const QString &callerNumber)
{
    QString number = callerNumber;
    const qsizetype colon = number.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        number = number.mid(colon + 1).section(QLatin1Char(':'), 0, 0);
        const qsizetype at = number.indexOf(QLatin1Char('@'));
        if (at >= 0)
            number.truncate(at);
    }
    number.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return number;
}

void PosExchange::onConnected()
{
    m_socket.write(ProtocolLine);
    emit traced(QStringLiteral("Sent      ") + QString::fromLatin1(ProtocolLine));
}

void PosExchange::onReadyRead()
{
    // Read no more than the buffer may hold; what lies beyond is dropped with the rejected reply.
    m_buffer += m_socket.read(MaxReceiveBuffer - m_buffer.size() + 1);
    emit traced(QStringLiteral("Received  ") + QString::fromLatin1(m_buffer));
    if (m_buffer.size() > MaxReceiveBuffer) {
        // No terminal talks that much: the exchange ends rather than judge an endless stream piece by piece.
        rejectReply();
        m_closedByUs = true;
        m_socket.abort();
        return;
    }
    if (!judgeCompleteLines())
        rejectReply();
}

bool PosExchange::judgeCompleteLines()
{
    if (m_step == Step::Done || m_buffer.indexOf('\n', m_judged) < 0)
        return true; // the rest of the line is still on its way
    // The terminal speaks only when spoken to: its "OK" must be all it has said since.
    if (m_buffer.mid(m_judged) != OkLine)
        return false;
    if (m_step == Step::AwaitingSecondOk) {
        complete();
        return true;
    }
    return sendCallerNumber();
}

bool PosExchange::sendCallerNumber()
{
    const WinsockStatus::State now = state();
    if (now != WinsockStatus::Connecting && now != WinsockStatus::Connected)
        return false;
    const QString line = QStringLiteral("CID=") + cidNumber(m_callerNumber) + QLatin1Char('\n');
    m_socket.write(line.toLatin1());
    emit traced(QStringLiteral("Send      ") + line);
    m_buffer.append('1');
    m_judged = m_buffer.size();
    m_step = Step::AwaitingSecondOk;
    return true;
}

void PosExchange::complete()
{
    m_buffer.clear();
    m_judged = 0;
    m_step = Step::Done;
    m_closedByUs = true;
    m_socket.close();
    emit traced(QStringLiteral("Closed    "));
}

void PosExchange::rejectReply()
{
    const QString details = QStringLiteral("call state is  %1 and received data is %2")
                                .arg(state())
                                .arg(QString::fromLatin1(m_buffer));
    // The buffer starts afresh, so one bad reply does not spoil the rest of the exchange.
    m_buffer.clear();
    m_judged = 0;
    emit traced(QStringLiteral("ERROR ") + details);
    emit errorBox(QStringLiteral("error ") + details);
}

void PosExchange::onDisconnected()
{
    if (m_closedByUs)
        return;
    m_callerNumber.clear();
    emit traced(QStringLiteral("Closing"));
}

void PosExchange::onErrorOccurred(QAbstractSocket::SocketError error)
{
    if (error == QAbstractSocket::RemoteHostClosedError)
        return; // the terminal hung up: the close handling covers it
    m_failed = true;
    const int number = WinsockStatus::errorNumber(error);
    const QString details = errorText(number, m_socket.errorString());
    const QString text = QStringLiteral("An error accored... ") + details;
    if (number == WinsockStatus::ConnectionRefused) {
        emit connectionRefused(text);
        emit traced(text);
        return;
    }
    const QString logText = QStringLiteral("An error accored in TCP/IP Coms  ") + details;
    Log::WriteLog(logText, QStringLiteral("call control main"));
    emit traced(logText);
    emit errorBox(text);
}

void PosExchange::onBytesWritten(qint64 bytes)
{
    const qint64 remaining = m_socket.bytesToWrite();
    emit traced(QStringLiteral("Send Progress-----------> %1 / %2").arg(bytes).arg(remaining));
    if (remaining == 0)
        emit traced(QStringLiteral("Send      -Completed-"));
}
