#include "core/common/Prompter.h"

#include <QFile>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

void AutoPrompter::notice(const QString &text)
{
    record(QStringLiteral("notice"), QString(), text);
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
    // Boxes may carry what the logs carry, so the transcript is its owner's only, like the logs. Where
    // others can write the program folder, a link there is not followed, and a FIFO neither holds the
    // program nor takes the box.
    const int fd = ::open(QFile::encodeName(m_transcriptPath).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    struct stat status = {};
    const bool written = fd >= 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)
                         && ::write(fd, line.constData(), size_t(line.size())) == line.size();
    if (fd >= 0)
        ::close(fd);
    if (written)
        return;
    // A transcript that cannot be written would lose the box without a trace.
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
}
