/*
 * Runs the update progress bar on a timer started in the constructor. Each tick adds 10, and once
 * the value passes ProgressLimit the tick stops the timer, hides the window and accepts the
 * dialog.
 */
#include "gui/common/FrmWait5.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Read once per window at construction, so setTickInterval affects only windows made later.
int &tickMilliseconds()
{
    static int milliseconds = 1500;
    return milliseconds;
}
} // namespace

FrmWait5::FrmWait5(QWidget *parent) : QDialog(parent), m_bar(new QProgressBar(this)), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("FrmWait5"));
    setWindowTitle(QStringLiteral("UPDATING"));
    m_bar->setObjectName(QStringLiteral("ProgressBar"));
    m_bar->setRange(0, 100);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);

    m_timer->setObjectName(QStringLiteral("Timer"));
    connect(m_timer, &QTimer::timeout, this, &FrmWait5::tick);
    m_timer->start(tickInterval());
}

void FrmWait5::setProgress(int value)
{
    m_value = value;
    // m_value stays unclamped for the limit test; only the bar's shown value is held to 0–100.
    m_bar->setValue(qBound(0, value, 100));
}

void FrmWait5::tick()
{
    setProgress(m_value + 10);
    // With ProgressLimit 50 and a start at 0, the sixth tick reaches 60 and closes the window; at
    // the default limit of 0 the first tick closes it.
    if (m_value > ProgressLimit) {
        m_timer->stop();
        hide();
        QCoreApplication::processEvents();
        accept();
    }
}

int FrmWait5::tickInterval() { return tickMilliseconds(); }
void FrmWait5::setTickInterval(int milliseconds) { tickMilliseconds() = milliseconds; }
