#pragma once

#include <QString>
#include <sys/types.h>

// Files and folders made while this lives get every mode bit they ask for: the umask is 000, as a user
// may have set it. Restored at the end.
class PermissiveUmask
{
public:
    PermissiveUmask();
    ~PermissiveUmask();
    PermissiveUmask(const PermissiveUmask &) = delete;
    PermissiveUmask &operator=(const PermissiveUmask &) = delete;

    // The permission bits of `path` itself (a link is not followed) in octal ("600"); "missing" when
    // there is nothing.
    static QString modeOf(const QString &path);

private:
    mode_t m_previous;
};
