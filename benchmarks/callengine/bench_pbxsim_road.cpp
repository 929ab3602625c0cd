// Calls carried per second from arrival to join, through pbxsim over loopback: the networked component
// and the call engine with ten ring rows whose extensions answer at once. Each joined caller hangs up,
// which frees its extension for the next one.
#include "core/common/AppContext.h"
#include "calls/engine/CallEngine.h"
#include "platform/callcontrol/NetworkCallControl.h"
#include "pbxsim/PbxSimProcess.h"
#include "support/ScriptedPrompter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSet>

#include <cstdio>

namespace {
// Bounds both waits of one burst together, in milliseconds (two minutes).
constexpr int BurstDeadlineMs = 120000;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    AppContext::instance().setPrompter(std::make_shared<ScriptedPrompter>());

    QStringList arguments{"--quiet", "--account", "bench:bench-pass", "--play-ms", "60000"};
    for (int row = 0; row < RingRows::RowCount; ++row)
        arguments << "--ext" << QStringLiteral("%1:answer:0").arg(20 + row);
    PbxSimProcess pbx;
    if (!pbx.start(arguments))
        qFatal("pbxsim did not start: %s", qPrintable(PbxSimProcess::executable()));

    NetworkCallControl component;
    if (!component.Connect(QStringLiteral("127.0.0.1"), pbx.port(), 5, "bench", "bench-pass"))
        qFatal("login failed");
    // Takes the calls to "11", the number that every simulated call dials at 231.
    component.SetIncomingCallHandling(QStringLiteral("11"), true);

    CallEngine engine(component);
    engine.steps().setStep(0, QStringLiteral("greeting.wav"));
    for (int row = 0; row < RingRows::RowCount; ++row) {
        engine.ringRows().setSelected(row, true);
        engine.ringRows().setExtension(row, QString::number(20 + row));
    }
    engine.ringRows().setGCount(QStringLiteral("10"));

    QSet<QString> callers;
    int joined = 0;
    // Only ids that arrived as calls are collected, so the Joined state of a ring leg is not
    // counted.
    QObject::connect(&component, &CallControl::CallArrived, [&](const QString &id) { callers.insert(id); });
    QObject::connect(&component, &CallControl::CallStateChanged, [&](const QString &id, int state) {
        // remove succeeds only once per id, so a repeated Joined is neither counted nor hung up
        // twice.
        if (state == CallControl::Joined && callers.remove(id)) {
            ++joined;
            // Hanging up the joined caller frees its extension for the next waiting call.
            pbx.send(QStringLiteral("hangup ") + id);
        }
    });

    for (int burst : {100, 1000}) {
        // joined is reset per burst, so the rate covers only this burst.
        joined = 0;
        QElapsedTimer clock;
        clock.start();
        for (int caller = 0; caller < burst; ++caller)
            pbx.send(QStringLiteral("call 11 0401%1").arg(caller, 6, 10, QLatin1Char('0')));
        // One deadline serves both waits, so the drain at 238 gets only what the join wait left.
        const QDeadlineTimer deadline(BurstDeadlineMs);
        while (joined < burst && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        // If the deadline expired, joined is below burst and the rate counts only the calls that
        // joined.
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        std::printf("%5d callers  %5d joined in %7.3f s  %8.1f calls/s arrival to join\n", burst, joined, seconds,
                    double(joined) / seconds);
        // Drains the engine so the next burst starts with no calls left over.
        while (engine.calls().CallCount() > 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    component.Disconnect();
    return 0;
}
