/*
 * Drives the FrmWizard setup window through its five tab pages with a scripted PBX and a temporary
 * settings database. initTestCase installs Qt window hooks and makes CallControlFactory build
 * FakeCallControl, which pbx() reaches through the wizard to script connection results and system
 * info. Each slot opens a new window whose end callback counts in m_ends, and program starts go to
 * a RecordingLauncher. Saved values are read back straight from the database with stored(), and
 * deferred deletions are flushed by hand before window pointers are checked.
 */
#include "core/common/AppContext.h"
#include "core/common/WindowHooks.h"
#include "core/startup/SupplierFile.h"
#include "gui/common/FrmLoading.h"
#include "gui/common/LogonFrame.h"
#include "gui/common/QtWindowHooks.h"
#include "gui/tools/FrmWizard.h"
#include "platform/callcontrol/CallControlFactory.h"
#include "support/DirectDatabase.h"
#include "support/FakeCallControl.h"
#include "support/RecordingLauncher.h"
#include "support/TempSettingsDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

class FrmWizardTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempSettingsDatabase> m_settings;
    std::shared_ptr<RecordingLauncher> m_launcher;
    QPointer<FrmWizard> m_window;
    int m_ends = 0;

    ScriptedPrompter &prompter() { return m_settings->folder.prompter(); }
    // The static cast holds because the maker set in initTestCase builds every call control as a
    // FakeCallControl.
    FakeCallControl &pbx() { return static_cast<FakeCallControl &>(m_window->wizard().Callcontrol1()); }
    QVariant stored(const QString &query) { return DirectDatabase(m_settings->folder.databasePath()).value(query); }

    // Fills supplier fields 0-2 and 4-6, customer fields 0-3, 5-8 and 12, and the PBX logon. That
    // is enough for Finish to pass its check in finishRestartsTheProgramAndEndsThisOne.
    void fillRequired()
    {
        for (const int i : {0, 1, 2, 4, 5, 6})
            m_window->Supp[i]->setText("S" + QString::number(i));
        for (const int i : {0, 1, 2, 3, 5, 6, 7, 8, 12})
            m_window->Cust[i]->setText("C" + QString::number(i));
        m_window->logonFrame->ServerAddress->setText("10.0.0.5");
        m_window->logonFrame->ServerPort->setText("4849");
        m_window->logonFrame->Username->setText("admin");
        m_window->logonFrame->Password->setText("pw");
    }

private slots:
    void initTestCase()
    {
        WindowHooks::install(std::make_shared<QtWindowHooks>());
        // Set once for the whole run and cleared again in cleanupTestCase.
        CallControlFactory::setMaker([] { return std::make_unique<FakeCallControl>(); });
    }

    void cleanupTestCase() { CallControlFactory::setMaker({}); }

    void init()
    {
        m_settings = std::make_unique<TempSettingsDatabase>();
        QVERIFY2(m_settings->isValid(), qPrintable(m_settings->errorString()));
        m_launcher = std::make_shared<RecordingLauncher>();
        AppContext::instance().setLauncher(m_launcher);
        m_ends = 0;
        m_window = new FrmWizard([this] { ++m_ends; });
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanup()
    {
        // Flushing the deferred deletions makes sure no window from this slot is left before its
        // settings database is removed.
        delete m_window;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_settings.reset();
    }

    void theWindowLoadsWithItsPagesAndTheStoredLogon()
    {
        QCOMPARE(m_window->windowTitle(), "Setup Wizard");
        QStringList captions;
        for (int tab = 0; tab < m_window->SSTab1->count(); ++tab)
            captions << m_window->SSTab1->tabText(tab);
        QCOMPARE(captions, QStringList({"Welcome", "Supplier Info", "Customer Info", "PBX Login Test", "Finish"}));
        QCOMPARE(m_window->SSTab1->currentIndex(), 0);
        // The date-format box offers two entries and starts on dd/MM/yyyy.
        QCOMPARE(m_window->DF->currentText(), "dd/MM/yyyy");
        QCOMPARE(m_window->DF->count(), 2);
        QCOMPARE(m_window->logonFrame->timeout->text(), "10");
        QCOMPARE(m_window->logonFrame->Password->echoMode(), QLineEdit::Password);
        QVERIFY(!m_window->finished->isEnabled());
        for (QLabel *label : {m_window->conOK, m_window->verOK, m_window->ConFail, m_window->verfalse})
            QVERIFY(label->isHidden());
        QCOMPARE(m_window->lblSystemInfo->text(), QString());
        QCOMPARE(m_window->logonFrame->btnConnect->text(), "Test Connection");
        QVERIFY(m_window->findChild<QLineEdit *>("Cust_12"));
        QVERIFY(!AppContext::instance().Logon.SettingsChanged); // nothing to fill from an empty folder
    }

    void theLegendReadsStarFirst()
    {
        m_window->SSTab1->setCurrentIndex(SetupWizard::CustomerPage);
        QWidget *page = m_window->SSTab1->currentWidget();
        // Maps each label into page coordinates so labels held by different parent frames can be
        // compared.
        const auto placed = [page](const QLabel *label) { return QRect(label->mapTo(page, QPoint()), label->size()); };
        const QList<QLabel *> labels = page->findChildren<QLabel *>();
        const auto legend = std::find_if(labels.begin(), labels.end(), [](const QLabel *label) {
            return label->text() == "= Fields that must be field out";
        });
        QVERIFY(legend != labels.end());
        const QRect text = placed(*legend);
        const auto star = std::find_if(labels.begin(), labels.end(), [&](const QLabel *label) {
            const QRect place = placed(label);
            // A star counts as on the legend's line when the two vertical ranges overlap, and it
            // must end left of the legend text.
            return label->text() == "*" && place.top() < text.bottom() && text.top() < place.bottom();
        });
        QVERIFY(star != labels.end()); // on the legend's line
        QVERIFY(placed(*star).right() < text.left());
    }

    void aSupplierPageOnlyVisitedIsWrittenWhenLeft()
    {
        const QString file = AppContext::instance().programFile(SupplierFile::FileName);
        // Showing the supplier page writes nothing. Leaving it writes the supplier file with an
        // empty name, since no field was filled.
        m_window->SSTab1->setCurrentIndex(1);
        QVERIFY(!QFile::exists(file));
        m_window->SSTab1->setCurrentIndex(0);
        QVERIFY(QFile::exists(file));
        QCOMPARE(SupplierFile::read(file).name, QString());
    }

    void loginFieldsAreStoredOnLeavingOnlyWhenSettingsChanged()
    {
        m_window->SSTab1->setCurrentIndex(3);
        m_window->logonFrame->ServerAddress->setText("10.9.9.9");
        // The first leave stores nothing. After a customer field has changed, the same leave
        // stores the server address but not the customer field.
        m_window->SSTab1->setCurrentIndex(4);
        QCOMPARE(stored("SELECT [Server] FROM [Global Settings]").toString(), "");

        m_window->SSTab1->setCurrentIndex(3);
        m_window->Cust[0]->setText("Ann"); // a customer edit in the meantime
        m_window->SSTab1->setCurrentIndex(4);
        QCOMPARE(stored("SELECT [Server] FROM [Global Settings]").toString(), "10.9.9.9");
        QCOMPARE(stored("SELECT [custfirst] FROM [info]").toString(), "");
    }

    void closingTheWindowEndsTheProgramWithoutSavingTheShownPage()
    {
        // A second top-level window must be deleted along with the wizard. The end callback runs
        // once, the shown customer page is not saved and nothing is launched.
        auto *other = new QWidget;
        other->show();
        const QPointer<QWidget> otherWindow(other);
        m_window->SSTab1->setCurrentIndex(2);
        m_window->Cust[0]->setText("Ann");
        m_window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QVERIFY(!m_window);
        QVERIFY(!otherWindow);
        QCOMPARE(m_ends, 1);
        QCOMPARE(stored("SELECT [custfirst] FROM [info]").toString(), "");
        QVERIFY(m_launcher->starts.isEmpty());
    }

    void theLoginTestShowsItsResultAndOpensFinish()
    {
        fillRequired();
        m_window->SSTab1->setCurrentIndex(3);
        m_window->logonFrame->timeout->setText("5");
        pbx().setSystemInfo("PBX-42", " 4.1.40 ");
        // With a timeout of 5, a successful test shows both OK labels and the system info with the
        // version trimmed of its spaces, and it enables Finish.
        QTest::mouseClick(m_window->logonFrame->btnConnect, Qt::LeftButton);

        QVERIFY(m_window->conOK->isVisibleTo(m_window));
        QVERIFY(m_window->verOK->isVisibleTo(m_window));
        QVERIFY(m_window->ConFail->isHidden());
        QVERIFY(m_window->verfalse->isHidden());
        QCOMPARE(m_window->lblSystemInfo->text(), "UniqueID: PBX-42       PBX Software Version: 4.1.40");
        QVERIFY(m_window->finished->isEnabled());

        // A failed connect swaps the connection labels and raises the connection-details box.
        pbx().setConnectResult(false);
        QTest::mouseClick(m_window->logonFrame->btnConnect, Qt::LeftButton);
        QVERIFY(m_window->conOK->isHidden());
        QVERIFY(m_window->ConFail->isVisibleTo(m_window));
        QVERIFY(m_window->finished->isEnabled()); // nothing takes Finish away again
        QCOMPARE(prompter().texts(),
                 QStringList{"Please check connection details are correct for the PBX CONNECTION !!"});
    }

    void aPbxWithoutUniqueIdShowsTheVersionFailure()
    {
        fillRequired();
        m_window->SSTab1->setCurrentIndex(3);
        // An empty unique ID passes the connection but fails the version check, which shows
        // verfalse and the update box.
        pbx().setSystemInfo("", "4.0.1");
        QTest::mouseClick(m_window->logonFrame->btnConnect, Qt::LeftButton);
        QVERIFY(m_window->conOK->isVisibleTo(m_window));
        QVERIFY(m_window->verOK->isHidden());
        QVERIFY(m_window->verfalse->isVisibleTo(m_window));
        QVERIFY(m_window->finished->isEnabled());
        QCOMPARE(prompter().texts(), QStringList{" please update PBX To latest Version!"});
    }

    void finishRestartsTheProgramAndEndsThisOne()
    {
        fillRequired();
        m_window->SSTab1->setCurrentIndex(3);
        QTest::mouseClick(m_window->logonFrame->btnConnect, Qt::LeftButton);
        m_window->SSTab1->setCurrentIndex(4);
        // With supplier field 5 empty, Finish only raises the missing-information box and leaves
        // the window up without launching anything.
        m_window->Supp[5]->clear();
        QTest::mouseClick(m_window->finished, Qt::LeftButton);
        QCOMPARE(prompter().texts(), QStringList{"Please Fill in all Suppliers information"});
        QVERIFY(m_window->isVisible());
        QVERIFY(m_launcher->starts.isEmpty());

        m_window->Supp[5]->setText("S5");
        prompter().clear();
        bool hiddenDuringBox = false;
        prompter().setNestedLoop(100);
        // The window must already be hidden while the completion box is up. Afterwards the program
        // in the settings folder is started minimised through the launcher, the window is gone and
        // the end callback has run once.
        prompter().whileNextBoxIsUp([&] {
            hiddenDuringBox = m_window->isHidden();
            prompter().closeBoxes();
        });
        QTest::mouseClick(m_window->finished, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QVERIFY(hiddenDuringBox);
        QCOMPARE(prompter().shown().size(), 1);
        QCOMPARE(prompter().shown().constFirst().text, "Wizard completed please restart program");
        QCOMPARE(prompter().shown().constFirst().icon, Prompt::Icon::None);
        QCOMPARE(m_launcher->starts.size(), 1);
        QCOMPARE(m_launcher->starts.constFirst().program, m_settings->folder.path() + "/orbelo-call-control");
        QCOMPARE(m_launcher->starts.constFirst().style, Launcher::WindowStyle::MinimizedFocus);
        QVERIFY(!m_window);
        QCOMPARE(m_ends, 1);
    }

    void theWindowClosedWhileATestBoxIsUpEndsOnceAndSurvives()
    {
        fillRequired();
        m_window->SSTab1->setCurrentIndex(3);
        pbx().setConnectResult(false);
        prompter().setNestedLoop(200);
        // Closing under the failure box must end the program once and open no second box. The
        // server address from the login test is still stored.
        prompter().whileNextBoxIsUp([&] {
            m_window->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
        QTest::mouseClick(m_window->logonFrame->btnConnect, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QVERIFY(!m_window);
        QCOMPARE(m_ends, 1);
        QCOMPARE(prompter().mostOpenBoxes(), 1);
        QCOMPARE(stored("SELECT [Server] FROM [Global Settings]").toString(), "10.0.0.5");
    }

    void startWizardTakesThePlaceOfTheLoadingWindow()
    {
        // StartWizard must replace the shown loading window with a new wizard; only top-level
        // windows without a parent are counted.
        FrmLoading::instance()->show();
        StartWizard();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList windows;
        for (const QWidget *window : QApplication::topLevelWidgets()) {
            if (!window->parentWidget())
                windows << window->objectName();
        }
        QVERIFY(!windows.contains("FrmLoading"));
        QCOMPARE(windows.count("FrmWizard"), 2); // this test's and the one just started
        QList<QPointer<QWidget>> started;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->objectName() == "FrmWizard" && window != m_window)
                started << window;
        }
        qDeleteAll(started); // deleted, not closed: closing would end the test's run
    }

    void theDateFormatAppliesWhenItsBoxIsLeft()
    {
        // The focus changes below need the window to be active.
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        m_window->SSTab1->setCurrentIndex(2);
        m_window->DF->setFocus();
        m_window->DF->setEditText("MM/dd/yyyy");
        // Moving the focus out of the date box applies the format to AppContext at once, while the
        // database keeps the old value for now.
        m_window->Cust[0]->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(AppContext::instance().ShortDateFormat, "MM/dd/yyyy");
        QCOMPARE(stored("SELECT [DF] FROM [Global Settings]").toString(), "dd/MM/yyyy"); // stored on leaving
    }
};

QTEST_MAIN(FrmWizardTest)
#include "tst_frmwizard.moc"
