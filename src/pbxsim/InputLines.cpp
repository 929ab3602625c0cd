#include "pbxsim/InputLines.h"

#include <QSocketNotifier>
#include <QString>

#include <unistd.h>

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
        const QString text = QString::fromUtf8(m_pending.left(end)).trimmed();
        const bool skipped = m_skipping || end > MaxLineBytes;
        m_pending.remove(0, end + 1);
        m_skipping = false;
        if (skipped)
            emit tooLong();
        else if (!text.isEmpty())
            emit line(text);
    }
    if (m_pending.size() > MaxLineBytes) {
        m_pending.clear();
        m_skipping = true;
    }
}
