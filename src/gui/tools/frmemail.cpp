/*
 * Runs the support-mail window: the message fields on the left, the option frame on the right and
 * the buttons below. Send copies the fields into vbSendMail through SupportMail::fill and calls
 * Send. The component's Progress and Status signals update the label and the status list. Its
 * success and failure signals are queued; each shows a box and then sendEnded restores the pointer
 * and the Send button. Option changes are written at once into the program-wide
 * SupportMailOptions. A QPointer holds the single instance and clears itself when the
 * self-deleting window is destroyed. A static chooser that can be replaced picks attachment files.
 */
#include "gui/tools/frmemail.h"

#include "core/common/AppContext.h"
#include "core/common/Prompter.h"
#include "gui/main/FormControls.h"
#include "platform/mail/vbSendMail.h"
#include "tools/mail/SupportMail.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using FormControls::named;

namespace {

// The pointer becomes null once the window has closed and deleted itself, so the next
// showProgramInstance builds a fresh window.
QPointer<frmemail> &programInstance()
{
    static QPointer<frmemail> instance;
    return instance;
}

// The default chooser starts in the dialog's default folder; a cancelled dialog gives an empty
// list.
QStringList chooseWithDialog(QWidget *parent, const QString &title, const QString &filter)
{
    return QFileDialog::getOpenFileNames(parent, title, QString(), filter);
}

// A function-local static is built on first use and replaced by setFileChooser.
frmemail::FileChooser &fileChooser()
{
    static frmemail::FileChooser chooser = chooseWithDialog;
    return chooser;
}

} // namespace

const QString frmemail::BrowseTitle = QStringLiteral("Select File Attachment(s)");
const QString frmemail::BrowseFilter =
    QStringLiteral("All Files (*);;HTML Files (*.htm *.html *.shtml);;Images (*.bmp *.jpg *.gif)");

frmemail::frmemail(QWidget *parent)
    : QWidget(parent, Qt::Window),
      poSendMail(new vbSendMail(this)),
      txtFrom(named<QLineEdit>(QStringLiteral("txtFrom"))),
      txtFromName(named<QLineEdit>(QStringLiteral("txtFromName"))),
      txtSubject(named<QLineEdit>(QStringLiteral("txtSubject"))),
      txtAttach(named<QLineEdit>(QStringLiteral("txtAttach"))),
      txtMsg(named<QPlainTextEdit>(QStringLiteral("txtMsg"))),
      cmdBrowse(named<QPushButton>(QStringLiteral("cmdBrowse"), QStringLiteral("Browse..."))),
      lblProgress(named<QLabel>(QStringLiteral("lblProgress"), QStringLiteral("Progress  "))),
      lstStatus(named<QListWidget>(QStringLiteral("lstStatus"))),
      cmdSend(named<QPushButton>(QStringLiteral("cmdSend"), QStringLiteral("Send"))),
      cmdReset(named<QPushButton>(QStringLiteral("cmdReset"), QStringLiteral("Reset"))),
      cmdExit(named<QPushButton>(QStringLiteral("cmdExit"), QStringLiteral("Exit")))
{
    setObjectName(QStringLiteral("frmemail"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Tips, Suggestions & Support "));
    // The mail component is a child of the window, so a mail still on its way is deleted with it.
    poSendMail->setObjectName(QStringLiteral("poSendMail"));

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Sender Email"), txtFrom);
    fields->addRow(QStringLiteral("Sender Name"), txtFromName);
    fields->addRow(QStringLiteral("Subject"), txtSubject);
    fields->addRow(QStringLiteral("Message"), txtMsg);
    auto *attachment = new QHBoxLayout;
    attachment->addWidget(txtAttach, 1);
    attachment->addWidget(cmdBrowse);
    fields->addRow(QStringLiteral("Attachment"), attachment);
    fields->addRow(QStringLiteral("Status"), lstStatus);
    fields->addRow(lblProgress);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {cmdSend, cmdReset, cmdExit})
        buttons->addWidget(button);
    auto *side = new QVBoxLayout;
    // buildOptions assigns fraOptions, the check boxes, cboPriority and the login boxes, so
    // nothing may touch those members before this call.
    side->addWidget(buildOptions());
    side->addStretch();
    auto *grid = new QGridLayout(this);
    grid->addLayout(fields, 0, 0);
    grid->addLayout(side, 0, 1);
    grid->addLayout(buttons, 1, 0, 1, 2);

    connect(cmdSend, &QPushButton::clicked, this, &frmemail::cmdSend_Click);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmemail::cmdBrowse_Click);
    connect(cmdReset, &QPushButton::clicked, this, &frmemail::cmdReset_Click);
    connect(cmdExit, &QPushButton::clicked, this, &QWidget::close);
    connect(poSendMail, &vbSendMail::Progress, this, &frmemail::poSendMail_Progress);
    connect(poSendMail, &vbSendMail::Status, this, &frmemail::poSendMail_Status);
    // The boxes of the end of a delivery come up once the component's own event has been handled.
    connect(poSendMail, &vbSendMail::SendSuccesful, this, &frmemail::poSendMail_SendSuccesful, Qt::QueuedConnection);
    connect(poSendMail, &vbSendMail::SendFailed, this, &frmemail::poSendMail_SendFailed, Qt::QueuedConnection);

    // adjustSize comes first so width and height are the layout's size. For a 1920×1080 screen at
    // 0,0 and a 600×400 window, the window moves to 660,340. With no screen the window stays where
    // it is.
    if (const QScreen *screen = this->screen()) {
        adjustSize();
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    // The "Progress  " placeholder is cleared, so the label stays empty until the first Progress
    // signal.
    lblProgress->clear();
    LoadDefaults();
}

frmemail::~frmemail() = default;

QWidget *frmemail::buildOptions()
{
    fraOptions = named<QGroupBox>(QStringLiteral("fraOptions"), QStringLiteral("Options"));
    // The Login and POP Login boxes share one tooltip.
    const QString loginTip = QStringLiteral("Use Login Authorization When Connecting to a Host");
    ckLogin = named<QCheckBox>(QStringLiteral("ckLogin"), QStringLiteral("Login"));
    ckLogin->setToolTip(loginTip);
    ckPopLogin = named<QCheckBox>(QStringLiteral("ckPopLogin"), QStringLiteral("POP Login"));
    ckPopLogin->setToolTip(loginTip);
    ckReceipt = named<QCheckBox>(QStringLiteral("ckReceipt"));
    ckReceipt->setToolTip(QStringLiteral("Request a Return Receipt"));
    ckHtml = named<QCheckBox>(QStringLiteral("ckHtml"), QStringLiteral("Html"));
    ckHtml->setToolTip(QStringLiteral("Mail Body is HTML / Plain Text"));
    cboPriority = named<QComboBox>(QStringLiteral("cboPriority"));
    cboPriority->setToolTip(QStringLiteral("Sets the Prioirty of the Mail Message"));
    // The filter lets only the arrow keys reach the priority box (see eventFilter).
    cboPriority->installEventFilter(this);
    txtUserName = named<QLineEdit>(QStringLiteral("txtUserName"));
    txtPassword = named<QLineEdit>(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }")); // "*"

    auto *form = new QFormLayout(fraOptions);
    form->addRow(ckLogin);
    form->addRow(ckPopLogin);
    form->addRow(QStringLiteral("Read Receipt"), ckReceipt);
    form->addRow(ckHtml);
    form->addRow(cboPriority);
    form->addRow(QStringLiteral("Username:"), txtUserName);
    form->addRow(QStringLiteral("Password:"), txtPassword);
    // The frame starts at its closed height; ckLogin_Click opens it.
    setOptionsHeight(OptionsClosedHeight);

    SupportMailOptions &options = SupportMailOptions::program();
    // The receipt flag outlives the window and decides the next message, so its box shows it.
    ckReceipt->setChecked(options.receipt);
    connect(ckLogin, &QCheckBox::toggled, this, &frmemail::ckLogin_Click);
    // The lambdas hold a reference to the program-wide options, so each toggle writes straight
    // into them.
    connect(ckHtml, &QCheckBox::toggled, this, [&options](bool ticked) { options.html = ticked; });
    connect(ckReceipt, &QCheckBox::toggled, this, [&options](bool ticked) { options.receipt = ticked; });
    // activated fires only on a user's choice, not when the index is set in code.
    connect(cboPriority, &QComboBox::activated, this, &frmemail::cboPriority_Click);
    return fraOptions;
}

frmemail *frmemail::showProgramInstance()
{
    QPointer<frmemail> &window = programInstance();
    // The window is made without a parent; raise brings an open one to the front.
    if (!window)
        window = new frmemail;
    window->show();
    window->raise();
    return window;
}

void frmemail::setFileChooser(FileChooser chooser)
{
    // An empty chooser falls back to the file dialog.
    fileChooser() = chooser ? std::move(chooser) : chooseWithDialog;
}

void frmemail::LoadDefaults()
{
    const SupportMailFields presets = SupportMail::presets();
    txtFrom->setText(presets.from);
    txtFromName->setText(presets.fromName);
    txtSubject->setText(presets.subject);
}

void frmemail::ClearTextBoxesOnForm()
{
    // The loop clears every QLineEdit child, the username, password and attachment boxes included;
    // the message box is a QPlainTextEdit and is cleared on its own.
    for (QLineEdit *box : findChildren<QLineEdit *>())
        box->clear();
    txtMsg->clear();
}

void frmemail::cmdSend_Click()
{
    // Send stays disabled and the hourglass stays up until sendEnded, which runs on either the
    // success or the failure signal.
    cmdSend->setEnabled(false);
    lstStatus->clear();
    m_pointer.hourglass();
    // The fields go to fill in the order from, sender name, subject, message and attachments, with
    // the receipt flag kept in the program options.
    SupportMail::fill(
        *poSendMail,
        {txtFrom->text(), txtFromName->text(), txtSubject->text(), txtMsg->toPlainText(), txtAttach->text()},
        SupportMailOptions::program().receipt);
    poSendMail->Send();
}

void frmemail::cmdBrowse_Click()
{
    // On cancel the chooser gives an empty list; the chosen paths go through appendAttachments
    // together with the box's current text.
    const QStringList chosen = fileChooser()(this, BrowseTitle, BrowseFilter);
    txtAttach->setText(SupportMail::appendAttachments(txtAttach->text(), chosen));
}

void frmemail::cmdReset_Click()
{
    ClearTextBoxesOnForm();
    lstStatus->clear();
    lblProgress->clear();
    // Reset clears the boxes and then refills the sender and subject presets.
    LoadDefaults();
}

void frmemail::ckLogin_Click()
{
    // Ticking Login opens the frame. Unticking it closes the frame only while POP Login is also
    // unticked.
    SupportMailOptions::program().login = ckLogin->isChecked();
    if (ckLogin->isChecked())
        setOptionsHeight(OptionsOpenHeight);
    else if (!ckPopLogin->isChecked())
        setOptionsHeight(OptionsClosedHeight);
}

void frmemail::setOptionsHeight(int height)
{
    // A frame too low for its options would squeeze them: it grows to what they need.
    fraOptions->setFixedHeight(qMax(height, fraOptions->minimumSizeHint().height()));
}

void frmemail::cboPriority_Click(int position)
{
    // A position with no priority leaves the stored priority as it was.
    if (const std::optional<int> priority = SupportMail::priorityAt(position))
        SupportMailOptions::program().priority = *priority;
}

bool frmemail::eventFilter(QObject *watched, QEvent *event)
{
    // The priority box only moves with the arrow keys; nothing can be typed into it.
    if (watched == cboPriority && event->type() == QEvent::KeyPress) {
        // Returning true swallows every other key; Up and Down go on to the combo box.
        const int key = static_cast<QKeyEvent *>(event)->key();
        return key != Qt::Key_Up && key != Qt::Key_Down;
    }
    // Every event other than a key press on the priority box goes on to the base class.
    return QWidget::eventFilter(watched, event);
}

void frmemail::poSendMail_Progress(int percent)
{
    // A value of 40 shows as "40% complete".
    lblProgress->setText(QString::number(percent) + QStringLiteral("% complete"));
}

void frmemail::poSendMail_Status(const QString &text)
{
    lstStatus->addItem(text);
    // Selecting the new row and then clearing the selection keeps the newest line in view with
    // nothing highlighted.
    lstStatus->setCurrentRow(lstStatus->count() - 1);
    lstStatus->scrollToBottom();
    lstStatus->clearSelection();
}

void frmemail::poSendMail_SendSuccesful()
{
    // If the window was deleted while the box was up, self is null and sendEnded is skipped, so no
    // deleted widget is touched.
    const QPointer<frmemail> self(this);
    AppContext::instance().prompter().box(QStringLiteral("Send Successful!"));
    if (self)
        sendEnded();
}

void frmemail::poSendMail_SendFailed(const QString &explanation)
{
    const QPointer<frmemail> self(this);
    // The reasons follow the fixed text on a new line.
    AppContext::instance().prompter().box(
        QStringLiteral("Your attempt to send mail failed for the following reason(s): \r\n") + explanation);
    if (self)
        sendEnded();
}

void frmemail::sendEnded()
{
    // This undoes the three changes that cmdSend_Click made when the send began.
    lblProgress->clear();
    m_pointer.normal();
    cmdSend->setEnabled(true);
}
