#pragma once

#include <QAbstractSocket>
#include <QString>

// The POS link's socket told in the numbers and texts of the socket control that the status display and
// the error texts have always shown.
namespace WinsockStatus {

enum State : int {
    Closed = 0,
    Open = 1,
    Listening = 2,
    ConnectionPending = 3,
    ResolvingHost = 4,
    HostResolved = 5,
    Connecting = 6,
    Connected = 7,
    Closing = 8,
    Error = 9,
};

inline constexpr int ConnectionRefused = 10061;

// A socket that failed stays in state 9 until it is used again.
State stateNumber(QAbstractSocket::SocketState state, bool failed);

// The text that Label28 shows for a state number.
QString stateText(int stateNumber);

// The error number of the socket control for a socket error.
int errorNumber(QAbstractSocket::SocketError error);

} // namespace WinsockStatus
