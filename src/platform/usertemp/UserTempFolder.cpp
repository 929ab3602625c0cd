#include "platform/usertemp/UserTempFolder.h"

#include "platform/owneronly/OwnerOnly.h"

#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace UserTempFolder {
namespace {

constexpr mode_t OthersBits = S_IRWXG | S_IRWXO;

// A folder itself (not a link to one) that belongs to this user and that nobody else may enter.
bool isPrivate(const QString &folder)
{
    struct stat info;
    return ::lstat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode)
           && info.st_uid == ::geteuid() && (info.st_mode & OthersBits) == 0;
}

bool isOwnFolder(const QString &folder)
{
    struct stat info;
    return ::lstat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode)
           && info.st_uid == ::geteuid();
}

// "orbelo" below `base`, made private when missing or opened too wide; empty when it cannot be.
QString privateChild(const QString &base)
{
    if (base.isEmpty() || !isOwnFolder(base))
        return {};
    const QString folder = base + QLatin1String("/orbelo");
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) != 0 && isOwnFolder(folder))
        ::chmod(native.constData(), 0700);
    return isPrivate(folder) ? folder : QString();
}

QString cacheFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!cache.isEmpty())
        OwnerOnly::makePath(cache);
    return cache;
}

} // namespace

QString path()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isPrivate(runtime)) {
        if (const QString folder = privateChild(runtime); !folder.isEmpty())
            return folder;
    }
    return privateChild(cacheFolder());
}

} // namespace UserTempFolder
