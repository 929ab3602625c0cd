/*
 * Backs the setup wizard's pages. loadedEntries fills them from the supplier file, the customer
 * columns and the Global Settings table. pageChanged saves the page being left whenever the shared
 * SettingsChanged flag is set, then clears the flag. testLogin saves the logon details and tries
 * them on the PBX through the owned CallControl component, storing the system's unique ID and
 * software version. finishAllowed checks the required boxes, and restartProgram launches the
 * program anew.
 */
#include "tools/wizard/SetupWizard.h"

#include "core/common/Launcher.h"
#include "core/common/Prompter.h"
#include "core/common/VersionRecord.h"
#include "calls/engine/PbxSession.h"
#include "core/data/CommonDB.h"
#include "core/data/CustomerInfo.h"
#include "core/logs/Log.h"
#include "core/startup/CallControlModule.h"
#include "core/startup/SingleInstance.h"
#include "core/startup/SupplierFile.h"
#include "platform/callcontrol/CallControl.h"

#include <QFile>

namespace {

// Shown after a login that is missing details and after one that fails.
const QString IncorrectText = QStringLiteral("Please check connection details are correct for the PBX CONNECTION !!");
const QString IncorrectTitle = QStringLiteral("Login information incorrect !!");

void critical(const QString &text, const QString &title = QString())
{
    AppContext::instance().prompter().box(text, title, Prompt::Icon::Critical);
}

QString settingsText(const QString &column)
{
    // Reads one column of the Global Settings table as text.
    return CommonDB::DLookup(column, QStringLiteral("Global Settings"), false).toString();
}

// The boxes that Finish wants filled; a text of blanks counts as filled.
bool anyEmpty(const QStringList &texts)
{
    return std::any_of(texts.cbegin(), texts.cend(), [](const QString &text) { return text.isEmpty(); });
}

} // namespace

// The wizard owns the component and uses it for every login test.
SetupWizard::SetupWizard(std::unique_ptr<CallControl> component) : m_component(std::move(component)) {}

SetupWizard::~SetupWizard() = default;

WizardEntries SetupWizard::loadedEntries()
{
    AppContext &context = AppContext::instance();
    WizardEntries entries;
    // Without a supplier file the supplier page starts blank instead of showing the supplier held
    // in memory.
    if (QFile::exists(context.programFile(SupplierFile::FileName)))
        entries.supplier = context.Supplier;
    // Values follow the order of CustomerInfo::Columns, and saveCustomer writes them back by the
    // same index.
    for (const QString &column : CustomerInfo::Columns())
        entries.customer << CustomerInfo::value(column);
    entries.logon = {settingsText(QStringLiteral("Server")), settingsText(QStringLiteral("port")),
                     settingsText(QStringLiteral("Username")), settingsText(QStringLiteral("Password")),
                     settingsText(QStringLiteral("timeout"))};
    return entries;
}

void SetupWizard::entryChanged()
{
    // Any edit marks the settings as changed, so the page is saved when it is left.
    AppContext::instance().Logon.SettingsChanged = true;
}

void SetupWizard::pageChanged(Page previous, Page shown, const WizardEntries &entries)
{
    LogonState &logon = AppContext::instance().Logon;
    // Only the page being left is saved, and only if a change was flagged since the last save.
    if (logon.SettingsChanged) {
        switch (previous) {
        case SupplierPage: saveSupplier(entries.supplier); break;
        case CustomerPage: saveCustomer(entries.customer, entries.dateFormat); break;
        case LoginTestPage: saveLogon(entries.logon); break;
        case WelcomePage:
        case FinishPage: break;
        }
        logon.SettingsChanged = false;
    }
    // Showing the supplier page sets the flag at once, so leaving that page always saves the
    // supplier details, edited or not.
    if (shown == SupplierPage)
        logon.SettingsChanged = true;
}

void SetupWizard::saveSupplier(const SupplierDetails &supplier)
{
    AppContext &context = AppContext::instance();
    // The supplier in memory changes even when the file write below fails.
    context.Supplier = supplier;
    const QString path = context.programFile(SupplierFile::FileName);
    if (SupplierFile::write(path, supplier))
        return;
    const QString failure = QStringLiteral("The supplier details could not be written to %1.").arg(path);
    Log::WriteLog(failure);
    // A failed write is logged and shown; nothing is retried.
    critical(failure);
}

void SetupWizard::saveCustomer(const QStringList &customer, const QString &dateFormat)
{
    const QStringList &columns = CustomerInfo::Columns();
    for (qsizetype i = 0; i < columns.size(); ++i)
        CustomerInfo::write(columns.at(i), customer.value(i));
    CommonDB::RunSql(QStringLiteral("Update [Global Settings] set [DF] = ?;"), {dateFormat});
    // The date format is stored in the table and also passed to
    // CallControlModule::SetShortDateFormat.
    CallControlModule::SetShortDateFormat(dateFormat);
}

void SetupWizard::saveLogon(const LogonDetails &logon)
{
    LogonSettings::SaveLogonDetails(AppContext::instance().Logon, logon, LogonSettings::SecureColumn::Leave);
}

SetupWizard::LoginTest SetupWizard::testLogin(const LogonDetails &logon)
{
    // Cleared first, so a failed or incomplete test never leaves an earlier pass standing.
    m_testPassed = false;
    // The details are saved before the check. Server and port are therefore read back from the
    // saved state, while password, username and timeout come from the entries.
    saveLogon(logon);
    const LogonState &state = AppContext::instance().Logon;
    if (anyEmpty({state.LoginServer, state.LoginPort, logon.password, logon.username, logon.timeout})) {
        critical(QStringLiteral("Please Setup Correct Details For the PBX CONNECTION !!"),
                 QStringLiteral("Login Information Missing"));
        critical(IncorrectText, IncorrectTitle);
        // Missing details show two boxes and return a default LoginTest without trying the PBX.
        return {};
    }

    LoginTest test;
    // A port the component cannot take fails as an incorrect login.
    const quint16 port = PbxSession::loginPort(state.LoginPort);
    test.outcome = port == 0 ? LoginTest::Outcome::Failed : logIn(logon, port);

    if (test.outcome == LoginTest::Outcome::Passed) {
        const LogonState &after = AppContext::instance().Logon;
        test.systemInfo = QStringLiteral("UniqueID: ") + after.PbxUniqueID.trimmed()
                          + QStringLiteral("       PBX Software Version: ") + after.PbxSoftVersion.trimmed();
        m_testPassed = true;
        // The test still passes without a unique ID; versionOk is then false and the user is asked
        // to update the PBX.
        test.versionOk = !after.PbxUniqueID.isEmpty();
        if (!test.versionOk)
            critical(QStringLiteral(" please update PBX To latest Version!"));
    } else {
        // LoggedIn is cleared here too, which covers the port-0 case where logIn never ran.
        AppContext::instance().Logon.LoggedIn = false;
        critical(IncorrectText, IncorrectTitle);
    }
    return test;
}

SetupWizard::LoginTest::Outcome SetupWizard::logIn(const LogonDetails &logon, quint16 port)
{
    LogonState &state = AppContext::instance().Logon;
    // Cleared first, so an ID from an earlier test cannot outlive a failed connection.
    state.PbxUniqueID.clear();
    state.LoggedIn = m_component->Connect(state.LoginServer, port, PbxSession::timeoutSeconds(logon.timeout),
                                          logon.username, logon.password);
    if (state.LoggedIn) {
        // Both values are filled into the shared logon state and then stored in the Global
        // Settings table.
        m_component->GetSystemInfo(state.PbxUniqueID, state.PbxSoftVersion);
        Log::WriteLog(QStringLiteral("System Unique ID Insurted!  ") + state.PbxUniqueID);
        CommonDB::RunSql(QStringLiteral("Update [Global Settings] set [UniqueID] = ?;"), {state.PbxUniqueID});
        CommonDB::RunSql(QStringLiteral("Update [Global Settings] set [SoftVersion] = ?;"), {state.PbxSoftVersion});
    }
    // Runs after every attempt, whether the connection succeeded or not.
    m_component->Disconnect();
    return state.LoggedIn ? LoginTest::Outcome::Passed : LoginTest::Outcome::Failed;
}

bool SetupWizard::finishAllowed(const WizardEntries &entries)
{
    const SupplierDetails &supplier = entries.supplier;
    // All six supplier boxes are required.
    if (anyEmpty({supplier.name, supplier.address1, supplier.address2, supplier.supportPhone, supplier.salesPhone,
                  supplier.email})) {
        critical(QStringLiteral("Please Fill in all Suppliers information"));
        return false;
    }
    QStringList required;
    // Only these customer indices are required; 4 and 9 to 11 are not. An index past the end of
    // the list reads as empty and fails.
    for (const int box : {0, 1, 2, 3, 5, 6, 7, 8, 12})
        required << entries.customer.value(box);
    if (anyEmpty(required)) {
        critical(QStringLiteral("Please Fill in all Customer information marked with a *"));
        return false;
    }
    return true;
}

void SetupWizard::restartProgram()
{
    AppContext &context = AppContext::instance();
    // Released before the launch, so the new process can claim the single-instance hold.
    SingleInstance::program().release();
    // This only launches the program, minimized; the running process is not ended here.
    context.launcher().start(context.programFile(QString::fromUtf8(VersionRecord::ExecutableName)), {},
                             Launcher::WindowStyle::MinimizedFocus);
}
