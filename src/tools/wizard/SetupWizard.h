#pragma once

#include "core/common/AppContext.h"

#include <QStringList>
#include <memory>

class CallControl;

// What the wizard's boxes hold.
struct WizardEntries
{
    SupplierDetails supplier; // Supp(0..7)
    QStringList customer;     // Cust(0..12), in the order of CustomerInfo::Columns()
    QString dateFormat;       // DF
    LogonDetails logon;
};

// The setup wizard without its window: the save of the page that is left, the PBX login test over the
// wizard's own component instance (its events are not used), the Finish checks and the restart of the
// program. Boxes go through the context's prompter.
class SetupWizard
{
public:
    enum Page { WelcomePage = 0, SupplierPage = 1, CustomerPage = 2, LoginTestPage = 3, FinishPage = 4 };

    // What a login test ended with; the window's result labels follow it.
    struct LoginTest
    {
        enum class Outcome { NotRun, Failed, Passed };
        Outcome outcome = Outcome::NotRun;
        bool versionOk = false; // the PBX reported a unique id
        QString systemInfo;     // lblSystemInfo after a passed test
    };

    explicit SetupWizard(std::unique_ptr<CallControl> component);
    ~SetupWizard();

    // The boxes' texts at load: the supplier details read at start (when the file exists), [info] and the
    // logon columns of [Global Settings].
    static WizardEntries loadedEntries();

    // A supplier or customer box changed.
    static void entryChanged();
    // The tab control moved from `previous` to `shown`: with SettingsChanged set, the page that was left
    // is saved; entering the supplier page sets the flag, so leaving it always writes the file.
    void pageChanged(Page previous, Page shown, const WizardEntries &entries);

    // The supplier strings and "VRD-Reseller.txt"; a file that cannot be written is reported in a box.
    static void saveSupplier(const SupplierDetails &supplier);
    // [info], [Global Settings].[DF] and the program's short-date format.
    static void saveCustomer(const QStringList &customer, const QString &dateFormat);
    // The logon columns but [Secure]; the login uses the saved server and port.
    static void saveLogon(const LogonDetails &logon);

    LoginTest testLogin(const LogonDetails &logon);
    bool TestPassed() const { return m_testPassed; }

    // True when every required supplier and customer box is filled; else the box that says which is missing.
    static bool finishAllowed(const WizardEntries &entries);
    // Gives up the single-instance lock and starts the program's executable anew, minimised with focus.
    static void restartProgram();

    CallControl &Callcontrol1() const { return *m_component; }

private:
    LoginTest::Outcome logIn(const LogonDetails &logon, quint16 port);

    std::unique_ptr<CallControl> m_component;
    bool m_testPassed = false;
};
