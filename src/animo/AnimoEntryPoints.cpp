/*
 * Exports the library's entry points and hands each to a helper. Registration goes to
 * AnimoRegistration with this library's own path, the factory request returns one static
 * AnimoFactory, the unload check reads Animo's live count, and member calls go to DispatchInvoker.
 */
#include "animo/AnimoEntryPoints.h"

#include "animo/Animo.h"
#include "animo/AnimoFactory.h"
#include "animo/AnimoRegistration.h"
#include "animo/AnimoResults.h"
#include "animo/DispatchInvoker.h"

#include <QFileInfo>
#include <QUuid>

#include <dlfcn.h>

namespace {

// The file this code was loaded from, so the class records point at the library wherever it lies.
QString thisLibraryPath()
{
    Dl_info info{};
    // dladdr on one of this library's own functions names the file it was loaded from. An empty
    // path is returned when it fails.
    if (!dladdr(reinterpret_cast<void *>(&DllRegisterServer), &info) || !info.dli_fname)
        return {};
    return QFileInfo(QFile::decodeName(info.dli_fname)).absoluteFilePath();
}

} // namespace

long DllRegisterServer()
{
    const QString path = thisLibraryPath();
    if (path.isEmpty())
        return AnimoResult::ClassRegistrationFailed;
    return AnimoRegistration::registerClass(path);
}

long DllUnregisterServer()
{
    return AnimoRegistration::unregisterClass();
}

long DllGetClassObject(const char *classId, QObject **factory)
{
    if (!classId || !factory)
        return AnimoResult::InvalidPointer;
    *factory = nullptr;
    // Both ids are parsed as UUIDs before they are compared. A string that does not parse gives a
    // null UUID, which never matches the class id.
    if (QUuid::fromString(QLatin1String(classId)) != QUuid::fromString(QLatin1String(AnimoRegistration::ClassId)))
        return AnimoResult::ClassNotAvailable;
    // Created on the first request. Every caller after that gets the same object.
    static AnimoFactory classFactory;
    *factory = &classFactory;
    return AnimoResult::Ok;
}

long DllCanUnloadNow()
{
    return Animo::liveCount() == 0 ? AnimoResult::Ok : AnimoResult::OkFalse;
}

long DispInvoke(QObject *control, long dispatchId, const QVariantList *arguments, QString *exception)
{
    // A null argument list becomes an empty one, so members without parameters can be called
    // without a list.
    return DispatchInvoker::invoke(control, dispatchId, arguments ? *arguments : QVariantList(), exception);
}
