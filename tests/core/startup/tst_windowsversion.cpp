/*
 * Tests the mapping from a version record (major, minor, platform) to a Windows name and an
 * NT-family flag. The table pins each boundary, including records whose name and flag disagree.
 * The last test checks that this system reports "Windows NT" and leaves IsNtFamily set in the
 * shared AppContext.
 */
#include "core/common/AppContext.h"
#include "core/startup/WindowsVersion.h"

#include <QtTest>

class WindowsVersionTest : public QObject
{
    Q_OBJECT
private slots:
    void table_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("platform");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("nt");
        // Named "Windows NT" yet not of the NT family: the flag is false for 3.51 even with
        // platform 2.
        QTest::newRow("3.51 NT") << 3 << 51 << 2 << "Windows NT" << false;
        QTest::newRow("3.1") << 3 << 10 << 0 << "Windows 3.x" << false;
        QTest::newRow("4.0 NT") << 4 << 0 << 2 << "Windows NT" << true;
        QTest::newRow("4.0 other") << 4 << 0 << 1 << "Windows 95" << false;
        QTest::newRow("4.10 other") << 4 << 10 << 1 << "Windows 98" << false;
        QTest::newRow("5.0") << 5 << 0 << 2 << "Windows 2000" << true;
        // 5.1 gets the same name as 6.0 and 7.0.
        QTest::newRow("5.1 counts as 6") << 5 << 1 << 2 << "Windows XP" << true;
        QTest::newRow("6.0") << 6 << 0 << 2 << "Windows XP" << true;
        QTest::newRow("7 counts as 6") << 7 << 0 << 2 << "Windows XP" << true;
        // Version 8 maps back to the same name as 4.0 on platform 2.
        QTest::newRow("8 counts as 7") << 8 << 0 << 2 << "Windows NT" << true;
        QTest::newRow("11 counts as 10") << 11 << 0 << 2 << "Windows NT" << true;
        // Past the known majors, the name is unknown and the flag false.
        QTest::newRow("12 counts as 11") << 12 << 0 << 2 << "Unknown Windows Version" << false;
        QTest::newRow("2") << 2 << 0 << 2 << "Unknown Windows Version" << false;
    }
    void table()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, platform);
        QFETCH(QString, name);
        QFETCH(bool, nt);
        const WindowsVersionName version = WindowsVersionFromRecord({major, minor, platform});
        QCOMPARE(version.name, name);
        QCOMPARE(version.isNtFamily, nt);
    }

    void thisSystemCountsAsTheNtFamily()
    {
        // Resetting first makes IsNtFamily, checked afterwards, come from this call and not from
        // earlier state.
        AppContext::reset();
        QCOMPARE(GetWindowsVersion(), QString("Windows NT"));
        QVERIFY(AppContext::instance().IsNtFamily);
    }
};

QTEST_GUILESS_MAIN(WindowsVersionTest)
#include "tst_windowsversion.moc"
