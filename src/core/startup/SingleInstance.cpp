#include "core/startup/SingleInstance.h"

#include "platform/usertemp/UserTempFolder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <unistd.h>

SingleInstance::SingleInstance(const QString &executablePath)
    : m_lock(std::make_unique<QLockFile>(lockFilePath(executablePath)))
{
    // Only a lock whose process has gone is stale, however long the program runs.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::tryAcquire()
{
    return m_lock->isLocked() || m_lock->tryLock(0);
}

void SingleInstance::release()
{
    m_lock->unlock();
}

SingleInstance &SingleInstance::program()
{
    static SingleInstance instance(QCoreApplication::applicationFilePath());
    return instance;
}

QString SingleInstance::lockFilePath(const QString &executablePath)
{
    const QFileInfo info(executablePath);
    const QString canonical = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath()
                                                                 : info.canonicalFilePath();
    const QByteArray key = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha1).toHex();
    // In the shared temporary folder another user could plant the lock and stop every start.
    const QString privateFolder = UserTempFolder::path();
    const QDir folder = privateFolder.isEmpty() ? QDir::temp() : QDir(privateFolder);
    return folder.filePath(
        QStringLiteral("orbelo-call-control-%1-%2.lock").arg(getuid()).arg(QString::fromLatin1(key.left(16))));
}
