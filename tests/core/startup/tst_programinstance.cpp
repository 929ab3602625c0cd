#include "core/startup/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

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
};

QTEST_GUILESS_MAIN(ProgramInstanceTest)
#include "tst_programinstance.moc"
