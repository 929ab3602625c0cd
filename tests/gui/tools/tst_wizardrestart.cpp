#include "core/common/AppContext.h"
#include "core/common/Launcher.h"
#include "core/common/Prompter.h"
#include "core/startup/start.h"
#include "gui/common/LogonFrame.h"
#include "gui/common/QtWindowHooks.h"
#include "gui/tools/FrmWizard.h"
#include "platform/callcontrol/CallControlFactory.h"
#include "platform/regstore/RegStore.h"
#include "support/FakeCallControl.h"
#include "support/TempProgramFolder.h"
#include "support/TestFiles.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Starts the program as asked and keeps it, so the test can end it.
class OwningLauncher final : public Launcher
{
public:
    bool start(const QString &program, const QStringList &arguments, WindowStyle style) override
    {
        requests.append({program, style});
        process.start(program, arguments);
        return process.waitForStarted(10000);
    }

    QList<std::pair<QString, WindowStyle>> requests;
    QProcess process;
};

} // namespace

// A first start in a fresh program folder: this test is that start, the wizard it shows is completed, and
// the program it restarts (a copy of the program itself, in the same folder) takes the normal road: it
// loads the main window, whose loading steps reach the PBX connection.
class WizardRestartTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_registry;
    std::unique_ptr<TempProgramFolder> m_folder;
    std::shared_ptr<OwningLauncher> m_launcher;

    QString programFile(const QString &name) const { return m_folder->path() + "/" + name; }
    QString transcript() const { return QString::fromUtf8(TestFiles::content(programFile("boxes.txt"))); }

private slots:
    void initTestCase()
    {
        WindowHooks::install(std::make_shared<QtWindowHooks>());
        CallControlFactory::setMaker([] { return std::make_unique<FakeCallControl>(); });
    }

    void cleanupTestCase() { CallControlFactory::setMaker({}); }

    void init()
    {
        qputenv(RegStore::RootEnvironmentVariable, m_registry.filePath("registry").toLocal8Bit());
        m_folder = std::make_unique<TempProgramFolder>();
        QVERIFY2(m_folder->isValid(), qPrintable(m_folder->errorString()));
        QVERIFY(QFile::copy(ORBELO_PROGRAM, programFile("orbelo-call-control")));
        m_launcher = std::make_shared<OwningLauncher>();
        AppContext::instance().setLauncher(m_launcher);
    }

    void cleanup()
    {
        if (m_launcher->process.state() != QProcess::NotRunning) {
            m_launcher->process.terminate();
            if (!m_launcher->process.waitForFinished(10000))
                m_launcher->process.kill();
        }
        qunsetenv(AutoPrompter::EnvironmentVariable);
        m_launcher.reset();
        m_folder.reset();
    }

    void aCompletedWizardRestartsTheProgramIntoItsNormalRoad()
    {
        QPointer<FrmWizard> wizard;
        int ends = 0;
        bool mainWindowLoaded = false;
        const start::Roads roads{[&] {
                                     wizard = new FrmWizard([&] { ++ends; });
                                     wizard->show();
                                 },
                                 [&] { mainWindowLoaded = true; }};
        AppContext::instance().AppTitle.clear(); // as in a process that has just started
        const start::Ending ending = start::Main(QString(), roads);
        QCOMPARE(ending, start::Ending::WizardShown);
        QVERIFY(wizard);
        QVERIFY(!mainWindowLoaded);

        for (QLineEdit *box : wizard->Supp)
            box->setText("Acme Phones");
        for (QLineEdit *box : wizard->Cust)
            box->setText("Ann");
        wizard->SSTab1->setCurrentIndex(3);
        LogonFrame *logon = wizard->logonFrame;
        logon->ServerAddress->setText("127.0.0.1");
        logon->ServerPort->setText("4849");
        logon->Username->setText("admin");
        logon->Password->setText("secret");
        logon->timeout->setText("2");
        QTest::mouseClick(logon->btnConnect, Qt::LeftButton);
        QVERIFY(wizard->finished->isEnabled());
        wizard->SSTab1->setCurrentIndex(4);

        // The restarted program answers its boxes itself and writes them down.
        qputenv(AutoPrompter::EnvironmentVariable, programFile("boxes.txt").toLocal8Bit());
        QTest::mouseClick(wizard->finished, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QVERIFY(!wizard);
        QCOMPARE(ends, 1);
        QCOMPARE(m_folder->prompter().texts(), QStringList{"Wizard completed please restart program"});
        QCOMPARE(m_launcher->requests.size(), 1);
        QCOMPARE(m_launcher->requests.constFirst().first, programFile("orbelo-call-control"));
        QCOMPARE(m_launcher->requests.constFirst().second, Launcher::WindowStyle::MinimizedFocus);

        // The normal road: the main window loads and takes its connection step; on a first run
        // ([firstrun] still set) it does not log in yet.
        const QString loadingLog = programFile("LOADING " + QString::number(QDate::currentDate().year()) + ".VRD");
        const auto loadingTexts = [&] {
            QStringList texts;
            for (const QString &line : QString::fromUtf8(TestFiles::content(loadingLog)).split("\r\n"))
                texts << line.section('\t', 4);
            return texts;
        };
        QTRY_VERIFY_WITH_TIMEOUT(loadingTexts().contains("NOT Connected This is the First Time"), 30000);
        QVERIFY(loadingTexts().contains("Connecting to PBX"));
        QCOMPARE(m_launcher->process.state(), QProcess::Running);
        QVERIFY(!transcript().contains("Program is already running."));
    }
};

QTEST_MAIN(WizardRestartTest)
#include "tst_wizardrestart.moc"
