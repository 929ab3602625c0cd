/*
 * Writes and removes the four key-store entries that make Animo creatable. The class key holds its
 * name, library path and ProgID, and the ProgID key points back at the class id. Each write goes
 * through setDefaultValue, and the first failure makes the result ClassRegistrationFailed.
 */
#include "animo/AnimoRegistration.h"

#include "animo/AnimoResults.h"
#include "platform/regstore/RegStore.h"

namespace AnimoRegistration {
namespace {

QString classKey()
{
    return QStringLiteral("SOFTWARE\\Classes\\CLSID\\") + QLatin1String(ClassId);
}

QString progIdKey()
{
    return QStringLiteral("SOFTWARE\\Classes\\") + QLatin1String(ProgId);
}

// Writes the default value of a key, creating the key when missing.
bool setDefaultValue(const QString &keyPath, const QString &value)
{
    RegStore::Key key;
    if (RegStore::createKey(keyPath, RegStore::KeyWrite, key) != RegStore::Success)
        return false;
    // An empty value name writes the key's default value.
    const bool written = RegStore::setString(key, QString(), value) == RegStore::Success;
    // The key is closed whether or not the write succeeded.
    RegStore::closeKey(key);
    return written;
}

bool removeKey(const QString &keyPath)
{
    const long result = RegStore::deleteKeyTree(keyPath);
    // NotFound counts as success, so unregistering twice, or before any registration, still
    // returns Ok.
    return result == RegStore::Success || result == RegStore::NotFound;
}

} // namespace

long registerClass(const QString &libraryPath)
{
    // The chain stops at the first failed write. Keys written before it stay in the store.
    const bool registered = setDefaultValue(classKey(), QLatin1String(ClassName))
                            && setDefaultValue(classKey() + QStringLiteral("\\InprocServer32"), libraryPath)
                            && setDefaultValue(classKey() + QStringLiteral("\\ProgID"), QLatin1String(ProgId))
                            && setDefaultValue(progIdKey() + QStringLiteral("\\CLSID"), QLatin1String(ClassId));
    return registered ? AnimoResult::Ok : AnimoResult::ClassRegistrationFailed;
}

long unregisterClass()
{
    // The ProgID key goes first. If removing it fails, the class key is left in place.
    const bool removed = removeKey(progIdKey()) && removeKey(classKey());
    return removed ? AnimoResult::Ok : AnimoResult::ClassRegistrationFailed;
}

} // namespace AnimoRegistration
