#include "core/common/AppContext.h"
#include "core/common/PasswordHash.h"
#include "core/registry/ProgramSettings.h"
#include "core/registry/UserSettings.h"
#include "platform/regstore/RegStore.h"
#include "support/DirectDatabase.h"
#include "support/PermissiveUmask.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QSettings>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Records every change of a folder's entries (created, deleted, renamed, written) by name.
class FolderWatch
{
public:
    explicit FolderWatch(const QString &folder) : m_fd(inotify_init1(IN_NONBLOCK))
    {
        inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                          IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB);
    }
    ~FolderWatch() { close(m_fd); }
    FolderWatch(const FolderWatch &) = delete;
    FolderWatch &operator=(const FolderWatch &) = delete;

    QSet<QString> changedNames()
    {
        QSet<QString> names;
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t length; (length = read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (char *at = buffer; at < buffer + length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(at);
                if (event->len > 0)
                    names.insert(QFile::decodeName(event->name));
                at += sizeof(inotify_event) + event->len;
            }
        }
        return names;
    }

private:
    int m_fd;
};

// A pseudo-terminal: the test holds its controlling side, a child takes the other for a terminal.
class PseudoTerminal
{
public:
    PseudoTerminal() : m_fd(posix_openpt(O_RDWR | O_NOCTTY))
    {
        if (m_fd >= 0 && (grantpt(m_fd) != 0 || unlockpt(m_fd) != 0)) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~PseudoTerminal()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // The name of the side a child opens.
    QByteArray side() const { return ptsname(m_fd); }
    bool type(const QByteArray &keys) const { return ::write(m_fd, keys.constData(), keys.size()) == keys.size(); }

    // What the terminal has shown since the last call.
    QByteArray shown() const
    {
        QByteArray shown;
        char buffer[256];
        pollfd ready{m_fd, POLLIN, 0};
        while (::poll(&ready, 1, 0) > 0) {
            const ssize_t size = ::read(m_fd, buffer, sizeof buffer);
            if (size <= 0)
                break;
            shown.append(buffer, size);
        }
        return shown;
    }

private:
    int m_fd;
};

// An environment variable of the test set, or removed for a null value, while this lives.
class EnvironmentChange
{
public:
    EnvironmentChange(const char *name, const QByteArray &value)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_previous(qgetenv(name))
    {
        value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }
    ~EnvironmentChange() { m_wasSet ? qputenv(m_name, m_previous) : qunsetenv(m_name); }
    EnvironmentChange(const EnvironmentChange &) = delete;
    EnvironmentChange &operator=(const EnvironmentChange &) = delete;

private:
    const char *m_name;
    bool m_wasSet;
    QByteArray m_previous;
};

} // namespace

// The run command as a user runs it, with the package check and the build stood in for: the test build
// is installed as it is, and the stand-in cmake records what the command asked to build.
class RunCommandTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_sandbox;

    static constexpr int RunTimeoutMs = 180000;
    // A usage error ends the command at once.
    static constexpr int UsageTimeoutMs = 30000;

    QString commandLog() const { return m_sandbox.filePath("cmake-calls.txt"); }

    void writeTool(const QString &name, const QByteArray &body)
    {
        QFile tool(m_sandbox.filePath("bin/" + name));
        QVERIFY(tool.open(QIODevice::WriteOnly));
        tool.write("#!/bin/sh\n" + body);
        tool.close();
        QVERIFY(tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    // The stand-in tools first on the path, the test build as the build folder, no display.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PATH", m_sandbox.filePath("bin") + ':' + environment.value("PATH"));
        environment.insert("BUILD_DIR", ORBELO_BINARY_DIR);
        environment.insert("ORBELO_CMAKE_LOG", commandLog());
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        return environment;
    }

    // The run command started in `workingDirectory` under `umask`; the program it starts runs headless. Its
    // standard output is kept for the test (or goes to the `terminal` named), its errors are passed on unless
    // `channels` says otherwise.
    void startRun(QProcess &run, const QString &workingDirectory, const QStringList &arguments,
                  QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel,
                  const QByteArray &terminal = QByteArray(), const QString &umask = "022")
    {
        run.setProcessEnvironment(environment());
        run.setWorkingDirectory(workingDirectory);
        run.setProcessChannelMode(channels);
        // As a shell starts a job: the command leads a process group of its own.
        run.setChildProcessModifier([terminal] {
            ::setpgid(0, 0);
            if (!terminal.isEmpty())
                ::dup2(::open(terminal.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC), STDOUT_FILENO);
        });
        run.start("/bin/sh",
                  QStringList{"-c", "umask " + umask + " && exec \"$0\" \"$@\"", ORBELO_SOURCE_DIR "/scripts/run"}
                      + arguments);
        QVERIFY(run.waitForStarted());
    }

    // Runs the command with a program argument that ends the program at once.
    void runToEnd(const QString &workingDirectory, const QString &folder)
    {
        QProcess run;
        startRun(run, workingDirectory, {folder, "/regdll"});
        QVERIFY(run.waitForFinished(RunTimeoutMs));
        QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, run.readAllStandardOutput());
    }

    static QByteArray contentOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Everything the program wrote into the logs of one of its log folders.
    static QByteArray logsIn(const QString &folder)
    {
        QByteArray content;
        for (const QFileInfo &log : QDir(folder).entryInfoList(QDir::Files))
            content += contentOf(log.filePath());
        return content;
    }

    // The child of process `parent` that runs `executable`; 0 when there is none.
    static qint64 childRunning(qint64 parent, const QString &executable)
    {
        const QString wanted = QFileInfo(executable).canonicalFilePath();
        const QByteArray children = contentOf(QString("/proc/%1/task/%1/children").arg(parent));
        for (const QByteArray &child : children.split(' ')) {
            if (!child.trimmed().isEmpty()
                && QFileInfo(QString("/proc/%1/exe").arg(QString::fromLatin1(child.trimmed()))).symLinkTarget()
                       == wanted)
                return child.trimmed().toLongLong();
        }
        return 0;
    }

    // True once process `pid` handles `signalNumber` itself.
    static bool catches(qint64 pid, int signalNumber)
    {
        for (const QByteArray &line : contentOf(QString("/proc/%1/status").arg(pid)).split('\n')) {
            if (line.startsWith("SigCgt:"))
                return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signalNumber - 1)) & 1;
        }
        return false;
    }

    // Ctrl+C at a terminal: SIGINT to the whole foreground process group.
    static void pressCtrlC(const QProcess &run) { QCOMPARE(::kill(-pid_t(run.processId()), SIGINT), 0); }

    // Reads the command's output until `pattern` matches it; the match, or none after the time-out.
    static QRegularExpressionMatch waitForOutput(QProcess &run, QByteArray &said, const QString &pattern)
    {
        const QRegularExpression expression(pattern);
        QRegularExpressionMatch match;
        static_cast<void>(QTest::qWaitFor(
            [&] {
                said += run.readAllStandardOutput();
                match = expression.match(QString::fromUtf8(said));
                return match.hasMatch() || run.state() == QProcess::NotRunning;
            },
            RunTimeoutMs));
        return match;
    }

    static ino_t inodeOf(const QString &path)
    {
        struct stat status
        {};
        return stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
    }

    static QFile::Permissions modeOf(const QString &path) { return QFileInfo(path).permissions(); }

    // A program folder with the stand-in as its program, and as `copy` too when that is named.
    static void makeStandInFolder(const QTemporaryDir &folder, const QString &copy)
    {
        QVERIFY(QFile::copy(TempProgramFolder::databaseFile(TempProgramFolder::DatabaseVersion::Shipped),
                            folder.filePath("VRD.MDB")));
        for (const QString &name : {QString("orbelo-call-control"), copy}) {
            if (!name.isEmpty() && !QFileInfo::exists(folder.filePath(name)))
                QVERIFY(QFile::copy(RESTARTING_PROGRAM, folder.filePath(name)));
        }
    }

    // The built driver on the stand-in's folder, leading a process group of its own as a shell's job does.
    static void startStandIn(QProcess &running, const QTemporaryDir &folder, const QStringList &arguments)
    {
        running.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        running.setChildProcessModifier([] { ::setpgid(0, 0); });
        running.start(ORBELO_RUN, QStringList{"--program-folder", folder.path()} + arguments);
        QVERIFY(running.waitForStarted());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(m_sandbox.filePath("bin")));
        // Every package is there; configuring and building are left to the test build.
        writeTool("dpkg-query", "printf 'install ok installed'\n");
        // The configure and build steps talk as the real ones do; ORBELO_CMAKE_FAILS names a step that fails.
        writeTool("cmake", "echo \"$*\" >> \"$ORBELO_CMAKE_LOG\"\n"
                           "if [ \"$1\" = --install ]; then \"" CMAKE_COMMAND "\" \"$@\" || exit\n"
                           "else echo \"-- Could NOT find XKB (stand-in for $1)\"; echo \"CMake Warning: $1\" >&2; fi\n"
                           "[ \"$1\" = \"${ORBELO_CMAKE_FAILS:-}\" ] && exit 3\nexit 0\n");
    }

    void aRelativeFolderIsTakenFromTheCallersDirectory()
    {
        const QString caller = m_sandbox.filePath("caller");
        QVERIFY(QDir().mkpath(caller));

        runToEnd(caller, "relative-program");

        QVERIFY(QFileInfo(caller + "/relative-program/orbelo-call-control").isExecutable());
        QVERIFY(!QFileInfo::exists(ORBELO_SOURCE_DIR "/relative-program"));
        // A new folder is the user's own, whatever the caller's umask.
        QCOMPARE(PermissiveUmask::modeOf(caller + "/relative-program"), QString("700"));
    }

    void anExistingFolderKeepsItsMode()
    {
        const QString folder = m_sandbox.filePath("shared-program");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(chmod(QFile::encodeName(folder).constData(), 0750) == 0);
        const QFile::Permissions before = modeOf(folder);

        runToEnd(m_sandbox.path(), folder);

        QVERIFY(QFileInfo(folder + "/orbelo-call-control").isExecutable());
        QCOMPARE(modeOf(folder), before);
    }

    void onlyWhatTheProgramNeedsIsBuilt()
    {
        QFile::remove(commandLog());
        runToEnd(m_sandbox.path(), m_sandbox.filePath("built-program"));
        QFile log(commandLog());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QStringList targets;
        for (const QString &call : QString::fromUtf8(log.readAll()).split('\n')) {
            const QStringList words = call.split(' ');
            if (words.value(0) != "--build" || !words.contains("--target"))
                continue;
            for (qsizetype at = words.indexOf("--target") + 1; at < words.size() && !words[at].startsWith('-'); ++at)
                targets += words[at];
        }
        QVERIFY2(!targets.isEmpty(), "the run command built everything");

        // Only Ninja tells a target's inputs; the Makefile generators have no such query.
        if (QLatin1String(CMAKE_GENERATOR) != QLatin1String("Ninja"))
            QSKIP("the inputs of the targets are asked of Ninja; this build was made with " CMAKE_GENERATOR);
        QProcess ninja;
        ninja.start(CMAKE_MAKE_PROGRAM, QStringList{"-C", ORBELO_BINARY_DIR, "-t", "inputs"} + targets);
        QVERIFY(ninja.waitForFinished());
        QCOMPARE(ninja.exitCode(), 0);
        const QStringList inputs = QString::fromUtf8(ninja.readAllStandardOutput()).split('\n');
        QVERIFY(inputs.contains(ORBELO_SOURCE_DIR "/src/app/main.cpp"));
        for (const QString &input : inputs) {
            QVERIFY2(!input.startsWith(ORBELO_SOURCE_DIR "/tests/"), qPrintable(input));
            QVERIFY2(!input.startsWith(ORBELO_SOURCE_DIR "/benchmarks/"), qPrintable(input));
        }
    }

    void oddArgumentsGetOneLineThatNamesTheProblem_data()
    {
        const QString file = m_sandbox.filePath("a-file");
        QFile plain(file);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        const QString runner = ORBELO_BINARY_DIR "/src/runcommand/orbelo-run";
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("named");
        QTest::newRow("--home without a value") << QString() << QStringList{"--home"} << 64 << "--home";
        QTest::newRow("--home with an empty value") << QString() << QStringList{"--home=", "p"} << 64 << "--home";
        QTest::newRow("unknown option") << QString() << QStringList{"--colour"} << 64 << "--colour";
        QTest::newRow("folder under a file") << QString() << QStringList{file + "/program"} << 1 << file + "/program";
        QTest::newRow("home under a file")
            << QString() << QStringList{"--home", file + "/home", "p"} << 1 << file + "/home";
        QTest::newRow("driver: unknown option") << runner << QStringList{"--colour"} << 64 << "colour";
        QTest::newRow("driver: no folder") << runner << QStringList{} << 64 << "--program-folder";
    }

    // A usage error has a status of its own, apart from the program's 2 for "already running".
    void oddArgumentsGetOneLineThatNamesTheProblem()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, named);
        QFile::remove(commandLog());
        QProcess run;
        if (command.isEmpty()) {
            startRun(run, m_sandbox.path(), arguments, QProcess::SeparateChannels);
        } else {
            run.start(command, arguments);
            QVERIFY(run.waitForStarted());
        }
        QVERIFY(run.waitForFinished(RunTimeoutMs));
        const QString said = QString::fromUtf8(run.readAllStandardError()).trimmed();
        QCOMPARE(run.exitCode(), status);
        QVERIFY2(!said.contains('\n') && said.contains(named), qPrintable(said));
        // Nothing was built for a command that cannot run.
        QVERIFY(!QFileInfo::exists(commandLog()));
    }

    void aUsageErrorIsFoundBeforeAnythingIsMade_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("named");
        QTest::newRow("--home before an option") << QStringList{"--home", "--demo", "p"} << "--demo";
        QTest::newRow("--first-run with --demo") << QStringList{"--first-run", "--demo", "p"} << "--first-run";
        QTest::newRow("--demo with --first-run") << QStringList{"--demo", "--first-run", "p"} << "--demo";
        QTest::newRow("--home with --caller-home")
            << QStringList{"--home", "h", "--caller-home", "p"} << "--caller-home";
        QTest::newRow("--master-password with an option")
            << QStringList{"--master-password", "--headless", "p"} << "--master-password";
        QTest::newRow("--master-password with an argument")
            << QStringList{"--master-password", "p", "extra"} << "--master-password";
        QTest::newRow("an empty program folder") << QStringList{""} << "program folder";
        QTest::newRow("an empty program folder after --") << QStringList{"--demo", "--", ""} << "program folder";
    }

    // One line in the command's own form and status 64, and nothing built or made: no program folder, no
    // "-home" folder, nothing in the working directory or the default program folder's place.
    void aUsageErrorIsFoundBeforeAnythingIsMade()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, named);
        const QString caller = m_sandbox.filePath(QString("usage-%1").arg(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(caller + "/data"));
        const EnvironmentChange dataHome("XDG_DATA_HOME", QFile::encodeName(caller + "/data"));
        QFile::remove(commandLog());

        QProcess run;
        startRun(run, caller, arguments, QProcess::SeparateChannels);
        // A command that went on would run its program until closed.
        auto stop = qScopeGuard([&run] {
            ::kill(-pid_t(run.processId()), SIGTERM);
            run.waitForFinished();
        });
        QVERIFY(run.waitForFinished(UsageTimeoutMs));
        stop.dismiss();
        const QString said = QString::fromUtf8(run.readAllStandardError());
        QCOMPARE(run.exitCode(), 64);
        QVERIFY2(QRegularExpression("^scripts/run: [^\n]+ \\(scripts/run --help lists the options\\)\n$")
                     .match(said)
                     .hasMatch(),
                 qPrintable(said));
        QVERIFY2(said.contains(named), qPrintable(said));
        QCOMPARE(run.readAllStandardOutput(), QByteArray());
        QVERIFY(!QFileInfo::exists(commandLog()));
        QCOMPARE(QDir(caller).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"data"});
        QCOMPARE(QDir(caller + "/data").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{});
    }

    void theHelpNamesTheDefaultFolderTheSignalStatusAndCtrlC()
    {
        QProcess run;
        startRun(run, m_sandbox.path(), {"--help"});
        QVERIFY(run.waitForFinished(UsageTimeoutMs));
        const QByteArray said = run.readAllStandardOutput();
        QCOMPARE(run.exitCode(), 0);
        for (const char *named : {"~/.local/share/orbelo-call-control", "XDG_DATA_HOME", "128 + the signal's number",
                                  "Ctrl+C closes the program in order"})
            QVERIFY2(said.contains(named), named);
    }

    void theRunLeavesNothingInTheTemporaryFolder_data()
    {
        QTest::addColumn<QByteArray>("failingStep");
        QTest::addColumn<int>("status");
        QTest::newRow("a run") << QByteArray() << 0;
        QTest::newRow("a failed install") << QByteArray("--install") << 3;
    }

    // Whatever the command makes for itself goes with it, when the run starts as when it fails.
    void theRunLeavesNothingInTheTemporaryFolder()
    {
        QFETCH(QByteArray, failingStep);
        QFETCH(int, status);
        const EnvironmentChange failing("ORBELO_CMAKE_FAILS", failingStep);
        const auto entries = [] {
            return QDir::temp().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        };
        const QStringList before = entries();

        QProcess run;
        startRun(run, m_sandbox.path(), {m_sandbox.filePath("temporary-program"), "/regdll"});
        QVERIFY(run.waitForFinished(RunTimeoutMs));
        QCOMPARE(run.exitCode(), status);
        QCOMPARE(entries(), before);
    }

    void theBuildIsQuietUnlessItFails_data()
    {
        QTest::addColumn<QByteArray>("failingStep");
        QTest::addColumn<int>("status");
        QTest::newRow("a run") << QByteArray() << 0;
        QTest::newRow("a failed configure") << QByteArray("-S") << 3;
        QTest::newRow("a failed build") << QByteArray("--build") << 3;
    }

    // The build's configure and build steps talk at every run; the run shows what they said only when one
    // fails, and then ends with its status.
    void theBuildIsQuietUnlessItFails()
    {
        QFETCH(QByteArray, failingStep);
        QFETCH(int, status);
        const EnvironmentChange failing("ORBELO_CMAKE_FAILS", failingStep);

        QProcess run;
        startRun(run, m_sandbox.path(), {m_sandbox.filePath("quiet-program"), "/regdll"}, QProcess::SeparateChannels);
        QVERIFY(run.waitForFinished(RunTimeoutMs));
        const QByteArray said = run.readAllStandardOutput();
        const QByteArray errors = run.readAllStandardError();
        QCOMPARE(run.exitCode(), status);
        QVERIFY2(!said.contains("Could NOT find") && !said.contains("CMake Warning"), said.constData());
        if (failingStep.isEmpty()) {
            QVERIFY2(!errors.contains("Could NOT find") && !errors.contains("CMake Warning"), errors.constData());
            return;
        }
        QVERIFY2(errors.contains("-- Could NOT find XKB (stand-in for " + failingStep
                                 + ")\nCMake Warning: " + failingStep + "\n"),
                 errors.constData());
        QVERIFY2(!said.contains("Simulated PBX"), said.constData());
    }

    // Under umask 000 every folder the run makes, and every folder its program makes, is the user's own;
    // so is odbc.ini, which the program writes through unixODBC. A folder that was there keeps its mode, and
    // the installed program's own files keep theirs.
    void whatTheRunMakesIsOwnerOnlyWhateverTheUmask()
    {
        const QString made = m_sandbox.filePath("owner-only");
        const QString folder = made + "/parent/program";
        const QString home = m_sandbox.filePath("owner-only-home");
        QVERIFY(QDir().mkpath(home));
        QVERIFY(QFile::setPermissions(home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        const EnvironmentChange noRuntime("XDG_RUNTIME_DIR", QByteArray());

        QProcess running;
        startRun(running, m_sandbox.path(), {"--home", home, folder}, QProcess::ForwardedErrorChannel, {}, "000");
        auto stop = qScopeGuard([&running] {
            running.terminate();
            running.waitForFinished(RunTimeoutMs);
        });
        QByteArray said;
        QVERIFY2(waitForOutput(running, said, "The program has logged in").hasMatch(), said.constData());
        stop.dismiss();
        running.terminate();
        QVERIFY(running.waitForFinished(RunTimeoutMs));

        QCOMPARE(PermissiveUmask::modeOf(home), QString("755"));
        QStringList folders{made};
        for (const QString &tree : {made, home}) {
            QDirIterator walk(tree, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            while (walk.hasNext())
                folders << walk.next();
        }
        QVERIFY(folders.contains(home + "/.config") && folders.contains(home + "/.cache"));
        for (const QString &path : folders)
            QVERIFY2(PermissiveUmask::modeOf(path) == "700", qPrintable(path + ": " + PermissiveUmask::modeOf(path)));
        QCOMPARE(PermissiveUmask::modeOf(home + "/.odbc.ini"), QString("600"));
        QVERIFY(contentOf(home + "/.odbc.ini").contains(QFile::encodeName(folder + "/VRD.MDB")));
        QCOMPARE(PermissiveUmask::modeOf(folder + "/orbelo-call-control"), QString("755"));
    }

    void theProgramGetsAnOwnerOnlyRuntimeFolder_data()
    {
        QTest::addColumn<QString>("session"); // none: XDG_RUNTIME_DIR unset
        QTest::addColumn<int>("mode");        // 0: the session's folder is missing
        QTest::addColumn<bool>("kept");
        QTest::newRow("unset") << QString() << 0 << false;
        QTest::newRow("missing") << "runtime-missing" << 0 << false;
        QTest::newRow("open to others") << "runtime-open" << 0755 << false;
        QTest::newRow("the session's own") << "runtime-own" << 0700 << true;
    }

    // Qt takes a runtime folder only when it is the user's own and owner-only, and says so at every start
    // otherwise; the session's folder is given on where Qt takes it, else the run's user environment has one.
    void theProgramGetsAnOwnerOnlyRuntimeFolder()
    {
        QFETCH(QString, session);
        QFETCH(int, mode);
        QFETCH(bool, kept);
        const QString folder = m_sandbox.filePath("program-of-" + (session.isEmpty() ? "unset" : session));
        const QString sessionFolder = session.isEmpty() ? QString() : m_sandbox.filePath(session);
        if (mode != 0) {
            QVERIFY(QDir().mkpath(sessionFolder));
            QCOMPARE(chmod(QFile::encodeName(sessionFolder).constData(), mode_t(mode)), 0);
        }
        const EnvironmentChange runtime("XDG_RUNTIME_DIR", QFile::encodeName(sessionFolder));

        QProcess run;
        startRun(run, m_sandbox.path(), {folder, "/regdll"}, QProcess::SeparateChannels);
        QVERIFY(run.waitForFinished(RunTimeoutMs));
        const QByteArray errors = run.readAllStandardError();
        QCOMPARE(run.exitCode(), 0);
        QVERIFY2(!errors.contains("XDG_RUNTIME_DIR") && !errors.contains("runtime directory"), errors.constData());
        // The lock of the run's program lies in the runtime folder it was given.
        const QString given = kept ? sessionFolder : folder + "-home/.runtime";
        QCOMPARE(PermissiveUmask::modeOf(given), QString("700"));
        QVERIFY(QFileInfo(given + "/orbelo").isDir());
        if (mode != 0)
            QCOMPARE(PermissiveUmask::modeOf(sessionFolder), QString::number(mode, 8));
    }

    void aBuildFolderKeepsTheGeneratorItWasMadeWith_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("existing");
        for (const QString script : {"run", "test"}) {
            QTest::addRow("%s, new build folder", qPrintable(script)) << script << false;
            QTest::addRow("%s, existing build folder", qPrintable(script)) << script << true;
        }
    }

    // A build folder made by another generator cannot be configured with "-G Ninja"; only a new one is
    // given a generator.
    void aBuildFolderKeepsTheGeneratorItWasMadeWith()
    {
        QFETCH(QString, script);
        QFETCH(bool, existing);
        writeTool("ctest", "exit 0\n");
        const QString build = m_sandbox.filePath(QString("build-%1-%2").arg(script).arg(existing));
        if (existing) {
            QVERIFY(QDir().mkpath(build));
            QFile cache(build + "/CMakeCache.txt");
            QVERIFY(cache.open(QIODevice::WriteOnly));
        }
        QFile::remove(commandLog());
        QProcess run;
        QProcessEnvironment changed = environment();
        changed.insert("BUILD_DIR", build);
        run.setProcessEnvironment(changed);
        run.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        run.start(ORBELO_SOURCE_DIR "/scripts/" + script, {m_sandbox.filePath("generator-program")});
        QVERIFY(run.waitForFinished(RunTimeoutMs));
        QStringList configured;
        for (const QString &call : QString::fromUtf8(contentOf(commandLog())).split('\n')) {
            if (call.startsWith("-S "))
                configured << call;
        }
        QCOMPARE(configured.size(), 1);
        QCOMPARE(configured.first().split(' ').contains("-G"), !existing);
        // The run keeps the build's output back, so its first, long build is announced.
        if (script == "run")
            QCOMPARE(run.readAllStandardError().contains("building the program for the first time"), !existing);
    }

    void aReinstallBesideTheRunningProgramLeavesTheUsersFilesInPlace()
    {
        const QString folder = m_sandbox.filePath("running-program");
        QProcess running;
        startRun(running, m_sandbox.path(), {folder});
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += running.readAllStandardOutput()).contains("The program has logged in"),
                                 RunTimeoutMs);
        // The program, settled after its login, holds still while the command installs beside it, so that
        // every change seen in the folder is the command's.
        const qint64 program = childRunning(running.processId(), folder + "/orbelo-call-control");
        QVERIFY(program > 0);
        QCOMPARE(::kill(pid_t(program), SIGSTOP), 0);
        auto resume = qScopeGuard([program] { ::kill(pid_t(program), SIGCONT); });

        QFile settings(folder + "/OrbeloCallControl.ini");
        QVERIFY(settings.open(QIODevice::Append));
        settings.write("; the user's own\n");
        settings.close();
        const QByteArray settingsBefore = contentOf(settings.fileName());
        const ino_t databaseInode = inodeOf(folder + "/VRD.MDB");
        FolderWatch watch(folder);

        QProcess reinstall;
        startRun(reinstall, m_sandbox.path(), {folder});
        QVERIFY(reinstall.waitForFinished(RunTimeoutMs));
        // The program already runs from there: the command leaves it and its settings alone.
        QCOMPARE(reinstall.exitCode(), 2);

        const QSet<QString> changed = watch.changedNames();
        QVERIFY2(changed.contains("orbelo-call-control"), "the program was not installed again");
        QVERIFY2(!changed.contains("VRD.MDB"), "the user's database was touched");
        QVERIFY2(!changed.contains("OrbeloCallControl.ini"), "the user's settings file was touched");
        QCOMPARE(inodeOf(folder + "/VRD.MDB"), databaseInode);
        QCOMPARE(contentOf(settings.fileName()), settingsBefore);
        ::kill(pid_t(program), SIGCONT);
        resume.dismiss();
        QCOMPARE(running.state(), QProcess::Running);
        running.terminate();
        QVERIFY(running.waitForFinished());
    }

    // The README's word: the run command's program opens with its window shown, not hidden in the tray.
    void theRunTicksOpenToFullScreen()
    {
        const QString folder = m_sandbox.filePath("shown-program");

        runToEnd(m_sandbox.path(), folder);

        const QSettings settings(folder + "-home/.config/" + UserSettings::MainApplication + ".ini",
                                 QSettings::IniFormat);
        QCOMPARE(settings.value("Master/Open_Full").toString(), "1");
    }

    // What is typed at the command goes to the PBX; each line gets its answer in words.
    void theConsoleAnswersEveryTypedLine()
    {
        const QString folder = m_sandbox.filePath("console-program");
        QProcess running;
        startRun(running, m_sandbox.path(), {folder});
        QByteArray said;
        const auto answerTo = [&](const QByteArray &line, const QRegularExpression &answer) {
            running.write(line + '\n');
            QRegularExpressionMatch match;
            const auto answered = [&] {
                said += running.readAllStandardOutput();
                match = answer.match(QString::fromUtf8(said));
                return match.hasMatch();
            };
            [&] { QTRY_VERIFY_WITH_TIMEOUT(answered(), RunTimeoutMs); }();
            return match;
        };
        QTRY_VERIFY_WITH_TIMEOUT((said += running.readAllStandardOutput()).contains("The program has logged in"),
                                 RunTimeoutMs);
        auto stop = qScopeGuard([&running] {
            running.terminate();
            running.waitForFinished();
        });

        answerTo("foo bar", QRegularExpression("\nPBX: unknown command \"foo\"; help lists the commands\n"));
        answerTo("help", QRegularExpression("\n  hangup <callId>\n      the far side of a call hangs up\n"));
        answerTo("hangup", QRegularExpression("\nPBX: not understood; the form is: hangup <callId>\n"));
        answerTo(QByteArray(3 * 4096, 'x'),
                 QRegularExpression("\nNot sent to the PBX: a line longer than 4096 bytes.\n"));
        const QString id =
            answerTo("call 11 0401555199", QRegularExpression("\nPBX: call (\\d+): 0401555199 rings extension 11 "))
                .captured(1);
        QVERIFY2(!id.isEmpty(), said.constData());
        answerTo("hangup " + id.toUtf8(), QRegularExpression("\nPBX: done: hangup " + id + '\n'));
        answerTo("hangup " + id.toUtf8(), QRegularExpression("\nPBX: no call " + id + '\n'));
    }

private:
    // A run of the folder `name` in the sandbox, once the program has logged in to its PBX; its errors are kept
    // with its output.
    void startLoggedIn(QProcess &run, QByteArray &said, const QString &name)
    {
        startRun(run, m_sandbox.path(), {m_sandbox.filePath(name)}, QProcess::MergedChannels);
        QVERIFY2(waitForOutput(run, said, "The program has logged in").hasMatch(), said.constData());
    }

    // The run command's own process, which scripts/run ends in or starts.
    static qint64 runCommandOf(const QProcess &run)
    {
        const bool itself = QFileInfo(QString("/proc/%1/exe").arg(run.processId())).symLinkTarget()
                            == QFileInfo(ORBELO_RUN).canonicalFilePath();
        return itself ? run.processId() : childRunning(run.processId(), ORBELO_RUN);
    }

    // The names of the programs that run in process group `group`: those that a terminal's Ctrl+C reaches.
    static QStringList processGroup(qint64 group)
    {
        QStringList names;
        for (const QString &pid : QDir("/proc").entryList(QDir::Dirs)) {
            const QByteArray status = contentOf("/proc/" + pid + "/stat");
            // "pid (name) state ppid pgrp ...": the name may hold spaces and parentheses.
            const QList<QByteArray> fields = status.mid(status.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 2 && fields[2].toLongLong() == group)
                names << QFileInfo(QFileInfo("/proc/" + pid + "/exe").symLinkTarget()).fileName();
        }
        return names;
    }

    // A value of process `pid`'s memory in kB, such as its resident memory (VmRSS) or the peak of it (VmHWM).
    static qint64 memoryKb(qint64 pid, const QByteArray &name)
    {
        for (const QByteArray &line : contentOf(QString("/proc/%1/status").arg(pid)).split('\n')) {
            if (line.startsWith(name + ':'))
                return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong();
        }
        return 0;
    }

private slots:
    // Ctrl+C is for the program: the simulated office is out of its reach and closes after the program, so
    // that the program never sees its PBX go first. That race shows in a run now and then, so a few runs.
    void ctrlCClosesTheProgramBeforeTheOffice()
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            QProcess running;
            QByteArray said;
            startLoggedIn(running, said, "office-program");
            if (QTest::currentTestFailed())
                return;
            // Its start-up over, the program ends in order when asked to.
            const qint64 program =
                childRunning(runCommandOf(running), m_sandbox.filePath("office-program/orbelo-call-control"));
            QTRY_VERIFY_WITH_TIMEOUT(catches(program, SIGTERM), RunTimeoutMs);
            const QStringList reached = processGroup(running.processId());
            QVERIFY2(!reached.contains("pbxsim") && !reached.contains("posterm"), qPrintable(reached.join(' ')));

            pressCtrlC(running);
            QVERIFY(running.waitForFinished(RunTimeoutMs));
            said += running.readAllStandardOutput();
            QVERIFY2(!said.contains("The PBX closed the connection."), said.constData());
            QVERIFY2(said.endsWith("The run ended with status 0: Ctrl+C closed the program.\n"), said.constData());
        }
    }

    // Whatever its bytes, a typed line gets its one answer and the console goes on; a line that is not text
    // (not UTF-8, or with control characters) is not sent to the PBX.
    void aLineThatIsNotTextIsAnsweredAtTheConsole()
    {
        const QList<QByteArray> notText{
            QByteArray(2000, '\xff'),         // bytes that are never UTF-8
            "call 11 caf\xe9",                // Latin-1
            "\xed\xa0\x80 encoded surrogate", // UTF-8 in form only
            "\xc0\xaf overlong",              // a '/' in two bytes
            QByteArray("help\0x", 6),         // a NUL
            "hangup\r1001",                   // a carriage return within the line
            "\x1b]0;title\x07",               // a terminal's escape sequence
            "call \xc2\x85 11",               // a control character beyond ASCII (NEL)
        };
        QProcess running;
        QByteArray said;
        startLoggedIn(running, said, "not-text-program");
        if (QTest::currentTestFailed())
            return;
        auto stop = qScopeGuard([&running] {
            running.terminate();
            running.waitForFinished();
        });
        // Each answer is taken from what was said (but for its line end), so that the next one is the next line's.
        const auto answerTo = [&](const QByteArray &line, const QString &answer) {
            running.write(line + '\n');
            const QRegularExpressionMatch match = waitForOutput(running, said, QRegularExpression::escape(answer));
            said = QString::fromUtf8(said).mid(match.capturedEnd() - 1).toUtf8();
            return match.hasMatch();
        };

        for (const QByteArray &line : notText) {
            QVERIFY2(answerTo(line, "\nNot sent to the PBX: a line with bytes that are not text.\n"),
                     line.toHex().constData());
            QVERIFY2(answerTo("hangup", "\nPBX: not understood; the form is: hangup <callId>\n"),
                     line.toHex().constData());
        }
        // Text beyond ASCII is text.
        QVERIFY(
            answerTo("caf\xc3\xa9 \xe2\x82\xac", "\nPBX: unknown command \"caf\xc3\xa9\"; help lists the commands\n"));
    }

    void aLongConsoleStreamHoldsTheMemorySteady_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("lines");
        // `help` has the longest answer; short lines come faster than their answers.
        QTest::newRow("long answers") << QByteArray("help") << QByteArray("\nPBX commands:\n") << 20000;
        QTest::newRow("a flood of short lines")
            << QByteArray("x") << QByteArray("\nPBX: unknown command \"x\"; help lists the commands\n") << 500000;
    }

    // A long stream of lines at the console holds the run command's memory steady: of the PBX's answers
    // nothing is kept once they are shown, and lines wait at their source while the PBX is behind.
    void aLongConsoleStreamHoldsTheMemorySteady()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, answer);
        QFETCH(int, lines);
        QProcess running;
        QByteArray said;
        startLoggedIn(running, said, "streamed-program");
        if (QTest::currentTestFailed())
            return;
        auto stop = qScopeGuard([&running] {
            running.terminate();
            running.waitForFinished();
        });
        // The answers are counted and let go as they come.
        const auto stream = [&](int count) {
            running.write((line + '\n').repeated(count));
            int answered = 0;
            return QTest::qWaitFor(
                [&] {
                    said += running.readAllStandardOutput();
                    const qsizetype last = said.lastIndexOf(answer);
                    if (last >= 0) {
                        answered += int(said.left(last + answer.size()).count(answer));
                        said.remove(0, last + 1);
                    }
                    return answered == count;
                },
                RunTimeoutMs);
        };

        QVERIFY(stream(2000));
        const qint64 pid = runCommandOf(running);
        const qint64 before = memoryKb(pid, "VmRSS");
        QFile peak(QString("/proc/%1/clear_refs").arg(pid));
        QVERIFY(peak.open(QIODevice::WriteOnly) && peak.write("5") == 1); // the peak starts anew
        peak.close();
        QVERIFY(stream(lines));
        const qint64 after = memoryKb(pid, "VmHWM");
        QVERIFY2(after - before < 8 * 1024,
                 qPrintable(QString("%1 kB, then at the peak %2 kB").arg(before).arg(after)));
    }

    // The settings file with every stored password hash in one form, to compare files apart from the salt.
    static QByteArray withHashesMarked(QByteArray content)
    {
        return QString::fromUtf8(content)
            .replace(QRegularExpression("\"\\$pbkdf2-sha256\\$[^\"]*\""), "<hash>")
            .toUtf8();
    }

    static void writeSettingsFile(const QString &file, const QByteArray &settings)
    {
        QFile created(file);
        QVERIFY(created.open(QIODevice::WriteOnly));
        created.write(settings);
        created.close();
        QVERIFY(created.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    }

    // scripts/run --master-password on `folder` under umask 000, `typed` on its standard input, run to its end.
    void setMasterPassword(QProcess &run, const QString &folder, const QByteArray &typed) const
    {
        run.setProcessEnvironment(environment());
        run.start("/bin/sh", {"-c", "umask 000 && exec \"$0\" \"$@\"", ORBELO_SOURCE_DIR "/scripts/run",
                              "--master-password", folder});
        QVERIFY(run.waitForStarted());
        run.write(typed);
        run.closeWriteChannel();
        QVERIFY(run.waitForFinished(RunTimeoutMs));
    }

    void theMasterPasswordIsSetInTheSettingsFile_data()
    {
        const QByteArray shipped = contentOf(ORBELO_SOURCE_DIR "/src/core/registry/OrbeloCallControl.ini")
                                   + "; the user's own\n[Own]\nKey=1\n";
        const QByteArray typed = "N3w master-pass\n";
        const QByteArray database = "[Database]\nPassword=tursake\n";
        QTest::addColumn<QByteArray>("settings"); // none: no program installed
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<QByteArray>("expected"); // none: the command fails and changes nothing
        QTest::addColumn<QByteArray>("told");     // what its one line on a failure names
        QTest::newRow("shipped file") << shipped << typed << withHashesMarked(shipped) << QByteArray();
        QTest::newRow("no password in the section")
            << QByteArray("[Database]\nPassword=tursake\n\n[Master]\n; shut\n\n[Mail]\nHost=x\n") << typed
            << QByteArray("[Database]\nPassword=tursake\n\n[Master]\nPassword=<hash>\n; shut\n\n[Mail]\nHost=x\n")
            << QByteArray();
        QTest::newRow("no section, CR LF")
            << QByteArray("[Database]\r\nPassword=tursake\r\n") << QByteArray("N3w master-pass\r\n")
            << QByteArray("[Database]\r\nPassword=tursake\r\n[Master]\r\nPassword=<hash>\r\n") << QByteArray();
        QTest::newRow("empty password") << shipped << QByteArray("\n") << QByteArray() << QByteArray("no password");
        QTest::newRow("no input") << shipped << QByteArray() << QByteArray() << QByteArray("no password");
        QTest::newRow("not installed") << QByteArray() << typed << QByteArray() << QByteArray("cannot be read");
        // The program reads the file as one: of [Master] sections met more than once, and of a key met more
        // than once, the last Password counts; names differ by case.
        QTest::newRow("two sections, the password in the second")
            << database + "[Master]\nOpen=1\n[Mail]\nHost=x\n[Master]\nPassword=lumv\n"
            << typed << database + "[Master]\nOpen=1\n[Mail]\nHost=x\n[Master]\nPassword=<hash>\n"
            << QByteArray();
        QTest::newRow("two sections, the password in the first")
            << database + "[Master]\nPassword=lumv\n[Master]\nOpen=1\n"
            << typed << database + "[Master]\nPassword=<hash>\n[Master]\nOpen=1\n"
            << QByteArray();
        QTest::newRow("two sections, a password in each")
            << database + "[Master]\nPassword=lumv\n[Master]\nPassword=lumv\n"
            << typed << database + "[Master]\nPassword=lumv\n[Master]\nPassword=<hash>\n"
            << QByteArray();
        QTest::newRow("two sections, no password")
            << database + "[Master]\nOpen=1\n[Master]\nOther=2\n"
            << typed << database + "[Master]\nOpen=1\n[Master]\nPassword=<hash>\nOther=2\n"
            << QByteArray();
        QTest::newRow("the password twice in the section")
            << database + "[Master]\nPassword=lumv\n Password = lumv\n"
            << typed << database + "[Master]\nPassword=lumv\nPassword=<hash>\n"
            << QByteArray();
        QTest::newRow("blanks around the section's name") << database + "[ Master ]\nPassword=lumv\n"
                                                          << typed << database + "[ Master ]\nPassword=<hash>\n"
                                                          << QByteArray();
        QTest::newRow("the section in another case")
            << database + "[master]\nPassword=lumv\n"
            << typed << database + "[master]\nPassword=lumv\n[Master]\nPassword=<hash>\n"
            << QByteArray();
        QTest::newRow("the key in another case") << database + "[Master]\npassword=lumv\n"
                                                 << typed << database + "[Master]\nPassword=<hash>\npassword=lumv\n"
                                                 << QByteArray();
        // A key in a form the reader decodes and the command does not write is left alone.
        QTest::newRow("the key percent-encoded") << database + "[Master]\nPass%77ord=lumv\n"
                                                 << typed << QByteArray() << QByteArray("[Master] Password");
        // The program's password box gives text only: bytes that are not UTF-8 are refused, not collapsed.
        QTest::newRow("UTF-8 text") << shipped << QByteArray("N3w m\xc3\xa4ster-pass\n") << withHashesMarked(shipped)
                                    << QByteArray();
        for (const char *bytes : {"caf\xe9", "\xff\xfe", "caf\xc3", "\xed\xa0\x80", "\xc0\xaf"})
            QTest::addRow("not UTF-8: %s", QByteArray(bytes).toHex(' ').constData())
                << shipped << QByteArray(bytes) + '\n'
                << QByteArray() << QByteArray("UTF-8");
    }

    // The password comes from standard input, never the command line; only its hash goes into the file,
    // whose other lines and owner-only mode stay. Nothing but the setter is built, nothing is started.
    void theMasterPasswordIsSetInTheSettingsFile()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QByteArray, typed);
        QFETCH(QByteArray, expected);
        QFETCH(QByteArray, told);
        const QString folder = m_sandbox.filePath(QString("master-%1").arg(QTest::currentDataTag()));
        const QString file = folder + "/OrbeloCallControl.ini";
        QVERIFY(QDir().mkpath(folder));
        if (!settings.isEmpty())
            writeSettingsFile(file, settings);
        QFile::remove(commandLog());

        QProcess run;
        setMasterPassword(run, folder, typed);
        const QByteArray said = run.readAllStandardOutput() + run.readAllStandardError();
        QCOMPARE(run.exitCode(), expected.isEmpty() ? 1 : 0);
        QVERIFY2(!said.contains("N3w m"), said.constData());
        QVERIFY(!contentOf(commandLog()).contains("orbelo_program"));
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 settings.isEmpty() ? QStringList{} : QStringList{"OrbeloCallControl.ini"});
        if (expected.isEmpty()) {
            QVERIFY2(!said.trimmed().contains('\n') && said.contains(told), said.constData());
            QCOMPARE(contentOf(file), settings);
            return;
        }

        QVERIFY2(said.endsWith(" is set in " + file.toUtf8() + ".\n"), said.constData());
        QCOMPARE(withHashesMarked(contentOf(file)), expected);
        const QString stored = ProgramSettings(folder).masterPassword();
        QVERIFY(PasswordHash::isHash(stored));
        QVERIFY(PasswordHash::matches(stored, QString::fromUtf8(typed).trimmed()));
        QVERIFY(!PasswordHash::matches(stored, "lumv"));
        QCOMPARE(ProgramSettings(folder).databasePassword(), QString("tursake"));
        struct stat written
        {};
        QCOMPARE(stat(QFile::encodeName(file).constData(), &written), 0);
        QCOMPARE(written.st_mode & 07777, mode_t(0600));
    }

    // At a terminal the password is asked twice, and the terminal does not show it.
    void theMasterPasswordIsNotEchoedAtATerminal()
    {
        const QString folder = m_sandbox.filePath("master-terminal");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(ORBELO_SOURCE_DIR "/src/core/registry/OrbeloCallControl.ini",
                            folder + "/OrbeloCallControl.ini"));
        const PseudoTerminal terminal;
        QVERIFY(terminal.isOpen());
        const QByteArray side = terminal.side();

        QProcess run;
        run.setProcessEnvironment(environment());
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.setChildProcessModifier([side] {
            ::setsid();
            const int input = ::open(side.constData(), O_RDWR);
            ::ioctl(input, TIOCSCTTY, 0);
            ::dup2(input, STDIN_FILENO);
        });
        run.start(ORBELO_SOURCE_DIR "/scripts/run", {"--master-password", folder});
        QVERIFY(run.waitForStarted());
        // The prompts go to standard error, the entries come from the terminal.
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += run.readAll()).contains("New master password: "), RunTimeoutMs);
        QVERIFY(terminal.type("T3rm-pass\n"));
        QTRY_VERIFY_WITH_TIMEOUT((said += run.readAll()).contains("Once more: "), RunTimeoutMs);
        QVERIFY(terminal.type("T3rm-pass\n"));
        QVERIFY(run.waitForFinished(RunTimeoutMs));
        const QByteArray shown = terminal.shown();
        said += run.readAll();
        QCOMPARE(run.exitCode(), 0);
        QVERIFY2(!shown.contains("T3rm-pass") && !said.contains("T3rm-pass"), shown + said);
        QVERIFY(PasswordHash::matches(ProgramSettings(folder).masterPassword(), "T3rm-pass"));
    }

    void theMasterPasswordReadsOnlyARegularSettingsFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a FIFO") << "fifo";
        QTest::newRow("a link to an endless device") << "link";
        QTest::newRow("a folder") << "folder";
    }

    // What stands at the settings file's name in a folder that others could write neither holds the command
    // nor feeds it without end: it ends at once with one line, and nothing is changed.
    void theMasterPasswordReadsOnlyARegularSettingsFile()
    {
        QFETCH(QString, kind);
        const QString folder = m_sandbox.filePath("master-" + kind);
        const QByteArray file = QFile::encodeName(folder + "/OrbeloCallControl.ini");
        QVERIFY(QDir().mkpath(folder));
        if (kind == "fifo")
            QCOMPARE(::mkfifo(file.constData(), 0600), 0);
        else if (kind == "link")
            QCOMPARE(::symlink("/dev/zero", file.constData()), 0);
        else
            QVERIFY(QDir().mkdir(folder + "/OrbeloCallControl.ini"));

        QProcess run;
        run.setProcessEnvironment(environment());
        run.start(ORBELO_SOURCE_DIR "/scripts/run", {"--master-password", folder});
        QVERIFY(run.waitForStarted());
        run.write("N3w master-pass\n");
        run.closeWriteChannel();
        const auto stop = qScopeGuard([&run] { run.kill(); });
        QVERIFY(run.waitForFinished(60000));
        const QByteArray said = run.readAllStandardError();
        QCOMPARE(run.exitCode(), 1);
        QVERIFY2(said.trimmed().count('\n') == 0 && said.contains("is not a regular file"), said.constData());
        struct stat left
        {};
        QCOMPARE(::lstat(file.constData(), &left), 0);
        QVERIFY(kind == "fifo" ? S_ISFIFO(left.st_mode) : kind == "link" ? S_ISLNK(left.st_mode) : S_ISDIR(left.st_mode));
    }

    // Run by root on a user's program folder, the command leaves the settings file the user's, or the user's
    // program could no longer read it.
    void theMasterPasswordLeavesTheSettingsFileItsOwner()
    {
        if (::geteuid() != 0)
            QSKIP("only root can give a file to another user");
        constexpr uid_t user = 65534;
        constexpr gid_t group = 65534;
        const QString folder = m_sandbox.filePath("master-owned");
        const QString file = folder + "/OrbeloCallControl.ini";
        QVERIFY(QDir().mkpath(folder));
        writeSettingsFile(file, contentOf(ORBELO_SOURCE_DIR "/src/core/registry/OrbeloCallControl.ini"));
        QCOMPARE(::chown(QFile::encodeName(file).constData(), user, group), 0);

        QProcess run;
        setMasterPassword(run, folder, "N3w master-pass\n");
        QVERIFY2(run.exitCode() == 0, run.readAllStandardError().constData());

        struct stat written
        {};
        QCOMPARE(stat(QFile::encodeName(file).constData(), &written), 0);
        QCOMPARE(written.st_uid, user);
        QCOMPARE(written.st_gid, group);
        QCOMPARE(written.st_mode & 07777, mode_t(0600));
        QVERIFY(PasswordHash::matches(ProgramSettings(folder).masterPassword(), "N3w master-pass"));
    }

    // A program folder whose database the program could not use either: the run names the file and says
    // what is wrong with it, rather than which of its statements failed.
    void aDamagedDatabaseIsNamed_data()
    {
        const QByteArray shipped =
            contentOf(TempProgramFolder::databaseFile(TempProgramFolder::DatabaseVersion::Shipped));
        QTest::addColumn<QByteArray>("database");
        QTest::newRow("not a database") << QByteArray(8192, '\xa5');
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut short") << shipped.left(shipped.size() / 2);
    }

    void aDamagedDatabaseIsNamed()
    {
        QFETCH(QByteArray, database);
        QTemporaryDir folder(m_sandbox.filePath("damaged-XXXXXX"));
        const QString file = folder.filePath("VRD.MDB");
        writeSettingsFile(file, database);

        QProcess run;
        run.start(ORBELO_RUN, {"--program-folder", folder.path()});
        QVERIFY(run.waitForFinished(RunTimeoutMs));
        const QString said = QString::fromUtf8(run.readAllStandardError()).trimmed();
        QCOMPARE(run.exitCode(), 1);
        QVERIFY2(said.startsWith("orbelo-run: the settings could not be written: the program folder's database " + file
                                 + " is damaged or not a database: ")
                     && !said.contains('\n'),
                 qPrintable(said));
        QCOMPARE(contentOf(file), database);
    }

    // The run's fresh PBX password goes to the user's terminal only; a pipe or a file never gets it, and the
    // line says why and what to do.
    void theFirstRunShowsThePasswordOnlyAtATerminal_data()
    {
        QTest::addColumn<QString>("output");
        QTest::newRow("a pipe") << "pipe";
        QTest::newRow("a file") << "file";
        QTest::newRow("a terminal") << "terminal";
    }

    void theFirstRunShowsThePasswordOnlyAtATerminal()
    {
        QFETCH(QString, output);
        // Without the program in its folder, the run ends after the logon details, as it cannot start it.
        QTemporaryDir folder(m_sandbox.filePath("first-run-output-XXXXXX"));
        QVERIFY(QFile::copy(TempProgramFolder::databaseFile(TempProgramFolder::DatabaseVersion::Shipped),
                            folder.filePath("VRD.MDB")));
        const QString log = m_sandbox.filePath("first-run-output.log");
        const PseudoTerminal terminal;
        QVERIFY(terminal.isOpen());

        QProcess run;
        if (output == "file")
            run.setStandardOutputFile(log);
        if (output == "terminal") {
            run.setChildProcessModifier([side = terminal.side()] {
                ::dup2(::open(side.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC), STDOUT_FILENO);
            });
        }
        run.start(ORBELO_RUN, {"--first-run", "--program-folder", folder.path()});
        QVERIFY(run.waitForFinished(RunTimeoutMs));
        QByteArray said = output == "pipe"   ? run.readAllStandardOutput()
                          : output == "file" ? contentOf(log)
                                             : QByteArray();
        const QRegularExpression logon("\n  User: office\r?\n  Pass: (.*?)\r?\n");
        QRegularExpressionMatch pass;
        // What the run wrote to the terminal reaches its other side a moment later.
        QTRY_VERIFY2_WITH_TIMEOUT((pass = logon.match(QString::fromUtf8(said += terminal.shown()))).hasMatch(),
                                  said.constData(), 10000);
        if (output == "terminal")
            QVERIFY2(QRegularExpression("^[0-9a-z]+$").match(pass.captured(1)).hasMatch(), said.constData());
        else
            QCOMPARE(pass.captured(1), "(not shown: the output is not a terminal, and the password is in no file; "
                                       "run the command at a terminal to see it)");
    }

    // The installed program against the simulated PBX and its POS terminals: the first caller is answered,
    // hears its place, and is joined to the extension that answers, whose terminal gets the caller's number;
    // the second caller hears that it is second and leaves by a DTMF code.
    void theDemoCarriesTheCallersAlongTheRoad()
    {
        const QString folder = m_sandbox.filePath("demo-program");
        QProcess demo;
        startRun(demo, m_sandbox.path(), {"--demo", "--headless", folder});
        QVERIFY(demo.waitForFinished(RunTimeoutMs));
        const QByteArray account = demo.readAllStandardOutput();
        QVERIFY2(demo.exitStatus() == QProcess::NormalExit && demo.exitCode() == 0, account.constData());

        QVERIFY2(account.contains("heard greeting.wav, You_are.wav, digit1.wav, In_The_Cue.wav"), account.constData());
        QVERIFY2(account.contains("You_are.wav, digit2.wav"), account.constData());
        QVERIFY2(account.contains("transferred to pbx:23"), account.constData());
        QVERIFY2(QRegularExpression("extension 21 \\(127\\.0\\.0\\.1:\\d+\\): CID=0401555101\n")
                     .match(QString::fromUtf8(account))
                     .hasMatch(),
                 account.constData());
        // The account speaks of calls and answers: the program's own calls to the ring extensions, the records
        // of the ended calls, and the CDR log's words beside the log.
        for (const char *told :
             {"joined to the program's call \\d+ to extension 21\n", "\n    extension 20: \\d+ calls?, none answered\n",
              "\n    extension 21: \\d+ calls, 1 answered\n",
              "\n    caller 0401555101 to extension 11 \\(call \\d+\\): answered, \\d+ s\n",
              "\n    the program to extension 20 \\(call \\d+\\): not answered\n",
              "\n  CDR_LOG/ CDR_LOG [-0-9]+\\.TXT\n    \\(type: \"Stated\" an answered call, \"Missed\" one not "
              "answered",
              "\nAll checks passed\\.\n"})
            QVERIFY2(QRegularExpression(told).match(QString::fromUtf8(account)).hasMatch(), told);
        QVERIFY(!account.contains("road was"));
        QVERIFY(!account.contains(" -> "));
        // The program's own view: no box came up (the stored PBX id matched, the login succeeded), the
        // caller's number went over the POS link, and the calls were recorded.
        QCOMPARE(contentOf(folder + "/boxes.txt"), QByteArray());
        QVERIFY(logsIn(folder + "/VRD_Logs").contains("0401555101"));
        QVERIFY(logsIn(folder + "/CDR_LOG").contains("0401555101"));
    }

    void ctrlCClosesTheProgramAndEndsWithItsStatus()
    {
        const QString folder = m_sandbox.filePath("interrupted-program");
        QProcess running;
        startRun(running, m_sandbox.path(), {folder});
        QByteArray said;
        QVERIFY2(waitForOutput(running, said, "The program has logged in").hasMatch(), said.constData());
        // Its start-up over, the program ends in order when asked to.
        const qint64 program = childRunning(running.processId(), folder + "/orbelo-call-control");
        QTRY_VERIFY_WITH_TIMEOUT(catches(program, SIGTERM), RunTimeoutMs);

        pressCtrlC(running);
        QVERIFY(running.waitForFinished(RunTimeoutMs));
        said += running.readAllStandardOutput();
        QVERIFY2(said.endsWith("The run ended with status 0: Ctrl+C closed the program.\n"), said.constData());
        QCOMPARE(running.exitStatus(), QProcess::NormalExit);
        QCOMPARE(running.exitCode(), 0);
    }

    // The run's last line says how it ended, with the program's status: ended by itself, or a failed start
    // (here a database newer than the program), whose boxes went to the transcript of a headless run.
    void theLastLineSaysHowTheRunEnded_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("ending");
        QTest::newRow("ended by itself") << "ended-program"
                                         << "2.1" << QStringList{"/regdll"} << 0
                                         << "The run ended with status 0: the program ended by itself (Exit).";
        QTest::newRow("a failed start") << "failed-program"
                                        << "9.9" << QStringList() << 1
                                        << "The run ended with status 1: the program's start failed; its boxes are in "
                                           "FOLDER/boxes.txt.";
    }

    void theLastLineSaysHowTheRunEnded()
    {
        QFETCH(QString, name);
        QFETCH(QString, version);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, ending);
        const QString folder = m_sandbox.filePath(name);
        runToEnd(m_sandbox.path(), folder);
        QCOMPARE(
            DirectDatabase(folder + "/VRD.MDB").run({"UPDATE [Global Settings] SET [Version] = '" + version + "'"}),
            QString());

        QProcess run;
        startRun(run, m_sandbox.path(), QStringList{folder} + arguments);
        QVERIFY(run.waitForFinished(RunTimeoutMs));
        const QByteArray said = run.readAllStandardOutput();
        QVERIFY2(said.endsWith(ending.replace("FOLDER", folder).toUtf8() + "\n"), said.constData());
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), status);
    }

    // A folder installed and run before takes the first-run road again: the program makes the application
    // key anew, which is what makes its start a first one, and waits in its wizard for the logon details
    // that the command printed.
    void theFirstRunPrintsTheLogonDetailsForTheWizard()
    {
        const QString folder = m_sandbox.filePath("first-run-program");
        runToEnd(m_sandbox.path(), folder);
        // The run's own key store, as the earlier run left it, with a value of that run.
        qputenv(RegStore::RootEnvironmentVariable, QFile::encodeName(folder + "-home/.config/orbelo/registry"));
        auto unsetRoot = qScopeGuard([] { qunsetenv(RegStore::RootEnvironmentVariable); });
        const QString applicationKey =
            "SOFTWARE\\" + AppContext::companyName() + "\\" + AppContext::applicationTitleFromVersion();
        const auto storedValue = [&applicationKey](const QString &name) {
            RegStore::Key key;
            QString value;
            if (RegStore::openKey(applicationKey, RegStore::KeyRead, key) == RegStore::Success)
                RegStore::queryString(key, name, value);
            RegStore::closeKey(key);
            return value;
        };
        {
            RegStore::Key key;
            QCOMPARE(RegStore::openKey(applicationKey, RegStore::KeyWrite, key), long(RegStore::Success));
            QCOMPARE(RegStore::setString(key, "Earlier run", "yes"), long(RegStore::Success));
            RegStore::closeKey(key);
        }

        // At a terminal, the only place that shows the password.
        const PseudoTerminal terminal;
        QVERIFY(terminal.isOpen());
        QProcess running;
        startRun(running, m_sandbox.path(), {"--first-run", folder}, QProcess::ForwardedErrorChannel, terminal.side());
        QByteArray said;
        const QRegularExpression details(
            "\n  Server: 127\\.0\\.0\\.1\r?\n  Port: (\\d+)\r?\n  User: office\r?\n  Pass: (\\w+)\r?\n");
        QRegularExpressionMatch logon;
        QTRY_VERIFY2_WITH_TIMEOUT((logon = details.match(QString::fromUtf8(said += terminal.shown()))).hasMatch(),
                                  said.constData(), RunTimeoutMs);
        QVERIFY2(said.contains("Simulated PBX on 127.0.0.1:" + logon.captured(1).toUtf8() + ";"), said.constData());
        const QString password = logon.captured(2);

        // The program made the key anew and went on past it; the earlier run's value went with the old key.
        QTRY_VERIFY_WITH_TIMEOUT(!storedValue("DataFileLocation").isEmpty(), RunTimeoutMs);
        QCOMPARE(storedValue("Earlier run"), QString());
        QVERIFY(childRunning(running.processId(), folder + "/orbelo-call-control") > 0);
        // A fresh installation's settings: no logon details; and the fresh password is in no file.
        DirectDatabase database(folder + "/VRD.MDB");
        QCOMPARE(database.rows("SELECT [Server], [Port], [Username], [Password], [UniqueID], [firstrun] "
                               "FROM [Global Settings]"),
                 QStringList{"|||||1"});
        for (const QString &tree : {folder, folder + "-home"}) {
            QProcess grep;
            grep.start("grep", {"-rlF", "--", password, tree});
            QVERIFY(grep.waitForFinished());
            QVERIFY2(grep.exitCode() == 1, grep.readAllStandardOutput().constData());
        }
        QVERIFY2(!(said += terminal.shown()).contains("The program has logged in"), said.constData());

        running.terminate();
        QVERIFY(running.waitForFinished(RunTimeoutMs));
    }

    // The program that a running program starts detached (the wizard's Finish, the update's hand-over) is
    // followed: the run ends with its status, and the PBX stays up for it meanwhile.
    void theRunFollowsTheProgramThatARestartStarts_data()
    {
        QTest::addColumn<QString>("started");
        QTest::addColumn<bool>("interrupted");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("ending");
        QTest::newRow("the successor ends")
            << "orbelo-call-control" << false << 7 << QByteArray("The run ended with status 7: the program ended.\n");
        QTest::newRow("Ctrl+C closes the successor")
            << "orbelo-call-control" << true << 0
            << QByteArray("The run ended with status 0: Ctrl+C closed the program.\n");
        // Its name matched without regard to case, as the hand-over matches it.
        QTest::newRow("the update's new build ends")
            << "fenlo.EXE" << false << 7 << QByteArray("The run ended with status 7: the program ended.\n");
    }

    void theRunFollowsTheProgramThatARestartStarts()
    {
        QFETCH(QString, started);
        QFETCH(bool, interrupted);
        QFETCH(int, status);
        QFETCH(QByteArray, ending);
        QTemporaryDir folder(m_sandbox.filePath("restarting-XXXXXX"));
        makeStandInFolder(folder, started);
        // A stand-in left running by a failed check ends before its folder goes.
        auto endSuccessor = qScopeGuard([&folder] { QFile(folder.filePath("end")).open(QIODevice::WriteOnly); });

        QProcess running;
        startStandIn(running, folder, started == "orbelo-call-control" ? QStringList() : QStringList{started});
        QByteArray said;
        const QRegularExpressionMatch pbx = waitForOutput(running, said, "Simulated PBX on 127\\.0\\.0\\.1:(\\d+);");
        QVERIFY2(pbx.hasMatch(), said.constData());
        QVERIFY2(waitForOutput(running, said, "started itself anew").hasMatch(), said.constData());
        qint64 successor = 0;
        QTRY_VERIFY_WITH_TIMEOUT((successor = contentOf(folder.filePath("successor.pid")).trimmed().toLongLong()) > 0,
                                 RunTimeoutMs);
        QCOMPARE(childRunning(running.processId(), folder.filePath(started)), successor);
        QTcpSocket link;
        link.connectToHost("127.0.0.1", quint16(pbx.captured(1).toUInt()));
        QVERIFY2(link.waitForConnected(RunTimeoutMs), "the PBX went with the first program");
        QCOMPARE(running.state(), QProcess::Running);

        if (interrupted)
            pressCtrlC(running);
        else
            QVERIFY(QFile(folder.filePath("end")).open(QIODevice::WriteOnly));
        QVERIFY(running.waitForFinished(RunTimeoutMs));
        said += running.readAllStandardOutput();
        QVERIFY2(said.endsWith(ending), said.constData());
        QCOMPARE(running.exitStatus(), QProcess::NormalExit);
        QCOMPARE(running.exitCode(), status);
    }

    // Only a program that takes the program's place is followed: a helper that the program starts from its
    // folder is not, and after a crash nothing is, the crash being the run's end.
    void aHelperOrACrashEndsTheRun_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("ending");
        const QByteArray crashed("The run ended with status 139: the program crashed (SIGSEGV).\n");
        QTest::newRow("a helper, then the program's Exit")
            << QStringList{"helper"} << 0
            << QByteArray("The run ended with status 0: the program ended by itself (Exit).\n");
        QTest::newRow("a helper, then a crash") << QStringList{"helper", "crash"} << 139 << crashed;
        QTest::newRow("a restart, then a crash") << QStringList{"orbelo-call-control", "crash"} << 139 << crashed;
    }

    void aHelperOrACrashEndsTheRun()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QByteArray, ending);
        QTemporaryDir folder(m_sandbox.filePath("helping-XXXXXX"));
        makeStandInFolder(folder, arguments.first());
        auto endHelper = qScopeGuard([&folder] { QFile(folder.filePath("end")).open(QIODevice::WriteOnly); });

        QProcess running;
        startStandIn(running, folder, arguments);
        QByteArray said;
        QVERIFY2(waitForOutput(running, said, "started itself anew|The run ended[^\n]*\n").hasMatch(),
                 said.constData());
        QVERIFY2(!said.contains("started itself anew"), said.constData());
        QVERIFY(running.state() == QProcess::NotRunning || running.waitForFinished(RunTimeoutMs));
        said += running.readAllStandardOutput();
        QVERIFY2(said.endsWith(ending), said.constData());
        QCOMPARE(running.exitStatus(), QProcess::NormalExit);
        QCOMPARE(running.exitCode(), status);
        // What the program started runs on: the run did not wait for it.
        qint64 started = 0;
        QTRY_VERIFY_WITH_TIMEOUT((started = contentOf(folder.filePath("successor.pid")).trimmed().toLongLong()) > 0,
                                 RunTimeoutMs);
        QCOMPARE(::kill(pid_t(started), 0), 0);
    }

    // Ctrl+C while the program starts and logs in: its start ends in order, and so does the run. The PBX
    // holds the login unanswered until the key is pressed, then cuts it.
    void ctrlCWhileTheProgramLogsInClosesItInOrder()
    {
        const QString folder = m_sandbox.filePath("logging-in-program");
        QProcess running;
        startRun(running, m_sandbox.path(), {folder});
        running.write("silent on\n");
        const QString loadingLog = QString("%1/LOADING %2.VRD").arg(folder).arg(QDate::currentDate().year());
        QTRY_VERIFY_WITH_TIMEOUT(contentOf(loadingLog).contains("Connecting to PBX"), RunTimeoutMs);

        pressCtrlC(running);
        running.write("drop\n");
        QVERIFY(running.waitForFinished(RunTimeoutMs));
        const QByteArray said = running.readAllStandardOutput();
        QVERIFY2(said.endsWith("The run ended with status 0: Ctrl+C closed the program.\n"), said.constData());
        QVERIFY2(!said.contains("The program has logged in"), said.constData());
        QCOMPARE(running.exitStatus(), QProcess::NormalExit);
        QCOMPARE(running.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(RunCommandTest)
#include "tst_runcommand.moc"
