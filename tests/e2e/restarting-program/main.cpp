// Stands in for the installed program in the run command's test. Started without arguments, it starts a
// copy of itself detached, as the setup wizard's Finish restarts the program, and ends. The copy writes its
// process id to "successor.pid" in its working folder and runs until the file "end" appears there (status 7)
// or until SIGTERM asks it to end (status 0).
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QThread>

#include <csignal>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (QCoreApplication::arguments().value(1) != QLatin1String("successor"))
        return QProcess::startDetached(QCoreApplication::applicationFilePath(), {QStringLiteral("successor")}) ? 0 : 1;

    std::signal(SIGTERM, [](int) { ::_exit(0); });
    QSaveFile pid(QStringLiteral("successor.pid"));
    if (!pid.open(QIODevice::WriteOnly))
        return 1;
    pid.write(QByteArray::number(QCoreApplication::applicationPid()));
    if (!pid.commit())
        return 1;
    while (!QFile::exists(QStringLiteral("end")))
        QThread::msleep(50);
    return 7;
}
