#pragma once

#include <QtGlobal>
#include <QVariantList>

class QObject;

// The entry points of a self-registering control library. Hosts resolve them by name (they never
// include this header); each returns one of the codes of AnimoResults.h.
extern "C" {

// Records the class Animo with this library's path in the key store.
Q_DECL_EXPORT long DllRegisterServer();
// Removes what DllRegisterServer recorded.
Q_DECL_EXPORT long DllUnregisterServer();
// Hands out the factory of the class whose identifier is classId ("{...}"); the library owns it.
Q_DECL_EXPORT long DllGetClassObject(const char *classId, QObject **factory);
// Ok when no control is alive (the library may be unloaded), OkFalse otherwise.
Q_DECL_EXPORT long DllCanUnloadNow();
// Calls a member of a control by dispatch id; when the member raises, exception receives its description.
Q_DECL_EXPORT long DispInvoke(QObject *control, long dispatchId, const QVariantList *arguments,
                              QString *exception);
}
