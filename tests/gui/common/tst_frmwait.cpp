/*
 * Checks the database-busy wait window: that it loads its numbers animation and retry text, that
 * CommonDB::WaitForDatabase shows it once and returns when it closes itself, and that a missing
 * picture keeps it from showing at all. The self-close delay is a static setting shared by every
 * test here. It is shortened once in initTestCase, and the test that changes it sets it back
 * before any of its checks can fail.
 */
#include "core/data/CommonDB.h"
#include "gui/common/FrmWait.h"
#include "gui/common/QtWindowHooks.h"
#include "support/ShowCounter.h"
#include "support/TempProgramFolder.h"

#include <QFile>
#include <QLabel>
#include <QMovie>
#include <QTimer>
#include <QtTest>

using namespace std::chrono_literals;

class FrmWaitTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The window hooks go in before any FrmWait is built, and every test below relies on them
        // being in place.
        WindowHooks::install(std::make_shared<QtWindowHooks>());
        // At 20 ms each wait stays short, well inside the 2000 ms that closesItselfAndEndsTheWait
        // allows.
        FrmWait::setSelfCloseDelay(20ms);
    }

    void showsNumbersThroughTheRegisteredControl()
    {
        TempProgramFolder folder;
        QVERIFY2(folder.isValid(), qPrintable(folder.errorString()));
        FrmWait window;
        QVERIFY(window.isLoaded());
        // The picture control is found by object name. Its animation is a QMovie child whose file
        // must be the program folder's Numbers.gif.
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
        // This blocks until the wait window closes itself, while ShowCounter counts how many
        // FrmWait windows were shown in the meantime.
        CommonDB::WaitForDatabase();
        QCOMPARE(shows.count(), 1);
        QVERIFY(timer.elapsed() < 2000);
    }

    void aMissingPictureKeepsTheWindowDownAndTheWaitFallsBack()
    {
        TempProgramFolder folder;
        QVERIFY(folder.isValid());
        // Without Numbers.gif the window must not show, yet WaitForDatabase still has to return.
        QVERIFY(QFile::remove(folder.path() + QStringLiteral("/Numbers.gif")));
        ShowCounter<FrmWait> shows;
        CommonDB::WaitForDatabase();
        QCOMPARE(shows.count(), 0);
    }

    void waitWindowShowsItsTextAndClosesItself()
    {
        TempProgramFolder folder;
        QVERIFY(folder.isValid());
        // The longer delay gives the 20 ms probe below time to find the window while it is still
        // visible.
        FrmWait::setSelfCloseDelay(150ms);
        QString shownText;
        // This fires inside the event loop that WaitForDatabase runs, because the test itself is
        // blocked in that call.
        QTimer::singleShot(20, [&] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (qobject_cast<FrmWait *>(window) && window->isVisible())
                    shownText = window->findChild<QLabel *>(QStringLiteral("Label1"))->text();
            }
        });
        QElapsedTimer elapsed;
        elapsed.start();
        CommonDB::WaitForDatabase();
        // The delay is restored before any check, so a failing check still leaves the shared 20 ms
        // delay for later tests.
        FrmWait::setSelfCloseDelay(20ms);
        QVERIFY(elapsed.elapsed() >= 140); // a coarse timer may fire up to 5% early
        QCOMPARE(shownText, QStringLiteral("Database Busy....  Retrying "));
    }
};

QTEST_MAIN(FrmWaitTest)
#include "tst_frmwait.moc"
