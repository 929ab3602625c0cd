/*
 * Tests SetupWizard, which takes supplier, customer and logon entries page by page and stores
 * them. Each test gets a fresh TempSettingsDatabase, a RecordingLauncher in AppContext and a
 * FakeCallControl that moves into the wizard, with a raw pointer kept for scripting. The tests
 * check when leaving a page saves it, the supplier file's lines, the customer columns, loading,
 * the login test, the finish check and the restart. Results are read back through DirectDatabase,
 * the supplier file, AppContext's state and the boxes recorded by ScriptedPrompter.
 */
#include "core/common/AppContext.h"
#include "core/startup/SingleInstance.h"
#include "core/startup/SupplierFile.h"
#include "support/DirectDatabase.h"
#include "support/FakeCallControl.h"
#include "support/RecordingLauncher.h"
#include "support/TempSettingsDatabase.h"
#include "tools/wizard/SetupWizard.h"

#include <QCoreApplication>
#include <QtTest>

// Needed so LogonDetails can be a data column of theLoginTest.
Q_DECLARE_METATYPE(LogonDetails)

namespace {

WizardEntries filledEntries()
{
    // Supplier fields in the order of the pointer array in finishRefusesMissingRequiredDetails,
    // with address3 and the web site empty. The customer has 13 columns with 4, 9, 10 and 11
    // empty, and the logon is server, port, user, password and time-out. The empty places match
    // the rows that may stay empty.
    WizardEntries entries;
    entries.supplier = {"Acme Phones",  "1 High St",    "Level 2",           "",
                        "08 1111 2222", "08 3333 4444", "help@acme.example", ""};
    entries.customer = {"Ann",  "Lee",       "Lee's Deli", "5 Low Rd", "", "Subiaco",         "WA",
                        "6008", "Australia", "",           "",         "", "ann@deli.example"};
    entries.dateFormat = "MM/dd/yyyy";
    entries.logon = {"10.0.0.5", "4849", "admin", "secret", "7"};
    return entries;
}

} // namespace

class SetupWizardTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempSettingsDatabase> m_settings;
    std::shared_ptr<RecordingLauncher> m_launcher;
    // Owned by the wizard after the move; valid only while m_wizard lives.
    FakeCallControl *m_component = nullptr;
    std::unique_ptr<SetupWizard> m_wizard;

    ScriptedPrompter &prompter() { return m_settings->folder.prompter(); }
    LogonState &logon() { return AppContext::instance().Logon; }
    QString supplierFile() const { return AppContext::instance().programFile(SupplierFile::FileName); }
    // Opens the database afresh on each call and returns the query's value.
    QVariant stored(const QString &query) { return DirectDatabase(m_settings->folder.databasePath()).value(query); }

private slots:
    void init()
    {
        m_settings = std::make_unique<TempSettingsDatabase>();
        QVERIFY2(m_settings->isValid(), qPrintable(m_settings->errorString()));
        AppContext::instance().LogSource = "STARTUP";
        m_launcher = std::make_shared<RecordingLauncher>();
        AppContext::instance().setLauncher(m_launcher);
        auto component = std::make_unique<FakeCallControl>();
        m_component = component.get();
        m_wizard = std::make_unique<SetupWizard>(std::move(component));
    }

    void cleanup()
    {
        // The wizard goes before the settings database it works on.
        m_wizard.reset();
        m_settings.reset();
    }

    void leavingAPageSavesItOnlyWhenSettingsChanged_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("saved"); // which of supplier, customer, logon reached their store
        QTest::addColumn<bool>("changedAfter");
        // Pages run 0 welcome, 1 supplier, 2 customer, 3 login and 4 finish. Leaving the supplier,
        // customer or login page saves that page only while SettingsChanged is set, and clears the
        // flag. Leaving welcome or finish saves nothing, and entering the supplier page sets the
        // flag.
        QTest::newRow("supplier page left, changed") << true << 1 << 2 << "supplier" << false;
        QTest::newRow("supplier page left, unchanged") << false << 1 << 2 << "" << false;
        QTest::newRow("customer page left, changed") << true << 2 << 3 << "customer" << false;
        QTest::newRow("customer page left, unchanged") << false << 2 << 0 << "" << false;
        QTest::newRow("login page left, changed") << true << 3 << 4 << "logon" << false;
        QTest::newRow("login page left, unchanged") << false << 3 << 4 << "" << false;
        QTest::newRow("welcome page left, changed") << true << 0 << 2 << "" << false;
        QTest::newRow("finish page left, changed") << true << 4 << 2 << "" << false;
        QTest::newRow("entering the supplier page sets the flag") << false << 0 << 1 << "" << true;
        QTest::newRow("customer page left for the supplier page") << true << 2 << 1 << "customer" << true;
    }
    void leavingAPageSavesItOnlyWhenSettingsChanged()
    {
        QFETCH(bool, changed);
        QFETCH(int, left);
        QFETCH(int, shown);
        QFETCH(QString, saved);
        QFETCH(bool, changedAfter);
        logon().SettingsChanged = changed;

        m_wizard->pageChanged(SetupWizard::Page(left), SetupWizard::Page(shown), filledEntries());

        QCOMPARE(QFile::exists(supplierFile()), saved == "supplier");
        QCOMPARE(AppContext::instance().Supplier.name, saved == "supplier" ? "Acme Phones" : "");
        QCOMPARE(stored("SELECT [custbusiness] FROM [info]").toString(), saved == "customer" ? "Lee's Deli" : "");
        // Unsaved values are the defaults: date format dd/MM/yyyy, empty logon columns and a
        // time-out of 10.
        QCOMPARE(stored("SELECT [DF] FROM [Global Settings]").toString(),
                 saved == "customer" ? "MM/dd/yyyy" : "dd/MM/yyyy");
        QCOMPARE(stored("SELECT [Server] || '|' || [Port] || '|' || [Username] || '|' || [Password] || '|' || "
                        "[timeout] FROM [Global Settings]")
                     .toString(),
                 saved == "logon" ? "10.0.0.5|4849|admin|secret|7" : "||||10");
        QCOMPARE(logon().SettingsChanged, changedAfter);
        QVERIFY(prompter().shown().isEmpty());
    }

    void theSupplierFileIsWrittenWholeInItsNineteenLines()
    {
        WizardEntries entries = filledEntries();
        entries.supplier.address3 = "Perth, WA";
        logon().SettingsChanged = true;
        m_wizard->pageChanged(SetupWizard::SupplierPage, SetupWizard::FinishPage, entries);

        QFile file(supplierFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // 19 CRLF lines: each bracketed name, then its value. A value with a comma is quoted, the
        // web site is an empty line, then come two lines of four spaces and the note.
        QCOMPARE(file.readAll(), QByteArray("[NAME]\r\nAcme Phones\r\n[Address1]\r\n1 High St\r\n[Address2]\r\n"
                                            "Level 2\r\n[Address3]\r\n\"Perth, WA\"\r\n[SupportPh]\r\n08 1111 2222\r\n"
                                            "[SalesPh]\r\n08 3333 4444\r\n[Email]\r\nhelp@acme.example\r\n"
                                            "[WebSite]\r\n\r\n    \r\n    \r\nNOTE: Don't use Comma's !!!!\r\n"));
        // Reading strips the quotes again.
        QCOMPARE(SupplierFile::read(supplierFile()).address3, "Perth, WA");
    }

    void theCustomerSaveStoresEveryColumnAndTheDateFormat()
    {
        WizardEntries entries = filledEntries();
        // A value with quotes and SQL text. The row comparison below shows it is stored exactly as
        // given.
        entries.customer[10] = "O'Brien'); drop table [info]; --";
        SetupWizard::saveCustomer(entries.customer, entries.dateFormat);

        QCOMPARE(DirectDatabase(m_settings->folder.databasePath()).rows("SELECT * FROM [info]"),
                 QStringList{entries.customer.join('|')});
        // The saved date format also becomes AppContext's ShortDateFormat.
        QCOMPARE(AppContext::instance().ShortDateFormat, "MM/dd/yyyy");
    }

    void aSupplierFileThatCannotBeWrittenIsReported()
    {
        // A folder at the file's path makes the write fail; one box names the file, and
        // AppContext's supplier is still updated.
        QVERIFY(QDir().mkdir(supplierFile())); // a folder stands where the file goes
        SetupWizard::saveSupplier(filledEntries().supplier);
        QCOMPARE(prompter().shown().size(), 1);
        QVERIFY(prompter().shown().constFirst().text.contains(SupplierFile::FileName));
        QCOMPARE(AppContext::instance().Supplier.name, "Acme Phones");
    }

    void loadingTakesTheStoredValues()
    {
        DirectDatabase(m_settings->folder.databasePath())
            .run({"UPDATE [info] SET [custlast] = 'Lee', [custemail] = 'ann@deli.example'",
                  "UPDATE [Global Settings] SET [Server] = '10.1.1.1', [Port] = NULL"});
        AppContext::instance().Supplier.name = "Read at start";

        // The 13 customer columns come from [info]. A NULL port reads as "0", and the time-out
        // keeps its default "10".
        WizardEntries entries = SetupWizard::loadedEntries();
        QCOMPARE(entries.supplier.name, QString()); // no supplier file in the folder
        QCOMPARE(entries.customer.size(), 13);
        QCOMPARE(entries.customer.at(1), "Lee");
        QCOMPARE(entries.customer.at(12), "ann@deli.example");
        QCOMPARE(entries.logon.server, "10.1.1.1");
        QCOMPARE(entries.logon.port, "0");
        QCOMPARE(entries.logon.timeout, "10");

        // Once a supplier file exists, even an empty one, the name comes from AppContext's
        // supplier rather than from the file.
        QVERIFY(SupplierFile::write(supplierFile(), {}));
        QCOMPARE(SetupWizard::loadedEntries().supplier.name, "Read at start");
    }

    void theLoginTest_data()
    {
        QTest::addColumn<LogonDetails>("details");
        QTest::addColumn<bool>("connects");
        QTest::addColumn<QString>("uniqueId");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("versionOk");
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<QStringList>("boxes");
        // A time-out of "7.5" appears as 8 in Connect.
        const LogonDetails good{"10.0.0.5", "4849", "admin", "secret", "7.5"};
        const QStringList aRun{"Connect(10.0.0.5, 4849, 8, admin)", "GetSystemInfo()", "Disconnect()"};
        const QString incorrect =
            "Login information incorrect !!|Please check connection details are correct for the PBX CONNECTION !!";
        QTest::newRow("login ok") << good << true << "PBX-42" << int(SetupWizard::LoginTest::Outcome::Passed) << true
                                  << aRun << QStringList{};
        // An empty unique id still passes, but versionOk is false and a box asks for a newer PBX
        // version.
        QTest::newRow("login ok, empty id") << good << true << "" << int(SetupWizard::LoginTest::Outcome::Passed)
                                            << false << aRun << QStringList{"| please update PBX To latest Version!"};
        // A refused connect is followed by Disconnect, without GetSystemInfo.
        QTest::newRow("login refused") << good << false << "PBX-42" << int(SetupWizard::LoginTest::Outcome::Failed)
                                       << false << QStringList{"Connect(10.0.0.5, 4849, 8, admin)", "Disconnect()"}
                                       << QStringList{incorrect};
        // An empty time-out stops before any call, with a box about missing details followed by
        // the incorrect-details box.
        QTest::newRow("empty time-out")
            << LogonDetails{"10.0.0.5", "4849", "admin", "secret", ""} << true << "PBX-42"
            << int(SetupWizard::LoginTest::Outcome::NotRun) << false << QStringList{}
            << QStringList{"Login Information Missing|Please Setup Correct Details For the PBX CONNECTION !!",
                           incorrect};
        // A port above 65535 or with a letter fails before Connect, showing only the
        // incorrect-details box.
        QTest::newRow("port beyond 65535")
            << LogonDetails{"10.0.0.5", "70000", "admin", "secret", "7"} << true << "PBX-42"
            << int(SetupWizard::LoginTest::Outcome::Failed) << false << QStringList{} << QStringList{incorrect};
        QTest::newRow("port that is no number")
            << LogonDetails{"10.0.0.5", "48a9", "admin", "secret", "7"} << true << "PBX-42"
            << int(SetupWizard::LoginTest::Outcome::Failed) << false << QStringList{} << QStringList{incorrect};
    }
    void theLoginTest()
    {
        QFETCH(LogonDetails, details);
        QFETCH(bool, connects);
        QFETCH(QString, uniqueId);
        QFETCH(int, outcome);
        QFETCH(bool, versionOk);
        QFETCH(QStringList, operations);
        QFETCH(QStringList, boxes);
        m_component->setConnectResult(connects);
        // The version keeps its trailing space when stored, but the systemInfo text below shows it
        // trimmed.
        m_component->setSystemInfo(uniqueId, "4.1.40 ");
        logon().SettingsChanged = true;

        const SetupWizard::LoginTest test = m_wizard->testLogin(details);

        QCOMPARE(int(test.outcome), outcome);
        QCOMPARE(test.versionOk, versionOk);
        QCOMPARE(m_wizard->TestPassed(), outcome == int(SetupWizard::LoginTest::Outcome::Passed));
        QCOMPARE(m_component->operations(), operations);
        QStringList shown;
        for (const ScriptedPrompter::Shown &box : prompter().shown()) {
            // Every box of the login test carries the critical icon.
            QCOMPARE(box.icon, Prompt::Icon::Critical);
            shown << box.title + '|' + box.text;
        }
        QCOMPARE(shown, boxes);
        // The logon is always saved first, [Secure] left alone.
        QCOMPARE(stored("SELECT [Server] || '|' || [Port] || '|' || [timeout] || '|' || [Secure] FROM "
                        "[Global Settings]")
                     .toString(),
                 details.server + '|' + details.port + '|' + details.timeout + "|0");
        QCOMPARE(logon().LoginServer, details.server);
        QCOMPARE(logon().LoginPort, details.port);

        const bool passed = outcome == int(SetupWizard::LoginTest::Outcome::Passed);
        QCOMPARE(logon().LoggedIn, passed);
        QCOMPARE(stored("SELECT [UniqueID] FROM [Global Settings]").toString(), passed ? uniqueId : "");
        QCOMPARE(stored("SELECT [SoftVersion] FROM [Global Settings]").toString(), passed ? "4.1.40 " : "");
        // The unique id is logged, stored with the version and LoggedIn set only when the test
        // passed.
        QCOMPARE(m_settings->folder.generalLogTexts().contains("System Unique ID Insurted!  " + uniqueId), passed);
        if (passed)
            QCOMPARE(test.systemInfo, "UniqueID: " + uniqueId + "       PBX Software Version: 4.1.40");
    }

    void aFailedTestAfterAPassedOneTakesBackTestPassed()
    {
        const LogonDetails details{"10.0.0.5", "4849", "admin", "secret", "7"};
        // A pass followed by a failure: the failure must clear both TestPassed and LoggedIn.
        QCOMPARE(m_wizard->testLogin(details).outcome, SetupWizard::LoginTest::Outcome::Passed);
        m_component->setConnectResult(false);
        QCOMPARE(m_wizard->testLogin(details).outcome, SetupWizard::LoginTest::Outcome::Failed);
        QVERIFY(!m_wizard->TestPassed());
        QVERIFY(!logon().LoggedIn);
    }

    void finishRefusesMissingRequiredDetails_data()
    {
        QTest::addColumn<QString>("box"); // "Supp" or "Cust" and its index
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal");
        const QString supplier = "Please Fill in all Suppliers information";
        const QString customer = "Please Fill in all Customer information marked with a *";
        // Supplier fields 3 and 7 and customer columns 4, 9, 10 and 11 may stay empty; any other
        // empty one gives its one box. Blanks count as filled.
        for (const int index : {0, 1, 2, 4, 5, 6})
            QTest::addRow("Supp(%d) empty", index) << "Supp" << index << "" << supplier;
        for (const int index : {0, 1, 2, 3, 5, 6, 7, 8, 12})
            QTest::addRow("Cust(%d) empty", index) << "Cust" << index << "" << customer;
        for (const int index : {3, 7})
            QTest::addRow("Supp(%d) may stay empty", index) << "Supp" << index << ""
                                                            << "";
        for (const int index : {4, 9, 10, 11})
            QTest::addRow("Cust(%d) may stay empty", index) << "Cust" << index << ""
                                                            << "";
        QTest::newRow("blanks count as filled") << "Supp" << 0 << "   "
                                                << "";
    }
    void finishRefusesMissingRequiredDetails()
    {
        QFETCH(QString, box);
        QFETCH(int, index);
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        WizardEntries entries = filledEntries();
        if (box == "Cust") {
            entries.customer[index] = text;
        } else {
            // Index i names the i-th supplier field in the order shown, the same indices as the
            // Supp rows.
            QString *values[] = {&entries.supplier.name,         &entries.supplier.address1,
                                 &entries.supplier.address2,     &entries.supplier.address3,
                                 &entries.supplier.supportPhone, &entries.supplier.salesPhone,
                                 &entries.supplier.email,        &entries.supplier.url};
            *values[index] = text;
        }

        QCOMPARE(SetupWizard::finishAllowed(entries), refusal.isEmpty());
        QCOMPARE(prompter().texts(), refusal.isEmpty() ? QStringList{} : QStringList{refusal});
    }

    void theRestartStartsTheProgramAfterGivingUpTheLock()
    {
        // The test takes the single-instance lock first, so restartProgram must give it up.
        QVERIFY(SingleInstance::program().tryAcquire());
        SetupWizard::restartProgram();

        QCOMPARE(m_launcher->starts.size(), 1);
        const RecordingLauncher::Start start = m_launcher->starts.constFirst();
        QCOMPARE(start.program, m_settings->folder.path() + "/orbelo-call-control");
        QCOMPARE(start.arguments, QStringList{});
        // One start of the program file in the settings folder, without arguments, minimized with
        // focus.
        QCOMPARE(start.style, Launcher::WindowStyle::MinimizedFocus);
        // A new SingleInstance for this executable acquiring the lock shows the restart released
        // it.
        SingleInstance successor(QCoreApplication::applicationFilePath());
        QVERIFY(successor.tryAcquire());
    }
};

QTEST_GUILESS_MAIN(SetupWizardTest)
#include "tst_setupwizard.moc"
