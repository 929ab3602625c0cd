#include "core/common/TerminationSignals.h"

#include <QtTest>

#include <csignal>

// The signals that ask a process to end arrive on the event loop and leave the process running.
class TerminationSignalsTest : public QObject
{
    Q_OBJECT

private slots:
    void eachRequestArrivesOnTheEventLoop_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void eachRequestArrivesOnTheEventLoop()
    {
        QFETCH(int, signalNumber);
        QList<int> received;
        const TerminationSignals termination([&received](int number) { received << number; });

        QCOMPARE(::raise(signalNumber), 0);

        QVERIFY(received.isEmpty()); // not from inside the handler
        QTRY_COMPARE(received, QList<int>{signalNumber});
    }

    void twoRequestsAreHandedOverTwice()
    {
        QList<int> received;
        const TerminationSignals termination([&received](int number) { received << number; });
        ::raise(SIGTERM);
        ::raise(SIGINT);
        QTRY_COMPARE(received, (QList<int>{SIGTERM, SIGINT}));
    }
};

QTEST_GUILESS_MAIN(TerminationSignalsTest)
#include "tst_terminationsignals.moc"
