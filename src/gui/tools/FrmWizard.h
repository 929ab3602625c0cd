#pragma once

#include "tools/wizard/SetupWizard.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class LogonFrame;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The setup wizard of a first run: supplier, customer and date-format pages, the PBX login test and
// Finish, which starts the program anew. Its end is the end of the run: closing it any way unloads every
// window and ends the program. It deletes itself when it closes.
class FrmWizard : public QWidget
{
    Q_OBJECT
public:
    // `endProgram` ends the run; by default the application's event loop is left.
    explicit FrmWizard(std::function<void()> endProgram = {}, QWidget *parent = nullptr);
    ~FrmWizard() override;

    SetupWizard &wizard() const { return *m_wizard; }

    QTabWidget *SSTab1;
    std::array<QLineEdit *, 8> Supp{};
    std::array<QLineEdit *, 13> Cust{};
    QComboBox *DF;
    LogonFrame *logonFrame; // ServerAddress, ServerPort, Username, Password, timeout, ChkSecure, btnConnect
    QLabel *conOK, *verOK, *ConFail, *verfalse, *lblSystemInfo;
    QPushButton *finished;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildWelcomePage();
    QWidget *buildSupplierPage();
    QWidget *buildCustomerPage();
    QWidget *buildLoginTestPage();
    QWidget *buildFinishPage();

    void Form_Load();
    void SSTab1_Click(int previousTab);
    void DF_LostFocus();
    void btnConnect_Click();
    void finished_Click();
    void Form_Unload();

    WizardEntries entries() const;

    std::shared_ptr<SetupWizard> m_wizard; // handlers hold it while a box is up, in case the window goes
    std::function<void()> m_endProgram;
    int m_shownTab = 0;
    bool m_unloaded = false;
};

// Shows the wizard modeless in place of the loading window and returns.
void StartWizard();
