/*
 * Loads the library file named by ANIMO_LIBRARY_FILE through QLibrary and calls its exported
 * functions by name. entry resolves the function on every call and stops the test run with qFatal
 * when a name is missing, so load must have succeeded first. The wrappers pass their arguments
 * straight through and return the library's long result. createControl goes through the class
 * factory and its CreateInstance method, and openGifFile calls the control's OpenGiffile method,
 * both through Qt's meta-object system.
 */
#pragma once

// The built Animo3 library, reached the way a host reaches it: by its entry points' names, never
// through its headers.

#include <QLibrary>
#include <QString>
#include <QVariantList>
#include <QWidget>

class AnimoLibrary
{
public:
    static constexpr char ClassId[] = "{6A3F2C1E-8B47-4D2A-9E15-3C7B0F4D9A61}";
    static constexpr long Ok = 0;
    // What DllCanUnloadNow returns while a control still lives, as the tests expect.
    static constexpr long OkFalse = 1;

    AnimoLibrary() : m_library(QStringLiteral(ANIMO_LIBRARY_FILE)) {}

    bool load() { return m_library.load(); }
    QString fileName() const { return m_library.fileName(); }

    long registerServer() { return entry<long (*)()>("DllRegisterServer")(); }
    long unregisterServer() { return entry<long (*)()>("DllUnregisterServer")(); }
    long canUnloadNow() { return entry<long (*)()>("DllCanUnloadNow")(); }

    long getClassObject(const char *classId, QObject **factory)
    {
        return entry<long (*)(const char *, QObject **)>("DllGetClassObject")(classId, factory);
    }

    long dispInvoke(QObject *control, long dispatchId, const QVariantList &arguments, QString *exception)
    {
        using Invoke = long (*)(QObject *, long, const QVariantList *, QString *);
        return entry<Invoke>("DispInvoke")(control, dispatchId, &arguments, exception);
    }

    // A new control from the class factory, owned by parent.
    QWidget *createControl(QWidget *parent)
    {
        QObject *factory = nullptr;
        // A refused class id or a null factory gives nullptr, and so does a failed CreateInstance
        // call, which leaves control unset.
        if (getClassObject(ClassId, &factory) != Ok || !factory)
            return nullptr;
        QWidget *control = nullptr;
        QMetaObject::invokeMethod(factory, "CreateInstance", Qt::DirectConnection, Q_RETURN_ARG(QWidget *, control),
                                  Q_ARG(QWidget *, parent));
        return control;
    }

    static bool openGifFile(QWidget *control, const QString &path)
    {
        bool opened = false;
        // called is false when the control has no invokable OpenGiffile taking a QString, so both
        // values must hold.
        const bool called = QMetaObject::invokeMethod(control, "OpenGiffile", Qt::DirectConnection,
                                                      Q_RETURN_ARG(bool, opened), Q_ARG(QString, path));
        return called && opened;
    }

    // The folder comes from the ANIMO_PICTURE_FOLDER macro and is joined to "/" at compile time.
    static QString picture(const char *name) { return QStringLiteral(ANIMO_PICTURE_FOLDER "/") + QLatin1String(name); }

private:
    template<typename Function>
    Function entry(const char *name)
    {
        const auto function = reinterpret_cast<Function>(m_library.resolve(name));
        if (!function)
            qFatal("%s is missing from the library", name);
        return function;
    }

    QLibrary m_library;
};
