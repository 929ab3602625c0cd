#include "core/common/AppContext.h"
#include "core/startup/start.h"
#include "gui/common/LogonFrame.h"
#include "gui/common/QtWindowHooks.h"
#include "gui/tools/FrmWizard.h"
#include "pbxsim/PbxSimProcess.h"
#include "runcommand/OfficeSettings.h"
#include "runcommand/SimulatedOffice.h"
#include "support/DirectDatabase.h"
#include "support/RecordingLauncher.h"
#include "support/TempProgramFolder.h"

#include <QApplication>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

// The run command's first run, in this process: a folder installed and run before is prepared as the
// command prepares it, the start-up takes the first-run road to the real setup wizard, and the logon
// details that the command prints are typed into the wizard's login test against the simulated PBX.
class FirstRunTest : public QObject
{
    Q_OBJECT

    static FrmWizard *shownWizard()
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window->windowTitle() == "Setup Wizard")
                return qobject_cast<FrmWizard *>(window);
        }
        return nullptr;
    }

private slots:
    void initTestCase() { WindowHooks::install(std::make_shared<QtWindowHooks>()); }

    void theWizardLogsInToTheRunsPbxAndFinishes()
    {
        TempProgramFolder folder;
        QVERIFY2(folder.isValid(), qPrintable(folder.errorString()));
        auto launcher = std::make_shared<RecordingLauncher>();
        AppContext::instance().setLauncher(launcher);
        SimulatedOffice office;
        office.password = "fresh0run";
        PbxSimProcess pbx;
        QVERIFY(pbx.start({"--address", office.address, "--unique-id", office.uniqueId, "--software-version",
                           office.softwareVersion}));
        QVERIFY(pbx.command("account " + office.user + " " + office.password));
        office.pbxPort = pbx.port();
        // Run before: configured, with its application key; then prepared for a first run.
        QCOMPARE(OfficeSettings::write(folder.path(), office), QString());
        QCOMPARE(OfficeSettings::write(folder.path(), office, OfficeSettings::Start::FirstRun), QString());

        bool mainWindowLoaded = false;
        int ends = 0;
        const start::Roads roads{[&ends] { (new FrmWizard([&ends] { ++ends; }))->show(); },
                                 [&mainWindowLoaded] { mainWindowLoaded = true; }};
        AppContext::instance().AppTitle.clear(); // as in a process that has just started
        QCOMPARE(start::Main(QString(), roads), start::Ending::WizardShown);
        QVERIFY(AppContext::instance().FirstStart);
        QVERIFY(!mainWindowLoaded);
        const QPointer<FrmWizard> wizard = shownWizard();
        QVERIFY(wizard);
        QVERIFY(QTest::qWaitForWindowExposed(wizard));

        for (QLineEdit *box : wizard->Supp)
            box->setText("Acme Phones");
        for (QLineEdit *box : wizard->Cust)
            box->setText("Ann");
        wizard->SSTab1->setCurrentIndex(SetupWizard::LoginTestPage);
        LogonFrame *logon = wizard->logonFrame;
        // A fresh installation's boxes: nothing of an earlier run.
        QCOMPARE(logon->ServerPort->text(), QString());
        QCOMPARE(logon->Password->text(), QString());
        logon->ServerAddress->setText(office.address);
        logon->ServerPort->setText(QString::number(office.pbxPort));
        logon->Username->setText(office.user);
        logon->Password->setText(office.password);
        const qsizetype before = pbx.reportCount();
        QTest::mouseClick(logon->btnConnect, Qt::LeftButton);
        const auto login = pbx.waitFor(PbxSimProcess::request("Login"), before);
        QVERIFY(login);
        QCOMPARE(login->value("args").toObject().value("user").toString(), office.user);
        QVERIFY(wizard->conOK->isVisibleTo(wizard));
        QVERIFY(wizard->verOK->isVisibleTo(wizard));
        QVERIFY(wizard->lblSystemInfo->text().startsWith("UniqueID: " + office.uniqueId));
        QVERIFY(wizard->finished->isEnabled());

        // The closing box stays up in a real nested loop; the restart waits for it.
        ScriptedPrompter &prompter = folder.prompter();
        prompter.clear();
        prompter.setNestedLoop(200);
        qsizetype startsWhileUp = -1;
        prompter.whileNextBoxIsUp([&] { startsWhileUp = launcher->starts.size(); });
        wizard->SSTab1->setCurrentIndex(SetupWizard::FinishPage);
        QTest::mouseClick(wizard->finished, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QCOMPARE(prompter.texts(), QStringList{"Wizard completed please restart program"});
        QCOMPARE(startsWhileUp, 0);
        QCOMPARE(launcher->starts.size(), 1);
        QCOMPARE(launcher->starts.constFirst().program, folder.path() + "/orbelo-call-control");
        QVERIFY(!wizard);
        QCOMPARE(ends, 1);
        // The restarted program finds the same PBX.
        const QStringList saved{office.address, QString::number(office.pbxPort), office.user, office.password,
                                office.uniqueId};
        QCOMPARE(DirectDatabase(folder.databasePath())
                     .rows("SELECT [Server], [Port], [Username], [Password], [UniqueID] FROM [Global Settings]"),
                 QStringList{saved.join('|')});
    }
};

QTEST_MAIN(FirstRunTest)
#include "tst_firstrun.moc"
