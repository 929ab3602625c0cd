#pragma once

#include <QString>

namespace RegStore {

// Every change of the store holds this lock, so that a read-change-write of a values file or the making
// of a key folder in one process never interleaves with another process's. It is an advisory lock on the
// file ".lock" in the root folder, which the system releases when its process ends, even by a kill.
class StoreLock
{
public:
    // Waits for the lock, a few seconds at most; the root folder must exist.
    explicit StoreLock(const QString &root);
    ~StoreLock();
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;

    // False when the lock file could not be opened (a link there is not followed) or not locked in time.
    bool isHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace RegStore
