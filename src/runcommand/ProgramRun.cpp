#include "runcommand/ProgramRun.h"

#include "core/common/Prompter.h"
#include "core/startup/UpdateHandOver.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <csignal>
#include <cstring>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int ProgramStartMs = 10000;

QString signalName(int signalNumber)
{
    const char *abbreviation = ::sigabbrev_np(signalNumber);
    return abbreviation ? QStringLiteral("SIG") + QString::fromLatin1(abbreviation)
                        : QStringLiteral("signal %1").arg(signalNumber);
}

} // namespace

ProgramRun::ProgramRun(const QString &executable, QObject *parent)
    : QObject(parent), m_executable(executable), m_folder(QDir(QFileInfo(executable).absolutePath()).canonicalPath())
{
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    m_process.setWorkingDirectory(m_folder);
    m_process.setChildProcessModifier([] {
        // Should the run command end without closing it, the program is asked to end as at the session's end.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::setpgid(0, 0);
    });
    connect(&m_process, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus exitStatus) {
        // After a crash QProcess keeps the signal's number as the exit code.
        const bool crashed = exitStatus == QProcess::CrashExit;
        programEnded(crashed ? 0 : exitCode, crashed ? exitCode : 0);
    });
    m_closeTimer.setSingleShot(true);
    m_closeTimer.setInterval(CloseTimeoutMs);
    connect(&m_closeTimer, &QTimer::timeout, this, [this] {
        m_killed = true;
        sendSignal(SIGKILL);
    });
}

ProgramRun::~ProgramRun()
{
    stopFollowing();
}

bool ProgramRun::start(const QStringList &arguments)
{
    // The program's orphans become children of this process, so that a successor can be found and followed.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    m_process.start(m_executable, arguments);
    if (!m_process.waitForStarted(ProgramStartMs))
        return false;
    m_running = true;
    return true;
}

void ProgramRun::close(int signalNumber)
{
    if (!m_running || m_closed)
        return;
    m_closed = true;
    m_closeSignal = signalNumber;
    sendSignal(SIGTERM);
    m_closeTimer.start();
}

void ProgramRun::closeAndWait()
{
    if (!m_running)
        return;
    QEventLoop loop;
    connect(this, &ProgramRun::ended, &loop, &QEventLoop::quit);
    close();
    loop.exec();
}

int ProgramRun::exitStatus() const
{
    return m_signal != 0 ? 128 + m_signal : m_status;
}

QString ProgramRun::endingLine() const
{
    QString how;
    if (m_closed) {
        how = (m_closeSignal == SIGINT ? QStringLiteral("Ctrl+C")
               : m_closeSignal != 0    ? signalName(m_closeSignal)
                                       : QStringLiteral("the run command"))
              + QStringLiteral(" closed the program");
        if (m_killed)
            how += QStringLiteral(", which was killed when it had not ended after %1 s").arg(CloseTimeoutMs / 1000);
    } else if (m_signal != 0) {
        how = QStringLiteral("the program crashed (%1)").arg(signalName(m_signal));
    } else if (m_status == 0) {
        how = QStringLiteral("the program ended by itself (Exit)");
    } else if (m_status == 1) {
        const QString boxes = qEnvironmentVariable(AutoPrompter::EnvironmentVariable);
        how = QStringLiteral("the program's start failed; ")
              + (boxes.isEmpty() ? QStringLiteral("its box said why") : QStringLiteral("its boxes are in ") + boxes);
    } else if (m_status == 2) {
        how = QStringLiteral("the program already runs from ") + m_folder;
    } else {
        how = QStringLiteral("the program ended");
    }
    return QStringLiteral("The run ended with status %1: %2.").arg(exitStatus()).arg(how);
}

void ProgramRun::programEnded(int status, int signalNumber)
{
    m_status = status;
    m_signal = signalNumber;
    stopFollowing();
    // A crash ends the run as a crash, whatever the program may have started before it.
    if (const qint64 next = signalNumber == 0 ? successor() : 0; next > 0 && follow(next)) {
        emit restarted(next);
        if (m_closed) {
            sendSignal(SIGTERM);
            m_closeTimer.start();
        }
        return;
    }
    m_closeTimer.stop();
    m_running = false;
    emit ended();
}

void ProgramRun::successorEnded()
{
    int status = 0;
    if (::waitpid(pid_t(m_pid), &status, WNOHANG) == 0)
        return;
    programEnded(WIFEXITED(status) ? WEXITSTATUS(status) : 0, WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

qint64 ProgramRun::successor() const
{
    // Only what takes the program's place: its executable started anew, or the update's new build, each
    // from the program folder itself (a link there leads elsewhere). A helper that the program started
    // from its folder is not followed.
    const QString program = QFileInfo(m_executable).fileName();
    const auto takesItsPlace = [this, &program](const QString &runs) {
        const QFileInfo file(runs);
        return file.absolutePath() == m_folder
               && (file.fileName() == program
                   || file.fileName().compare(UpdateHandOver::NewBuildName, Qt::CaseInsensitive) == 0);
    };
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + QStringLiteral("/children")));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &child : children.readAll().split(' ')) {
            const qint64 pid = child.trimmed().toLongLong();
            const QString runs = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
            if (pid > 0 && !runs.isEmpty() && takesItsPlace(runs))
                return pid;
        }
    }
    return 0;
}

bool ProgramRun::follow(qint64 pid)
{
    // Debian 12's <sys/pidfd.h> declares its functions without C linkage: the system calls are made directly.
    m_pidfd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (m_pidfd < 0)
        return false;
    m_pid = pid;
    // A process descriptor turns readable when its process has ended.
    m_pidfdNotifier = std::make_unique<QSocketNotifier>(m_pidfd, QSocketNotifier::Read);
    connect(m_pidfdNotifier.get(), &QSocketNotifier::activated, this, &ProgramRun::successorEnded);
    return true;
}

void ProgramRun::stopFollowing()
{
    m_pidfdNotifier.reset();
    if (m_pidfd >= 0)
        ::close(m_pidfd);
    m_pidfd = -1;
}

void ProgramRun::sendSignal(int signalNumber)
{
    if (m_process.state() != QProcess::NotRunning)
        ::kill(pid_t(m_process.processId()), signalNumber);
    else if (m_pidfd >= 0)
        ::syscall(SYS_pidfd_send_signal, m_pidfd, signalNumber, nullptr, 0);
}
