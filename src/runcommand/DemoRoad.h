#pragma once

#include "runcommand/SimulatedOffice.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QStringList>
#include <functional>
#include <optional>

class PbxSimProcess;
class ProgramLogs;
class PosTermProcess;

// The demonstration's callers on the main road: the first caller hears the announcements with its place in
// the queue and is joined to the ring extension that answers, whose POS terminal gets the caller's number;
// the second caller hears that it is second and keys a DTMF code that transfers it. Every step is watched
// from the PBX's and the terminals' side.
class DemoRoad
{
public:
    // `logs` are the program's own; `programRuns` tells whether the program is still there to wait for.
    DemoRoad(PbxSimProcess &pbx, const SimulatedOffice &office, const QList<PosTermProcess *> &terminals,
             const ProgramLogs &logs, std::function<bool()> programRuns);

    // True once the program has logged in to the PBX and handles the calls to the office's extension.
    static bool hasLoggedIn(const PbxSimProcess &pbx, const SimulatedOffice &office);

    // Waits for the login, places the callers and follows them; true when every step of the road was seen.
    bool run();

    // Adds one line to the checks; false when it failed.
    bool check(bool passed, const QString &what);

    // What the PBX and the terminals saw, and the list of checks with their outcome.
    QStringList account() const;

    // What the CDR log's words for a call's type mean, for a reader of the log.
    static inline const QString CdrLogLegend =
        QStringLiteral("(type: \"Stated\" an answered call, \"Missed\" one not answered, \"Failed\" one that failed; "
                       "caller \"00\": the program ringing an extension)");

    static inline const QString FirstCaller = QStringLiteral("0401555101");
    static inline const QString SecondCaller = QStringLiteral("0401555102");

private:
    std::optional<QString> placeCall(const QString &caller);
    std::optional<QJsonObject> waitForRequest(const QString &op, const QString &key, const QString &value,
                                              int timeoutMs);
    bool waitForLogin();
    bool waitForPlay(const QString &callId, const QString &file);
    QString answeringExtension() const;
    QStringList playedTo(const QString &callId) const;
    // The PBX's records of the ended calls, and who the program's own calls come from.
    struct CallRecords
    {
        QList<QJsonObject> records;
        QSet<QString> programCallers;
        bool isProgramCall(const QJsonObject &record) const;
    };
    CallRecords callRecords() const;
    QString pbxView(const QString &callId, const QString &caller, const CallRecords &records) const;
    static QString joinedTo(const QString &callId, const CallRecords &records);

    PbxSimProcess &m_pbx;
    const SimulatedOffice &m_office;
    QList<PosTermProcess *> m_terminals;
    const ProgramLogs &m_logs;
    std::function<bool()> m_programRuns;
    QString m_firstCall;
    QString m_secondCall;
    QStringList m_checks;
    bool m_passed = true;
};
