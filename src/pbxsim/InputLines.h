#pragma once

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

// The lines that arrive on a file descriptor (a console's standard input), trimmed; empty lines are left
// out. At the end of the input it falls silent.
class InputLines : public QObject
{
    Q_OBJECT

public:
    explicit InputLines(int input, QObject *parent = nullptr);

signals:
    void line(const QString &line);

private:
    void read();

    int m_input;
    QSocketNotifier *m_notifier;
    QByteArray m_pending;
};
