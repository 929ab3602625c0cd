#include "core/common/HeadlessStart.h"
#include "support/TempProgramFolder.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
QProcessEnvironment environmentOf(const QStringList &assignments)
{
    QProcessEnvironment environment;
    for (const QString &assignment : assignments)
        environment.insert(assignment.section('=', 0, 0), assignment.section('=', 1));
    return environment;
}
} // namespace

// The program started by itself without a display, and the choice it makes before its windows.
class HeadlessStartTest : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_sandbox;
    QString m_folder;
    QByteArray m_stderr;

    // No display and no platform named, and a key store of the test's.
    QProcessEnvironment withoutDisplay() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "ORBELO_AUTO_PROMPT"})
            environment.remove(variable);
        environment.insert("ORBELO_REGISTRY_ROOT",
                           m_sandbox.filePath(QString("registry-%1").arg(QTest::currentTestFunction())));
        return environment;
    }

    // Runs the program folder's copy of the program with no display and no platform named.
    int runWithoutDisplay()
    {
        QProcess process;
        process.setProcessEnvironment(withoutDisplay());
        process.start(QDir(m_folder).filePath("orbelo-call-control"), {});
        const bool finished = process.waitForFinished(60000);
        m_stderr = process.readAllStandardError();
        return finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // A fresh program folder with a copy of the built program.
    void makeProgramFolder()
    {
        m_folder = m_sandbox.filePath(QString("program-%1").arg(QTest::currentTestFunction()));
        QVERIFY(QDir().mkpath(m_folder));
        QVERIFY(QFile::copy(ORBELO_PROGRAM, QDir(m_folder).filePath("orbelo-call-control")));
    }

private slots:
    void whatTheStartSets_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QStringList>("changes");
        const QStringList headless{"ORBELO_AUTO_PROMPT=/opt/occ/boxes.txt", "QT_QPA_PLATFORM=offscreen"};
        QTest::newRow("no display") << QStringList{} << headless;
        QTest::newRow("empty values") << QStringList{"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="} << headless;
        QTest::newRow("a transcript named")
            << QStringList{"ORBELO_AUTO_PROMPT=/tmp/b.txt"} << QStringList{"QT_QPA_PLATFORM=offscreen"};
        QTest::newRow("X display") << QStringList{"DISPLAY=:0"} << QStringList{};
        QTest::newRow("Wayland display") << QStringList{"WAYLAND_DISPLAY=wayland-0"} << QStringList{};
        QTest::newRow("a platform named") << QStringList{"QT_QPA_PLATFORM=xcb"} << QStringList{};
        QTest::newRow("offscreen named") << QStringList{"QT_QPA_PLATFORM=offscreen"} << QStringList{};
    }
    void whatTheStartSets()
    {
        QFETCH(QStringList, environment);
        QFETCH(QStringList, changes);
        QStringList made = HeadlessStart::settings(environmentOf(environment), "/opt/occ").toStringList();
        made.sort();
        QCOMPARE(made, changes);
    }

    // An empty program folder: the start fails on its boxes, which are written down instead of shown.
    void withoutDisplayTheBoxesGoToBoxesTxt()
    {
        makeProgramFolder();
        QCOMPARE(runWithoutDisplay(), 1);

        QFile boxes(QDir(m_folder).filePath("boxes.txt"));
        QVERIFY2(boxes.open(QIODevice::ReadOnly), m_stderr.constData());
        QVERIFY2(boxes.readAll().contains("Program start failure."), m_stderr.constData());
        QVERIFY2(!m_stderr.contains("propagateSizeHints"), m_stderr.constData());
    }

    void boxesThatBoxesTxtCannotTakeGoToStderr()
    {
        makeProgramFolder();
        QVERIFY(QDir(m_folder).mkdir("boxes.txt"));

        QCOMPARE(runWithoutDisplay(), 1);

        QVERIFY2(m_stderr.contains("Program start failure."), m_stderr.constData());
    }

    // A fresh key store makes the start a first one: the setup wizard that nobody can see waits, and the
    // transcript says so at once.
    void aFirstStartWithoutDisplaySaysThatTheWizardWaits()
    {
        const TempProgramFolder folder;
        QVERIFY2(folder.isValid(), qPrintable(folder.errorString()));
        m_folder = folder.path();
        QVERIFY(QFile::copy(ORBELO_PROGRAM, QDir(m_folder).filePath("orbelo-call-control")));
        QProcess process;
        process.setProcessEnvironment(withoutDisplay());
        process.start(QDir(m_folder).filePath("orbelo-call-control"), {});
        const auto end = qScopeGuard([&process] {
            process.terminate();
            if (!process.waitForFinished(10000))
                process.kill();
        });
        const QString boxes = QDir(m_folder).filePath("boxes.txt");

        QTRY_VERIFY2_WITH_TIMEOUT(TestFiles::content(boxes).contains("The setup wizard is waiting"),
                                  (TestFiles::content(boxes) + process.readAllStandardError()).constData(), 30000);
        QCOMPARE(process.state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(HeadlessStartTest)
#include "tst_headlessstart.moc"
