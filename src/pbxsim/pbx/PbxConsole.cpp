/*
 * Lets a driver work the simulated PBX through standard input and output. InputLines hands over
 * each input line, and run() splits it into words and calls SimulatedPbx. answer() then writes the
 * result as one JSON "command" report line. With reportTraffic on, print() also writes every
 * report of the PBX. A line that run() rejects gets an error that names only its first word and,
 * when that word is a known command, its form. The Commands table feeds both help and those error
 * messages.
 */
#include "pbxsim/pbx/PbxConsole.h"

#include "pbxsim/InputLines.h"
#include "pbxsim/pbx/SimulatedPbx.h"
#include "platform/callcontrol/ProtocolCodec.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>
#include <unistd.h>

namespace {
struct Command
{
    // The first word of the form is the command word that formOf() compares against.
    const char *form;
    const char *meaning;
};

// What `help` lists, in this order.
const Command Commands[] = {
    {"call <extension> <caller>", "a caller rings the extension; the answer names the new call's id"},
    {"ext <extension> answer <ms>", "the extension answers its calls after ms, also a call ringing there now"},
    {"ext <extension> ring|refuse|fail|unreachable",
     "the extension's calls ring until ended, are refused, fail, or cannot reach it"},
    {"answer <callId>", "the extension of a ringing call picks up"},
    {"hangup <callId>", "the far side of a call hangs up"},
    {"dtmf <callId> <digits>", "the caller keys the digits"},
    {"playtime <ms>", "how long one play of a file lasts"},
    {"sysinfo <uniqueId> <version>", "what the PBX tells of itself"},
    {"account <user> <password>", "adds an account"},
    {"drop", "cuts every program's connection"},
    {"silent on|off", "the PBX hangs, or answers again"},
    {"quit", "ends the PBX"},
    {"help", "lists these commands"},
};

// The form of the command that `word` starts, for the answer to a line not understood.
QString formOf(const QString &word)
{
    // Several forms can share a word: for "ext" the result is both ext forms joined by " | ", and
    // for an unknown word it is empty.
    QStringList forms;
    for (const Command &command : Commands) {
        const QString form = QLatin1String(command.form);
        if (form.section(QLatin1Char(' '), 0, 0) == word)
            forms << form;
    }
    return forms.join(QStringLiteral(" | "));
}

std::optional<ExtensionBehaviour::Kind> behaviourKind(const QString &word)
{
    // Built once, on the first call.
    static const QHash<QString, ExtensionBehaviour::Kind> kinds{
        {QStringLiteral("answer"), ExtensionBehaviour::Answer}, {QStringLiteral("ring"), ExtensionBehaviour::Ring},
        {QStringLiteral("refuse"), ExtensionBehaviour::Refuse}, {QStringLiteral("fail"), ExtensionBehaviour::Fail},
        {QStringLiteral("unreachable"), ExtensionBehaviour::Unreachable}};
    const auto kind = kinds.constFind(word);
    if (kind == kinds.cend())
        return std::nullopt;
    return *kind;
}
} // namespace

PbxConsole::PbxConsole(SimulatedPbx &pbx, bool reportTraffic, QObject *parent) : QObject(parent), m_pbx(pbx)
{
    if (reportTraffic)
        connect(&pbx, &SimulatedPbx::report, this, &PbxConsole::print);
    // Once the input ends, the PBX keeps running until it is ended.
    auto *input = new InputLines(STDIN_FILENO, this);
    connect(input, &InputLines::line, this, &PbxConsole::runLine);
    // Input problems are answered with an empty command name, since no command was read.
    connect(input, &InputLines::tooLong, this, [this] {
        answer(QString(), false,
               {{QStringLiteral("error"),
                 QStringLiteral("a line longer than %1 bytes was left out").arg(InputLines::MaxLineBytes)}});
    });
    connect(input, &InputLines::notText, this, [this] {
        answer(QString(), false, {{QStringLiteral("error"), QStringLiteral("a line that is not text was left out")}});
    });
}

std::optional<ExtensionBehaviour> PbxConsole::behaviour(const QStringList &words)
{
    const std::optional<ExtensionBehaviour::Kind> kind = behaviourKind(words.value(0));
    if (!kind)
        return std::nullopt;
    // A missing or non-numeric second word gives 0: ["answer", "900"] is Answer after 900 ms, and
    // ["ring"] is Ring with 0.
    return ExtensionBehaviour{*kind, words.value(1).toInt()};
}

void PbxConsole::print(const QJsonObject &line)
{
    const QByteArray text = ProtocolCodec::encode(line);
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    // Flushed at once, so the reading process sees each line as soon as it is written.
    std::fflush(stdout);
}

void PbxConsole::runLine(const QString &line)
{
    if (!run(line))
        notUnderstood(line.section(QLatin1Char(' '), 0, 0));
}

void PbxConsole::answer(const QString &command, bool ok, const QJsonObject &details)
{
    QJsonObject line = details;
    // Inserted after the details, so these three keys win over any key of the same name in them.
    line.insert(QStringLiteral("report"), QStringLiteral("command"));
    line.insert(QStringLiteral("command"), command);
    line.insert(QStringLiteral("ok"), ok);
    print(line);
}

void PbxConsole::answer(const QString &command, const SimulatedPbx::Outcome &outcome)
{
    // Only a failure carries an "error" field.
    answer(command, outcome.ok, outcome.ok ? QJsonObject() : QJsonObject{{QStringLiteral("error"), outcome.error}});
}

void PbxConsole::notUnderstood(const QString &word)
{
    // Only the word is named: an argument may be a password.
    const QString form = formOf(word);
    // Example: "dtmf 5" gives "not understood; the form is: dtmf <callId> <digits>", while "dail
    // 5" gives the unknown-command message.
    const QString error = form.isEmpty() ? QStringLiteral("unknown command \"%1\"; help lists the commands").arg(word)
                                         : QStringLiteral("not understood; the form is: ") + form;
    answer(word, false, {{QStringLiteral("error"), error}});
}

void PbxConsole::help()
{
    QJsonArray commands;
    for (const Command &command : Commands)
        commands.append(QJsonObject{{QStringLiteral("form"), QLatin1String(command.form)},
                                    {QStringLiteral("meaning"), QLatin1String(command.meaning)}});
    answer(QStringLiteral("help"), true, {{QStringLiteral("commands"), commands}});
}

bool PbxConsole::run(const QString &line)
{
    // Runs of spaces count as one, so "hangup  7" works like "hangup 7".
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString command = words.value(0);
    // Apart from call and ext, which take three words or more, each command needs exactly its own
    // count of words.
    const int count = int(words.size());

    if (command == QLatin1String("call") && count >= 3) {
        // All words after the extension form the caller, so "call 11 Front Desk" rings extension
        // 11 from "Front Desk".
        const std::optional<QString> id = m_pbx.arrive(words[1], words.mid(2).join(QLatin1Char(' ')));
        if (id)
            answer(line, true, {{QStringLiteral("callId"), *id}});
        else
            answer(
                line, false,
                {{QStringLiteral("callId"), QString()},
                 {QStringLiteral("error"), QStringLiteral("no program handles the calls to extension ") + words[1]}});
    } else if (command == QLatin1String("ext") && count >= 3) {
        const std::optional<ExtensionBehaviour> chosen = behaviour(words.mid(2));
        // An unknown behaviour word makes the whole line not understood.
        if (!chosen)
            return false;
        m_pbx.setBehaviour(words[1], *chosen);
        answer(line, true);
    } else if (command == QLatin1String("answer") && count == 2) {
        answer(line, m_pbx.answer(words[1]));
    } else if (command == QLatin1String("hangup") && count == 2) {
        answer(line, m_pbx.hangUp(words[1]));
    } else if (command == QLatin1String("dtmf") && count == 3) {
        answer(line, m_pbx.sendDigits(words[1], words[2]));
    } else if (command == QLatin1String("playtime") && count == 2) {
        m_pbx.setPlayMilliseconds(words[1].toInt());
        answer(line, true);
    } else if (command == QLatin1String("sysinfo") && count == 3) {
        m_pbx.setSystemInfo(words[1], words[2]);
        answer(line, true);
    } else if (command == QLatin1String("account") && count == 3) {
        m_pbx.addAccount(words[1], words[2]);
        answer(QStringLiteral("account ") + words[1], true); // the password is not echoed
    } else if (command == QLatin1String("drop") && count == 1) {
        m_pbx.dropLinks();
        answer(line, true);
    } else if (command == QLatin1String("silent") && count == 2 &&
               (words[1] == QLatin1String("on") || words[1] == QLatin1String("off"))) {
        m_pbx.setSilent(words[1] == QLatin1String("on"));
        answer(line, true);
    } else if (command == QLatin1String("quit") && count == 1) {
        // Answered first, so the answer is written before the event loop stops.
        answer(line, true);
        QCoreApplication::quit();
    } else if (command == QLatin1String("help") && count == 1) {
        help();
    } else {
        return false;
    }
    return true;
}
