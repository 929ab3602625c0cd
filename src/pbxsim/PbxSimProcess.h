#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QProcess>
#include <functional>
#include <limits>
#include <optional>

// The simulated PBX as a child process: starts it, sends it commands and waits for its reports.
class PbxSimProcess : public QObject
{
    Q_OBJECT

public:
    using Match = std::function<bool(const QJsonObject &)>;

    explicit PbxSimProcess(QObject *parent = nullptr);
    ~PbxSimProcess() override;

    static QString executable();

    // Starts pbxsim with these arguments and waits until it listens.
    bool start(const QStringList &arguments);
    quint16 port() const { return m_port; }

    // Sends one command line without waiting for its answer.
    void send(const QString &line);
    // Sends one command line and waits for its answer; the answer's "ok".
    bool command(const QString &line);
    // Like command(), but gives the whole answer.
    std::optional<QJsonObject> commandReport(const QString &line);

    // The PBX starts and answers at once, but a loaded machine may hold it back for seconds.
    static constexpr int ReadyTimeoutMs = 30000;

    // Of the reports, those that a pending wait has still to look at and the latest KeptReports are kept; of
    // the output, its latest KeptOutputBytes. So a run of days holds steady.
    static constexpr qsizetype KeptReports = 1000;
    static constexpr qsizetype KeptOutputBytes = 256 * 1024;

    // The first report at or after index `from` that matches, waiting up to timeoutMs for it. The index counts
    // every report since the start, also those let go.
    std::optional<QJsonObject> waitFor(const Match &match, qsizetype from = 0, int timeoutMs = ReadyTimeoutMs);
    // The index of the next report.
    qsizetype reportCount() const { return m_letGo + m_reports.size(); }
    // Matches a request report of this op, or an event report of this event name.
    static Match request(const QString &op);
    static Match event(const QString &name);

    // The reports kept, oldest first, and the latest output.
    const QList<QJsonObject> &reports() const { return m_reports; }
    QByteArray output() const { return m_output; }

signals:
    // Each report as it arrives.
    void reported(const QJsonObject &report);

private:
    void readOutput();
    void letGo();

    QProcess m_process;
    QByteArray m_pending;
    QByteArray m_output;
    QList<QJsonObject> m_reports;
    qsizetype m_letGo = 0; // the reports let go before m_reports
    // The first report that a pending wait has still to look at.
    qsizetype m_waitedFrom = std::numeric_limits<qsizetype>::max();
    quint16 m_port = 0;
};
