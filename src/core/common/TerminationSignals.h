#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP handed to a function on the event loop, so that a service manager, a
// terminal or the end of the session can end the process in order instead of killing it. One instance at
// a time; while it lives, those signals no longer end the process by themselves.
class TerminationSignals
{
public:
    explicit TerminationSignals(std::function<void(int signalNumber)> received);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};
