/*
 * Sets the process umask to 000 for the object's lifetime, keeping the previous mask that `umask`
 * returns so the destructor can restore it; `modeOf` reads a path's permission bits with `lstat`.
 */
#include "support/PermissiveUmask.h"

#include <QFile>

#include <sys/stat.h>

PermissiveUmask::PermissiveUmask() : m_previous(::umask(0)) {}

PermissiveUmask::~PermissiveUmask()
{
    ::umask(m_previous);
}

QString PermissiveUmask::modeOf(const QString &path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("missing");
    return QString::number(info.st_mode & 07777, 8);
}
