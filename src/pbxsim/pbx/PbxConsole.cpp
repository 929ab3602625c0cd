#include "pbxsim/pbx/PbxConsole.h"

#include "platform/callcontrol/ProtocolCodec.h"
#include "pbxsim/pbx/SimulatedPbx.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace {
std::optional<ExtensionBehaviour::Kind> behaviourKind(const QString &word)
{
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

PbxConsole::PbxConsole(SimulatedPbx &pbx, bool reportTraffic, QObject *parent)
    : QObject(parent), m_pbx(pbx), m_input(new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this))
{
    if (reportTraffic)
        connect(&pbx, &SimulatedPbx::report, this, &PbxConsole::print);
    connect(m_input, &QSocketNotifier::activated, this, &PbxConsole::readInput);
}

std::optional<ExtensionBehaviour> PbxConsole::behaviour(const QStringList &words)
{
    const std::optional<ExtensionBehaviour::Kind> kind = behaviourKind(words.value(0));
    if (!kind)
        return std::nullopt;
    return ExtensionBehaviour{*kind, words.value(1).toInt()};
}

void PbxConsole::print(const QJsonObject &line)
{
    const QByteArray text = ProtocolCodec::encode(line);
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
}

void PbxConsole::readInput()
{
    char buffer[4096];
    const ssize_t size = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (size <= 0) {
        // Input closed: the PBX keeps running until it is ended.
        m_input->setEnabled(false);
        return;
    }
    m_pending.append(buffer, size);
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_pending.left(end)).trimmed();
        m_pending.remove(0, end + 1);
        if (!line.isEmpty() && !run(line))
            answer(line.section(QLatin1Char(' '), 0, 0), false); // only the word: an argument may be a password
    }
}

void PbxConsole::answer(const QString &command, bool ok, const QJsonObject &details)
{
    QJsonObject line = details;
    line.insert(QStringLiteral("report"), QStringLiteral("command"));
    line.insert(QStringLiteral("command"), command);
    line.insert(QStringLiteral("ok"), ok);
    print(line);
}

bool PbxConsole::run(const QString &line)
{
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString command = words.value(0);
    const int count = int(words.size());

    if (command == QLatin1String("call") && count >= 3) {
        const std::optional<QString> id = m_pbx.arrive(words[1], words.mid(2).join(QLatin1Char(' ')));
        answer(line, id.has_value(), {{QStringLiteral("callId"), id.value_or(QString())}});
    } else if (command == QLatin1String("ext") && count >= 3) {
        const std::optional<ExtensionBehaviour> chosen = behaviour(words.mid(2));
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
        answer(line, true);
        QCoreApplication::quit();
    } else {
        return false;
    }
    return true;
}
