// animo-register: registers a self-registering control library, the way installation must.
//   animo-register <library>        calls its DllRegisterServer
//   animo-register -u <library>     calls its DllUnregisterServer
#include <QCoreApplication>
#include <QLibrary>
#include <QStringList>

#include <cstdio>

namespace {

using EntryPoint = long (*)();

// Prints the message to stderr after the program's name and gives main the status 1 to return.
int fail(const QString &message)
{
    std::fprintf(stderr, "animo-register: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    // The QCoreApplication provides arguments(); the program name is dropped with mid(1).
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    // "-u" counts wherever it stands and however often it appears; removing it leaves exactly one
    // library path, or the usage message is shown.
    const bool unregister = arguments.removeAll(QStringLiteral("-u")) > 0;
    if (arguments.size() != 1)
        return fail(QStringLiteral("usage: animo-register [-u] <library>"));

    QLibrary library(arguments.first());
    // The loader's own error text is reported, and the status is 1.
    if (!library.load())
        return fail(library.errorString());
    const char *entryName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    const auto entry = reinterpret_cast<EntryPoint>(library.resolve(entryName));
    if (!entry)
        return fail(QStringLiteral("%1 has no %2").arg(library.fileName(), QLatin1String(entryName)));
    // The entry point's return value decides the status: 0 is success, and any other value is
    // printed as 8 hex digits.
    const long result = entry();
    if (result != 0)
        return fail(QStringLiteral("%1 failed with 0x%2").arg(QLatin1String(entryName)).arg(result, 8, 16, QLatin1Char('0')));
    return 0;
}
