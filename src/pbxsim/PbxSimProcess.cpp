/*
 * Runs the simulated PBX as a child process and turns each JSON object line of its standard output
 * into a report, which is kept in m_reports and announced through reported(). start() waits for
 * the "listening" report to learn the port. command() and commandReport() write a line to standard
 * input and wait for the console's "command" report. waitFor() scans the reports from a given
 * index while it lets events run. Indexes count every report since the start, and letGo() drops
 * old reports but keeps any that a pending wait still has to look at.
 */
#include "pbxsim/PbxSimProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QScopeGuard>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

PbxSimProcess::PbxSimProcess(QObject *parent) : QObject(parent)
{
    // Standard error goes straight to this process's standard error; only standard output is read
    // as reports.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The PBX does not outlive its driver, however the driver ends. In a process group of its own it is out of
    // reach of the terminal's Ctrl+C, which is for the program: the PBX ends after the program, not before.
    m_process.setChildProcessModifier([] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::setpgid(0, 0);
    });
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &PbxSimProcess::readOutput);
}

PbxSimProcess::~PbxSimProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    // Waits at most 3 seconds, so a hung child cannot stall destruction for longer.
    m_process.waitForFinished(3000);
}

QString PbxSimProcess::executable()
{
    return QStringLiteral(PBXSIM_EXECUTABLE);
}

bool PbxSimProcess::start(const QStringList &arguments)
{
    m_process.start(executable(), arguments);
    if (!m_process.waitForStarted(ReadyTimeoutMs))
        return false;
    // Scans from index 0, so a "listening" report that arrived before this call still counts.
    const auto listening = waitFor([](const QJsonObject &report) {
        return report.value(QStringLiteral("report")).toString() == QLatin1String("listening");
    });
    if (!listening)
        return false;
    m_port = quint16(listening->value(QStringLiteral("port")).toInt());
    return true;
}

void PbxSimProcess::send(const QString &line)
{
    m_process.write(line.toUtf8() + '\n');
}

std::optional<QJsonObject> PbxSimProcess::commandReport(const QString &line)
{
    // Taken before sending, so an earlier answer to a command with the same first word is not
    // mistaken for this one's.
    const qsizetype from = reportCount();
    send(line);
    // Only the first word is compared: the console answers "account <user> <password>" as "account
    // <user>", and a line it did not understand as just its first word, yet both still start with
    // "account".
    const QString word = line.section(QLatin1Char(' '), 0, 0);
    return waitFor(
        [&](const QJsonObject &report) {
            return report.value(QStringLiteral("report")).toString() == QLatin1String("command")
                   && report.value(QStringLiteral("command")).toString().section(QLatin1Char(' '), 0, 0) == word;
        },
        from);
}

bool PbxSimProcess::command(const QString &line)
{
    const std::optional<QJsonObject> report = commandReport(line);
    // Also false when no answer came before the timeout or when the process ended.
    return report && report->value(QStringLiteral("ok")).toBool();
}

std::optional<QJsonObject> PbxSimProcess::waitFor(const Match &match, qsizetype from, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // A wait within a wait (through the events it lets run) keeps what the outer one needs.
    const qsizetype outer = m_waitedFrom;
    // Runs on every return: it restores the outer wait's index and drops reports that no wait
    // needs any more.
    const auto done = qScopeGuard([this, outer] {
        m_waitedFrom = outer;
        letGo();
    });
    // Reports before m_letGo are gone, so the scan starts at the first one still kept; report i
    // sits at m_reports[i - m_letGo].
    for (from = qMax(from, m_letGo);;) {
        for (; from < reportCount(); ++from) {
            if (match(m_reports[from - m_letGo]))
                return m_reports[from - m_letGo];
        }
        // Checked after the scan, so reports that came in before the process ended are still
        // found.
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
            return std::nullopt;
        // While events run, readOutput() calls letGo(); this keeps report `from` and every later
        // one, as well as an outer wait's earlier index, from being dropped.
        m_waitedFrom = qMin(outer, from);
        // Returns after at most 20 ms even without events, so the deadline and the process state
        // are checked again.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
}

PbxSimProcess::Match PbxSimProcess::request(const QString &op)
{
    return [op](const QJsonObject &report) {
        return report.value(QStringLiteral("report")).toString() == QLatin1String("request")
               && report.value(QStringLiteral("op")).toString() == op;
    };
}

PbxSimProcess::Match PbxSimProcess::event(const QString &name)
{
    return [name](const QJsonObject &report) {
        return report.value(QStringLiteral("report")).toString() == QLatin1String("event")
               && report.value(QStringLiteral("event")).toString() == name;
    };
}

void PbxSimProcess::readOutput()
{
    const QByteArray data = m_process.readAllStandardOutput();
    // Keeps only the latest KeptOutputBytes of raw output; while fewer have arrived, the count to
    // remove is not positive and nothing goes.
    m_output += data;
    m_output.remove(0, m_output.size() - KeptOutputBytes);
    // m_pending holds the bytes after the last newline until the rest of the line arrives.
    m_pending += data;
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QJsonDocument line = QJsonDocument::fromJson(m_pending.left(end));
        m_pending.remove(0, end + 1);
        // A line that is not a JSON object, such as a blank or malformed one, produces no report.
        if (!line.isObject())
            continue;
        m_reports.append(line.object());
        letGo();
        emit reported(line.object());
    }
}

void PbxSimProcess::letGo()
{
    // Drops the oldest reports beyond KeptReports, but none at or after m_waitedFrom. Example:
    // with 1005 kept, m_letGo 0 and a wait at index 3, min(5, 3) removes 3, so report 3 becomes
    // m_reports[0] and m_letGo becomes 3. With no wait pending, m_waitedFrom is the maximum and
    // only KeptReports limits the count.
    const qsizetype count = qMin(m_reports.size() - KeptReports, m_waitedFrom - m_letGo);
    if (count <= 0)
        return;
    m_reports.remove(0, count);
    m_letGo += count;
}
