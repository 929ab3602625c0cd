/*
 * Pins down LoopbackHost::isThisComputer, the check that lets plain HTTP and SMTP go to a host.
 * Each data row pairs a host string with the expected answer.
 */
#include "platform/loopback/LoopbackHost.h"

#include <QtTest>

// The hosts that plain HTTP and plain SMTP may go to.
class LoopbackHostTest : public QObject
{
    Q_OBJECT
private slots:
    void onlyLoopbackIsThisComputer_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("thisComputer");
        QTest::newRow("localhost") << "localhost" << true;
        QTest::newRow("in capitals") << "LOCALHOST" << true;
        QTest::newRow("mixed case") << "LocalHost" << true;
        QTest::newRow("127.0.0.1") << "127.0.0.1" << true;
        QTest::newRow("elsewhere in 127/8") << "127.45.6.254" << true;
        QTest::newRow("short form of 127.0.0.1") << "127.1" << true;
        QTest::newRow("::1") << "::1" << true;
        QTest::newRow("::1 written out") << "0:0:0:0:0:0:0:1" << true;
        QTest::newRow("127.0.0.1 mapped to IPv6") << "::ffff:127.0.0.1" << true;
        QTest::newRow("localhost with the root's dot") << "localhost." << false;
        QTest::newRow("a name below localhost") << "mail.localhost" << false;
        QTest::newRow("a name that begins with localhost") << "localhost.example.com" << false;
        QTest::newRow("a name that ends with localhost") << "notlocalhost" << false;
        QTest::newRow("127.0.0.1 with a dot") << "127.0.0.1." << false;
        QTest::newRow("a name of 127.0.0.1's digits") << "127.0.0.1.example.com" << false;
        QTest::newRow("next to 127/8") << "128.0.0.1" << false;
        QTest::newRow("any address") << "0.0.0.0" << false;
        QTest::newRow("any IPv6 address") << "::" << false;
        QTest::newRow("a documentation address") << "192.0.2.1" << false;
        QTest::newRow("a server's name") << "smtp.brenmoor.example" << false;
        QTest::newRow("nothing") << "" << false;
    }
    void onlyLoopbackIsThisComputer()
    {
        QFETCH(QString, host);
        QFETCH(bool, thisComputer);
        // The answer must match exactly in both directions, so a check that is too loose and one
        // that is too strict both fail.
        QCOMPARE(LoopbackHost::isThisComputer(host), thisComputer);
    }
};

QTEST_GUILESS_MAIN(LoopbackHostTest)
#include "tst_loopbackhost.moc"
