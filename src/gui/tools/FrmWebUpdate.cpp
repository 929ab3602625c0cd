/*
 * Lays out the update window and shows whatever WebUpdate reports: each changed signal calls
 * render, which copies WebUpdate's current view into the widgets. The version check starts on a
 * short timer after loading, and the update button goes straight to WebUpdate. WebUpdate gets
 * three callbacks: the two passed in, and one that ends the application with code 0. Closing the
 * window cancels any transfer before the window deletes itself.
 */
#include "gui/tools/FrmWebUpdate.h"

#include "core/common/StringTable.h"
#include "tools/update/WebUpdate.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Sets the object name and returns the same widget, so members can be created and named inside the
// initialiser list.
template <typename Widget>
Widget *named(Widget *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel *label(const char *name, const QString &text = QString())
{
    return named(new QLabel(text), name);
}

} // namespace

FrmWebUpdate::FrmWebUpdate(std::function<void()> CloseTray, std::function<void()> writeUnloadSettings, QWidget *parent)
    : QWidget(parent, Qt::Window),
      Web(named(new QTextBrowser, "Web")),
      CurrentVersion(label("CurrentVersion")),
      CurrentVersionNumber(label("CurrentVersionNumber")),
      LatestVersionAvailable(label("LatestVersionAvailable")),
      LatestVersionNumber(label("LatestVersionNumber")),
      Lcomm(label("Lcomm")),
      BtnUpdate(named(new QPushButton, "BtnUpdate")),
      BtnExit(named(new QPushButton, "BtnExit")),
      ProgressBar(named(new QProgressBar, "ProgressBar")),
      DlText(label("DlText")),
      abc(label("abc", QStringLiteral("Web update will take 1 to 15 mins, Please wait."))),
      FtpResponse(label("FtpResponse")),
      note(label("note", QStringLiteral("NOTE: For privacy assurance, no information is transmitted whatsoever. "))),
      Timer(named(new QTimer(this), "Timer")),
      Timer1(named(new QTimer(this), "Timer1")),
      m_update(new WebUpdate({std::move(CloseTray), std::move(writeUnloadSettings), [] { QCoreApplication::exit(0); }},
                             this))
{
    setObjectName(QStringLiteral("FrmWebUpdate"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Links in the change log do not make the browser navigate away from it.
    Web->setOpenLinks(false);
    Lcomm->setWordWrap(true);
    ProgressBar->setRange(0, 100);
    // Starts hidden and nothing here shows it; render only updates its text.
    FtpResponse->hide();

    auto *versions = new QGridLayout;
    versions->addWidget(CurrentVersion, 0, 0);
    versions->addWidget(CurrentVersionNumber, 0, 1);
    versions->addWidget(LatestVersionAvailable, 1, 0);
    versions->addWidget(LatestVersionNumber, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnUpdate);
    buttons->addStretch();
    buttons->addWidget(BtnExit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Web, 1);
    layout->addLayout(versions);
    for (QWidget *widget :
         {static_cast<QWidget *>(Lcomm), static_cast<QWidget *>(ProgressBar), static_cast<QWidget *>(DlText),
          static_cast<QWidget *>(abc), static_cast<QWidget *>(FtpResponse), static_cast<QWidget *>(note)})
        layout->addWidget(widget);
    layout->addLayout(buttons);
    resize(560, 480);

    // Half a second after Form_Load starts this timer, Timer_Timer asks for the latest version.
    // The lookup therefore begins only after the constructor has returned and the event loop is
    // running.
    Timer->setInterval(500);
    Timer1->setInterval(4000);
    connect(Timer, &QTimer::timeout, this, &FrmWebUpdate::Timer_Timer);
    connect(Timer1, &QTimer::timeout, this, &FrmWebUpdate::Timer1_Timer);
    connect(BtnUpdate, &QPushButton::clicked, m_update, &WebUpdate::BtnUpdate_Click);
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
    connect(m_update, &WebUpdate::changed, this, &FrmWebUpdate::render);
    // Called last, once every connection exists, so changes that loading reports already reach
    // render.
    Form_Load();
}

void FrmWebUpdate::Form_Load()
{
    setWindowTitle(LoadResString(Res::WebUpdateTitle));
    Lcomm->setText(LoadResString(Res::ObtainingLatestVersion));
    CurrentVersion->setText(LoadResString(Res::CurrentVersion));
    LatestVersionAvailable->setText(LoadResString(Res::LatestVersionAvailable));
    BtnUpdate->setText(LoadResString(Res::InstallLatestUpdate));
    BtnExit->setText(LoadResString(Res::UpdateExit));
    // Loading runs before the timer starts, so it comes before the version lookup is requested.
    m_update->Load();
    Timer->start();
}

// Runs once per opening of the window.
void FrmWebUpdate::Timer_Timer()
{
    Timer->stop();
    m_update->GetLatestVersion();
}

// Nothing starts this timer; its tick only stops it.
void FrmWebUpdate::Timer1_Timer()
{
    Timer1->stop();
}

void FrmWebUpdate::render()
{
    const WebUpdateView &view = m_update->view();
    CurrentVersionNumber->setText(view.CurrentVersionNumber);
    LatestVersionNumber->setText(view.LatestVersionNumber);
    Lcomm->setText(view.Lcomm);
    Lcomm->setVisible(view.LcommVisible);
    BtnUpdate->setEnabled(view.BtnUpdateEnabled);
    BtnUpdate->setVisible(view.BtnUpdateVisible);
    BtnExit->setEnabled(view.BtnExitEnabled);
    ProgressBar->setValue(0);
    ProgressBar->setVisible(view.ProgressVisible);
    DlText->setText(view.DlText);
    DlText->setVisible(view.ProgressVisible);
    abc->setVisible(view.abcVisible);
    FtpResponse->setText(view.FtpResponse);
    // The change log is set only when it differs, since setHtml replaces the document and would
    // lose the reader's place on every other update.
    if (view.changeLog != m_shownChangeLog) {
        m_shownChangeLog = view.changeLog;
        Web->setHtml(view.changeLog);
    }
}

// The exit button and the close box: any transfer is cancelled first.
void FrmWebUpdate::closeEvent(QCloseEvent *event)
{
    m_update->cancel();
    // With WA_DeleteOnClose set, accepting the close also deletes the window, and WebUpdate with
    // it as its child.
    event->accept();
}
