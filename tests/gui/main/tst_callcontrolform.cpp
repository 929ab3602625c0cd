/*
 * Tests the main window offscreen, with the factory making FakeCallControl in place of the real
 * component, a fresh temporary settings database and a cleared per-user store for each test. The
 * tabs, list views and named controls are checked first. Next come the settings tabs, whose leave
 * and toggle handlers write Global Settings, per-user values and the LogonState mark. Then come
 * handlers bound to the call engine, reached through handling(). Several tests delete the window
 * with deleteLater while a box or dialog is up, then spin the loop until a QPointer turns null, so
 * each handler must return without touching the deleted window.
 */
#include "core/common/AppContext.h"
#include "gui/main/AudioTab.h"
#include "platform/callcontrol/CallControlFactory.h"
#include "gui/main/CallControlForm.h"
#include "calls/engine/CallHandling.h"
#include "core/data/CommonDB.h"
#include "gui/main/DtmfTab.h"
#include "support/DatabaseLock.h"
#include "support/FakeCallControl.h"
#include "gui/common/FrmWait.h"
#include "gui/config/FrmAddDTMF.h"
#include "core/common/PasswordHash.h"
#include "gui/common/QtWindowHooks.h"
#include "gui/main/MainTab.h"
#include "gui/main/MakeCallTab.h"
#include "gui/main/MasterTab.h"
#include "gui/main/SetupTab.h"
#include "support/TempSettingsDatabase.h"
#include "gui/main/TransferForm.h"
#include "core/registry/UserSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QtTest>

using namespace std::chrono_literals;

// The main window offscreen with the component fake, a fresh settings database and per-user store:
// its layout, and its handlers bound to the engine.
class CallControlFormTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempSettingsDatabase> m_database;
    // Owned here with delete-on-close turned off in init; tests that delete the window release it
    // to a QPointer first.
    std::unique_ptr<CallControlForm> m_form;

    ScriptedPrompter &prompter() { return m_database->folder.prompter(); }
    // The static cast holds only because initTestCase makes the factory build FakeCallControl.
    FakeCallControl &pbx() { return static_cast<FakeCallControl &>(m_form->component()); }
    LogonState &logon() { return AppContext::instance().Logon; }
    QTabWidget *tabs() { return m_form->TabMenu; }

    static QString globalSetting(const QString &column)
    {
        // Reads the named column from the Global Settings table as text.
        return CommonDB::DLookup(column, QStringLiteral("Global Settings"), false, QString(), true).toString();
    }

    static QVariant userValue(const QString &key)
    {
        // An absent key gives an invalid QVariant, which tests use to tell that nothing was
        // stored, since init clears this store.
        return UserSettings::open(UserSettings::MainApplication)->value(key);
    }

    // Selects a tab as the user does, making it available first.
    void enterTab(int tab)
    {
        // Most tabs start unavailable, so the tab is made available before it is selected.
        m_form->setTabAvailable(tab, true);
        tabs()->setCurrentIndex(tab);
    }

private slots:
    void initTestCase()
    {
        WindowHooks::install(std::make_shared<QtWindowHooks>());
        FrmWait::setSelfCloseDelay(1ms);
        // Set before any window is built, so each CallControlForm gets a FakeCallControl;
        // cleanupTestCase clears the maker again.
        CallControlFactory::setMaker([] { return std::make_unique<FakeCallControl>(); });
    }

    void cleanupTestCase() { CallControlFactory::setMaker({}); }

    void init()
    {
        m_database = std::make_unique<TempSettingsDatabase>();
        QVERIFY2(m_database->isValid(), qPrintable(m_database->errorString()));
        UserSettings::open(UserSettings::MainApplication)->clear();
        m_form = std::make_unique<CallControlForm>();
        // Otherwise closing the window would delete it while m_form still owns it.
        m_form->setAttribute(Qt::WA_DeleteOnClose, false);
    }

    void cleanup()
    {
        // The window goes before the database it reads.
        m_form.reset();
        m_database.reset();
    }

    // ---- Layout

    void tabsCarryTheirCaptionsAndStartAvailableAsTheLoadLeavesThem()
    {
        const QStringList captions{"Main", "Make Call", "Audio", "DTMF", "Tab 4", "Tab 5", "Tab 6", "Tab 7",
                                   "Tab 8", "SETUP", "Master", "Tab 11"};
        QCOMPARE(tabs()->count(), captions.size());
        QStringList available;
        for (int tab = 0; tab < tabs()->count(); ++tab) {
            QCOMPARE(tabs()->tabText(tab), captions[tab]);
            // Collects the available captions in tab order, so a failing comparison shows which
            // tab differs.
            if (m_form->isTabAvailable(tab))
                available.append(captions[tab]);
        }
        // The DTMF tab follows its option, which is off until the load sets it.
        QCOMPARE(available, (QStringList{"Main", "Audio"}));
        // The play-schedule page must have been given a layout when built.
        QVERIFY(m_form->playSchedulePage()->layout());
    }

    void listViewsCarryTheirColumnsAtTheirWidths_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QList<int>>("widths");
        // Each row gives a view's header captions and its column widths in pixels, compared column
        // by column.
        QTest::newRow("CallLst") << "CallLst"
                                 << QStringList{"ID", "Start time", "CALL ID", "Caller ID", "Duration", "State",
                                                "Details", "DTMF", "Track", "T Status"}
                                 << QList<int>{23, 93, 146, 133, 66, 133, 66, 46, 66, 66};
        QTest::newRow("lstCDRs") << "lstCDRs"
                                 << QStringList{"Type", "Calling party", "Called party", "Start time (GMT)", "Duration",
                                                "Call GUID", "Details", "RX/TX Codec", "Subscription ID"}
                                 << QList<int>{46, 146, 146, 133, 66, 133, 133, 100, 133};
    }

    void listViewsCarryTheirColumnsAtTheirWidths()
    {
        QFETCH(QString, view);
        QFETCH(QStringList, captions);
        QFETCH(QList<int>, widths);
        auto *list = m_form->findChild<QTreeView *>(view);
        QVERIFY(list);
        for (int column = 0; column < captions.size(); ++column) {
            QCOMPARE(list->model()->headerData(column, Qt::Horizontal).toString(), captions[column]);
            QCOMPARE(list->columnWidth(column), widths[column]);
        }
    }

    void everyNamedControlIsThere()
    {
        QStringList names{"TabMenu", "Frame1_4", "Label27", "Label28", "Label29", "Label31", "Label32", "Label34",
                          "List1", "Command1", "Command2", "dtmfGrid", "BtnAddDTMF", "BtnDelDtmf", "DtmfCt", "lbldtmf",
                          "ServerAddress", "ServerPort", "Username", "Password", "timeout", "ChkSecure", "lbltooltext",
                          "btnConnect", "Master", "TCP_log", "TCP_status", "Open_Full", "Label35", "Label37", "Label38",
                          "Label36", "Label39", "Label26", "lblConnState", "lblSystemInfo", "btnJoinCalls",
                          "btnUnjoinCalls", "extName", "btnIncomingOn", "btnIncomingOff", "btnCDRSubscribe",
                          "btnCDRUnsubscribe", "lblCDRSubscrState", "Tab4"};
        // Control arrays are named array_index, with ten per array and five option boxes;
        // test-panel controls end in 1 or 2.
        for (const char *array : {"Ext", "Text1", "extip", "ExtPort", "Label33", "Label25", "Combo1"})
            for (int i = 0; i < 10; ++i)
                names.append(QStringLiteral("%1_%2").arg(QLatin1String(array)).arg(i));
        for (int i = 0; i < 5; ++i)
            names.append(QStringLiteral("chkOptions_%1").arg(i));
        for (const char *control : {"Caller", "Callee", "DispName", "cmbFileName", "Count", "Inject", "chkEnableDtmf",
                                    "lblCallID", "lblCallState", "lblDtmf", "btnCreateCall", "btnCloseCall",
                                    "btnTransferCall", "btnPlay", "btnInject"})
            for (int n = 1; n <= 2; ++n)
                names.append(QLatin1String(control) + QString::number(n));
        // Collecting the missing names first makes one failure list all of them.
        QStringList missing;
        for (const QString &name : names)
            if (!m_form->findChild<QWidget *>(name))
                missing.append(name);
        QCOMPARE(missing, QStringList());
        QStringList menus;
        for (const char *name : {"mnuConnect", "mnuDisconnect", "mnuSettings", "mnuExit", "MnuAbout", "MnuUpdate", "Mnutips"})
            menus.append(m_form->findChild<QAction *>(QLatin1String(name))->text());
        // The doubled && is Qt's escape for a literal ampersand, while the single & in E&xit marks
        // x as the mnemonic.
        QCOMPARE(menus, (QStringList{"Connect...", "Disconnect", "Settings", "E&xit", "About", "Update Software",
                                     "Tips && Suggestions"}));
    }

    void optionBoxesCarryTheirCaptionsAndToolTips()
    {
        const QList<std::pair<QString, QString>> expected{
            {"Enable TCP/IP Comms", "Sends Caller Id To An IP or third party software"},
            {"Enable DTMF Functions", "Dual-tone multi-frequency"},
            {"Enable DeBug MODE", ""},
            {"Enable Password Logon", ""},
            {"Enable CDR Log", "Call Detailed Records"}};
        // The empty expected tooltips check that the debug and password options have none.
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(m_form->setupTab->chkOptions[i]->text(), expected[i].first);
            QCOMPARE(m_form->setupTab->chkOptions[i]->toolTip(), expected[i].second);
        }
        QCOMPARE(m_form->setupTab->Password->echoMode(), QLineEdit::Password);
        QCOMPARE(m_form->findChild<QGroupBox *>("FrameLogon")->title(), QStringLiteral("PBX Logon Details"));
        QCOMPARE(m_form->findChild<QGroupBox *>("FrameOptions")->title(), QStringLiteral("OPTIONS"));
    }

    void testPanelStartsWithItsValues()
    {
        const QStringList expected{"00", "pbx:11", "Test call", "welcome.wav", "1", "", "00", "pbx:12", "Test call",
                                   "welcome.wav", "1", ""};
        QStringList values;
        for (int n = 1; n <= 2; ++n) {
            const TestCallControls &c = m_form->makeCallTab->call(n);
            values << c.Caller->text() << c.Callee->text() << c.DispName->text() << c.cmbFileName->currentText()
                   << c.Count->text() << c.Inject->text();
            // Both file boxes hold the same 165-entry list; the three sampled entries pin its
            // first, thirty-first and last items.
            QCOMPARE(c.cmbFileName->count(), 165);
            QCOMPARE(c.cmbFileName->itemText(0), QStringLiteral("accblocked.wav"));
            QCOMPARE(c.cmbFileName->itemText(30), QStringLiteral("CVS"));
            QCOMPARE(c.cmbFileName->itemText(164), QStringLiteral("youhave.wav"));
        }
        QCOMPARE(values, expected);
        QCOMPARE(m_form->makeCallTab->extName->text(), QStringLiteral("11"));
        QCOMPARE(m_form->transferForm->windowTitle(), QStringLiteral("Tranfer..."));
        // The transfer form starts with call 2's callee as its destination.
        QCOMPARE(m_form->transferForm->Destination->text(), QStringLiteral("pbx:12"));
    }

    // ---- Settings tabs

    void leavingTheSetupTab_data()
    {
        QTest::addColumn<bool>("toggleSecure");
        QTest::addColumn<bool>("written");
        // Toggling the secure box after the mark was cleared writes all six fields, including
        // those edited before; without it, leaving writes none of them.
        QTest::newRow("only the secure box toggled") << true << true;
        QTest::newRow("no edit") << false << false;
    }

    void leavingTheSetupTab()
    {
        QFETCH(bool, toggleSecure);
        QFETCH(bool, written);
        // Known old values, so an unwritten field still reads old.
        CommonDB::RunSql("Update [Global Settings] set [Server] = 'old', [Port] = 'old', [Username] = 'old', "
                         "[Password] = 'old', [timeout] = 'old', [Secure] = 0;");
        // Entering the tab fills the address box from the logon server.
        logon().LoginServer = QStringLiteral("pbx.example");
        logon().LoginPort = QStringLiteral("5070");
        enterTab(CallControlForm::Setup);
        SetupTab *setup = m_form->setupTab;
        QCOMPARE(setup->ServerAddress->text(), QStringLiteral("pbx.example"));
        setup->Username->setText("user");
        setup->Password->setText("pw");
        setup->timeout->setText("10");
        // Clears the mark the edits above set, so only what follows decides whether leaving
        // writes.
        logon().SettingsChanged = false;
        if (toggleSecure)
            setup->ChkSecure->setChecked(true);

        tabs()->setCurrentIndex(CallControlForm::MainTabIndex);

        const QStringList stored{globalSetting("Server"), globalSetting("Port"), globalSetting("Username"),
                                 globalSetting("Password"), globalSetting("timeout"), globalSetting("Secure")};
        const QStringList expected = written ? QStringList{"pbx.example", "5070", "user", "pw", "10", "1"}
                                             : QStringList{"old", "old", "old", "old", "old", "0"};
        QCOMPARE(stored, expected);
        // Leaving clears the mark in both cases.
        QVERIFY(!logon().SettingsChanged);
    }

    void stepsMarkIsKeptApartFromTheLogonMark()
    {
        enterTab(CallControlForm::Setup);
        m_form->setupTab->ServerAddress->setText("edited.example");
        QVERIFY(logon().SettingsChanged);
        enterTab(CallControlForm::Audio);
        // Activating step 0 marks the audio steps edited, a mark apart from the logon one.
        m_form->audioTab->Combo1[0]->setCurrentIndex(0);
        emit m_form->audioTab->Combo1[0]->activated(0);
        // The logon details were saved on leaving tab 9; mark them edited again as if the save were pending.
        logon().SettingsChanged = true;

        // Called directly: losing focus saves the steps, here NONE from index 0, while the logon
        // mark stays set because this handler does not save the logon details.
        m_form->TabMenu_LostFocus();

        // Per-user keys are Wave_list/combo1 followed by the step index, so step 0 is combo10 and
        // step 4 is combo14.
        QCOMPARE(userValue("Wave_list/combo10").toString(), QStringLiteral("NONE"));
        QVERIFY(logon().SettingsChanged);
    }

    void optionZeroOffDisablesThePosFrameAndStopsTimer2_data()
    {
        QTest::addColumn<bool>("statusSwitchedOff");
        QTest::newRow("status display on") << false;
        QTest::newRow("status display off") << true;
    }

    void optionZeroOffDisablesThePosFrameAndStopsTimer2()
    {
        QFETCH(bool, statusSwitchedOff);
        // Set before option 0, so the option's handler sees the status box's state.
        m_form->masterTab->TCP_status->setChecked(statusSwitchedOff);
        QCheckBox *option0 = m_form->setupTab->chkOptions[0];
        m_form->mainTab->Ext[2]->setChecked(true);
        option0->setChecked(true);
        // With option 0 on, the POS frame and the status timer follow the status box and are
        // enabled only while it is unchecked; ring row 2's host box follows the option.
        QCOMPARE(m_form->mainTab->Frame1_4->isEnabled(), !statusSwitchedOff);
        QCOMPARE(m_form->handling().posLink().isStatusTimerRunning(), !statusSwitchedOff);
        QVERIFY(m_form->mainTab->extip[2]->isEnabled());

        option0->setChecked(false);

        // Turning option 0 off disables the frame and ring row 2's POS fields whatever the status
        // box shows, stops the timer and stores Opt0 as 0.
        QVERIFY(!m_form->mainTab->Frame1_4->isEnabled());
        QVERIFY(!m_form->handling().posLink().isStatusTimerRunning());
        QVERIFY(!m_form->mainTab->extip[2]->isEnabled());
        QVERIFY(!m_form->mainTab->ExtPort[2]->isEnabled());
        QVERIFY(!m_form->mainTab->Label33[2]->isEnabled());
        QCOMPARE(globalSetting("Opt0"), QStringLiteral("0"));
    }

    void dtmfOptionMakesTheDtmfTabAndLengthAvailable()
    {
        SetupTab *setup = m_form->setupTab;
        setup->chkOptions[1]->setChecked(true);
        QVERIFY(m_form->isTabAvailable(CallControlForm::Dtmf));
        // isEnabledTo checks against the setup tab, so the window need not be shown.
        QVERIFY(setup->DtmfCt->isEnabledTo(setup));
        setup->chkOptions[1]->setChecked(false);
        QVERIFY(!m_form->isTabAvailable(CallControlForm::Dtmf));
        // The option switches both the length box and its label; each is checked in one direction.
        QVERIFY(!setup->lbldtmf->isEnabledTo(setup));
    }

    void leavingTheMasterTabClosesIt()
    {
        m_form->setupTab->chkOptions[0]->setChecked(true);
        enterTab(CallControlForm::MasterUtilities);
        // Checking the status box on the master tab disables the POS frame even with option 0 on.
        m_form->masterTab->TCP_status->setChecked(true);
        tabs()->setCurrentIndex(CallControlForm::MainTabIndex);
        // Leaving the master tab makes it unavailable and stores the status box as 1.
        QVERIFY(!m_form->isTabAvailable(CallControlForm::MasterUtilities));
        QVERIFY(!m_form->mainTab->Frame1_4->isEnabled());
        QCOMPARE(userValue("Master/tcpstat").toString(), QStringLiteral("1"));
    }

    void aDisabledCurrentTabDoesNotRunItsLeaveRule()
    {
        enterTab(CallControlForm::Audio);
        // Marks step 3 edited, so any leave from the tab would store combo13.
        emit m_form->audioTab->Combo1[3]->activated(0);
        m_form->audioTab->Combo1[3]->setCurrentText("greeting.wav");

        // Making the current tab unavailable moves the tab widget elsewhere, and that move must
        // not run the audio tab's leave and store the step.
        m_form->setTabAvailable(CallControlForm::Audio, false);
        QVERIFY(tabs()->currentIndex() != CallControlForm::Audio);
        QVERIFY(!userValue("Wave_list/combo13").isValid());

        // Nor does a later move from the tab shown now.
        tabs()->setCurrentIndex(CallControlForm::MainTabIndex);
        QVERIFY(!userValue("Wave_list/combo13").isValid());
    }

    void enteringTheAudioTabRefillsTheSteps()
    {
        m_form->handling().engine().waves().AddWave("greeting.wav");
        // A stored step text that is not in the file list; entering the tab still selects it and
        // passes it to the engine's step 1.
        UserSettings::open(UserSettings::MainApplication)->setValue("Wave_list/combo11", "You Are #");
        enterTab(CallControlForm::Audio);
        QComboBox *step1 = m_form->audioTab->Combo1[1];
        // The added greeting.wav follows two other entries, at index 2.
        QCOMPARE(step1->count(), 3);
        QCOMPARE(step1->itemText(2), QStringLiteral("greeting.wav"));
        QCOMPARE(step1->currentText(), QStringLiteral("You Are #"));
        QCOMPARE(m_form->audioTab->Combo1[4]->currentText(), QStringLiteral("4"));
        QCOMPARE(m_form->handling().engine().steps().step(1), QStringLiteral("You Are #"));

        // Leaving the tab stores the ten texts as the boxes show them.
        step1->setCurrentIndex(2);
        emit step1->activated(2);
        tabs()->setCurrentIndex(CallControlForm::MainTabIndex);
        QCOMPARE(userValue("Wave_list/combo11").toString(), QStringLiteral("greeting.wav"));
        // Step 4 is stored as shown although it was never edited.
        QCOMPARE(userValue("Wave_list/combo14").toString(), QStringLiteral("4"));
    }

    void arrivingCdrsAreListedAndTheNewestSelected()
    {
        CdrRecord cdr;
        // Two records differ only in the caller; the list selects the newest, row 1, and shows the
        // caller in column 1.
        cdr.fileType = 2;
        cdr.callerUser = QStringLiteral("5551");
        emit pbx().CdrReceived(cdr);
        cdr.callerUser = QStringLiteral("5552");
        emit pbx().CdrReceived(cdr);
        QTreeView *list = m_form->mainTab->lstCDRs;
        QCOMPARE(list->model()->rowCount(), 2);
        QCOMPARE(list->currentIndex().row(), 1);
        QCOMPARE(list->model()->index(1, 1).data().toString(), QStringLiteral("5552"));
    }

    void waveListAddAndDelete()
    {
        AudioTab *audio = m_form->audioTab;
        prompter().queueInput(QStringLiteral("greeting.wav"));
        prompter().queueInput(QStringLiteral("Nothing Entered"));
        // The three clicks use the three queued inputs in order: a name, the text Nothing Entered
        // and a cancelled prompt; only the first adds a file.
        prompter().queueInput(std::nullopt);
        audio->Command1->click();
        audio->Command1->click();
        audio->Command1->click();
        QCOMPARE(prompter().texts().first(), QStringLiteral("Please enter file name? (Enter 1 based index or key)"));
        QCOMPARE(audio->List1->count(), 1);

        // Delete with no row selected removes nothing; with the row chosen, it empties both the
        // list and the engine's wave list.
        audio->Command2->click(); // nothing selected
        QCOMPARE(audio->List1->count(), 1);
        audio->List1->setCurrentRow(0);
        audio->Command2->click();
        QCOMPARE(audio->List1->count(), 0);
        QCOMPARE(m_form->handling().engine().waves().WaveCount(), 0);
    }

    void extensionBoxEmptiedIsRefusedWhileTheBoxKeepsTheFocus()
    {
        m_form->show();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        MainTab *main = m_form->mainTab;
        main->Ext[3]->setChecked(true);
        main->Text1[3]->setText("23");
        main->Text1[3]->setFocus();
        main->Text1[3]->clear();
        // Makes the next scripted box spin a nested event loop while it is up, so the callback
        // below runs inside it.
        prompter().setNestedLoop(200);
        // While the box is up the focus moves about and the component keeps reporting.
        prompter().whileNextBoxIsUp([&] {
            main->Ext[5]->setFocus(Qt::MouseFocusReason);
            main->Text1[3]->setFocus(Qt::MouseFocusReason);
            main->Ext[5]->setFocus(Qt::MouseFocusReason);
            pbx().state("999", CallControl::Closed);
            prompter().closeBoxes();
        });

        // Tabbing away from the emptied box triggers the check.
        main->Ext[5]->setFocus(Qt::TabFocusReason);

        QTRY_COMPARE(prompter().texts().size(), 1);
        // Waits briefly so that any second box raised by the focus moves or the state report under
        // the first box would show up.
        QTest::qWait(20); // nothing more comes
        QCOMPARE(prompter().texts(), QStringList{"Please Input extension"});
        // There were never two boxes open at once, the focus is back in the refused box on the
        // Main tab, and nothing was stored for ring row 3.
        QCOMPARE(prompter().mostOpenBoxes(), 1);
        QCOMPARE(QApplication::focusWidget(), main->Text1[3]);
        QCOMPARE(tabs()->currentIndex(), 0);
        QCOMPARE(CommonDB::DLookup("Ext", "RingExt", false, "[ID] = 3;", true).toString(), QString());
    }

    void windowDeletedWhileTheRefusalBoxIsUp()
    {
        m_form->show();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        MainTab *main = m_form->mainTab;
        main->Ext[3]->setChecked(true);
        main->Text1[3]->setFocus();
        main->Text1[3]->clear();
        // Released to a QPointer, so the window can be deleted under the box and the test can tell
        // when it is gone.
        QPointer<CallControlForm> form(m_form.release());
        prompter().setNestedLoop(100);
        prompter().whileNextBoxIsUp([&] { form->deleteLater(); });

        main->Ext[5]->setFocus(Qt::TabFocusReason);

        QTRY_VERIFY(form.isNull());
        QCOMPARE(prompter().texts(), QStringList{"Please Input extension"});
    }

    // A handler's box runs the event loop, and the window may be closed and deleted under it.
    void windowDeletedWhileAHandlersBoxIsUp_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::newRow("wave name") << "Command1";
        QTest::newRow("DTMF delete") << "BtnDelDtmf";
        QTest::newRow("ring-row check") << "ValidateExtensions";
    }
    void windowDeletedWhileAHandlersBoxIsUp()
    {
        QFETCH(QString, handler);
        // Sets up what each handler needs before its box: a DTMF row selected for the delete
        // handler and ring row 2 checked for the extension check.
        CommonDB::RunSql("Delete * from [DTMF];");
        CommonDB::RunSql("Insert Into [DTMF] ([id], [DTMF], [FunctionId], [Var]) Values (7, '12', 2, '21');");
        m_form->setupTab->chkOptions[1]->setChecked(true);
        enterTab(CallControlForm::Dtmf);
        m_form->dtmfTab->dtmfGrid->selectRow(0);
        m_form->mainTab->Ext[2]->setChecked(true);
        prompter().queueAnswer(Prompt::Answer::Yes);
        QPointer<CallControlForm> form(m_form.release());
        prompter().setNestedLoop(100);
        prompter().whileNextBoxIsUp([&] { form->deleteLater(); });

        if (handler == "ValidateExtensions")
            form->ValidateExtensions();
        else
            form->findChild<QPushButton *>(handler)->click();

        QTRY_VERIFY(form.isNull());
        // Each handler shows exactly one box and returns without a second one once the window is
        // gone.
        QCOMPARE(prompter().shown().size(), 1);
    }

    // A check box's handler may show a box (the password prompt, or a failure after a wait for a busy
    // database), which runs the event loop: the window, the check box with it, may be deleted meanwhile.
    void windowDeletedWhileACheckBoxHandlersBoxIsUp_data()
    {
        QTest::addColumn<QString>("checkBox");
        QTest::addColumn<bool>("databaseBusy");
        QTest::newRow("password option") << "chkOptions_3" << false;
        QTest::newRow("TCP/IP option") << "chkOptions_0" << true;
        QTest::newRow("DTMF option") << "chkOptions_1" << true;
        QTest::newRow("debug option") << "chkOptions_2" << true;
        QTest::newRow("CDR option") << "chkOptions_4" << true;
        QTest::newRow("ring row") << "Ext_3" << true;
    }
    void windowDeletedWhileACheckBoxHandlersBoxIsUp()
    {
        QFETCH(QString, checkBox);
        QFETCH(bool, databaseBusy);
        std::optional<DatabaseLock> writer;
        if (databaseBusy) {
            // The exclusive lock makes each option's database write wait and fail, which shows the
            // box; the password option needs no lock because its prompt is the box.
            writer.emplace(m_database->folder.databasePath(), DatabaseLock::Kind::Exclusive);
            QVERIFY(writer->isLocked());
        }
        m_form->setTabAvailable(CallControlForm::Setup, true);
        // Only the password prompt takes this input.
        prompter().queueInput(QStringLiteral("secret"));
        QPointer<CallControlForm> form(m_form.release());
        prompter().setNestedLoop(100);
        prompter().whileNextBoxIsUp([&] { form->deleteLater(); });

        form->findChild<QCheckBox *>(checkBox)->click();

        QTRY_VERIFY(form.isNull());
        QCOMPARE(prompter().shown().size(), 1);
        // The entered password is still hashed into LogonState although the window is deleted
        // while the prompt is up.
        if (checkBox == "chkOptions_3")
            QVERIFY(PasswordHash::matches(logon().LogonPassword, QStringLiteral("secret")));
    }

    // The PBX goes on reporting while the password prompt is up.
    void passwordPromptKeepsItsAnswerWhileEventsArrive()
    {
        prompter().queueInput(QStringLiteral("secret"));
        prompter().setNestedLoop(100);
        prompter().whileNextBoxIsUp([&] {
            pbx().arrive(QStringLiteral("7"), QStringLiteral("5551"));
            emit pbx().Disconnected();
        });

        // The reports under the prompt neither lose the answer nor undo the option: Opt3 is stored
        // as 1 and the setup tab stays available.
        m_form->setupTab->chkOptions[3]->setChecked(true);

        QCOMPARE(prompter().texts(), QStringList{"Please Enter Logon password you whant to use"});
        QCOMPARE(globalSetting("Opt3"), QStringLiteral("1"));
        QVERIFY(PasswordHash::matches(logon().LogonPassword, QStringLiteral("secret")));
        QVERIFY(m_form->isTabAvailable(CallControlForm::Setup));
    }

    void windowDeletedWhileTheDtmfDialogIsUp()
    {
        m_form->setupTab->chkOptions[1]->setChecked(true);
        enterTab(CallControlForm::Dtmf);
        QPointer<CallControlForm> form(m_form.release());
        bool dialogShown = false;
        // Fires while the add dialog started by the click is running; it records that the modal
        // widget is FrmAddDTMF, then deletes the window under it.
        QTimer::singleShot(50ms, this, [&] {
            dialogShown = qobject_cast<FrmAddDTMF *>(QApplication::activeModalWidget()) != nullptr;
            form->deleteLater();
        });

        form->dtmfTab->BtnAddDTMF->click();

        QTRY_VERIFY(form.isNull());
        QVERIFY(dialogShown);
    }

    void ringRowBoxesAreBound()
    {
        m_form->mainTab->Ext[4]->setChecked(true);
        // Checking ring row 4 stores ExtSelect 1 for ID 4, updates the engine's count and enables
        // only that row's extension box.
        QCOMPARE(CommonDB::DLookup("ExtSelect", "RingExt", false, "[ID] = 4;", true).toString(), QStringLiteral("1"));
        QCOMPARE(m_form->handling().engine().ringRows().gCount(), QStringLiteral("1"));
        QVERIFY(m_form->mainTab->Text1[4]->isEnabled());
        QVERIFY(!m_form->mainTab->Text1[5]->isEnabled());
        m_form->handling().engine().ringRows().setState(4, CallControl::Ringing);
        // A state change in the engine reaches the row's state label.
        QCOMPARE(m_form->mainTab->Label25[4]->text(), QStringLiteral("Ringing"));
    }

    void countLabelsShowTheEngineCounts()
    {
        CallEngine &engine = m_form->handling().engine();
        pbx().arrive(QStringLiteral("7"), QStringLiteral("5551"));
        engine.calls().AddAudioCall(QStringLiteral("7"), 0);
        engine.calls().FindAudioCall(QStringLiteral("7"));
        // The engine tick refreshes the count labels and the call list; tests call it directly
        // instead of waiting for its timer.
        engine.Timer1_Timer();
        QCOMPARE(m_form->mainTab->Label36->text(), QStringLiteral("0 / 1"));
        QCOMPARE(m_form->mainTab->Label39->text(), QStringLiteral("1"));
    }

    void everyListedCallIsSelected()
    {
        CallEngine &engine = m_form->handling().engine();
        QTreeView *list = m_form->mainTab->CallLst;
        for (const char *callId : {"7", "8", "9"})
            pbx().arrive(QString::fromLatin1(callId), QStringLiteral("5551"));
        engine.Timer1_Timer();
        QCOMPARE(list->model()->rowCount(), 3);
        // Every listed call is selected after the tick.
        QCOMPARE(list->selectionModel()->selectedRows().size(), 3);

        // Each redraw marks the rows it adds again, whatever was chosen meanwhile.
        list->selectionModel()->clearSelection();
        // Closing call 8 removes its row on the next tick, and the redraw selects both remaining
        // rows again.
        pbx().state(QStringLiteral("8"), CallControl::Closed);
        engine.Timer1_Timer();
        QCOMPARE(list->model()->rowCount(), 2);
        QCOMPARE(list->selectionModel()->selectedRows().size(), 2);
    }

    void dtmfGridDeleteIsBound()
    {
        CommonDB::RunSql("Delete * from [DTMF];");
        CommonDB::RunSql("Insert Into [DTMF] ([id], [DTMF], [FunctionId], [Var]) Values (7, '12', 2, '21');");
        m_form->setupTab->chkOptions[1]->setChecked(true);
        enterTab(CallControlForm::Dtmf);
        QCOMPARE(m_form->dtmfTab->dtmfGrid->model()->rowCount(), 1);
        m_form->dtmfTab->dtmfGrid->selectRow(0);
        prompter().queueAnswer(Prompt::Answer::Yes);
        m_form->dtmfTab->BtnDelDtmf->click();
        QCOMPARE(m_form->dtmfTab->dtmfGrid->model()->rowCount(), 0);
        // The delete with a Yes answer empties both the grid and the DTMF table.
        QCOMPARE(CommonDB::DCount("id", "DTMF", QString(), QVariant(), false), 0L);
    }

    void validateExtensionsStopsAtTheFirstMissingField_data()
    {
        QTest::addColumn<bool>("posOn");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no extension") << true << "" << "" << QStringList{"Please Input Extension"} << "Text1_2";
        QTest::newRow("no host") << true << "22" << "" << QStringList{"Please Input IP of the POS System"} << "extip_2";
        QTest::newRow("no port") << true << "22" << "192.0.2.7" << QStringList{"Please Input Port"} << "ExtPort_2";
        // With option 0 off the POS host and port are not required, so a row with only an
        // extension passes with no box.
        QTest::newRow("POS off") << false << "22" << "" << QStringList{} << "";
    }

    void validateExtensionsStopsAtTheFirstMissingField()
    {
        QFETCH(bool, posOn);
        QFETCH(QString, extension);
        QFETCH(QString, host);
        QFETCH(QStringList, boxes);
        QFETCH(QString, focus);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        MainTab *main = m_form->mainTab;
        m_form->setupTab->chkOptions[0]->setChecked(posOn);
        main->Ext[2]->setChecked(true);
        main->Text1[2]->setText(extension);
        main->extip[2]->setText(host);
        // Leaves the Main tab, so the test can see the check switch back to it for a missing
        // field.
        enterTab(CallControlForm::Audio);
        // Drops the boxes from the setup above, so only the check's boxes are compared.
        prompter().clear();

        m_form->ValidateExtensions();

        QCOMPARE(prompter().texts(), boxes);
        if (!focus.isEmpty()) {
            QCOMPARE(tabs()->currentIndex(), 0);
            QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        }
    }

    void dtmfLengthIsStoredWhenItsBoxIsLeft()
    {
        m_form->show();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        m_form->setupTab->chkOptions[1]->setChecked(true);
        enterTab(CallControlForm::Setup);
        m_form->setupTab->DtmfCt->setFocus();
        m_form->setupTab->DtmfCt->setText("3");
        // The tab focus change leaves the length box, which stores the length in Global Settings
        // and passes it to the DTMF handler; QTRY waits for the focus-out to be processed.
        m_form->setupTab->Username->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(globalSetting("DTMFLength"), QStringLiteral("3"));
        QCOMPARE(m_form->handling().dtmfHandler().DtmfCt(), QStringLiteral("3"));
    }

    // ---- Test panel

    void testPanelButtonsRunTheirOperationsInOrder()
    {
        MakeCallTab *panel = m_form->makeCallTab;
        m_form->setTabAvailable(CallControlForm::MakeCall, true);
        // The first create gets the queued result 0 and leaves call 1 without an ID and its create
        // button enabled; later creates give the calls IDs 101 and 102.
        pbx().queueCreateCallResult("0");
        for (int n = 1; n <= 2; ++n)
            m_form->handling().engine().testPanel().update(n, [](TestCall &call) { call.createEnabled = true; });
        panel->call(1).btnCreateCall->click();
        QVERIFY(panel->call(1).btnCreateCall->isEnabled());
        QCOMPARE(panel->call(1).lblCallID->text(), QString());
        panel->call(1).btnCreateCall->click();
        panel->call(2).btnCreateCall->click();
        QCOMPARE(panel->call(2).lblCallID->text(), QStringLiteral("102"));
        QVERIFY(panel->call(2).btnCloseCall->isEnabled());
        // Drops the operations the creates recorded, so only join and transfer are compared.
        pbx().clearOperations();

        panel->btnJoinCalls->click();
        // Queued before the click, so it runs during the event processing the transfer click
        // starts, filling in the destination and pressing OK on the transfer form.
        QTimer::singleShot(0, m_form->transferForm, [this] {
            m_form->transferForm->Destination->setText("pbx:13");
            m_form->transferForm->OKButton->click();
        });
        panel->call(2).btnTransferCall->setEnabled(true);
        panel->call(2).btnTransferCall->click();

        // Join and transfer are each preceded by a PlayFile on both calls; after the transfer, the
        // form is hidden, call 2 reads Closed and can be created again.
        QCOMPARE(pbx().operations(),
                 (QStringList{"PlayFile(101, , 0)", "PlayFile(102, , 0)", "JoinCalls(101, 102)", "PlayFile(101, , 0)",
                              "PlayFile(102, , 0)", "TransferCall(102, pbx:13)"}));
        QVERIFY(!m_form->transferForm->isVisible());
        QCOMPARE(panel->call(2).lblCallState->text(), QStringLiteral("Closed"));
        QVERIFY(panel->call(2).btnCreateCall->isEnabled());
    }

    void connectButtonSavesOnlyEditedDetailsThenAsksForTheLogin_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::newRow("edited") << true;
        QTest::newRow("unchanged") << false;
    }

    void connectButtonSavesOnlyEditedDetailsThenAsksForTheLogin()
    {
        QFETCH(bool, edited);
        CommonDB::RunSql("Update [Global Settings] set [Server] = 'old';");
        enterTab(CallControlForm::Setup);
        m_form->setupTab->ServerAddress->setText("new.example");
        // Sets the mark directly, so both rows see the same edited address; only the edited case
        // writes it to Global Settings and copies it to LoginServer.
        logon().SettingsChanged = edited;

        m_form->setupTab->btnConnect->click();

        QCOMPARE(globalSetting("Server"), edited ? QStringLiteral("new.example") : QStringLiteral("old"));
        QCOMPARE(logon().LoginServer, edited ? QStringLiteral("new.example") : QString());
        // The login follows; without a port it stops at its first check.
        QCOMPARE(prompter().texts(), QStringList{"Please Setup Correct Details For the PBX CONNECTION !!"});
    }
};

QTEST_MAIN(CallControlFormTest)
#include "tst_callcontrolform.moc"
