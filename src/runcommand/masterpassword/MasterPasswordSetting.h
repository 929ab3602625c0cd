#pragma once

#include <QString>

// The master utilities' password in a program folder's settings file ([Master] Password): its salted hash
// replaces the one stored, and every other line of the file stays as it was.
namespace MasterPasswordSetting {

// The settings file of `programFolder`.
QString file(const QString &programFolder);

// Writes the hash of `password` into `programFolder`'s settings file through a temporary file and a
// rename, readable by its owner only, where the program reads it; an empty result on success, else what
// failed, with the file unchanged.
QString write(const QString &programFolder, const QString &password);

} // namespace MasterPasswordSetting
