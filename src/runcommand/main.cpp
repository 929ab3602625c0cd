// orbelo-run: the run command's driver. Starts the simulated PBX and a POS terminal for each ring
// extension on loopback, seeds the program's settings for them, starts the installed program and lets
// calls flow until the program ends. With --demo it places callers, prints what became of them and
// closes the program; the exit status says whether every check passed. With --first-run the program starts
// as a fresh installation, with its setup wizard, and the logon details to type into it are printed.
#include "core/common/TerminationSignals.h"
#include "core/logs/Log.h"
#include "core/startup/SingleInstance.h"
#include "core/startup/start.h"
#include "pbxsim/PbxSimProcess.h"
#include "runcommand/DemoRoad.h"
#include "runcommand/OfficeSettings.h"
#include "runcommand/PbxCommandInput.h"
#include "runcommand/PosTermProcess.h"
#include "runcommand/ProgramLogs.h"
#include "runcommand/ProgramRun.h"
#include "runcommand/SimulatedOffice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTextStream>
#include <QTimer>

#include <memory>
#include <sysexits.h>
#include <unistd.h>

namespace {

constexpr int LoginWatchMs = 100;
constexpr qsizetype LogLinesShown = 12;
// Announcements play quickly in the demonstration; by hand, at a pace one can follow.
constexpr int DemoPlayMs = 300;
constexpr int ManualPlayMs = 2000;

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

int fail(const QString &message)
{
    QTextStream(stderr) << "orbelo-run: " << message << Qt::endl;
    return 1;
}

int usageError(const QString &message)
{
    fail(message);
    return EX_USAGE;
}

QString freshPassword()
{
    return QString::number(QRandomGenerator::system()->generate64(), 36)
           + QString::number(QRandomGenerator::system()->generate64(), 36);
}

QStringList pbxArguments(const SimulatedOffice &office, bool demo)
{
    QStringList arguments{QStringLiteral("--address"),          office.address,
                          QStringLiteral("--play-ms"),          QString::number(demo ? DemoPlayMs : ManualPlayMs),
                          QStringLiteral("--unique-id"),        office.uniqueId,
                          QStringLiteral("--software-version"), office.softwareVersion};
    for (const SimulatedOffice::RingExtension &ring : office.ringExtensions)
        arguments << QStringLiteral("--ext") << ring.extension + QStringLiteral(":ring");
    return arguments;
}

void printLogs(const ProgramLogs &logs)
{
    out() << "The program's logs" << Qt::endl;
    for (const auto &[file, lines] : logs.newLines()) {
        out() << "  " << file << Qt::endl;
        if (QFileInfo(file).fileName().contains(QLatin1String(Log::CdrFolderName)))
            out() << "    " << DemoRoad::CdrLogLegend << Qt::endl;
        const qsizetype first = qMax(qsizetype(0), lines.size() - LogLinesShown);
        if (first > 0)
            out() << "    (" << first << " lines before these)" << Qt::endl;
        for (qsizetype at = first; at < lines.size(); ++at)
            out() << "    " << QString(lines[at]).replace(QLatin1Char('\t'), QStringLiteral("  ")) << Qt::endl;
    }
}

void printOffice(const SimulatedOffice &office, const QList<PosTermProcess *> &terminals)
{
    out() << "Simulated PBX on " << office.address << ':' << office.pbxPort << "; the program handles the calls to "
          << "extension " << office.incomingExtension << '.' << Qt::endl;
    for (qsizetype at = 0; at < terminals.size(); ++at)
        out() << "  ring extension " << office.ringExtensions[at].extension << ", POS terminal on " << office.address
              << ':' << terminals[at]->port() << Qt::endl;
    for (const SimulatedOffice::DtmfEntry &entry : office.dtmfMenu)
        out() << "  DTMF code " << entry.code << ": " << entry.meaning << Qt::endl;
}

// The logon details that the user types into the setup wizard's login test. The password is fresh for
// this run and kept in no file: it goes to the user's terminal, never into a pipe or a file (a `tee` log).
void printLogonDetails(const SimulatedOffice &office)
{
    const bool atTerminal = ::isatty(STDOUT_FILENO) == 1;
    out() << "First run: the program starts with its setup wizard. On its \"PBX Login Test\" page, type:" << Qt::endl
          << "  Server: " << office.address << Qt::endl
          << "  Port: " << office.pbxPort << Qt::endl
          << "  User: " << office.user << Qt::endl
          << "  Pass: "
          << (atTerminal ? office.password
                         : QStringLiteral("(not shown: the output is not a terminal, and the password is in no file; "
                                          "run the command at a terminal to see it)"))
          << Qt::endl;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Runs the installed program against a simulated PBX and "
                                                    "POS terminals on loopback."));
    parser.addHelpOption();
    const QCommandLineOption folderOption(QStringLiteral("program-folder"),
                                          QStringLiteral("The installed program's folder."), QStringLiteral("folder"));
    const QCommandLineOption demoOption(
        QStringLiteral("demo"), QStringLiteral("Place callers, print what became of them and close the program."));
    const QCommandLineOption firstRunOption(
        QStringLiteral("first-run"),
        QStringLiteral("Start as a fresh installation: the program takes its first-run road with the setup wizard; "
                       "the PBX logon details to type into it are printed here, not set."));
    parser.addOption(folderOption);
    parser.addOption(demoOption);
    parser.addOption(firstRunOption);
    parser.addPositionalArgument(QStringLiteral("arguments"), QStringLiteral("The program's arguments."));
    // A usage error has a status of its own, apart from the program's statuses that the run passes on.
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser.errorText());
    parser.process(application); // --help
    if (!parser.isSet(folderOption))
        return usageError(QStringLiteral("--program-folder is missing"));
    const QString folder = QDir(parser.value(folderOption)).absolutePath();
    const bool demo = parser.isSet(demoOption);
    const bool firstRun = parser.isSet(firstRunOption);
    // The demonstration's callers need a program that logs in by itself.
    if (demo && firstRun)
        return usageError(QStringLiteral("--first-run and --demo cannot be combined"));

    const QString executable = QDir(folder).filePath(QStringLiteral("orbelo-call-control"));
    // Settings written under a running program would change them beneath it.
    SingleInstance running(executable);
    if (!running.tryAcquire()) {
        fail(QStringLiteral("the program already runs from ") + folder);
        // The program's own status for a refused second instance.
        return *start::ExitStatus(start::Ending::AlreadyRunning);
    }
    running.release();

    SimulatedOffice office;
    office.password = freshPassword();
    PbxSimProcess pbx;
    if (!pbx.start(pbxArguments(office, demo)))
        return fail(QStringLiteral("the simulated PBX did not start: ") + PbxSimProcess::executable());
    // Given on its input, the password shows in no process list.
    pbx.command(QStringLiteral("account %1 %2").arg(office.user, office.password));
    office.pbxPort = pbx.port();

    std::vector<std::unique_ptr<PosTermProcess>> terminals;
    QList<PosTermProcess *> terminalList;
    for (SimulatedOffice::RingExtension &ring : office.ringExtensions) {
        terminals.push_back(std::make_unique<PosTermProcess>());
        if (!terminals.back()->start())
            return fail(QStringLiteral("a POS terminal did not start: ") + PosTermProcess::executable());
        ring.posPort = terminals.back()->port();
        terminalList << terminals.back().get();
        const QString extension = ring.extension;
        QObject::connect(terminals.back().get(), &PosTermProcess::numberReceived, &application,
                         [extension](const QString &number) {
                             out() << "POS terminal of extension " << extension << ": CID=" << number << Qt::endl;
                         });
    }
    const OfficeSettings::Start start = firstRun ? OfficeSettings::Start::FirstRun : OfficeSettings::Start::Configured;
    if (const QString failure = OfficeSettings::write(folder, office, start); !failure.isEmpty())
        return fail(QStringLiteral("the settings could not be written: ") + failure);
    printOffice(office, terminalList);
    if (firstRun)
        printLogonDetails(office);

    const ProgramLogs logs(folder);
    ProgramRun program(executable);
    if (!program.start(parser.positionalArguments()))
        return fail(QStringLiteral("the program did not start: ") + program.errorString());
    QObject::connect(&program, &ProgramRun::restarted, &application, [](qint64 pid) {
        out() << "The program started itself anew (process " << pid << "); the run goes on with it." << Qt::endl;
    });

    // Asked to end, the driver closes the program first; the PBX and the terminals end with the driver.
    const TerminationSignals termination([&program](int signalNumber) { program.close(signalNumber); });

    if (!demo) {
        // By hand: the lines typed here go to the PBX as its commands.
        new PbxCommandInput(pbx, STDIN_FILENO, out(), &application);
        auto *loginWatch = new QTimer(&application);
        QObject::connect(loginWatch, &QTimer::timeout, &application, [loginWatch, &pbx, &office] {
            if (!DemoRoad::hasLoggedIn(pbx, office))
                return;
            out() << "The program has logged in to the PBX; calls can flow." << Qt::endl;
            loginWatch->stop();
        });
        loginWatch->start(LoginWatchMs);
        QObject::connect(&program, &ProgramRun::ended, &application, &QCoreApplication::quit);
        QCoreApplication::exec();
        out() << program.endingLine() << Qt::endl;
        return program.exitStatus();
    }

    DemoRoad road(pbx, office, terminalList, logs, [&program] { return program.isRunning(); });
    const bool taken = road.run();
    program.closeAndWait();
    const bool closed = road.check(program.exitStatus() == 0, QStringLiteral("the program closed normally"));
    for (const QString &line : road.account())
        out() << line << Qt::endl;
    printLogs(logs);
    out() << program.endingLine() << Qt::endl;
    out() << (taken && closed ? "All checks passed." : "Some checks FAILED: see the list above.") << Qt::endl;
    return taken && closed ? 0 : 1;
}
