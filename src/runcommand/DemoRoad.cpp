/*
 * Drives one scripted run against the simulated PBX and checks how the program handles it. The run
 * waits for the program to take the incoming extension, places two calls, and follows the queue
 * announcements, a DTMF transfer and the join of an answering extension. It then checks the POS
 * terminals and the call record. Each step sends commands through PbxSimProcess and then waits
 * for, or scans, the reports that process has gathered; check() keeps one line per step and a
 * single pass flag. account() rebuilds what the PBX and the terminals saw from the same reports,
 * so it also describes a run that stopped early.
 */
#include "runcommand/DemoRoad.h"

#include "pbxsim/PbxSimProcess.h"
#include "runcommand/PosTermProcess.h"
#include "runcommand/ProgramLogs.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMap>

namespace {

// Used only for the wait for the program's login; every later wait uses StepTimeoutMs.
constexpr int LoginTimeoutMs = 60000;
constexpr int StepTimeoutMs = 20000;
// The answering extension picks up a moment after it starts ringing, as a person would.
constexpr int AnswerAfterMs = 1000;
// pbxView lists at most this many played files; for example, ten played files show as the first
// eight followed by ", ...".
constexpr qsizetype PlayedShown = 8;
// A call record's type for an answered call, "Stated" in the CDR log.
constexpr int StatedFileType = 1;

// A report without an object under "args" gives an empty object, so later lookups yield empty
// values rather than failing.
QJsonObject argsOf(const QJsonObject &report)
{
    return report.value(QStringLiteral("args")).toObject();
}

bool isRequest(const QJsonObject &report, const QString &op)
{
    return report.value(QStringLiteral("report")).toString() == QLatin1String("request")
           && report.value(QStringLiteral("op")).toString() == op;
}

// done() is tested before each pass, so a condition already true returns at once; events are
// processed between tests so that new reports can arrive, and the deadline bounds the whole wait.
void waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

} // namespace

DemoRoad::DemoRoad(PbxSimProcess &pbx, const SimulatedOffice &office, const QList<PosTermProcess *> &terminals,
                   const ProgramLogs &logs, std::function<bool()> programRuns)
    : m_pbx(pbx), m_office(office), m_terminals(terminals), m_logs(logs), m_programRuns(std::move(programRuns))
{}

// m_passed stays false once any check fails. The result is returned so that run() can stop on the
// checks that later steps depend on.
bool DemoRoad::check(bool passed, const QString &what)
{
    m_checks << (passed ? QStringLiteral("  ok    ") : QStringLiteral("  FAIL  ")) + what;
    m_passed = m_passed && passed;
    return passed;
}

// The second ring extension. With fewer than two entries, value() gives a default entry whose
// extension is empty.
QString DemoRoad::answeringExtension() const
{
    return m_office.ringExtensions.value(1).extension;
}

// Sends "call <incoming extension> <caller>". There is no call id when the simulator gives no
// answer or answers without "ok".
std::optional<QString> DemoRoad::placeCall(const QString &caller)
{
    const auto answer = m_pbx.commandReport(QStringLiteral("call %1 %2").arg(m_office.incomingExtension, caller));
    if (!answer || !answer->value(QStringLiteral("ok")).toBool())
        return std::nullopt;
    return answer->value(QStringLiteral("callId")).toString();
}

// Matches only request reports whose op is op and whose args hold value under key.
std::optional<QJsonObject> DemoRoad::waitForRequest(const QString &op, const QString &key, const QString &value,
                                                    int timeoutMs)
{
    return m_pbx.waitFor(
        [&](const QJsonObject &report) {
            return isRequest(report, op) && argsOf(report).value(key).toString() == value;
        },
        0, timeoutMs);
}

// Looks at every report gathered so far, so a login made before the wait began is found as well.
bool DemoRoad::hasLoggedIn(const PbxSimProcess &pbx, const SimulatedOffice &office)
{
    for (const QJsonObject &report : pbx.reports()) {
        const QJsonObject args = argsOf(report);
        if (isRequest(report, QStringLiteral("SetIncomingCallHandling"))
            && args.value(QStringLiteral("extension")).toString() == office.incomingExtension
            && args.value(QStringLiteral("on")).toBool())
            return true;
    }
    return false;
}

bool DemoRoad::waitForLogin()
{
    // Also ends when the program stops running, so a program that exits does not hold up the run
    // for the whole minute.
    waitUntil([this] { return hasLoggedIn(m_pbx, m_office) || !m_programRuns(); }, LoginTimeoutMs);
    // Tested again after the wait, because the wait may have ended through timeout or program
    // exit.
    return hasLoggedIn(m_pbx, m_office);
}

bool DemoRoad::run()
{
    // Every later step needs the program to handle the incoming extension, so the run stops here
    // when it does not.
    if (!check(waitForLogin(), QStringLiteral("the program logged in and handles the calls to extension %1")
                                   .arg(m_office.incomingExtension)))
        return false;
    const std::optional<QString> first = placeCall(FirstCaller);
    if (!check(first.has_value(), QStringLiteral("caller 1 (%1) rang").arg(FirstCaller)))
        return false;
    // Kept in a member so that account() can describe the call even after an early return.
    m_firstCall = *first;
    // A missing answer is recorded but does not stop the run; the announcement check below shows
    // whether the call went on.
    check(
        waitForRequest(QStringLiteral("AnswerCall"), QStringLiteral("callId"), m_firstCall, StepTimeoutMs).has_value(),
        QStringLiteral("caller 1 (%1) was answered").arg(FirstCaller));
    const QStringList place{QStringLiteral("You_are.wav"), QStringLiteral("digit1.wav"),
                            QStringLiteral("In_The_Cue.wav")};
    // Waits for the last file, then checks that the three files were played one after another:
    // other files played before or after them do not matter.
    waitForPlay(m_firstCall, place.last());
    if (!check(playedTo(m_firstCall).join(QLatin1Char(',')).contains(place.join(QLatin1Char(','))),
               QStringLiteral("caller 1 heard its place in the queue: ") + place.join(QStringLiteral(", "))))
        return false;

    const std::optional<QString> second = placeCall(SecondCaller);
    if (!check(second.has_value(), QStringLiteral("caller 2 (%1) rang").arg(SecondCaller)))
        return false;
    m_secondCall = *second;
    // The digit file tells caller 2 its place in the queue.
    const bool heardSecond = waitForPlay(m_secondCall, QStringLiteral("digit2.wav"));
    if (!check(heardSecond, QStringLiteral("caller 2 heard that it is second: digit2.wav")))
        return false;

    // From now on the extension answers; the caller keying the code leaves the queue, and the program
    // rings the extensions again for the caller who still waits.
    const SimulatedOffice::DtmfEntry code = m_office.dtmfMenu.value(0);
    // The first DTMF menu entry's destination, prefixed "pbx:" to match the target that
    // TransferCall is expected to carry.
    const QString target = QStringLiteral("pbx:") + code.destination;
    // The answer delay is added with its own arg() call because it is an int.
    m_pbx.command(QStringLiteral("ext %1 answer %2").arg(answeringExtension()).arg(AnswerAfterMs));
    m_pbx.command(QStringLiteral("dtmf %1 %2").arg(m_secondCall, code.code));
    const auto transfer =
        waitForRequest(QStringLiteral("TransferCall"), QStringLiteral("callId"), m_secondCall, StepTimeoutMs);
    check(transfer && argsOf(*transfer).value(QStringLiteral("target")).toString() == target,
          QStringLiteral("caller 2 keyed %1 and was transferred to %2").arg(code.code, target));

    // The join is expected with the first caller as callId1, because caller 2 has left the queue.
    const auto join =
        waitForRequest(QStringLiteral("JoinCalls"), QStringLiteral("callId1"), m_firstCall, StepTimeoutMs);
    m_pbx.command(QStringLiteral("ext %1 ring").arg(answeringExtension()));
    if (!check(join.has_value(),
               QStringLiteral("extension %1 answered and was joined to caller 1").arg(answeringExtension())))
        return false;

    // Index 1 matches answeringExtension(), which is ring extension 1; account() pairs terminals
    // and ring extensions by the same index.
    PosTermProcess *terminal = m_terminals.value(1);
    // With no terminal at that index, the wait runs until it times out and the check below fails.
    waitUntil([&] { return terminal && !terminal->numbers().isEmpty(); }, StepTimeoutMs);
    bool othersQuiet = true;
    for (PosTermProcess *other : m_terminals)
        othersQuiet = othersQuiet && (other == terminal || other->numbers().isEmpty());
    // The list must equal the first caller exactly: a second CID shown on this terminal fails the
    // check too.
    check(terminal && terminal->numbers() == QStringList{FirstCaller} && othersQuiet,
          QStringLiteral("the POS terminal of extension %1 showed CID=%2, the others nothing")
              .arg(answeringExtension(), FirstCaller));

    // Caller 1 hangs up; the PBX sends the records of the ended calls.
    m_pbx.command(QStringLiteral("hangup ") + m_firstCall);
    // The result is not checked; the wait only lets the CDR arrive before the log is watched.
    m_pbx.waitFor(
        [&](const QJsonObject &report) {
            return report.value(QStringLiteral("event")).toString() == QLatin1String("CdrReceived")
                   && argsOf(report).value(QStringLiteral("callerUser")).toString() == FirstCaller;
        },
        0, StepTimeoutMs);
    // A loaded machine may take a while to write the record; the program is closed only after it.
    waitUntil([this] { return m_logs.callRecorded(FirstCaller) || !m_programRuns(); }, StepTimeoutMs);
    // Includes the checks that did not stop the run, such as the answer and the transfer.
    return m_passed;
}

// True when a PlayFile request for this call and this file arrives within StepTimeoutMs.
bool DemoRoad::waitForPlay(const QString &callId, const QString &file)
{
    return m_pbx
        .waitFor(
            [&](const QJsonObject &report) {
                return isRequest(report, QStringLiteral("PlayFile"))
                       && argsOf(report).value(QStringLiteral("callId")).toString() == callId
                       && argsOf(report).value(QStringLiteral("fileName")).toString() == file;
            },
            0, StepTimeoutMs)
        .has_value();
}

// The files appear in the order of the reports. Requests with an empty file name are skipped.
QStringList DemoRoad::playedTo(const QString &callId) const
{
    QStringList played;
    for (const QJsonObject &report : m_pbx.reports()) {
        const QJsonObject args = argsOf(report);
        if (isRequest(report, QStringLiteral("PlayFile")) && args.value(QStringLiteral("callId")) == callId
            && !args.value(QStringLiteral("fileName")).toString().isEmpty())
            played << args.value(QStringLiteral("fileName")).toString();
    }
    return played;
}

// A record is the program's own call when its caller is one of the callers the program used in
// CreateCall requests.
bool DemoRoad::CallRecords::isProgramCall(const QJsonObject &record) const
{
    return programCallers.contains(record.value(QStringLiteral("callerUser")).toString());
}

// Produces, for example, "(caller), call id: answered by the program; heard a, b; transferred to
// pbx:x". Outcomes appear in the order of the reports.
QString DemoRoad::pbxView(const QString &callId, const QString &caller, const CallRecords &records) const
{
    bool answered = false;
    QStringList outcomes;
    for (const QJsonObject &report : m_pbx.reports()) {
        const QJsonObject args = argsOf(report);
        if (isRequest(report, QStringLiteral("AnswerCall")) && args.value(QStringLiteral("callId")) == callId)
            answered = true;
        else if (isRequest(report, QStringLiteral("TransferCall")) && args.value(QStringLiteral("callId")) == callId)
            outcomes << QStringLiteral("transferred to ") + args.value(QStringLiteral("target")).toString();
        else if (isRequest(report, QStringLiteral("JoinCalls")) && args.value(QStringLiteral("callId1")) == callId)
            outcomes << joinedTo(args.value(QStringLiteral("callId2")).toString(), records);
    }
    QStringList parts{answered ? QStringLiteral("answered by the program") : QStringLiteral("not answered")};
    const QStringList played = playedTo(callId);
    if (!played.isEmpty())
        parts << QStringLiteral("heard ") + played.mid(0, PlayedShown).join(QStringLiteral(", "))
                     + (played.size() > PlayedShown ? QStringLiteral(", ...") : QString());
    parts << outcomes;
    return QStringLiteral("(%1), call %2: ").arg(caller, callId) + parts.join(QStringLiteral("; "));
}

// When the program's own call with this id has a record, the text names the extension it rang;
// otherwise only the call id is given.
QString DemoRoad::joinedTo(const QString &callId, const CallRecords &records)
{
    for (const QJsonObject &record : records.records) {
        if (record.value(QStringLiteral("callGUID")).toString() == callId && records.isProgramCall(record))
            return QStringLiteral("joined to the program's call %1 to extension %2")
                .arg(callId, record.value(QStringLiteral("calledUser")).toString());
    }
    return QStringLiteral("joined to call ") + callId;
}

// Collects, from one pass over the reports, the callers of the program's CreateCall requests and
// the arguments of each CdrReceived event.
DemoRoad::CallRecords DemoRoad::callRecords() const
{
    CallRecords found;
    for (const QJsonObject &report : m_pbx.reports()) {
        if (isRequest(report, QStringLiteral("CreateCall")))
            found.programCallers.insert(argsOf(report).value(QStringLiteral("caller")).toString());
        else if (report.value(QStringLiteral("event")).toString() == QLatin1String("CdrReceived"))
            found.records << argsOf(report);
    }
    return found;
}

// The sections are what the PBX saw for each placed call, the program's calls to the ring
// extensions, the ended calls, the terminals, and the checks. A caller is listed only when its
// call was placed.
QStringList DemoRoad::account() const
{
    const CallRecords records = callRecords();
    QStringList lines{QStringLiteral("What the PBX saw")};
    if (!m_firstCall.isEmpty())
        lines << QStringLiteral("  caller 1 ") + pbxView(m_firstCall, FirstCaller, records);
    if (!m_secondCall.isEmpty())
        lines << QStringLiteral("  caller 2 ") + pbxView(m_secondCall, SecondCaller, records);

    // The program rings the extensions for a waiting caller with calls of its own.
    QMap<QString, int> called;
    QMap<QString, int> answered;
    for (const QJsonObject &report : m_pbx.reports()) {
        if (isRequest(report, QStringLiteral("CreateCall")))
            ++called[argsOf(report).value(QStringLiteral("callee")).toString()];
    }
    QStringList ended;
    for (const QJsonObject &record : records.records) {
        // A record of any other file type is reported as not answered.
        const bool wasAnswered = record.value(QStringLiteral("fileType")).toInt() == StatedFileType;
        const QString extension = record.value(QStringLiteral("calledUser")).toString();
        const QString caller = records.isProgramCall(record)
                                   ? QStringLiteral("the program")
                                   : QStringLiteral("caller ") + record.value(QStringLiteral("callerUser")).toString();
        // Only the program's own answered calls count here; a caller's call to an extension does
        // not.
        if (records.isProgramCall(record) && wasAnswered)
            ++answered[extension];
        ended
            << QStringLiteral("    %1 to extension %2 (call %3): %4")
                   .arg(caller, extension, record.value(QStringLiteral("callGUID")).toString(),
                        wasAnswered
                            ? QStringLiteral("answered, %1 s").arg(record.value(QStringLiteral("callDuration")).toInt())
                            : QStringLiteral("not answered"));
    }
    // The set has no fixed order, so with several program callers their order in this line can
    // vary.
    lines << QStringLiteral("  The program's calls to the ring extensions (the PBX shows them from caller \"%1\")")
                 .arg(QStringList(records.programCallers.values()).join(QStringLiteral("\", \"")));
    // For example, two calls to extension 201 with one of them answered give "extension 201: 2
    // calls, 1 answered".
    for (auto it = called.cbegin(); it != called.cend(); ++it)
        lines << QStringLiteral("    extension %1: %2 %3, %4")
                     .arg(it.key())
                     .arg(it.value())
                     .arg(it.value() == 1 ? QStringLiteral("call") : QStringLiteral("calls"))
                     .arg(answered.value(it.key()) ? QStringLiteral("%1 answered").arg(answered.value(it.key()))
                                                   : QStringLiteral("none answered"));
    lines << QStringLiteral("  The calls that ended, as the PBX recorded them for the program's CDR log") << ended;

    lines << QStringLiteral("What the POS terminals showed");
    // Terminals are paired with ring extensions by index; a terminal beyond the list gets an empty
    // extension.
    for (qsizetype at = 0; at < m_terminals.size(); ++at) {
        const QStringList numbers = m_terminals[at]->numbers();
        lines << QStringLiteral("  extension %1 (%2:%3): %4")
                     .arg(m_office.ringExtensions.value(at).extension, m_office.address)
                     .arg(m_terminals[at]->port())
                     .arg(numbers.isEmpty() ? QStringLiteral("nothing")
                                            : QStringLiteral("CID=") + numbers.join(QStringLiteral(", CID=")));
    }
    // The check lines are last, in the order run() made them.
    lines << QStringLiteral("Checks") << m_checks;
    return lines;
}
