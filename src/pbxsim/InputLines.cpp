#include "pbxsim/InputLines.h"

#include <QSocketNotifier>
#include <QString>
#include <QStringDecoder>

#include <optional>
#include <unistd.h>

namespace {

// The line trimmed, or none when it is not text: a control character could make the line another on its
// way (a NUL, a carriage return) or work on the terminal that shows it.
std::optional<QString> textOf(const QByteArray &line)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = QString(decoder.decode(line)).trimmed();
    if (decoder.hasError())
        return std::nullopt;
    for (const QChar character : text) {
        if (character.category() == QChar::Other_Control && character != QLatin1Char('\t'))
            return std::nullopt;
    }
    return text;
}

} // namespace

InputLines::InputLines(int input, QObject *parent)
    : QObject(parent), m_input(input), m_notifier(new QSocketNotifier(input, QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &InputLines::read);
}

void InputLines::setPaused(bool paused)
{
    m_notifier->setEnabled(!paused && !m_ended);
}

void InputLines::read()
{
    char buffer[4096];
    const ssize_t size = ::read(m_input, buffer, sizeof buffer);
    if (size <= 0) {
        m_ended = true;
        m_notifier->setEnabled(false);
        return;
    }
    m_pending.append(buffer, size);
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const bool skipped = m_skipping || end > MaxLineBytes;
        const std::optional<QString> text = skipped ? std::nullopt : textOf(m_pending.left(end));
        m_pending.remove(0, end + 1);
        m_skipping = false;
        if (skipped)
            emit tooLong();
        else if (!text)
            emit notText();
        else if (!text->isEmpty())
            emit line(*text);
    }
    if (m_pending.size() > MaxLineBytes) {
        m_pending.clear();
        m_skipping = true;
    }
}
