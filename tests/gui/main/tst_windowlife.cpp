/*
 * Drives the CallControlForm main window offscreen through its load, its login and logout, its
 * exit and close requests and its unload, and checks what each path leaves behind. Each test sets
 * up state through the Global Settings table, the per-user QSettings stores and the AppContext
 * singleton. It then calls Form_Load or triggers a menu, tray or button action. Finally it
 * compares the recorded loading messages, the ScriptedPrompter's boxes, the FakeCallControl's
 * operation log and the widgets' states. init builds the database, the window recorder and the
 * form in that order, and cleanup tears them down in reverse. Several tests hook whileNextBoxIsUp
 * so that the window is closed or destroyed while one of its own boxes runs a nested loop.
 */
#include "calls/engine/CallHandling.h"
#include "core/common/AppContext.h"
#include "core/common/PasswordHash.h"
#include "core/data/CommonDB.h"
#include "core/registry/UserSettings.h"
#include "gui/main/CallControlForm.h"
#include "gui/main/DtmfTab.h"
#include "gui/main/MainTab.h"
#include "gui/main/MakeCallTab.h"
#include "gui/main/MasterTab.h"
#include "gui/main/SetupTab.h"
#include "gui/main/TrayIcon.h"
#include "platform/callcontrol/CallControlFactory.h"
#include "support/FakeCallControl.h"
#include "support/RecordedWindows.h"
#include "support/RecordingLauncher.h"
#include "gui/common/frmAbout.h"
#include "gui/main/AudioTab.h"
#include "support/TempSettingsDatabase.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QSpontaneKeyEvent>
#include <QtTest>
#include <map>

// The main window's life offscreen: its load, login and logout, the exit and close requests and the
// unload, with the component fake, a fresh settings database and per-user store.
class WindowLifeTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempSettingsDatabase> m_database;
    // Its loadingMessages() returns the messages the load showed, in the order shown; the tests
    // compare them as ordered lists.
    std::unique_ptr<RecordedWindows> m_windows;
    // Some tests release or reset this pointer while a box is up, which leaves it null; cleanup's
    // reset then does nothing.
    std::unique_ptr<CallControlForm> m_form;

    // The prompter belongs to the per-test database folder, so each test starts with no recorded
    // boxes and no queued input.
    ScriptedPrompter &prompter() { return m_database->folder.prompter(); }
    // The static_cast holds only because initTestCase makes the factory build a FakeCallControl
    // for every form; it needs m_form to exist.
    FakeCallControl &pbx() { return static_cast<FakeCallControl &>(m_form->component()); }
    // The logon state sits on the AppContext singleton rather than on the form, so it can still be
    // read after the form is gone.
    LogonState &logon() { return AppContext::instance().Logon; }

    static void setGlobal(const QString &assignment)
    {
        // The statement has no WHERE clause, so every row of Global Settings is updated; for
        // example "[Opt3] = 1" becomes "Update [Global Settings] set [Opt3] = 1;".
        CommonDB::RunSql(QStringLiteral("Update [Global Settings] set ") + assignment + QLatin1Char(';'));
    }

    // The password logon on, with this password held.
    static void lockTheTray(const QString &password)
    {
        // The password is stored as PasswordHash::make's result and not as typed; trayLock relies
        // on this when it checks that an entry never reaches the log.
        setGlobal(QStringLiteral("[Opt3] = 1"));
        // The password goes into a separate store from the per-user values of userStore(), under
        // UserSettings::LogonPasswordKey.
        UserSettings::open(UserSettings::LogonPasswordApplication)
            ->setValue(UserSettings::LogonPasswordKey, PasswordHash::make(password));
    }

    // Each call returns a new QSettings object, so a test that writes through one calls sync
    // before the form opens its own.
    static std::unique_ptr<QSettings> userStore() { return UserSettings::open(UserSettings::MainApplication); }

    // A start that is not the first: logon details and the PBX's id stored.
    static void setUpLaterRun()
    {
        // These logon values are the ones the fake later records as "Connect(pbx.example, 5070,
        // 10, admin)": server, port, timeout and username.
        AppContext::instance().Pbx = {QStringLiteral("pbx.example"), QStringLiteral("5070"), QStringLiteral("admin"),
                                      QStringLiteral("secret"),      QStringLiteral("10"),   false};
        // With firstrun at 0 the load goes on to Connect, and with UniqueID set no firmware notice
        // appears; noStoredPbxIdShowsTheFirmwareNotice overrides UniqueID to get that notice.
        setGlobal(QStringLiteral("[firstrun] = 0, [UniqueID] = 'FAKE-000001', [SoftVersion] = '4.1.40'"));
    }

    static QString globalSetting(const QString &column)
    {
        // The lookup has no criteria, so it reads the column from the table's row and converts the
        // variant to a string for comparison.
        return CommonDB::DLookup(column, QStringLiteral("Global Settings"), false, QString(), true).toString();
    }

    static QString storedExtension(int row)
    {
        // For row 4 the criteria become "[ID] = 4;", which reads that ring row's stored Ext.
        return CommonDB::DLookup(QStringLiteral("Ext"), QStringLiteral("RingExt"), false,
                                 QStringLiteral("[ID] = %1;").arg(row), true)
            .toString();
    }

    // The logon box of the SETUP tab that holds one of the start-up's logon values.
    QLineEdit *logonBox(const QString &value) const
    {
        const SetupTab *setup = m_form->setupTab;
        // The keys are the names used in the data rows, and each maps to the SETUP box that holds
        // that value.
        const std::map<QString, QLineEdit *> boxes{{"server", setup->ServerAddress},
                                                   {"port", setup->ServerPort},
                                                   {"username", setup->Username},
                                                   {"password", setup->Password},
                                                   {"timeout", setup->timeout}};
        // at() throws for an unknown name, so a misspelt data row fails instead of yielding a null
        // box.
        return boxes.at(value);
    }

    // The window's ways to its end: the Connection menu, the tray menu, and the close from code that the
    // desktop session's end and SIGTERM make.
    void endTheWindow(const QString &road)
    {
        // Any road other than the two menu names, "session end" included, goes to close() from
        // code; that close event is not spontaneous, unlike the close-box tests.
        if (road == "Connection Exit")
            m_form->mnuExit->trigger();
        else if (road == "tray Exit")
            m_form->trayIcon().mExit->trigger();
        else
            m_form->close();
    }

    // A first run: logged out, the logon tab usable.
    void loadLoggedOut()
    {
        // With firstrun at 1 the load never calls Connect; aFirstRunLoadsWithoutLogin shows only
        // Disconnect() reaching the component.
        setGlobal(QStringLiteral("[firstrun] = 1, [UniqueID] = 'FAKE-000001'"));
        m_form->Form_Load();
    }

    // The user types into a ring row's extension box and stays in it.
    void typeExtension(int row, const QString &typed)
    {
        QLineEdit *box = m_form->mainTab->Text1[row];
        // The row's Ext box is ticked so that the row counts as in use when the window goes.
        m_form->mainTab->Ext[row]->setChecked(true);
        box->setFocus();
        // Focus must really land in the box, because the tests count on the edit still being in
        // focus (not yet left) when the window ends; if it fails, QCOMPARE returns from this
        // helper and the test is already marked failed.
        QCOMPARE(m_form->focusWidget(), box);
        box->selectAll();
        // Select-all and Delete clear the old text by keystrokes, so an empty typed value leaves
        // the box empty, as aRefusedExtensionShowsItsBoxAsTheWindowGoes uses.
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, typed);
    }

private slots:
    void initTestCase()
    {
        // Every CallControlForm built during the run, including the one built with
        // ToolWindowMakers, gets its own FakeCallControl from this maker.
        CallControlFactory::setMaker([] { return std::make_unique<FakeCallControl>(); });
        // With a tray present, a load hides the window into the tray unless Open_Full is stored;
        // withoutATrayTheWindowShowsAndTheCloseBoxMinimises switches the tray off for its own run.
        TrayIcon::setPresent(true);
    }

    void cleanupTestCase()
    {
        // Both overrides go back to their empty defaults once all tests have run.
        CallControlFactory::setMaker({});
        TrayIcon::setPresent(std::nullopt);
    }

    void init()
    {
        m_database = std::make_unique<TempSettingsDatabase>();
        // If the temporary database could not be made, init fails with the database's own error
        // text.
        QVERIFY2(m_database->isValid(), qPrintable(m_database->errorString()));
        m_windows = std::make_unique<RecordedWindows>();
        // Both stores are cleared before the form is built, so neither its constructor nor its
        // load sees values left by an earlier test.
        userStore()->clear();
        UserSettings::open(UserSettings::LogonPasswordApplication)->clear();
        // The form is built last, after the database and stores it reads are ready.
        m_form = std::make_unique<CallControlForm>();
    }

    void cleanup()
    {
        // The teardown runs in reverse of init: the form goes first, while the recorder and
        // database it used still exist.
        m_form.reset();
        m_windows.reset();
        m_database.reset();
    }

    // ---- Load

    void aFirstRunLoadsWithoutLogin()
    {
        setGlobal(QStringLiteral("[firstrun] = 1, [UniqueID] = 'FAKE-000001'"));

        m_form->Form_Load();

        QCOMPARE(m_windows->loadingMessages(), (QStringList{"Basic inishizils", "Major Settings", "Connecting to PBX",
                                                            "NOT Connected This is the First Time"}));
        // A first run sends the component only a Disconnect() and never a Connect.
        QCOMPARE(pbx().operations(), QStringList{"Disconnect()"});
        QCOMPARE(m_form->mainTab->lblConnState->text(), QStringLiteral("Disconnected."));
        QVERIFY(m_form->mnuConnect->isEnabled());
        QVERIFY(!m_form->mnuDisconnect->isEnabled());
        QVERIFY(m_form->isTabAvailable(CallControlForm::Setup));
        // With a tray present and no Open_Full, the load leaves the window hidden.
        QVERIFY(!m_form->isVisible());
        // A first run shows no boxes at all; the logon tab is simply left usable.
        QCOMPARE(prompter().texts(), QStringList());
    }

    void aLaterRunLogsInAtLoad_data()
    {
        QTest::addColumn<bool>("connects");
        QTest::addColumn<QString>("lastStatus");
        QTest::addColumn<QStringList>("boxes");
        // A reached PBX ends the loading messages with "Connected" and shows no box; a refused
        // login ends them with "Connection Failed" and shows one box.
        QTest::newRow("PBX reached") << true << "Connected" << QStringList();
        QTest::newRow("login refused") << false << "Connection Failed"
                                       << QStringList{
                                              "Please check connection details are correct for the PBX CONNECTION !!"};
    }

    void aLaterRunLogsInAtLoad()
    {
        QFETCH(bool, connects);
        QFETCH(QString, lastStatus);
        QFETCH(QStringList, boxes);
        setUpLaterRun();
        // This decides what the fake's Connect returns for this load.
        pbx().setConnectResult(connects);

        m_form->Form_Load();

        QCOMPARE(m_windows->loadingMessages(),
                 (QStringList{"Basic inishizils", "Major Settings", "Connecting to PBX", lastStatus}));
        QCOMPARE(prompter().texts(), boxes);
        // Contains is used because the log holds other operations besides the Connect.
        QVERIFY(pbx().operations().contains("Connect(pbx.example, 5070, 10, admin)"));
        QCOMPARE(m_form->setupTab->ServerAddress->text(), QStringLiteral("pbx.example"));
        QCOMPARE(m_form->setupTab->Username->text(), QStringLiteral("admin"));
        QCOMPARE(m_form->mainTab->lblConnState->text(),
                 connects ? QStringLiteral("Connected") : QStringLiteral("Disconnected."));
        // The menus and the Setup tab move opposite to the connection: once connected, Disconnect
        // is enabled, while Connect, Settings and the Setup tab are gone.
        QCOMPARE(m_form->mnuDisconnect->isEnabled(), connects);
        QCOMPARE(m_form->mnuConnect->isEnabled(), !connects);
        QCOMPARE(m_form->mnuSettings->isEnabled(), !connects);
        QCOMPARE(m_form->isTabAvailable(CallControlForm::Setup), !connects);
        // isEnabledTo checks the button's enabled chain up to the tab only, which still works
        // while the window is hidden.
        QCOMPARE(m_form->makeCallTab->btnIncomingOff->isEnabledTo(m_form->makeCallTab), connects);
        // A failed login shows the logon tab; the load's own edits of the logon boxes stay marked then.
        QCOMPARE(m_form->TabMenu->currentIndex(), connects ? 0 : int(CallControlForm::Setup));
        QCOMPARE(logon().SettingsChanged, !connects);
        QVERIFY(!m_form->isVisible());
    }

    void aLoadMissingALogonValueLeavesTheWindowLoggedOut_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        // Each of the five values is tried empty; port is also tried at 0 and at 65536, just
        // outside 1..65535. All of these are treated alike as missing.
        QTest::newRow("no server") << "server"
                                   << ""
                                   << "pbx.example";
        QTest::newRow("no port") << "port"
                                 << ""
                                 << "5070";
        QTest::newRow("port 0") << "port"
                                << "0"
                                << "5070";
        QTest::newRow("port past 65535") << "port"
                                         << "65536"
                                         << "5070";
        QTest::newRow("no user") << "username"
                                 << ""
                                 << "admin";
        QTest::newRow("no password") << "password"
                                     << ""
                                     << "secret";
        QTest::newRow("no time-out") << "timeout"
                                     << ""
                                     << "10";
    }

    void aLoadMissingALogonValueLeavesTheWindowLoggedOut()
    {
        QFETCH(QString, value);
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        setUpLaterRun();
        PbxLogon &pbxLogon = AppContext::instance().Pbx;
        // The map holds pointers into the global Pbx logon, so writing through one changes the
        // value the load reads; only the named value is overwritten.
        const std::map<QString, QString *> values{{"server", &pbxLogon.server},
                                                  {"port", &pbxLogon.port},
                                                  {"username", &pbxLogon.username},
                                                  {"password", &pbxLogon.password},
                                                  {"timeout", &pbxLogon.timeout}};
        *values.at(value) = stored;

        m_form->Form_Load();

        QCOMPARE(prompter().texts(), QStringList{"Please Setup Correct Details For the PBX CONNECTION !!"});
        // The log is filtered to Connect entries, and empty means no login was tried with the
        // incomplete details.
        QCOMPARE(pbx().operations({"Connect"}), QStringList());
        QVERIFY(m_form->mnuConnect->isEnabled());
        QVERIFY(m_form->mnuSettings->isEnabled());
        QVERIFY(!m_form->mnuDisconnect->isEnabled());
        QVERIFY(m_form->isTabAvailable(CallControlForm::Setup));
        QCOMPARE(m_form->TabMenu->currentIndex(), int(CallControlForm::Setup));

        // Only the missing value is typed; the other four boxes already hold what the load copied
        // in from AppContext, so the click logs in with all five.
        logonBox(value)->setText(typed);
        m_form->setupTab->btnConnect->click();

        QVERIFY(logon().LoggedIn);
        QVERIFY(pbx().operations().contains("Connect(pbx.example, 5070, 10, admin)"));
        // After the login the Setup tab is removed and the main tab is selected, the reverse of
        // the menu states asserted before the click.
        QVERIFY(!m_form->isTabAvailable(CallControlForm::Setup));
        QCOMPARE(m_form->TabMenu->currentIndex(), int(CallControlForm::MainTabIndex));
        QVERIFY(!m_form->mnuConnect->isEnabled());
        QVERIFY(!m_form->mnuSettings->isEnabled());
        QVERIFY(m_form->mnuDisconnect->isEnabled());
    }

    void noStoredPbxIdShowsTheFirmwareNotice()
    {
        setUpLaterRun();
        // This stored id makes the load raise the firmware notice before anything else.
        setGlobal(QStringLiteral("[UniqueID] = '(false)'"));

        m_form->Form_Load();

        // The notice is the first box shown; later boxes come from the login that carries on after
        // it.
        QVERIFY(!prompter().shown().isEmpty());
        const ScriptedPrompter::Shown &notice = prompter().shown().first();
        QCOMPARE(notice.title, QStringLiteral("Version Upgrade Notice"));
        QCOMPARE(notice.icon, Prompt::Icon::Critical);
        QCOMPARE(notice.text,
                 QStringLiteral("To run this software on The Tessik \rYou Need The Minumin Firmware Version!   \r\r"
                                "\tTessik2x   = 4.1.40\r\tTessik4x   = 4.1.40\r\tTessik16x = 4.1.40\r"
                                "\tTessik6L    = 4.1.36"));
        // Along with the notice, the load disables ChkSecure and shows lbltooltext.
        QVERIFY(!m_form->setupTab->ChkSecure->isEnabled());
        QVERIFY(!m_form->setupTab->lbltooltext->isHidden());
        // The login went on and stored the PBX's id.
        QCOMPARE(prompter().texts().last(), QStringLiteral("Your PBX system id has changed "));
    }

    void perUserValuesAndStoredSettingsReachTheControls()
    {
        setUpLaterRun();
        // DTMFLength reaches the SETUP tab's DtmfCt box, and Opt1 ticks chkOptions[1] and makes
        // the DTMF tab available.
        setGlobal(QStringLiteral("[DTMFLength] = '4', [Opt1] = 1"));
        // Rows with ID below 2 get extension 21 and are selected; these are the rows behind Ext[0]
        // and Ext[1].
        CommonDB::RunSql(QStringLiteral("Update [RingExt] set [Ext] = '21', [ExtSelect] = 1 where [ID] < 2;"));
        const auto store = userStore();
        // Per-user keys take the form "group/key", for example "Call1/Caller" for the first call
        // panel's Caller box.
        store->setValue("Call1/Caller", "0299");
        store->setValue("Call2/PlayCount", "3");
        store->setValue("IncomingCallHandling/Extension", "14");
        store->setValue("Master/tcplog", "1");
        store->setValue("ext/gCount", "5");
        store->sync();

        m_form->Form_Load();

        QCOMPARE(m_form->makeCallTab->call(1).Caller->text(), QStringLiteral("0299"));
        QCOMPARE(m_form->makeCallTab->call(1).Callee->text(), QStringLiteral("pbx:11")); // not stored: kept
        QCOMPARE(m_form->makeCallTab->call(2).Count->text(), QStringLiteral("3"));
        // The stored IncomingCallHandling extension fills extName and is also sent to the
        // component, as checked below.
        QCOMPARE(m_form->makeCallTab->extName->text(), QStringLiteral("14"));
        QVERIFY(m_form->masterTab->TCP_log->isChecked());
        QVERIFY(m_form->mainTab->Ext[0]->isChecked() && m_form->mainTab->Ext[1]->isChecked());
        // The stored count wins over the two ticked rows.
        QCOMPARE(m_form->handling().engine().ringRows().gCount(), QStringLiteral("5"));
        QCOMPARE(m_form->setupTab->DtmfCt->text(), QStringLiteral("4"));
        QVERIFY(m_form->setupTab->chkOptions[1]->isChecked());
        QVERIFY(m_form->isTabAvailable(CallControlForm::Dtmf));
        QVERIFY(pbx().operations().contains("SetIncomingCallHandling(14, true)"));
        // Two subscriptions for 21 are made, one for each of the two ring rows updated above.
        QCOMPARE(pbx().operations({"SubscribeDialogs"}), (QStringList{"SubscribeDialogs(21)", "SubscribeDialogs(21)"}));
    }

    void passwordLogonAsksAtLoadOnlyWithoutAStoredPassword_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("boxes");
        // An empty stored value makes the load ask for a new password, while a stored hash is
        // accepted without any box.
        QTest::newRow("none stored") << "" << QStringList{"Please Enter Logon password you whant to use"};
        QTest::newRow("stored") << PasswordHash::make("lock") << QStringList();
    }

    void passwordLogonAsksAtLoadOnlyWithoutAStoredPassword()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, boxes);
        setUpLaterRun();
        setGlobal(QStringLiteral("[Opt3] = 1"));
        UserSettings::open(UserSettings::LogonPasswordApplication)->setValue(UserSettings::LogonPasswordKey, stored);

        m_form->Form_Load();

        QCOMPARE(prompter().texts(), boxes);
        // The Opt3 setting shows up as the ticked chkOptions[3].
        QVERIFY(m_form->setupTab->chkOptions[3]->isChecked());
    }

    void openFullShowsTheWindowAtLoad()
    {
        setUpLaterRun();
        // Open_Full at "1" makes the load show the window even though a tray is present.
        userStore()->setValue("Master/Open_Full", "1");

        m_form->Form_Load();

        QVERIFY(m_form->isVisible());
    }

    // ---- Login and logout from the menus

    void logoutTouchesIdleTestPanelsBeforeDisablingThem()
    {
        setUpLaterRun();
        m_form->Form_Load();
        TestCallPanel &panels = m_form->handling().engine().testPanel();
        // Giving panel 2 a call id lets the test watch it go back to empty after the logout.
        panels.update(TestCallPanel::Second, [](TestCall &call) { call.lblCallID = QStringLiteral("102"); });
        // One entry is recorded for each change of panel 2, so the order of its updates can be
        // seen.
        QStringList createButtons; // panel 2's Create button as each change shows it
        connect(&panels, &TestCallPanel::changed, this, [&](int panel) {
            if (panel == TestCallPanel::Second)
                createButtons.append(
                    m_form->makeCallTab->call(2).btnCreateCall->isEnabledTo(m_form->makeCallTab) ? "on" : "off");
        });

        // The Disconnect menu logs out, and the checks below show that the idle panel's update
        // reaches it before the controls are disabled.
        m_form->mnuDisconnect->trigger();

        QCOMPARE(pbx().operations().last(), QStringLiteral("Disconnect()"));
        // The Closed state for the empty id reaches the idle panel first, then the disconnection.
        QCOMPARE(createButtons, (QStringList{"on", "off"}));
        QCOMPARE(m_form->makeCallTab->call(2).lblCallID->text(), QString());
        QCOMPARE(m_form->makeCallTab->call(2).lblCallState->text(), QString());
        QCOMPARE(m_form->mainTab->lblConnState->text(), QStringLiteral("Disconnected."));
        QVERIFY(m_form->mnuConnect->isEnabled());
    }

    void settingsMenuSelectsTheLogonTab()
    {
        // Only firstrun is set here, so the load stays logged out and the Settings menu stays
        // enabled.
        setGlobal(QStringLiteral("[firstrun] = 1"));
        m_form->Form_Load();

        m_form->mnuSettings->trigger();

        QCOMPARE(m_form->TabMenu->currentIndex(), int(CallControlForm::Setup));
    }

    // The tab strip would show the next available tab (DTMF here) without entering it.
    void aLoginFromTheSetupTabShowsTheMainTab()
    {
        // Opt1 makes the DTMF tab available; the load then leaves the window logged out.
        setGlobal(QStringLiteral("[Opt1] = 1"));
        loadLoggedOut();
        m_form->mnuSettings->trigger();
        for (const auto &[value, text] : {std::pair{"server", "pbx.example"},
                                          {"port", "5070"},
                                          {"username", "admin"},
                                          {"password", "secret"},
                                          {"timeout", "10"}})
            logonBox(value)->setText(text);
        // The DTMF table is changed only after the load, so the single row below can only come
        // from a read made when the tab is entered.
        CommonDB::RunSql("Delete * from [DTMF];");
        CommonDB::RunSql("Insert Into [DTMF] ([id], [DTMF], [FunctionId], [Var]) Values (7, '12', 2, '21');");

        // The click logs in with the five values typed into the logon boxes.
        m_form->setupTab->btnConnect->click();

        QVERIFY(logon().LoggedIn);
        QCOMPARE(m_form->TabMenu->currentIndex(), int(CallControlForm::MainTabIndex));
        // The next move is the user's own: the DTMF tab reads its rows as it is entered.
        m_form->TabMenu->setCurrentIndex(CallControlForm::Dtmf);
        // One row means the tab read the table on entry, not at load.
        QCOMPARE(m_form->dtmfTab->dtmfGrid->model()->rowCount(), 1);
    }

    void theWindowMayGoWhileTheLoginRefusalIsUp()
    {
        setGlobal(QStringLiteral("[firstrun] = 1, [UniqueID] = 'FAKE-000001'"));
        m_form->Form_Load();
        // The server and port go into the logon state directly, while user, password and time-out
        // go into the boxes; the Connect menu's login attempt uses them together.
        AppContext::instance().Logon.LoginServer = QStringLiteral("pbx.example");
        AppContext::instance().Logon.LoginPort = QStringLiteral("5070");
        m_form->setupTab->Username->setText("admin");
        m_form->setupTab->Password->setText("secret");
        m_form->setupTab->timeout->setText("10");
        pbx().setConnectResult(false);
        prompter().setNestedLoop(50);
        QPointer<CallControlForm> form = m_form.get();
        // The callback runs while the refusal box is up in its nested loop. Releasing m_form means
        // the unique_ptr will not delete the form again, and closing the boxes lets the menu's
        // handler return.
        prompter().whileNextBoxIsUp([this] {
            m_form.release()->deleteLater();
            prompter().closeBoxes();
        });

        // The form is reached through the QPointer here, because m_form is null by the time the
        // handler returns.
        form->mnuConnect->trigger();
        // QTRY_VERIFY keeps the event loop running until deleteLater has destroyed the form and
        // the QPointer goes null.
        QTRY_VERIFY(!form);

        QCOMPARE(prompter().texts(),
                 QStringList{"Please check connection details are correct for the PBX CONNECTION !!"});
    }

    // ---- Exit, close box and unload

    void exitIsRefusedWhileCallsAreHeld()
    {
        setUpLaterRun();
        m_form->Form_Load();
        QSignalSpy unloaded(m_form.get(), &CallControlForm::unloaded);
        // One arrived call is enough to make the exit refuse.
        pbx().arrive(QStringLiteral("201"), QStringLiteral("0400111222"));

        m_form->mnuExit->trigger();

        QCOMPARE(prompter().texts(), QStringList{"All calls need to be disconnected befor disconnection from the PBX"});
        QCOMPARE(prompter().shown().last().title, QStringLiteral("Active Calls In Queue!"));
        // The refused exit emits no unloaded signal, and with no Call1/Caller written it has saved
        // no per-user values either.
        QCOMPARE(unloaded.size(), 0);
        QVERIFY(!userStore()->contains("Call1/Caller"));
    }

    void theCloseBoxOnlyHides()
    {
        setUpLaterRun();
        m_form->Form_Load();
        m_form->show();
        // The window must be exposed before the close event is delivered, so that the hide is
        // observable.
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QSignalSpy unloaded(m_form.get(), &CallControlForm::unloaded);

        // The window system's close box: a spontaneous close event.
        QCloseEvent closeBox;
        // Marking the event spontaneous makes the form treat it as coming from the window system
        // rather than from close() in code.
        QSpontaneKeyEvent::setSpontaneous(&closeBox);
        QApplication::instance()->notify(m_form.get(), &closeBox);

        // The close box only hides the window into the tray: there is no unload and no per-user
        // write.
        QVERIFY(!m_form->isVisible());
        QCOMPARE(unloaded.size(), 0);
        QVERIFY(!userStore()->contains("Call1/Caller"));
    }

    void exitUnloadsAndWritesThePerUserValues()
    {
        setUpLaterRun();
        m_form->Form_Load();
        // Only some fields are edited; Callee, DisplayName, PlayFile and PlayCount of call 1 keep
        // the values the form already held, and are written as such.
        m_form->makeCallTab->call(1).Caller->setText("0299");
        m_form->makeCallTab->call(2).cmbFileName->setCurrentText("goodbye.wav");
        m_form->makeCallTab->extName->setText("14");
        m_form->handling().engine().ringRows().setGCount("3");
        // After one AddWave, both wave counts are written as "1", and Wave_list/file1 holds
        // hello.wav.
        m_form->handling().engine().waves().AddWave("hello.wav");
        m_form->handling().engine().steps().setStep(0, "hello.wav");
        m_form->setupTab->chkOptions[2]->setChecked(true);
        QSignalSpy unloaded(m_form.get(), &CallControlForm::unloaded);

        m_form->mnuExit->trigger();

        // The exit unloads exactly once, and the values below are read from a new store opened
        // after the unload.
        QCOMPARE(unloaded.size(), 1);
        const auto store = userStore();
        const QStringList keys{"Call1/Caller",
                               "Call1/Callee",
                               "Call1/DisplayName",
                               "Call1/PlayFile",
                               "Call1/PlayCount",
                               "Call2/PlayFile",
                               "IncomingCallHandling/Extension",
                               "ext/gCount",
                               "wave_count/wave_count",
                               "wave_count/wave_count2",
                               "Wave_list/file1",
                               "Wave_list/combo10",
                               "Settings/TCPIP",
                               "Settings/debug"};
        QStringList values;
        for (const QString &key : keys)
            values.append(store->value(key).toString());
        QCOMPARE(values, (QStringList{"0299", "pbx:11", "Test call", "welcome.wav", "1", "goodbye.wav", "14", "3", "1",
                                      "1", "hello.wav", "hello.wav", "0", "1"}));
    }

    void editsNotYetLeftAreKeptAsTheWindowGoes_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("road");
        // Every edit is crossed with every road, giving six rows named like "logon details, tray
        // Exit".
        for (const char *edit : {"logon details", "ring-row extension"})
            for (const char *road : {"Connection Exit", "tray Exit", "session end"})
                QTest::addRow("%s, %s", edit, road) << edit << road;
    }

    void editsNotYetLeftAreKeptAsTheWindowGoes()
    {
        QFETCH(QString, edit);
        QFETCH(QString, road);
        loadLoggedOut();
        QSignalSpy unloaded(m_form.get(), &CallControlForm::unloaded);
        if (edit == "logon details") {
            m_form->mnuSettings->trigger();
            // Username is filled by key clicks so that it is a real edit in focus, while
            // ServerAddress is set directly; the exit must store both in Global Settings.
            QTest::keyClicks(m_form->setupTab->Username, "typed");
            m_form->setupTab->ServerAddress->setText("typed.example");
        } else {
            typeExtension(4, "34");
        }

        // The edits are never left before the window goes, so their saving depends on the end path
        // itself.
        endTheWindow(road);

        QCOMPARE(unloaded.size(), 1);
        // No road shows a box for these valid edits.
        QCOMPARE(prompter().texts(), QStringList());
        if (edit == "logon details") {
            QCOMPARE(globalSetting("Server"), QStringLiteral("typed.example"));
            QCOMPARE(globalSetting("Username"), QStringLiteral("typed"));
        } else {
            QCOMPARE(storedExtension(4), QStringLiteral("34"));
        }
    }

    // A refused extension shows its box while the window goes; events go on meanwhile, and the window may
    // even be deleted under it.
    void aRefusedExtensionShowsItsBoxAsTheWindowGoes_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("window kept") << false;
        QTest::newRow("window deleted") << true;
    }

    void aRefusedExtensionShowsItsBoxAsTheWindowGoes()
    {
        QFETCH(bool, deleted);
        loadLoggedOut();
        // Row 4 starts with 23 both stored and shown, and then the typing empties the box, so the
        // exit meets an empty extension.
        CommonDB::RunSql("Update [RingExt] set [Ext] = '23' where [ID] = 4;");
        m_form->mainTab->Text1[4]->setText("23");
        typeExtension(4, QString());
        QSignalSpy unloaded(m_form.get(), &CallControlForm::unloaded);
        QPointer<CallControlForm> form = m_form.get();
        prompter().setNestedLoop(50);
        // While the refusal box is up, the fake reports call 999 as Closed. The callback then
        // deletes the form or requests its close, and closes the boxes so the exit can return.
        prompter().whileNextBoxIsUp([&] {
            pbx().state("999", CallControl::Closed);
            if (deleted)
                m_form.release()->deleteLater();
            else
                form->close(); // an end request meanwhile, as SIGTERM makes
            prompter().closeBoxes();
        });

        form->mnuExit->trigger();

        // QTRY_COMPARE spins the event loop until the form's fate matches the row: gone only when
        // it was deleted.
        QTRY_COMPARE(form.isNull(), deleted);
        QCOMPARE(prompter().texts(), QStringList{"Please Input extension"});
        // The refused empty extension is not stored, so row 4 keeps 23.
        QCOMPARE(storedExtension(4), QStringLiteral("23"));
        if (!deleted)
            QCOMPARE(unloaded.size(), 1);
    }

    void withoutATrayTheWindowShowsAndTheCloseBoxMinimises()
    {
        // With no tray, the load shows the window and the close box has nowhere to hide it.
        TrayIcon::setPresent(false);
        setUpLaterRun();
        m_form->Form_Load();
        QVERIFY(m_form->isVisible());
        QSignalSpy unloaded(m_form.get(), &CallControlForm::unloaded);

        QCloseEvent closeBox;
        QSpontaneKeyEvent::setSpontaneous(&closeBox);
        QApplication::instance()->notify(m_form.get(), &closeBox);
        // The tray flag is restored before any check, so a failing check still leaves the tray
        // present for the tests that follow.
        TrayIcon::setPresent(true);

        QVERIFY(m_form->isVisible());
        // The close box minimises instead of hiding, and still no unload happens.
        QVERIFY(m_form->isMinimized());
        QCOMPARE(unloaded.size(), 0);
    }

    // ---- Tray icon and lock

    void theTrayIconCarriesItsMenuAndOnlyADoubleClickRestores()
    {
        setUpLaterRun();
        m_form->Form_Load();
        TrayIcon &tray = m_form->trayIcon();
        QVERIFY(tray.isShown());
        QCOMPARE(tray.mTray->title(), QStringLiteral("Tray"));
        QStringList entries;
        for (QAction *action : tray.mTray->actions())
            entries.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        // Separators are recorded as "-", so the expected list shows the order of the entries and
        // the separators between them.
        QCOMPARE(entries, (QStringList{"&Main", "-", "&Update", "-", "E&xit"}));

        // Neither a single click nor a context request shows the window.
        tray.iconActivated(QSystemTrayIcon::Trigger);
        tray.iconActivated(QSystemTrayIcon::Context);
        QVERIFY(!m_form->isVisible());

        m_form->showMinimized();
        // Only a double click restores the window, and it clears the minimised state as well.
        tray.iconActivated(QSystemTrayIcon::DoubleClick);
        QVERIFY(m_form->isVisible());
        QVERIFY(!m_form->isMinimized());
    }

    void closeTrayRemovesTheIconOfTheLoadedWindow()
    {
        setUpLaterRun();
        m_form->Form_Load();

        m_form->CloseTray();
        // The second call finds the icon already removed.
        m_form->CloseTray();

        QVERIFY(!m_form->trayIcon().isShown());
    }

    void trayLock_data()
    {
        QTest::addColumn<bool>("lockOn");
        QTest::addColumn<QString>("stored");               // the password as typed when it was set
        QTest::addColumn<std::optional<QString>>("entry"); // nothing: the box is cancelled
        QTest::addColumn<bool>("opens");
        // When the lock is off, the tray's Main opens the window without any box, whatever is
        // queued.
        QTest::newRow("lock off") << false << "secret" << std::optional<QString>() << true;
        QTest::newRow("right entry") << true << "secret" << std::optional<QString>("secret") << true;
        QTest::newRow("wrong entry") << true << "secret" << std::optional<QString>("Secret") << false;
        QTest::newRow("cancelled") << true << "secret" << std::optional<QString>() << false;
        QTest::newRow("none held, empty entry") << true << "" << std::optional<QString>("") << true;
    }

    void trayLock()
    {
        QFETCH(bool, lockOn);
        QFETCH(QString, stored);
        QFETCH(std::optional<QString>, entry);
        QFETCH(bool, opens);
        setUpLaterRun();
        setGlobal(QStringLiteral("[Opt3] = %1").arg(lockOn ? 1 : 0));
        UserSettings::open(UserSettings::LogonPasswordApplication)
            ->setValue(UserSettings::LogonPasswordKey, PasswordHash::make(stored));
        if (lockOn && stored.isEmpty())
            prompter().queueInput(QString()); // the load asks for a password; none is given
        m_form->Form_Load();
        // Clearing the prompter drops the load's boxes, so only those from the tray's Main are
        // compared.
        prompter().clear();
        prompter().queueInput(entry);

        m_form->trayIcon().mMain->trigger();

        QCOMPARE(m_form->isVisible(), opens);
        QStringList expected;
        // The expected boxes follow the row: a lock asks "Enter Password:", and a refused entry
        // adds "Password incorrect"; for example, "wrong entry" expects both.
        if (lockOn)
            expected.append("Enter Password:");
        if (!opens)
            expected.append("Password incorrect");
        QCOMPARE(prompter().texts(), expected);
        const QStringList log = m_database->folder.generalLogTexts();
        // The general log records the refusal only when the window stays shut.
        QCOMPARE(log.contains(QStringLiteral("Password incorrect.")), !opens);
        if (entry && !entry->isEmpty())
            QVERIFY(!log.join('\n').contains(*entry));
    }

    void trayExitAsksThenRefusesWhileCallsAreHeld()
    {
        setUpLaterRun();
        lockTheTray(QStringLiteral("secret"));
        m_form->Form_Load();
        pbx().arrive(QStringLiteral("201"), QStringLiteral("0400111222"));
        QSignalSpy unloaded(m_form.get(), &CallControlForm::unloaded);
        // The correct password is queued, so the lock passes and the refusal that follows comes
        // from the held call.
        prompter().queueInput(QStringLiteral("secret"));

        m_form->trayIcon().mExit->trigger();

        QCOMPARE(
            prompter().texts(),
            (QStringList{"Enter Password:", "All calls need to be disconnected befor disconnection from the PBX"}));
        QCOMPARE(unloaded.size(), 0);
        // The refused tray exit leaves the icon in place.
        QVERIFY(m_form->trayIcon().isShown());
    }

    void trayExitUnloadsAndRemovesTheIcon()
    {
        setUpLaterRun();
        m_form->Form_Load();
        QSignalSpy unloaded(m_form.get(), &CallControlForm::unloaded);

        m_form->trayIcon().mExit->trigger();

        QCOMPARE(unloaded.size(), 1);
        // A tray exit with no held calls unloads once and removes the icon.
        QVERIFY(!m_form->trayIcon().isShown());
    }

    void theWindowMayGoWhileTheTrayLockAsks()
    {
        setUpLaterRun();
        lockTheTray(QStringLiteral("secret"));
        m_form->Form_Load();
        prompter().queueInput(QStringLiteral("secret"));
        prompter().setNestedLoop(50);
        prompter().whileNextBoxIsUp([this] {
            // Here the form is destroyed at once instead of through deleteLater, while its own
            // password box is still up.
            m_form.reset();
            prompter().closeBoxes();
        });

        // The action is fetched before the trigger, because m_form is null once the callback has
        // run.
        QAction *main = m_form->trayIcon().mMain;
        main->trigger();

        QVERIFY(!m_form);
    }

    // ---- Master utilities

    void masterUtilities_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("opens");
        // The entry is compared with case sensitivity, and an empty entry is refused.
        QTest::newRow("right") << "lumv" << true;
        QTest::newRow("other case") << "LUMV" << false;
        QTest::newRow("empty") << "" << false;
    }

    void masterUtilities()
    {
        QFETCH(QString, entry);
        QFETCH(bool, opens);
        prompter().queueInput(entry);
        // There is no Form_Load here; the Setup tab is made available directly so that its Master
        // button can be used.
        m_form->setTabAvailable(CallControlForm::Setup, true);

        m_form->setupTab->Master->click();

        QCOMPARE(m_form->isTabAvailable(CallControlForm::MasterUtilities), opens);
        QCOMPARE(m_form->TabMenu->currentIndex(), 0); // made available, not selected
        QCOMPARE(prompter().texts(),
                 opens ? QStringList{"Enter Password:"} : (QStringList{"Enter Password:", "Password incorrect"}));
        if (!opens) {
            QCOMPARE(prompter().shown().last().title, QStringLiteral("Password Error"));
            // A refusal writes exactly one line to the general log.
            QCOMPARE(m_database->folder.generalLogTexts(), QStringList{"Password incorrect."});
        }
    }

    // ---- Help menu and labels

    void oneAboutWindowShowsTheStoredPbxValues()
    {
        setUpLaterRun();
        // The stored version carries surrounding spaces, and the About window shows it trimmed.
        setGlobal(QStringLiteral("[SoftVersion] = ' 4.1.36 '"));
        m_form->Form_Load();

        m_form->MnuAbout->trigger();
        // The second trigger reuses the About window the first one made, so only one frmAbout
        // child exists.
        m_form->MnuAbout->trigger();

        const QList<frmAbout *> windows = m_form->findChildren<frmAbout *>();
        QCOMPARE(windows.size(), 1);
        QVERIFY(windows[0]->isVisible());
        QCOMPARE(windows[0]->findChild<QLabel *>("LblFwareVer")->text(), QStringLiteral("4.1.36"));
        QCOMPARE(windows[0]->findChild<QLabel *>("LblUniqueID")->text(), QStringLiteral("FAKE-000001"));
    }

    void helpWindowsComeFromTheMakersOneAtATime()
    {
        int mails = 0;
        std::function<void()> closeTray, writeSettings;
        // The first maker counts its calls. The second keeps the close-tray and write-settings
        // callbacks the form hands it, so the test can call them itself.
        ToolWindowMakers tools{[&mails] {
                                   ++mails;
                                   return new QWidget;
                               },
                               [&](std::function<void()> close, std::function<void()> write) {
                                   closeTray = std::move(close);
                                   writeSettings = std::move(write);
                                   return new QWidget;
                               }};
        // This form replaces the one init built, which the assignment destroys.
        m_form = std::make_unique<CallControlForm>(tools);
        setUpLaterRun();
        m_form->Form_Load();

        m_form->Mnutips->trigger();
        m_form->Mnutips->trigger();
        // Two triggers of Mnutips reach the maker once.
        QCOMPARE(mails, 1);

        m_form->trayIcon().mUpdate->trigger();
        QVERIFY(closeTray && writeSettings);
        m_form->makeCallTab->extName->setText("17");
        // The write callback stores the extension the box holds at call time, 17, not the one it
        // held when the callback was handed over.
        writeSettings();
        QCOMPARE(userStore()->value("IncomingCallHandling/Extension").toString(), QStringLiteral("17"));
        closeTray();
        QVERIFY(!m_form->trayIcon().isShown());
    }

    void theUploadLabelOpensThePbxPage()
    {
        // The launcher is shared with AppContext, so its recorded starts stay readable here after
        // the click.
        auto launcher = std::make_shared<RecordingLauncher>();
        AppContext::instance().setLauncher(launcher);
        setUpLaterRun();
        m_form->Form_Load();
        // The window is shown so that the mouse click is delivered to the label.
        m_form->show();
        m_form->setupTab->ServerAddress->setText("192.168.1.20");

        QTest::mouseClick(m_form->audioTab->Label38, Qt::LeftButton);

        QCOMPARE(launcher->starts.size(), 1);
        // The page address is built from the ServerAddress box's current text, not from the stored
        // server.
        QCOMPARE(launcher->starts[0].arguments, QStringList{"http://192.168.1.20/uploadownmessages.cgi"});
    }

    void aDoubleClickOnTheSubscriptionStateClearsTheCdrList()
    {
        setUpLaterRun();
        m_form->Form_Load();
        m_form->show();
        CdrListModel &cdrs = m_form->handling().cdrRecorder().list();
        cdrs.append(CdrRecord());
        cdrs.append(CdrRecord());

        QTest::mouseClick(m_form->makeCallTab->lblCDRSubscrState, Qt::LeftButton);
        // A single click leaves both rows in place.
        QCOMPARE(cdrs.rowCount(), 2);
        QTest::mouseDClick(m_form->makeCallTab->lblCDRSubscrState, Qt::LeftButton);

        // The double click empties the list.
        QCOMPARE(cdrs.rowCount(), 0);
    }
};

// QTEST_MAIN supplies main, which builds the application object and runs every private slot; the
// moc include compiles the meta-object code that Q_OBJECT needs for this class defined in a .cpp.
QTEST_MAIN(WindowLifeTest)
#include "tst_windowlife.moc"
