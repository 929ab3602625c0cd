#pragma once

#include <QString>
#include <QVariantList>

class QObject;

// Calls a member of an object by its dispatch id. The ids are the keys of the class information
// ("0x60030000" -> "OpenGiffile"); a member returning false has raised, and the object's errorString
// property describes the error.
namespace DispatchInvoker {

long invoke(QObject *object, long dispatchId, const QVariantList &arguments, QString *exception);

} // namespace DispatchInvoker
