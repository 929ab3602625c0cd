#pragma once

#include <curl/curl.h>

#include <atomic>
#include <mutex>
#include <set>

// The sockets of one SMTP transfer, which another thread may cut. A cut socket ends every wait on it at
// once and makes the goodbye (QUIT) fail at once instead of waiting for a server that no longer answers.
// libcurl opens and closes the sockets through `open` and `close`, so a cut never reaches a socket number
// that has been closed and reused.
class SmtpSockets
{
public:
    // Marks the transfer cancelled and cuts its sockets.
    void cancel();
    bool isCancelled() const { return m_cancelled; }
    // Cuts the open sockets: nothing more is sent or received on them.
    void cut();

    // libcurl's socket callbacks; `user` is the SmtpSockets.
    static curl_socket_t open(void *user, curlsocktype purpose, curl_sockaddr *address);
    static int close(void *user, curl_socket_t socket);

private:
    std::mutex m_mutex;
    std::set<curl_socket_t> m_open;
    std::atomic_bool m_cancelled = false;
};
