#pragma once

#include "platform/regstore/RegStore.h"

#include <QString>

// String values under the per-machine key store (HKEY_LOCAL_MACHINE): the company and application keys
// and their values. Every procedure returns the store's result code (0, 2, 5) or a KeyCheck; none throws.
namespace RegFiddle {

// Opens `subKey` (leading "\" ignored), or creates it with its parents when `create` is set.
long OpenRegKey(const QString &subKey, RegStore::Key &resultKey, unsigned long access, bool create);
// Reads a string value; on failure `value` is left as it was.
long QueryRegString(const RegStore::Key &key, const QString &valueName, QString &value);
// Writes a string value; access denied shows "Registry Access Denied.".
long SetRegString(const RegStore::Key &key, const QString &valueName, const QString &value);
long CloseRegKey(RegStore::Key &key);

// What a key check found; the numbers are the ones the start-up has always compared with.
enum class KeyCheck : long { Created = 0, Existed = 1, Unavailable = 2, NameMissing = 3 };
// Neither there nor made: the program cannot go on without the key.
inline bool isMissing(KeyCheck check)
{
    return check == KeyCheck::Unavailable || check == KeyCheck::NameMissing;
}

// "Software\<company>": Existed, Created now, or Unavailable (also when `company` is empty).
KeyCheck CheckCompanyKey(const QString &company);
// As CheckCompanyKey for "Software\<company>\<app>"; NameMissing when either name is empty.
KeyCheck CheckAppKey(const QString &company, const QString &app);

// The value under "\SOFTWARE\" + key; a missing or blank value is first written as `defaultValue`.
QString HKLM_KeyVal(const QString &key, const QString &valueName, const QString &defaultValue);
// Writes a value under "\SOFTWARE\" + key, creating the key when missing.
void HKLM_SetKeyVal(const QString &key, const QString &valueName, const QString &value);

} // namespace RegFiddle
