#pragma once

#include <QFileDevice>
#include <QString>

#include <sys/stat.h>

// What the program makes for its user (the key store, the user's settings, logs) is the user's alone,
// whatever the umask: files are made with mode 0600 and folders with 0700. The umask can only take bits
// away, so nothing is ever open to others, not even for a moment. A folder that exists already keeps
// its mode.
namespace OwnerOnly {

// The mode to give QFile::open for a file it may make.
inline constexpr QFileDevice::Permissions FilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Makes the folder, whose parent must exist; false when it exists already or cannot be made.
bool makeFolder(const QString &folder);

// Makes the folder with its missing parents; true when it is a folder now.
bool makePath(const QString &folder);

// Makes an empty file when the path names nothing yet; true when the file is there now.
bool makeFile(const QString &path);

// Writes the whole file through a temporary file beside it that is renamed into place, so the file is
// never found half written. It comes out owner-only, also where it replaces a file open to others, and
// keeps the owner and group of the file it replaces when root writes it. On failure the old file is
// untouched and `failure` says why.
bool writeWhole(const QString &path, const QByteArray &bytes, QString *failure = nullptr);

// Whether what `status` describes is the user's own and nobody else may write it (ssh asks the same of
// ~/.ssh): what others can change could hold their values in place of the user's.
bool isUsersAlone(const struct stat &status);

} // namespace OwnerOnly
