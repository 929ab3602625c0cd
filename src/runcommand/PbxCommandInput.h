#pragma once

#include <QJsonObject>
#include <QObject>
#include <QStringList>

class InputLines;
class PbxSimProcess;
class QTextStream;

// The run command's PBX console: every line typed at the command goes to the simulated PBX, and its
// answer comes back in words (the new call's id, what went wrong, the list of commands on `help`).
class PbxCommandInput : public QObject
{
    Q_OBJECT

public:
    // Reads lines from the file descriptor `input`, writes the answers and a short introduction to `out`.
    PbxCommandInput(PbxSimProcess &pbx, int input, QTextStream &out, QObject *parent = nullptr);

private:
    void send(const QString &line);
    void showAnswer(const QJsonObject &report);

    PbxSimProcess &m_pbx;
    QTextStream &m_out;
    InputLines *m_lines;
    QStringList m_waiting; // lines sent to the PBX whose answers are still to come, oldest first
};
