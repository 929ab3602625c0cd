#include "RegStore.h"

// Placeholder until the store lands.
namespace RegStore {
QString rootFolder() { return {}; }
long openKey(const QString &, unsigned long, Key &) { return NotFound; }
long createKey(const QString &, unsigned long, Key &, bool *) { return AccessDenied; }
long closeKey(Key &) { return Success; }
long queryString(const Key &, const QString &, QString &) { return NotFound; }
long setString(const Key &, const QString &, const QString &) { return AccessDenied; }
long deleteValue(const Key &, const QString &) { return NotFound; }
long deleteKeyTree(const QString &) { return NotFound; }
QStringList valueNames(const Key &) { return {}; }
}
