/*
 * Creates folders and files whose owner-only mode is set at creation, and replaces files
 * atomically through a temporary file beside them. makePath recurses up to the first existing
 * ancestor and makes the folders on the way back down. writeWhole writes, syncs and renames,
 * keeping a replaced file's owner when run as root.
 */
#include "platform/owneronly/OwnerOnly.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OwnerOnly {

bool makeFolder(const QString &folder)
{
    // mkdir fails on an existing folder, so false does not mean that nothing is there.
    return ::mkdir(QFile::encodeName(folder).constData(), 0700) == 0;
}

bool makePath(const QString &folder)
{
    // An empty path is refused rather than being resolved to the current directory.
    if (folder.isEmpty())
        return false;
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    if (QFileInfo(path).isDir())
        return true;
    const QString parent = QFileInfo(path).path();
    // The root's parent is the root itself, which ends the recursion when even the root is not a
    // folder.
    if (parent == path || !makePath(parent))
        return false;
    // A folder made meanwhile by another process counts too.
    return makeFolder(path) || QFileInfo(path).isDir();
}

bool makeFile(const QString &path)
{
    // O_EXCL never opens an existing file or follows a symlink in its place, so an existing file
    // keeps its mode; O_CLOEXEC keeps the descriptor from child processes.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        return ::close(fd) == 0;
    // An existing file counts as success; an existing folder or any other error gives false.
    return errno == EEXIST && QFileInfo(path).isFile();
}

bool writeWhole(const QString &path, const QByteArray &bytes, QString *failure)
{
    // A temporary file is made with mode 0600.
    QTemporaryFile file(path + QLatin1String(".XXXXXX"));
    const auto fail = [&](const QString &reason) {
        if (failure)
            *failure = reason;
        return false;
    };
    // A short write counts as a failure; returning lets QTemporaryFile remove the temporary file.
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        return fail(file.errorString());
    // Root replacing another user's file gives the new one to that user, who could not read it otherwise.
    struct stat replaced
    {};
    // lstat takes the owner of the entry itself, a symlink included; when nothing is at path yet,
    // no ownership is changed.
    if (::geteuid() == 0 && ::lstat(QFile::encodeName(path).constData(), &replaced) == 0
        && ::fchown(file.handle(), replaced.st_uid, replaced.st_gid) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // The data is synced before the rename, so the name never points at a file whose contents are
    // not yet on disk.
    if (::fsync(file.handle()) != 0
        || std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // The temporary file is now the target and must stay; on every earlier return it is removed.
    file.setAutoRemove(false);
    return true;
}

bool isUsersAlone(const struct stat &status)
{
    // Only write bits for group and others disqualify; others may still read.
    return status.st_uid == ::geteuid() && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace OwnerOnly
