/*
 * Implements the key store on top of KeyFolder, ValueFile and StoreLock: each call normalises the
 * backslash key path, finds or makes the key's folder under rootFolder(), and reads or rewrites
 * that folder's values file. A Key holds only its path and access mask, so every query or set
 * finds the folder again and sees a key removed in the meantime as NotFound. createKey, setString
 * and deleteKeyTree take the StoreLock on the root before changing anything, and createKey and
 * setString refuse a root that is not the user's alone.
 */
#include "platform/regstore/RegStore.h"

#include "platform/owneronly/OwnerOnly.h"
#include "platform/regstore/KeyFolder.h"
#include "platform/regstore/StoreLock.h"
#include "platform/regstore/ValueFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace RegStore {

namespace {

// Drops empty names, so "\SOFTWARE\\Company\" becomes "SOFTWARE\Company"; a path of separators
// only becomes empty, for which KeyFolder::isValid is false.
QString normalisedPath(const QString &subKey)
{
    return subKey.split(u'\\', Qt::SkipEmptyParts).join(u'\\');
}

bool mayRead(const Key &key) { return key.access & 0x1; }   // KEY_QUERY_VALUE
bool mayWrite(const Key &key) { return key.access & 0x2; }  // KEY_SET_VALUE

// The values of an open key, loaded; NotFound when the key has gone.
long loadValues(const Key &key, ValueFile &values)
{
    if (!key.isOpen())
        return NotFound;
    QString folder;
    // The folder is found again on each read or write because the Key holds none. A values file
    // that does not exist yet loads as Missing, which counts here as Success with no values.
    if (const long found = KeyFolder(rootFolder(), key.path).find(folder); found != Success)
        return found;
    return values.load(KeyFolder::valuesFile(folder)) == ValueFile::Status::Unreadable ? AccessDenied : Success;
}

} // namespace

QString rootFolder()
{
    // An empty variable counts as unset.
    const QString moved = qEnvironmentVariable(RootEnvironmentVariable);
    if (!moved.isEmpty())
        return QDir::cleanPath(moved);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QLatin1String("/orbelo/registry");
}

long openKey(const QString &subKey, unsigned long access, Key &result)
{
    // Cleared first, so every failure leaves result closed.
    result = {};
    const QString path = normalisedPath(subKey);
    QString folder;
    if (const long found = KeyFolder(rootFolder(), path).find(folder); found != Success)
        return found;
    result = {path, access};
    return Success;
}

long createKey(const QString &subKey, unsigned long access, Key &result, bool *created)
{
    result = {};
    if (created)
        *created = false;
    const QString path = normalisedPath(subKey);
    const QString root = rootFolder();
    const KeyFolder folder(root, path);
    if (!folder.isValid())
        return NotFound;
    // The lock file is not made in a root that others can change.
    if (!OwnerOnly::makePath(root) || !KeyFolder::isUsersAlone(root))
        return AccessDenied;
    // The root exists by now, which StoreLock needs; the folders are made under the lock so that
    // two processes making the same key or its parents do not interleave.
    const StoreLock lock(root);
    if (!lock.isHeld() || folder.make(created).isEmpty())
        return AccessDenied;
    result = {path, access};
    return Success;
}

long closeKey(Key &key)
{
    if (!key.isOpen())
        return NotFound;
    key = {};
    return Success;
}

long queryString(const Key &key, const QString &valueName, QString &value)
{
    // A key that is not open passes this check, and loadValues then answers NotFound.
    if (key.isOpen() && !mayRead(key))
        return AccessDenied;
    ValueFile values;
    if (const long loaded = loadValues(key, values); loaded != Success)
        return loaded;
    const QString *found = values.find(valueName);
    if (!found)
        return NotFound;
    value = *found;
    return Success;
}

long setString(const Key &key, const QString &valueName, const QString &value)
{
    if (key.isOpen() && !mayWrite(key))
        return AccessDenied;
    const QString root = rootFolder();
    // With no root folder, no key can exist; checking here also keeps StoreLock from running on a
    // missing root.
    if (!key.isOpen() || !QFileInfo(root).isDir())
        return NotFound;
    if (!KeyFolder::isUsersAlone(root))
        return AccessDenied;
    // Read, change and write back as one step: another process's change in between would be lost.
    const StoreLock lock(root);
    if (!lock.isHeld())
        return AccessDenied;
    ValueFile values;
    if (const long loaded = loadValues(key, values); loaded != Success)
        return loaded;
    values.set(valueName, value);
    return values.save() ? Success : AccessDenied;
}

long deleteKeyTree(const QString &subKey)
{
    const QString root = rootFolder();
    const KeyFolder key(root, normalisedPath(subKey));
    QString folder;
    if (const long found = key.find(folder); found != Success)
        return found;
    const StoreLock lock(root);
    // Found again under the lock, because another process may have removed the key between the
    // first find and the lock. The first find returns NotFound or AccessDenied before any lock
    // file is made.
    if (const long found = key.find(folder); found != Success)
        return found;
    return lock.isHeld() && QDir(folder).removeRecursively() ? Success : AccessDenied;
}

} // namespace RegStore
