#include "runcommand/PosTermProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// The terminal starts listening at once, but a loaded machine may hold it back for seconds.
constexpr int ReadyTimeoutMs = 30000;

} // namespace

PosTermProcess::PosTermProcess(QObject *parent) : QObject(parent)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The terminal does not outlive its driver, however the driver ends. In a process group of its own it is out
    // of reach of the terminal's Ctrl+C, which is for the program: the terminal ends after the program.
    m_process.setChildProcessModifier([] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::setpgid(0, 0);
    });
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &PosTermProcess::readOutput);
}

PosTermProcess::~PosTermProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(3000))
        m_process.kill();
}

QString PosTermProcess::executable()
{
    return QStringLiteral(POSTERM_EXECUTABLE);
}

bool PosTermProcess::start()
{
    m_process.start(executable(), {QStringLiteral("--port"), QStringLiteral("0")});
    if (!m_process.waitForStarted(ReadyTimeoutMs))
        return false;
    const QDeadlineTimer deadline(ReadyTimeoutMs);
    while (m_port == 0 && !deadline.hasExpired() && m_process.state() == QProcess::Running)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return m_port != 0;
}

void PosTermProcess::readOutput()
{
    static const QByteArray listening = "posterm listening on 127.0.0.1:";
    static const QByteArray number = "CID=";
    m_pending += m_process.readAllStandardOutput();
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end).trimmed();
        m_pending.remove(0, end + 1);
        if (line.startsWith(listening)) {
            m_port = quint16(line.mid(listening.size()).toUInt());
        } else if (line.startsWith(number)) {
            m_numbers << QString::fromUtf8(line.mid(number.size()));
            emit numberReceived(m_numbers.last());
        }
    }
}
