// Stands in for the installed program in the run command's test. Started without arguments, it starts a
// copy of itself detached, as the setup wizard's Finish restarts the program, and ends. Started as
// "<file> [crash]", it starts the file of that name in its folder instead (the update's new build, or a
// helper of the program), and with "crash" it then crashes (SIGSEGV) instead of ending. What it starts
// writes its process id to "successor.pid" in its working folder and runs until the file "end" appears
// there (status 7), until SIGTERM asks it to end (status 0) or until the folder goes (status 1).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QThread>

#include <csignal>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.value(1) != QLatin1String("successor")) {
        const QString started = arguments.size() > 1
                                    ? QDir(QCoreApplication::applicationDirPath()).filePath(arguments[1])
                                    : QCoreApplication::applicationFilePath();
        if (!QProcess::startDetached(started, {QStringLiteral("successor")}))
            return 1;
        if (arguments.value(2) == QLatin1String("crash"))
            ::raise(SIGSEGV);
        return 0;
    }

    std::signal(SIGTERM, [](int) { ::_exit(0); });
    QSaveFile pid(QStringLiteral("successor.pid"));
    if (!pid.open(QIODevice::WriteOnly))
        return 1;
    pid.write(QByteArray::number(QCoreApplication::applicationPid()));
    if (!pid.commit())
        return 1;
    // A test that failed removes the folder: the copy does not outlive it.
    const QDir folder = QDir::current();
    while (!folder.exists(QStringLiteral("end"))) {
        if (!folder.exists())
            return 1;
        QThread::msleep(50);
    }
    return 7;
}
