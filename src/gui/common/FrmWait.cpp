/*
 * Builds the modal busy window. The animated picture is opened in the constructor and placed only
 * if it opened, and the text comes from the string table. A single-shot timer started on each show
 * accepts the dialog, so exec() returns by itself.
 */
#include "gui/common/FrmWait.h"

#include "core/common/AppContext.h"
#include "core/common/StringTable.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {
std::chrono::milliseconds &closeDelay()
{
    // One delay is shared by every wait window; setSelfCloseDelay changes it for windows shown
    // afterwards.
    static std::chrono::milliseconds delay{3000};
    return delay;
}
} // namespace

FrmWait::FrmWait(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_animo(this),
      Label1(new QLabel(this)),
      Timer(new QTimer(this))
{
    setObjectName(QStringLiteral("FrmWait"));
    setWindowTitle(AppContext::instance().AppTitle);
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    m_loaded = m_animo.OpenGiffile(AppContext::instance().programFile(QStringLiteral("Numbers.gif")));
    // When the picture fails to open, the control stays out of the layout and isLoaded() reports
    // false.
    if (m_loaded) {
        layout->addWidget(m_animo.control(), 0, Qt::AlignCenter);
        m_animo.control()->setVisible(true);
        m_animo.Show();
    }
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setText(LoadResString(Res::DatabaseBusy));
    layout->addWidget(Label1);

    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setSingleShot(true);
    connect(Timer, &QTimer::timeout, this, &FrmWait::Timer_Timer);
}

void FrmWait::setSelfCloseDelay(std::chrono::milliseconds delay)
{
    closeDelay() = delay;
}

void FrmWait::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Counting starts at the show, not at construction, so the full delay runs once the window is
    // up.
    Timer->start(closeDelay());
}

void FrmWait::Timer_Timer()
{
    accept(); // ends the modal show of WaitForDatabase
}
