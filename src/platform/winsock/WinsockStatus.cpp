/*
 * Translates Qt socket states and errors into the socket control's state numbers, state texts and
 * error numbers declared in WinsockStatus.h, for the display of the POS link's socket.
 */
#include "platform/winsock/WinsockStatus.h"

#include <QStringList>

namespace WinsockStatus {

// Only UnconnectedState depends on failed: 9 after a failure, 0 otherwise. No Qt state maps to
// ConnectionPending (3) or HostResolved (5), and a value outside the listed states gives Closed.
State stateNumber(QAbstractSocket::SocketState state, bool failed)
{
    switch (state) {
    case QAbstractSocket::UnconnectedState: return failed ? Error : Closed;
    case QAbstractSocket::HostLookupState: return ResolvingHost;
    case QAbstractSocket::ConnectingState: return Connecting;
    case QAbstractSocket::ConnectedState: return Connected;
    case QAbstractSocket::BoundState: return Open;
    case QAbstractSocket::ListeningState: return Listening;
    case QAbstractSocket::ClosingState: return Closing;
    }
    return Closed;
}

QString stateText(int stateNumber)
{
    // Indexed by state number, so the order must follow the State enum from Closed (0) to Error
    // (9); for example, stateText(7) is "Connected to remotehost".
    static const QStringList texts = {
        QStringLiteral("Connection closed by remotehost"),
        QStringLiteral("Open socket"),
        QStringLiteral("Listening on a localport"),
        QStringLiteral("Waiting for communication request by remotehost"),
        QStringLiteral("Retrieving HostName"),
        QStringLiteral("HostName retrieved"),
        QStringLiteral("Connecting to remotehost"),
        QStringLiteral("Connected to remotehost"),
        QStringLiteral("Connection closing with remotehost"),
        QStringLiteral("Error connecting with remotehost"),
    };
    // A number outside 0 to 9 gives an empty text.
    return stateNumber >= 0 && stateNumber < texts.size() ? texts.at(stateNumber) : QString();
}

int errorNumber(QAbstractSocket::SocketError error)
{
    // Every Qt error not listed here, including an unknown one, falls to the default.
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return ConnectionRefused;
    case QAbstractSocket::RemoteHostClosedError: return 10054;
    case QAbstractSocket::HostNotFoundError: return 11001;
    case QAbstractSocket::SocketAccessError: return 10013;
    case QAbstractSocket::SocketResourceError: return 10055;
    case QAbstractSocket::SocketTimeoutError: return 10060;
    case QAbstractSocket::DatagramTooLargeError: return 10040;
    case QAbstractSocket::NetworkError: return 10050;
    case QAbstractSocket::AddressInUseError: return 10048;
    case QAbstractSocket::SocketAddressNotAvailableError: return 10049;
    case QAbstractSocket::UnsupportedSocketOperationError: return 10045;
    case QAbstractSocket::TemporaryError: return 10035;
    case QAbstractSocket::UnfinishedSocketOperationError: return 10036;
    case QAbstractSocket::OperationError: return 40020;
    default: return 40006; // wrong protocol or connection state: the control's catch-all
    }
}

} // namespace WinsockStatus
