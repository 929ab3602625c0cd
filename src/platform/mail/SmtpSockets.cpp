/*
 * Tracks the sockets libcurl opens for one transfer, under a mutex, so that another thread can
 * shut them down. Once the transfer is cancelled, open refuses new sockets. close removes a socket
 * from the set before closing it, so cut only reaches numbers the transfer still holds.
 */
#include "platform/mail/SmtpSockets.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {
#ifdef _WIN32
constexpr int BothWays = SD_BOTH;
int closeSocket(curl_socket_t socket)
{
    return closesocket(socket);
}
#else
constexpr int BothWays = SHUT_RDWR;
int closeSocket(curl_socket_t socket)
{
    return ::close(socket);
}
#endif
} // namespace

void SmtpSockets::cancel()
{
    // The flag is set before cutting, and open checks it under the same mutex as cut, so a socket
    // requested afterwards is refused and an earlier one is in the set for cut to reach.
    m_cancelled = true;
    cut();
}

void SmtpSockets::cut()
{
    const std::lock_guard lock(m_mutex);
    // The socket is shut down but not closed: libcurl still closes it through close, so its number
    // cannot be handed out again while libcurl holds it.
    for (const curl_socket_t socket : m_open)
        ::shutdown(socket, BothWays);
}

curl_socket_t SmtpSockets::open(void *user, curlsocktype, curl_sockaddr *address)
{
    auto &sockets = *static_cast<SmtpSockets *>(user);
    const std::lock_guard lock(sockets.m_mutex);
    if (sockets.m_cancelled)
        return CURL_SOCKET_BAD;
    const curl_socket_t socket = ::socket(address->family, address->socktype, address->protocol);
    if (socket != CURL_SOCKET_BAD)
        sockets.m_open.insert(socket);
    return socket;
}

int SmtpSockets::close(void *user, curl_socket_t socket)
{
    auto &sockets = *static_cast<SmtpSockets *>(user);
    const std::lock_guard lock(sockets.m_mutex);
    // The socket is erased under the lock before closing, so a concurrent cut never shuts down a
    // number the system may reuse.
    sockets.m_open.erase(socket);
    return closeSocket(socket);
}
