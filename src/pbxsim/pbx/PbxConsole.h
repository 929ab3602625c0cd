#pragma once

#include "pbxsim/pbx/SimulatedPbx.h"

#include <QJsonObject>
#include <QObject>
#include <QStringList>

// Drives the simulated PBX from its standard input, one command a line, and writes every report as one
// JSON line to its standard output (README.md lists the commands).
class PbxConsole : public QObject
{
    Q_OBJECT

public:
    // With reportTraffic off, only the answers to commands are written.
    PbxConsole(SimulatedPbx &pbx, bool reportTraffic, QObject *parent = nullptr);

    // Runs one command line; false for an unknown or malformed command.
    bool run(const QString &line);
    static void print(const QJsonObject &line);
    // An extension's behaviour from its words ("answer", "900"); nothing for an unknown one.
    static std::optional<ExtensionBehaviour> behaviour(const QStringList &words);

private:
    void runLine(const QString &line);
    void answer(const QString &command, bool ok, const QJsonObject &details = {});
    void answer(const QString &command, const SimulatedPbx::Outcome &outcome);
    void notUnderstood(const QString &word);
    void help();

    SimulatedPbx &m_pbx;
};
