/*
 * Tests the database wait window. FrmWait loads from a temporary program folder and shows
 * Numbers.gif in its "Animo" control under a busy label. CommonDB::WaitForDatabase shows it once
 * and returns quickly, because the window closes itself. Without the picture the window is never
 * shown, and the wait still returns.
 */
#include "CommonDB.h"
#include "FrmWait.h"
#include "ShowCounter.h"
#include "TempProgramFolder.h"

#include <QFile>
#include <QLabel>
#include <QMovie>
#include <QtTest>

using namespace std::chrono_literals;

class FrmWaitTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before every test, so each shown window closes after 20 ms; the 2000 ms bound
    // below rests on this.
    void initTestCase() { FrmWait::setSelfCloseDelay(20ms); }

    void showsNumbersThroughTheRegisteredControl()
    {
        TempProgramFolder folder;
        QVERIFY2(folder.isValid(), qPrintable(folder.errorString()));
        FrmWait window;
        QVERIFY(window.isLoaded());
        auto *animo = window.findChild<QWidget *>(QStringLiteral("Animo"));
        QVERIFY(animo);
        QVERIFY(!animo->isHidden());
        const auto movies = animo->findChildren<QMovie *>();
        QVERIFY(!movies.isEmpty());
        QCOMPARE(QFileInfo(movies.first()->fileName()).fileName(), QStringLiteral("Numbers.gif"));
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("Database Busy....  Retrying "));
    }

    void closesItselfAndEndsTheWait()
    {
        TempProgramFolder folder;
        QVERIFY(folder.isValid());
        ShowCounter<FrmWait> shows;
        QElapsedTimer timer;
        timer.start();
        CommonDB::WaitForDatabase();
        QCOMPARE(shows.count(), 1);
        QVERIFY(timer.elapsed() < 2000);
    }

    void aMissingPictureKeepsTheWindowDownAndTheWaitFallsBack()
    {
        TempProgramFolder folder;
        QVERIFY(folder.isValid());
        // With the picture gone from the folder, the window cannot load it.
        QVERIFY(QFile::remove(folder.path() + QStringLiteral("/Numbers.gif")));
        ShowCounter<FrmWait> shows;
        CommonDB::WaitForDatabase();
        // No window was shown, yet WaitForDatabase returned.
        QCOMPARE(shows.count(), 0);
    }
};

QTEST_MAIN(FrmWaitTest)
#include "tst_frmwait.moc"
