#pragma once

#include <QString>
#include <memory>

class QLockFile;

// One running instance per installed executable: a lock file keyed by the executable's own path, so two
// installations do not block each other and the update's new build ("Fenlo.exe") does not block the
// program it replaces. The lock lives in the user's own temporary folder (UserTempFolder; the system's
// only when the user has none). The lock dies with its process; a program that starts its own successor
// releases it first.
class SingleInstance
{
public:
    explicit SingleInstance(const QString &executablePath);
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // True when this object holds the lock now (also when it already held it).
    bool tryAcquire();
    void release();

    // The lock of this process's own executable.
    static SingleInstance &program();

    static QString lockFilePath(const QString &executablePath);

private:
    std::unique_ptr<QLockFile> m_lock;
};
