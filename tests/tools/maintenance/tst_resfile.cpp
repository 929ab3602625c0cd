/*
 * Tests the maintenance helpers: clsResFile writing an embedded animation to a temporary file or
 * reading it as a picture, clsMiscForm's delays (also across midnight under a set clock), and its
 * check for a second running instance. init gives every test a fresh TempProgramFolder without a
 * database. That way the log files written by the instance check land in a folder the test can
 * read. The extracted animation is checked through QMovie, read as GIF data although its file ends
 * in .AVI.
 */
#include "core/common/AppContext.h"
#include "core/startup/SingleInstance.h"
#include "support/FixedClock.h"
#include "support/TempProgramFolder.h"
#include "tools/maintenance/ProgramResources.h"
#include "tools/maintenance/clsMiscForm.h"
#include "tools/maintenance/clsResFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMovie>
#include <QTemporaryDir>
#include <QtTest>

class ResFileTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempProgramFolder> m_program;

private slots:
    // Runs before every test slot; assigning the new folder to the pointer releases the previous
    // test's folder.
    void init() { m_program = std::make_unique<TempProgramFolder>(TempProgramFolder::DatabaseVersion::None); }

    void theAnimationIsWrittenToANewFile()
    {
        QString folder;
        QString file;
        // With an empty folder argument Load_Res_Data chooses a folder itself and fills in both
        // the folder and the file path.
        QVERIFY(clsResFile().Load_Res_Data(ProgramResources::CompactionAnimationId, QStringLiteral("AVI"),
                                           QStringLiteral("AVI"), folder, file));
        QVERIFY(folder.startsWith(QDir::tempPath()));
        // The folder comes back with a trailing slash: the file's directory plus '/' must equal it
        // exactly.
        QCOMPARE(QFileInfo(file).absolutePath() + u'/', folder);
        QVERIFY(file.endsWith(QStringLiteral(".AVI")));
        QVERIFY(QFileInfo(file).fileName().startsWith(u'_'));

        // The format is named explicitly, since the .AVI suffix would not pick the GIF reader.
        QMovie animation(file, "gif");
        QVERIFY(animation.isValid());
        QCOMPARE(animation.frameCount(), 4);
        QVERIFY(animation.jumpToFrame(0));
        QCOMPARE(animation.currentImage().size(), QSize(93, 70));
        QCOMPARE(animation.nextFrameDelay(), 150);
        // Steps from frame 0 through frames 1 to 3, so the last of the four frames must also
        // decode at 93 by 70.
        for (int frame = 1; frame < 4; ++frame)
            QVERIFY(animation.jumpToNextFrame());
        QCOMPARE(animation.currentImage().size(), QSize(93, 70));

        // Passing the first folder back in must keep it and give a different file name, so two
        // extractions never share one file.
        QString secondFolder = folder;
        QString secondFile;
        QVERIFY(clsResFile().Load_Res_Data(ProgramResources::CompactionAnimationId, QStringLiteral("AVI"),
                                           QStringLiteral("AVI"), secondFolder, secondFile));
        QCOMPARE(secondFolder, folder);
        QVERIFY(secondFile != file);
    }

    void anUnknownResourceWritesNothingUseful()
    {
        QString folder;
        QString file;
        // For an id with no resource Load_Res_Data returns false and Load_Pic_Data returns a null
        // image.
        QVERIFY(!clsResFile().Load_Res_Data(102, QStringLiteral("AVI"), QStringLiteral("AVI"), folder, file));
        QVERIFY(clsResFile().Load_Pic_Data(102, QStringLiteral("AVI"), QStringLiteral("GIF"), folder).isNull());
    }

    void aPictureIsReadAndItsFileDeleted()
    {
        QTemporaryDir folder;
        // Load_Pic_Data writes its file into the given folder, reads the image back and deletes
        // the file, leaving the folder empty.
        const QImage picture = clsResFile().Load_Pic_Data(ProgramResources::CompactionAnimationId, QStringLiteral("AVI"),
                                                          QStringLiteral("GIF"), folder.path());
        QCOMPARE(picture.size(), QSize(93, 70));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
    }

    void aDelayWaitsItsTimeAlsoAcrossMidnight_data()
    {
        QTest::addColumn<QTime>("now");
        QTest::addColumn<int>("seconds");
        // 23:59:58 plus 1 s ends at 23:59:59 inside the same day; 23:59:59 plus 2 s ends at
        // 00:00:01, where the time of day wraps to a smaller value.
        QTest::newRow("to the last second of the day") << QTime(23, 59, 58) << 1;
        QTest::newRow("past midnight") << QTime(23, 59, 59) << 2;
    }
    void aDelayWaitsItsTimeAlsoAcrossMidnight()
    {
        QFETCH(QTime, now);
        QFETCH(int, seconds);
        // The context's clock is set to the row's time of day before Delay reads it.
        AppContext::instance().setClock(std::make_shared<FixedClock>(QDateTime(QDate(2026, 3, 5), now)));
        QTimer watchdog;
        // If Delay never returns, the watchdog aborts the whole run after 60 s instead of leaving
        // it hanging.
        connect(&watchdog, &QTimer::timeout, [] { qFatal("the delay did not end"); });
        watchdog.start(std::chrono::seconds(60));
        QElapsedTimer timer;
        timer.start();
        clsMiscForm().Delay(seconds, QStringLiteral("s"));
        // Real elapsed time must cover the full request, for example at least 2000 ms for the
        // past-midnight row.
        QVERIFY(timer.elapsed() >= 1000 * seconds);
    }

    void anotherInstanceGivesThisOneTheNewTitle()
    {
        AppContext::instance().AppTitle = QStringLiteral("Orbelo Call Control");
        // Holding the instance lock for this executable's path makes the next check see a program
        // already running.
        SingleInstance running(QCoreApplication::applicationFilePath());
        QVERIFY(running.tryAcquire());

        // While the lock is held, IsAnotherInstance returns true and still stores the new title in
        // AppTitle.
        QVERIFY(clsMiscForm().IsAnotherInstance(QStringLiteral("Orbelo Call Control 2")));
        QCOMPARE(AppContext::instance().AppTitle, QStringLiteral("Orbelo Call Control 2"));
        QString log;
        // The log file name is not fixed, so every .TXT file in the program folder is read and
        // joined.
        for (const QFileInfo &file : QDir(m_program->path()).entryInfoList({"*.TXT"}, QDir::Files)) {
            QFile content(file.filePath());
            QVERIFY(content.open(QIODevice::ReadOnly));
            log += QString::fromUtf8(content.readAll());
        }
        // The message names the old title, the one the running copy was known by.
        QVERIFY2(log.contains("\"Orbelo Call Control\" cannot be brought to the front"), qPrintable(log));

        // Once the lock is released the check returns false and leaves AppTitle alone; "Third" is
        // not taken.
        running.release();
        QVERIFY(!clsMiscForm().IsAnotherInstance(QStringLiteral("Third")));
        QCOMPARE(AppContext::instance().AppTitle, QStringLiteral("Orbelo Call Control 2"));
    }

    void delaysWaitTheirTime()
    {
        QElapsedTimer timer;
        timer.start();
        clsMiscForm().Delay(1, QStringLiteral("s"));
        // The one-second Delay may end up to 100 ms early; Mini_Delay(60) must last the full 60
        // ms.
        QVERIFY(timer.elapsed() >= 900);
        timer.restart();
        clsMiscForm().Mini_Delay(60);
        QVERIFY(timer.elapsed() >= 60);
    }
};

QTEST_MAIN(ResFileTest)
#include "tst_resfile.moc"
