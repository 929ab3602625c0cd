/*
 * Turns a dispatch id into a call on a Qt object. The id is matched against the numeric class-info
 * keys to get a member name, and the name is matched against the meta-object's methods. The
 * arguments are converted to the method's parameter types and the method is invoked directly. A
 * bool result of false becomes Exception, with the object's errorString copied out.
 */
#include "animo/DispatchInvoker.h"

#include "animo/AnimoResults.h"

#include <QMetaMethod>
#include <QObject>

#include <array>

namespace DispatchInvoker {
namespace {

// Ten is the number of argument slots that QMetaMethod::invoke takes.
constexpr int MaximumArguments = 10;

QByteArray memberName(const QMetaObject *meta, long dispatchId)
{
    for (int i = 0; i < meta->classInfoCount(); ++i) {
        const QMetaClassInfo info = meta->classInfo(i);
        bool isNumber = false;
        // Base 0 reads "0x60030000" as hex. isNumber is checked so that a key that does not parse,
        // and so reads as 0, never matches id 0.
        if (QByteArray(info.name()).toLong(&isNumber, 0) == dispatchId && isNumber)
            return info.value();
    }
    return {};
}

QMetaMethod findMethod(const QMetaObject *meta, const QByteArray &name)
{
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        // The first method with the name wins. Overloads are not told apart here.
        if (method.name() == name)
            return method;
    }
    return {};
}

} // namespace

long invoke(QObject *object, long dispatchId, const QVariantList &arguments, QString *exception)
{
    if (!object)
        return AnimoResult::InvalidPointer;
    const QMetaMethod method = findMethod(object->metaObject(), memberName(object->metaObject(), dispatchId));
    if (!method.isValid())
        return AnimoResult::MemberNotFound;
    if (method.parameterCount() != arguments.size() || arguments.size() > MaximumArguments)
        return AnimoResult::BadParameterCount;

    // The arguments are copied because convert changes them in place. The pointers stored in
    // passed point into this copy, so it must outlive the invoke.
    QVariantList values = arguments;
    std::array<QGenericArgument, MaximumArguments> passed{};
    for (int i = 0; i < values.size(); ++i) {
        if (!values[i].convert(method.parameterMetaType(i)))
            return AnimoResult::TypeMismatch;
        passed[i] = QGenericArgument(method.parameterMetaType(i).name(), values[i].constData());
    }
    const QMetaType returnType = method.returnMetaType();
    const bool returnsValue = returnType.id() != QMetaType::Void;
    // The result is created with the return type, so invoke writes straight into its storage.
    QVariant result = returnsValue ? QVariant(returnType) : QVariant();
    const QGenericReturnArgument returned =
        returnsValue ? QGenericReturnArgument(returnType.name(), result.data()) : QGenericReturnArgument();
    // Slots past the parameter count stay default-constructed and are ignored.
    if (!method.invoke(object, Qt::DirectConnection, returned, passed[0], passed[1], passed[2], passed[3],
                       passed[4], passed[5], passed[6], passed[7], passed[8], passed[9]))
        return AnimoResult::MemberNotFound;

    // Only bool results are checked. Void and other return types give Ok.
    if (returnType.id() == QMetaType::Bool && !result.toBool()) {
        if (exception)
            *exception = object->property("errorString").toString();
        return AnimoResult::Exception;
    }
    return AnimoResult::Ok;
}

} // namespace DispatchInvoker
