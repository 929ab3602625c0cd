#include "platform/regstore/StoreLock.h"

#include <QDeadlineTimer>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace RegStore {

namespace {

// A holder that never lets go (a hung or hostile process) must not hang the program's start: after this
// long the change fails instead.
constexpr std::chrono::milliseconds LockWait(3000);
constexpr std::chrono::milliseconds LongestPause(20);

} // namespace

StoreLock::StoreLock(const QString &root)
{
    // Never a key's folder name: those cannot begin with '.'. A link there is not followed.
    const QByteArray path = QFile::encodeName(root + QLatin1String("/.lock"));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const QDeadlineTimer deadline(LockWait);
    std::chrono::milliseconds pause(1);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired()) {
            ::close(fd);
            return;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, LongestPause);
    }
    m_fd = fd;
}

StoreLock::~StoreLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing the last descriptor releases the lock
}

} // namespace RegStore
