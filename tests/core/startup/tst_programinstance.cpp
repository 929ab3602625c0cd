#include "core/common/AppContext.h"
#include "core/registry/RegFiddle.h"
#include "core/startup/SingleInstance.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

// Starts a copy of the built program in a program folder of its own.
class ProgramInstanceTest : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_folder;
    QString m_program;
    QString m_transcript;

    QByteArray m_stderr;

    int runProgram(const QStringList &arguments, const QString &transcript)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ORBELO_AUTO_PROMPT", transcript);
        environment.insert("ORBELO_REGISTRY_ROOT", m_folder.filePath("registry"));
        process.setProcessEnvironment(environment);
        process.start(m_program, arguments);
        const bool finished = process.waitForFinished(20000);
        m_stderr = process.readAllStandardError();
        return finished ? process.exitCode() : -1;
    }
    int runProgram(const QStringList &arguments) { return runProgram(arguments, m_transcript); }

    QString transcript() const
    {
        QFile file(m_transcript);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private slots:
    void initTestCase()
    {
        m_program = m_folder.filePath("program/orbelo-call-control");
        m_transcript = m_folder.filePath("boxes.txt");
        QVERIFY(QDir().mkpath(m_folder.filePath("program")));
        QVERIFY(QFile::copy(ORBELO_PROGRAM, m_program));
    }

    void secondStartIsRefusedAndTouchesNothing()
    {
        SingleInstance running(m_program);
        QVERIFY(running.tryAcquire());

        QCOMPARE(runProgram({"/regdll"}), 2);

        QCOMPARE(transcript(), "message\t\tProgram is already running.\n");
        QCOMPARE(QDir(m_folder.filePath("program")).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList({"orbelo-call-control"}));
        QVERIFY(!QFileInfo::exists(m_folder.filePath("registry")));
    }

    void aBoxThatCannotBeWrittenDownReachesStderr()
    {
        SingleInstance running(m_program);
        QVERIFY(running.tryAcquire());
        QFile notAFolder(m_folder.filePath("not-a-folder"));
        QVERIFY(notAFolder.open(QIODevice::WriteOnly));
        notAFolder.close();

        runProgram({}, m_folder.filePath("not-a-folder/boxes.txt"));

        QVERIFY2(m_stderr.contains("message\t\tProgram is already running.\n"), m_stderr.constData());
    }

    void whatIsPlantedInTheSharedTemporaryFolderStopsNothing()
    {
        // Another user of the machine can make any name there first; a folder cannot be taken as a lock.
        const QString lockName = QFileInfo(SingleInstance::lockFilePath(m_program)).fileName();
        QVERIFY(QDir::temp().mkpath(lockName));
        QFile::remove(m_transcript);

        QCOMPARE(runProgram({"/regdll"}), 0);

        QCOMPARE(transcript(), QString());
        QVERIFY(!SingleInstance::lockFilePath(m_program).startsWith(QDir::tempPath()));
    }

    void theLockBelongsToTheExecutablesOwnPath()
    {
        SingleInstance otherInstallation(m_folder.filePath("elsewhere/orbelo-call-control"));
        QVERIFY(otherInstallation.tryAcquire());
        QFile::remove(m_transcript);

        QCOMPARE(runProgram({"/regdll"}), 0);

        QCOMPARE(transcript(), QString());
        const QStringList logs = QDir(m_folder.filePath("program")).entryList({"* LOG *.TXT"}, QDir::Files);
        QCOMPARE(logs.size(), 1);
    }

    void aStartThatFailsEndsWithAFailureStatus()
    {
        // A damaged database: the start ends on its failure box.
        QFile database(m_folder.filePath("program/VRD.MDB"));
        QVERIFY(database.open(QIODevice::WriteOnly));
        database.write("This is no database at all, just some text where the settings should be.\n");
        database.close();
        QFile::remove(m_transcript);

        QCOMPARE(runProgram({}), 1);

        QVERIFY2(transcript().contains("Program start failure."), qPrintable(transcript()));
    }

    // A box of the start is up, a real one that waits for its answer (no transcript), when a terminal, a
    // service manager or the session's end asks the program to end: the box goes, the start does not go on
    // to the main window, and the program ends in order.
    void aSignalAtABoxOfTheStartEndsTheProgramInOrder_data()
    {
        QTest::addColumn<int>("signalNumber");
        // A later start of a configured folder in debug mode ("/d"), whose box says so first with the main
        // window to follow; else a damaged database, whose failure box ends the start.
        QTest::addColumn<bool>("debugBox");
        QTest::newRow("SIGTERM at the debug box") << int(SIGTERM) << true;
        QTest::newRow("SIGINT at the debug box") << int(SIGINT) << true;
        QTest::newRow("SIGHUP at the debug box") << int(SIGHUP) << true;
        QTest::newRow("SIGTERM at the failure box") << int(SIGTERM) << false;
    }

    void aSignalAtABoxOfTheStartEndsTheProgramInOrder()
    {
        QFETCH(int, signalNumber);
        QFETCH(bool, debugBox);
        const TempProgramFolder folder(debugBox ? TempProgramFolder::DatabaseVersion::Shipped
                                                : TempProgramFolder::DatabaseVersion::None);
        QVERIFY2(folder.isValid(), qPrintable(folder.errorString()));
        const QString program = QDir(folder.path()).filePath("orbelo-call-control");
        QVERIFY(QFile::copy(ORBELO_PROGRAM, program));
        const QString loadingLog =
            QDir(folder.path()).filePath(QString("LOADING %1.VRD").arg(QDate::currentDate().year()));
        const auto loaded = [&loadingLog] {
            QFile log(loadingLog);
            return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
        };
        if (debugBox) {
            // Its application key is there: not a first start, which would take the wizard's road.
            QVERIFY(!RegFiddle::isMissing(
                RegFiddle::CheckAppKey(AppContext::companyName(), AppContext::applicationTitleFromVersion())));
        } else {
            QFile database(folder.databasePath());
            QVERIFY(database.open(QIODevice::WriteOnly));
            database.write("This is no database at all.\n");
        }

        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("ORBELO_AUTO_PROMPT");
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(program, debugBox ? QStringList{"/d"} : QStringList{});
        QVERIFY(process.waitForStarted());
        auto kill = qScopeGuard([&process] { process.kill(); });
        // The debug box follows the single-instance lock; the failure box follows the database check.
        if (debugBox)
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(SingleInstance::lockFilePath(program)), 20000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(loaded().contains("Checking Database"), 20000);

        QCOMPARE(::kill(pid_t(process.processId()), signalNumber), 0);

        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QVERIFY2(!loaded().contains("Basic inishizils"), loaded().constData());
    }
};

QTEST_GUILESS_MAIN(ProgramInstanceTest)
#include "tst_programinstance.moc"
