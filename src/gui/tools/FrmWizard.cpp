/*
 * Builds the five-page setup wizard and forwards what the user does to a SetupWizard object. Every
 * tab change collects all entries and tells SetupWizard which page was left and which is now
 * shown. The login test page runs its test through the same object and enables Finish once the
 * object reports a pass. Finish checks the entries, shows a restart message and closes the window.
 * Closing by any route hides every other parentless top-level window, schedules it for deletion,
 * and then calls the end-of-program callback, which by default is a queued application exit.
 */
#include "gui/tools/FrmWizard.h"

#include "core/common/Prompter.h"
#include "core/common/WindowHooks.h"
#include "core/registry/UserSettings.h"
#include "core/startup/CallControlModule.h"
#include "gui/common/LogonFrame.h"
#include "gui/main/FormControls.h"
#include "platform/callcontrol/CallControlFactory.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using FormControls::element;
using FormControls::named;

namespace {

// One label per supplier box, in the order of Supp and of the supplier fields that Form_Load and
// entries read and write.
const char *const SupplierLabels[] = {
    "Supplier:", "Address1:", "Address2:", "Address3:", "Support PH:", "Sales PH:", "Email:", "Web Site:"};

struct CustomerBox
{
    const char *label;
    bool required;
};
// One row per customer box, in the order of Cust; required rows get a star beside them on the
// page.
const CustomerBox CustomerBoxes[] = {
    {"Name", true},    {"Surname", true}, {"Business Name", true},  {"Address1:", true}, {"Address2:", false},
    {"Suburb:", true}, {"State:", true},  {"Post/Zip Code:", true}, {"Country:", true},  {"PH:", false},
    {"FAX:", false},   {"Mob:", false},   {"Email:", true},
};

QLabel *firmwareNote()
{
    auto *note = new QLabel(
        QStringLiteral("NOTE: You must have the Latest FIRMWARE installed on your Tessik PBX to use this Software.\n"
                       "Minimum versions as follows:\n"
                       "Tessik2x 4.1.38\nTessik4x 4.1.40\nTessik16x 4.1.40\nTessik 6L 4.1.38"));
    note->setWordWrap(true);
    return note;
}

QLabel *resultLabel(const char *name, const char *caption, const char *colour)
{
    auto *label = named<QLabel>(QLatin1String(name), QLatin1String(caption));
    label->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(QLatin1String(colour)));
    label->hide();
    return label;
}

void endRun()
{
    // Queued, so the exit is requested from the event loop after the current handler returns,
    // rather than from inside Form_Unload.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

} // namespace

// An empty endProgram falls back to endRun.
FrmWizard::FrmWizard(std::function<void()> endProgram, QWidget *parent)
    : QWidget(parent, Qt::Window),
      m_wizard(std::make_shared<SetupWizard>(CallControlFactory::create(UserSettings::pbxAuthorityFile()))),
      m_endProgram(endProgram ? std::move(endProgram) : endRun)
{
    setObjectName(QStringLiteral("FrmWizard"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Setup Wizard"));

    SSTab1 = named<QTabWidget>(QStringLiteral("SSTab1"));
    SSTab1->addTab(buildWelcomePage(), QStringLiteral("Welcome"));
    SSTab1->addTab(buildSupplierPage(), QStringLiteral("Supplier Info"));
    SSTab1->addTab(buildCustomerPage(), QStringLiteral("Customer Info"));
    SSTab1->addTab(buildLoginTestPage(), QStringLiteral("PBX Login Test"));
    SSTab1->addTab(buildFinishPage(), QStringLiteral("Finish"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1);

    // These connections exist before Form_Load runs, so filling a box with saved text different
    // from its empty contents also calls entryChanged.
    for (QLineEdit *box : Supp)
        connect(box, &QLineEdit::textChanged, this, [] { SetupWizard::entryChanged(); });
    for (QLineEdit *box : Cust)
        connect(box, &QLineEdit::textChanged, this, [] { SetupWizard::entryChanged(); });
    // Connected after the pages are added, so tab changes made while building do not reach
    // SSTab1_Click. m_shownTab holds the tab shown before each change, and that value is passed on
    // as the page left.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int shown) {
        const int previous = std::exchange(m_shownTab, shown);
        SSTab1_Click(previous);
    });
    FormControls::onLostFocus(DF, [this] { DF_LostFocus(); });
    connect(logonFrame->btnConnect, &QPushButton::clicked, this, &FrmWizard::btnConnect_Click);
    connect(finished, &QPushButton::clicked, this, &FrmWizard::finished_Click);

    Form_Load();
}

FrmWizard::~FrmWizard() = default;

QWidget *FrmWizard::buildWelcomePage()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    auto *title = new QLabel(QStringLiteral("Welcome to Orbelo call control Setup Wizard"));
    title->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold;"));
    column->addWidget(title);
    column->addWidget(new QLabel(QStringLiteral("About the Wizard and call control should go here")));
    column->addWidget(firmwareNote());
    column->addStretch();
    return page;
}

QWidget *FrmWizard::buildSupplierPage()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->addWidget(new QLabel(QStringLiteral("Supplier / Dealer  Information")));
    auto *form = new QFormLayout;
    // Supp must not have more boxes than SupplierLabels has labels, and entries reads at least
    // eight of them.
    for (int i = 0; i < int(Supp.size()); ++i) {
        Supp[i] = named<QLineEdit>(element(QStringLiteral("Supp"), i));
        form->addRow(QLatin1String(SupplierLabels[i]), Supp[i]);
    }
    column->addLayout(form);
    column->addStretch();
    return page;
}

QWidget *FrmWizard::buildCustomerPage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    for (int i = 0; i < int(Cust.size()); ++i) {
        Cust[i] = named<QLineEdit>(element(QStringLiteral("Cust"), i));
        grid->addWidget(new QLabel(QLatin1String(CustomerBoxes[i].label)), i, 0);
        grid->addWidget(Cust[i], i, 1);
        if (CustomerBoxes[i].required)
            grid->addWidget(new QLabel(QStringLiteral("*")), i, 2);
    }
    // The rows after the customer boxes hold the star legend, then the date format, then a stretch
    // row that pushes everything up.
    const int below = int(Cust.size());
    auto *legend = new QHBoxLayout;
    legend->addWidget(new QLabel(QStringLiteral("*")));
    legend->addWidget(new QLabel(QStringLiteral("= Fields that must be field out")));
    legend->addStretch();
    grid->addLayout(legend, below, 1);
    DF = named<QComboBox>(QStringLiteral("DF"));
    DF->setEditable(true);
    // Editable, so a format other than the two offered can be typed; DF_LostFocus and entries both
    // read the typed text.
    DF->addItems({QStringLiteral("dd/MM/yyyy"), QStringLiteral("MM/dd/yyyy")});
    DF->setEditText(QStringLiteral("dd/MM/yyyy"));
    grid->addWidget(new QLabel(QStringLiteral("Date Format:")), below + 1, 0);
    grid->addWidget(DF, below + 1, 1);
    grid->setRowStretch(below + 2, 1);
    return page;
}

QWidget *FrmWizard::buildLoginTestPage()
{
    auto *notice = new QLabel(QStringLiteral("To activate this Featchure upgrade to firmware 4.1.35 or higher "));
    notice->setWordWrap(true);
    logonFrame = new LogonFrame(notice, QStringLiteral("Test Connection"));

    // The four result labels start hidden; btnConnect_Click shows the ones that match the test's
    // outcome.
    conOK = resultLabel("conOK", "Connection OK", "green");
    verOK = resultLabel("verOK", "PBX Version OK", "green");
    ConFail = resultLabel("ConFail", "Connection Failed", "red");
    verfalse = resultLabel("verfalse", "PBX Version Failed", "red");
    lblSystemInfo = named<QLabel>(QStringLiteral("lblSystemInfo"));

    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->addWidget(firmwareNote());
    column->addWidget(logonFrame);
    for (QLabel *label : {conOK, ConFail, verOK, verfalse, lblSystemInfo})
        column->addWidget(label);
    column->addStretch();
    return page;
}

QWidget *FrmWizard::buildFinishPage()
{
    finished = named<QPushButton>(QStringLiteral("finished"), QStringLiteral("Finish"));
    // Stays disabled until btnConnect_Click sees a passed test.
    finished->setEnabled(false);
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->addWidget(new QLabel(QStringLiteral("Thank you")));
    column->addWidget(new QLabel(QStringLiteral("To enable finish button please run PBX login Test !")));
    column->addStretch();
    column->addWidget(finished, 0, Qt::AlignRight);
    return page;
}

void FrmWizard::Form_Load()
{
    SSTab1->setCurrentIndex(SetupWizard::WelcomePage);
    const WizardEntries loaded = SetupWizard::loadedEntries();
    // Same order as SupplierLabels and Supp.
    const QString supplier[] = {loaded.supplier.name,     loaded.supplier.address1,     loaded.supplier.address2,
                                loaded.supplier.address3, loaded.supplier.supportPhone, loaded.supplier.salesPhone,
                                loaded.supplier.email,    loaded.supplier.url};
    for (int i = 0; i < int(Supp.size()); ++i)
        Supp[i]->setText(supplier[i]);
    for (int i = 0; i < int(Cust.size()); ++i)
        Cust[i]->setText(loaded.customer.value(i));
    logonFrame->setDetails(loaded.logon);
}

WizardEntries FrmWizard::entries() const
{
    WizardEntries entries;
    // The supplier fields are in the order Form_Load writes them. The customer list is built in
    // box order, so index i always matches CustomerBoxes[i].
    entries.supplier = {Supp[0]->text(), Supp[1]->text(), Supp[2]->text(), Supp[3]->text(),
                        Supp[4]->text(), Supp[5]->text(), Supp[6]->text(), Supp[7]->text()};
    for (const QLineEdit *box : Cust)
        entries.customer << box->text();
    entries.dateFormat = DF->currentText();
    entries.logon = logonFrame->details();
    return entries;
}

void FrmWizard::SSTab1_Click(int previousTab)
{
    const auto wizard = m_wizard;
    // The local copy keeps SetupWizard alive through pageChanged, even if the window is deleted
    // during that call.
    wizard->pageChanged(SetupWizard::Page(previousTab), SetupWizard::Page(SSTab1->currentIndex()), entries());
}

void FrmWizard::DF_LostFocus()
{
    CallControlModule::SetShortDateFormat(DF->currentText());
}

void FrmWizard::btnConnect_Click()
{
    const auto wizard = m_wizard;
    const QPointer<FrmWizard> self(this);
    // The window is checked after testLogin returns, before any label is touched, in case the
    // window was deleted during that call.
    const SetupWizard::LoginTest test = wizard->testLogin(entries().logon);
    if (!self)
        return;
    switch (test.outcome) {
    // A test that did not run leaves the labels and the Finish button as they were.
    case SetupWizard::LoginTest::Outcome::NotRun: return;
    case SetupWizard::LoginTest::Outcome::Passed:
        lblSystemInfo->setText(test.systemInfo);
        conOK->show();
        ConFail->hide();
        verOK->setVisible(test.versionOk);
        verfalse->setVisible(!test.versionOk);
        break;
    // On failure only the two connection labels change.
    case SetupWizard::LoginTest::Outcome::Failed:
        conOK->hide();
        ConFail->show();
        break;
    }
    // Finish is enabled only here, and nothing in this file disables it again.
    if (wizard->TestPassed())
        finished->setEnabled(true);
}

void FrmWizard::finished_Click()
{
    const auto wizard = m_wizard;
    const QPointer<FrmWizard> self(this);
    // As with the login test, the window is checked after finishAllowed returns, in case it was
    // deleted during that call.
    if (!SetupWizard::finishAllowed(entries()))
        return;
    if (!self)
        return;
    hide();
    WindowHooks::current().showArrowPointer();
    AppContext::instance().prompter().box(QStringLiteral("Wizard completed please restart program"));
    SetupWizard::restartProgram();
    // close goes through closeEvent, so Form_Unload and the end-of-program callback run after the
    // restart request.
    if (self)
        close();
}

void FrmWizard::closeEvent(QCloseEvent *event)
{
    Form_Unload();
    event->accept();
}

void FrmWizard::Form_Unload()
{
    // Runs only once, even if another close event arrives while the end callback runs.
    if (std::exchange(m_unloaded, true))
        return;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        // Windows with a parent are left to their parents. deleteLater waits for control to return
        // to the event loop, so a window in the middle of its own handler is not destroyed under
        // it.
        if (window != this && !window->parentWidget()) {
            window->hide();
            window->deleteLater();
        }
    }
    m_endProgram();
}

void StartWizard()
{
    // Parentless and using the default end callback, so closing it ends the application; it
    // deletes itself on close.
    auto *wizard = new FrmWizard;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        // Only the loading window, found by its object name, is removed, and its deletion takes
        // effect once the event loop runs.
        if (window->objectName() == QLatin1String("FrmLoading"))
            window->deleteLater();
    }
    wizard->show();
}
