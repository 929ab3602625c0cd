#include "core/common/Prompter.h"

#include <QFile>

#include <cstdio>

using namespace Prompt;

Answer Prompter::defaultAnswer(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
    case Buttons::OkCancel: return Answer::Ok;
    case Buttons::AbortRetryIgnore: return Answer::Abort;
    case Buttons::YesNoCancel:
    case Buttons::YesNo: return Answer::Yes;
    case Buttons::RetryCancel: return Answer::Retry;
    }
    return Answer::Ok;
}

Answer Prompter::defaultAnswer(const MessageRequest &request)
{
    return request.defaultButton.value_or(defaultAnswer(request.buttons));
}

Answer Prompter::box(const QString &text, const QString &title, Icon icon, Buttons buttons)
{
    return message({text, title, icon, buttons});
}

std::optional<QString> Prompter::chooseFolder(const QString &)
{
    return std::nullopt;
}

const char *AutoPrompter::EnvironmentVariable = "ORBELO_AUTO_PROMPT";

AutoPrompter::AutoPrompter(QString transcriptPath) : m_transcriptPath(std::move(transcriptPath)) {}

Answer AutoPrompter::message(const MessageRequest &request)
{
    record(QStringLiteral("message"), request.title, request.text);
    return defaultAnswer(request);
}

std::optional<QString> AutoPrompter::input(const InputRequest &request)
{
    record(request.masked ? QStringLiteral("password") : QStringLiteral("input"), request.title,
           request.prompt);
    if (request.masked)
        return std::nullopt;
    return request.defaultText;
}

void AutoPrompter::record(const QString &kind, const QString &title, const QString &text)
{
    if (m_transcriptPath.isEmpty())
        return;
    QString flat = text;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    const QByteArray line = QStringLiteral("%1\t%2\t%3\n").arg(kind, title, flat).toUtf8();
    // Boxes may carry what the logs carry, so the transcript is its owner's only, like the logs.
    QFile file(m_transcriptPath);
    if (file.open(QIODevice::Append | QIODevice::Text, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        && file.write(line) == line.size() && file.flush())
        return;
    // A transcript that cannot be written would lose the box without a trace.
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
}
