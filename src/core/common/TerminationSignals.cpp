/*
 * Turns SIGTERM, SIGINT and SIGHUP into calls on the event loop. The handler writes the signal
 * number as one byte into one end of a socket pair, and a QSocketNotifier on the other end reads
 * it and calls the stored function. The descriptors are file-wide, which is why only one instance
 * may exist at a time.
 */
#include "core/common/TerminationSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int Handled[] = {SIGTERM, SIGINT, SIGHUP};
// The handler may only write to a descriptor; the notifier reads it on the event loop.
int pipeEnds[2] = {-1, -1};

void onSignal(int signalNumber)
{
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[0], &number, 1);
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void(int signalNumber)> received)
{
    // If the pair cannot be made, no notifier exists, the signals keep their default action and
    // the destructor does nothing.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeEnds) != 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(pipeEnds[1], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [received = std::move(received)] {
        unsigned char number = 0;
        if (::read(pipeEnds[1], &number, 1) == 1)
            received(number);
    });
    struct sigaction action
    {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : Handled)
        sigaction(signalNumber, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    for (int signalNumber : Handled)
        std::signal(signalNumber, SIG_DFL);
    // The notifier goes before its descriptor is closed, and the handlers are reset first, so no
    // signal writes to a closed end.
    m_notifier.reset();
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}
