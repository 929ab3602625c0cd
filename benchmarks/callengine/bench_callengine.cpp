// The call engine's time per event with the in-process component: bursts of arriving callers with ten
// ring rows, then announcements, answers, joins and hang-ups. Prints the median and mean per event.
#include "core/common/AppContext.h"
#include "calls/engine/CallEngine.h"
#include "support/FakeCallControl.h"
#include "support/ScriptedPrompter.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

namespace {

// Records the wall time of each timed event in nanoseconds and reports the median and mean in
// microseconds.
class EventTimer
{
public:
    template <typename Event>
    void time(Event &&event)
    {
        QElapsedTimer clock;
        clock.start();
        // Only the time spent inside this call is recorded.
        event();
        m_nanoseconds.push_back(clock.nsecsElapsed());
    }

    double medianMicroseconds()
    {
        // Sorts in place, which is why this is not const. With an even count it takes the upper
        // middle sample: 4 samples give index 2.
        std::sort(m_nanoseconds.begin(), m_nanoseconds.end());
        return double(m_nanoseconds[m_nanoseconds.size() / 2]) / 1000.0;
    }
    double meanMicroseconds() const
    {
        // The sum is kept as qint64, so totals over tens of thousands of nanosecond samples do not
        // overflow an int.
        return double(std::accumulate(m_nanoseconds.begin(), m_nanoseconds.end(), qint64(0)))
            / double(m_nanoseconds.size()) / 1000.0;
    }
    std::size_t count() const { return m_nanoseconds.size(); }

private:
    std::vector<qint64> m_nanoseconds;
};

// The first leg that rings and is joined to nobody; -1 when none.
int ringingSlot(const Calls &calls)
{
    for (int slot = 0; slot < Calls::RingSlotCount; ++slot) {
        // A leg that still rings has a slot in use and no caller joined to it yet.
        if (!calls.ringSlot(slot).isFree() && calls.ringSlot(slot).joinedCallerId.isEmpty())
            return slot;
    }
    return -1;
}

void runBurst(int callers)
{
    FakeCallControl pbx;
    CallEngine engine(pbx);
    engine.steps().setStep(0, QStringLiteral("greeting.wav"));
    engine.steps().setStep(1, QStringLiteral("You Are #"));
    // Every row is selected, with extensions numbered from 20 upward, so all rows can ring at
    // once.
    for (int row = 0; row < RingRows::RowCount; ++row) {
        engine.ringRows().setSelected(row, true);
        engine.ringRows().setExtension(row, QString::number(20 + row));
    }
    engine.ringRows().setGCount(QStringLiteral("10"));

    EventTimer timer;
    QStringList ids;
    for (int caller = 1; caller <= callers; ++caller)
        ids.append(QStringLiteral("c") + QString::number(caller));
    // The phases run across all callers in turn: every caller arrives, then every caller connects,
    // then every greeting finishes. Each call is one timed event.
    for (const QString &id : ids)
        timer.time([&] { pbx.arrive(id, QStringLiteral("0401555123")); });
    for (const QString &id : ids)
        timer.time([&] { pbx.state(id, CallControl::Connected); });
    for (const QString &id : ids)
        timer.time([&] { pbx.playFinished(id); });
    pbx.clearOperations();

    // Each pass answers one ringing leg, joins both sides and closes both: five timed events per
    // pass.
    while (engine.calls().CallCount() > 0) {
        const int slot = ringingSlot(engine.calls());
        // Stops with an error rather than looping forever when callers wait but no leg rings.
        if (slot < 0)
            qFatal("no ring leg left with %d callers waiting", engine.calls().CallCount());
        const QString leg = engine.calls().ringSlot(slot).legId;
        timer.time([&] { pbx.state(leg, CallControl::Connected); });
        // The caller is read only after the leg connects, since a leg found by ringingSlot has no
        // joined caller yet.
        const QString caller = engine.calls().ringSlot(slot).joinedCallerId;
        timer.time([&] { pbx.state(caller, CallControl::Joined); });
        timer.time([&] { pbx.state(leg, CallControl::Joined); });
        timer.time([&] { pbx.state(caller, CallControl::Closed); });
        timer.time([&] { pbx.state(leg, CallControl::Closed); });
        pbx.clearOperations();
    }
    // When each caller takes one pass of the loop, 100 callers give 3 × 100 + 5 × 100 = 800
    // events.
    std::printf("%6d callers  %8zu events  median %8.2f us/event  mean %8.2f us/event\n", callers, timer.count(),
                timer.medianMicroseconds(), timer.meanMicroseconds());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The scripted prompter is set before any engine is built in runBurst.
    AppContext::instance().setPrompter(std::make_shared<ScriptedPrompter>());
    for (int callers : {100, 1000, 10000})
        runBurst(callers);
    return 0;
}
