#pragma once

// The per-machine key store that stands in for HKEY_LOCAL_MACHINE: a folder per key under a root
// folder, each key's string values in one file. Result codes are the system's: 0, 2, 5.
// The on-disk form is described in README.md beside this file.

#include <QString>

#if defined(ORBELO_REGSTORE_LIBRARY)
#define ORBELO_REGSTORE_EXPORT Q_DECL_EXPORT
#else
#define ORBELO_REGSTORE_EXPORT Q_DECL_IMPORT
#endif

namespace RegStore {

enum Result : long { Success = 0, NotFound = 2, AccessDenied = 5 };

// The system's access masks. Reading through a key opened for writing only, or writing through one
// opened for reading only, gives AccessDenied.
enum Access : unsigned long { KeyRead = 0x20019, KeyWrite = 0x20006 };

// The predefined key that the store stands in for, as the system's handle value; the store has no other.
enum PredefinedKey : unsigned long { LocalMachine = 0x80000002 };

// Environment variable that moves the store's root folder.
inline constexpr const char *RootEnvironmentVariable = "ORBELO_REGISTRY_ROOT";

// The root folder: $ORBELO_REGISTRY_ROOT, else $XDG_CONFIG_HOME (default ~/.config) + "/orbelo/registry".
ORBELO_REGSTORE_EXPORT QString rootFolder();

// An open key: the path below the root, "SOFTWARE\Company\App" style, separators "\".
struct ORBELO_REGSTORE_EXPORT Key
{
    QString path;
    unsigned long access = 0;
    bool isOpen() const { return !path.isEmpty(); }
};

// Opens an existing key. Leading "\" are ignored; key names compare without regard to case.
ORBELO_REGSTORE_EXPORT long openKey(const QString &subKey, unsigned long access, Key &result);
// Opens a key, creating it and any missing parents. `created` tells whether it was new.
ORBELO_REGSTORE_EXPORT long createKey(const QString &subKey, unsigned long access, Key &result,
                                      bool *created = nullptr);
ORBELO_REGSTORE_EXPORT long closeKey(Key &key);
ORBELO_REGSTORE_EXPORT long queryString(const Key &key, const QString &valueName, QString &value);
ORBELO_REGSTORE_EXPORT long setString(const Key &key, const QString &valueName, const QString &value);
// Removes a key with everything below it.
ORBELO_REGSTORE_EXPORT long deleteKeyTree(const QString &subKey);

} // namespace RegStore
