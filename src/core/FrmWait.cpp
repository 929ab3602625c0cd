/*
 * A modal wait dialog that shows a resource text and accepts itself when a single-shot timer
 * fires. The timer starts on each show, using a delay that every instance shares through a
 * function-local static.
 */
#include "FrmWait.h"

#include "AppContext.h"
#include "StringTable.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// A function-local static, so setSelfCloseDelay applies to every later show, of windows already
// built and new ones alike.
std::chrono::milliseconds &closeDelay()
{
    static std::chrono::milliseconds delay{3000};
    return delay;
}
} // namespace

FrmWait::FrmWait(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      Label1(new QLabel(this)),
      Timer(new QTimer(this))
{
    setObjectName(QStringLiteral("FrmWait"));
    setWindowTitle(AppContext::instance().AppTitle);
    setModal(true);

    // The animated picture ("Numbers.gif") joins the layout above the text when the Animo control lands.
    auto *layout = new QVBoxLayout(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setText(LoadResString(2620));
    layout->addWidget(Label1);

    Timer->setObjectName(QStringLiteral("Timer"));
    // Single-shot: one timeout per show, and that timeout ends the dialog.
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
    Timer->start(closeDelay());
}

void FrmWait::Timer_Timer()
{
    accept(); // ends the modal show of WaitForDatabase
}
