#pragma once

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

// The lines that arrive on a file descriptor (a console's standard input), trimmed; empty lines are left
// out. A line longer than any command is not held whole: it is left out and only reported, and so is a line
// that is not text (not UTF-8, or with a control character other than a tab). At the end of the input it
// falls silent.
class InputLines : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype MaxLineBytes = 4096;

    explicit InputLines(int input, QObject *parent = nullptr);

    // A paused input is not read: what comes waits at its source. The lines of a read already made still come.
    void setPaused(bool paused);

signals:
    void line(const QString &line);
    // A line longer than MaxLineBytes was left out.
    void tooLong();
    // A line that is not text was left out.
    void notText();

private:
    void read();

    int m_input;
    QSocketNotifier *m_notifier;
    QByteArray m_pending;
    bool m_skipping = false; // the rest of a line that was too long, up to its end
    bool m_ended = false;
};
