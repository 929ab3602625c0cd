/*
 * Creates the animated picture control without linking its library. Two key-store lookups turn the
 * class name into a class id and then into a library path. The library's DllGetClassObject gives a
 * factory, and the factory's CreateInstance gives the widget. Every later call reaches that widget
 * by member name through the meta-object, and each failure leaves its reason in m_errorString
 * instead of throwing.
 */
#include "gui/common/AnimoHost.h"

#include "platform/regstore/RegStore.h"

#include <QLibrary>

namespace {

constexpr char ProgId[] = "Animo3.Animo";
constexpr char ObjectName[] = "Animo";

using GetClassObject = long (*)(const char *classId, QObject **factory);

// The default value of a key in the key store, or an empty text when either is missing.
QString defaultValue(const QString &keyPath)
{
    // The key is closed only after a successful open; a failed open returns an empty text with
    // nothing to close.
    RegStore::Key key;
    if (RegStore::openKey(keyPath, RegStore::KeyRead, key) != RegStore::Success)
        return {};
    QString value;
    // An empty value name reads the key's default value; a failed query leaves the value empty,
    // which callers treat as not registered.
    RegStore::queryString(key, QString(), value);
    RegStore::closeKey(key);
    return value;
}

// The class factory of a registered class, or null with the reason in error.
QObject *classFactory(const QString &progId, QString *error)
{
    const QString classId = defaultValue(QStringLiteral("SOFTWARE\\Classes\\%1\\CLSID").arg(progId));
    // With no class id the second lookup is skipped, so either missing record ends in the same
    // "not registered" error.
    const QString libraryPath =
        classId.isEmpty() ? QString()
                          : defaultValue(QStringLiteral("SOFTWARE\\Classes\\CLSID\\%1\\InprocServer32").arg(classId));
    if (libraryPath.isEmpty()) {
        *error = QStringLiteral("Class %1 is not registered").arg(progId);
        return nullptr;
    }
    // The library stays loaded for the life of the process: controls it made may be alive anywhere.
    QLibrary library(libraryPath);
    const auto getClassObject = reinterpret_cast<GetClassObject>(library.resolve("DllGetClassObject"));
    if (!getClassObject) {
        *error = library.errorString();
        return nullptr;
    }
    QObject *factory = nullptr;
    // The class id is passed as Latin-1 bytes; a nonzero result or a null factory both count as
    // failure, and the result is shown as eight hex digits, e.g. 255 becomes 0x000000ff.
    const long result = getClassObject(classId.toLatin1().constData(), &factory);
    if (result != 0 || !factory) {
        *error = QStringLiteral("Class %1 is not available (0x%2)").arg(progId).arg(result, 8, 16, QLatin1Char('0'));
        return nullptr;
    }
    return factory;
}

} // namespace

AnimoHost::AnimoHost(QWidget *parent)
{
    // On failure the constructor returns early and leaves m_control null, so every other member
    // then does nothing or returns false.
    QObject *factory = classFactory(QLatin1String(ProgId), &m_errorString);
    if (!factory)
        return;
    QWidget *control = nullptr;
    // CreateInstance receives the parent, so the factory's own code parents the control.
    if (!QMetaObject::invokeMethod(factory, "CreateInstance", Qt::DirectConnection,
                                   Q_RETURN_ARG(QWidget *, control), Q_ARG(QWidget *, parent))
        || !control) {
        m_errorString = QStringLiteral("Class %1 made no control").arg(QLatin1String(ProgId));
        return;
    }
    control->setObjectName(QLatin1String(ObjectName));
    // Because m_control is a QPointer, the host sees null if the parent window deletes the control
    // first.
    m_control = control;
}

QWidget *AnimoHost::control() const
{
    return m_control;
}

bool AnimoHost::OpenGiffile(const QString &PathtoGiffile)
{
    if (!m_control)
        return false;
    bool opened = false;
    // invokeMethod fails when the control has no member of that name and signature; that case is
    // reported apart from a picture that would not open.
    if (!QMetaObject::invokeMethod(m_control, "OpenGiffile", Qt::DirectConnection, Q_RETURN_ARG(bool, opened),
                                   Q_ARG(QString, PathtoGiffile))) {
        m_errorString = QStringLiteral("The control has no OpenGiffile");
        return false;
    }
    if (!opened)
        m_errorString = m_control->property("errorString").toString();
    return opened;
}

void AnimoHost::Show()
{
    if (m_control)
        QMetaObject::invokeMethod(m_control, "Show", Qt::DirectConnection);
}

QString AnimoHost::errorString() const
{
    return m_errorString;
}
