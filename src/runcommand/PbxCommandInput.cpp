#include "runcommand/PbxCommandInput.h"

#include "pbxsim/InputLines.h"
#include "pbxsim/PbxSimProcess.h"

#include <QJsonArray>
#include <QTextStream>

namespace {

// The lines sent ahead of their answers at the most: beyond them the console reads no further, so that an
// endless stream waits at its source, not in memory.
constexpr qsizetype MaxUnanswered = 64;

QString wordOf(const QString &line, int at)
{
    return line.section(QLatin1Char(' '), at, at, QString::SectionSkipEmpty);
}

} // namespace

PbxCommandInput::PbxCommandInput(PbxSimProcess &pbx, int input, QTextStream &out, QObject *parent)
    : QObject(parent), m_pbx(pbx), m_out(out), m_lines(new InputLines(input, this))
{
    connect(m_lines, &InputLines::line, this, &PbxCommandInput::send);
    connect(m_lines, &InputLines::tooLong, this, [this] {
        m_out << "Not sent to the PBX: a line longer than " << InputLines::MaxLineBytes << " bytes." << Qt::endl;
    });
    connect(m_lines, &InputLines::notText, this,
            [this] { m_out << "Not sent to the PBX: a line with bytes that are not text." << Qt::endl; });
    connect(&pbx, &PbxSimProcess::reported, this, &PbxCommandInput::showAnswer);
    m_out << "Type commands for the PBX here, for example:" << Qt::endl
          << "  call 11 0401555123     a caller rings extension 11; the answer names the call's id" << Qt::endl
          << "  ext 21 answer 1000     extension 21 answers its calls after a second" << Qt::endl
          << "  dtmf <callId> 21       the caller keys 21" << Qt::endl
          << "  hangup <callId>        the caller hangs up" << Qt::endl
          << "  help                   lists the PBX's commands" << Qt::endl
          << "End with the program's Exit command, or Ctrl+C here." << Qt::endl;
}

void PbxCommandInput::send(const QString &line)
{
    m_waiting << line;
    m_pbx.send(line);
    m_lines->setPaused(m_waiting.size() >= MaxUnanswered);
}

void PbxCommandInput::showAnswer(const QJsonObject &report)
{
    // The PBX answers each line once and in order, and once the console runs, it alone sends lines: an answer
    // is the oldest line's, whatever it names, so that none can hold up the lines after it.
    const QString answered = report.value(QStringLiteral("command")).toString();
    if (report.value(QStringLiteral("report")).toString() != QLatin1String("command") || m_waiting.isEmpty())
        return;
    const QString line = m_waiting.takeFirst();
    m_lines->setPaused(m_waiting.size() >= MaxUnanswered);
    if (!report.value(QStringLiteral("ok")).toBool()) {
        m_out << "PBX: " << report.value(QStringLiteral("error")).toString(QStringLiteral("refused")) << Qt::endl;
        return;
    }
    const QString command = wordOf(line, 0);
    if (command == QLatin1String("help")) {
        m_out << "PBX commands:" << Qt::endl;
        for (const QJsonValue &entry : report.value(QStringLiteral("commands")).toArray())
            m_out << "  " << entry[QStringLiteral("form")].toString() << Qt::endl
                  << "      " << entry[QStringLiteral("meaning")].toString() << Qt::endl;
    } else if (command == QLatin1String("call")) {
        const QString id = report.value(QStringLiteral("callId")).toString();
        m_out << "PBX: call " << id << ": " << line.section(QLatin1Char(' '), 2) << " rings extension "
              << wordOf(line, 1) << " (hangup " << id << " ends it)" << Qt::endl;
    } else {
        m_out << "PBX: done: " << answered << Qt::endl;
    }
}
