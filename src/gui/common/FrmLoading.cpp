/*
 * Keeps one loading window for the whole program behind a guarded pointer. instance() makes it on
 * demand, and LoadChange logs each start-up text, shows it and moves the bar one step. A
 * connection-result text makes the window delete itself, after which instance() would make a fresh
 * one.
 */
#include "gui/common/FrmLoading.h"

#include "core/logs/Log.h"
#include "core/startup/CallControlModule.h"
#include "gui/common/ProgramBadge.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {
QPointer<FrmLoading> &programInstance()
{
    // The QPointer goes null when the window is deleted, which lets instance() tell a gone window
    // from a live one.
    static QPointer<FrmLoading> instance;
    return instance;
}
} // namespace

FrmLoading *FrmLoading::instance()
{
    QPointer<FrmLoading> &window = programInstance();
    if (!window)
        window = new FrmLoading;
    return window;
}

FrmLoading::FrmLoading(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen), m_description(new QLabel(this)), m_progress(new QProgressBar(this))
{
    setObjectName(QStringLiteral("FrmLoading"));
    // The loading window never keeps the program alive on its own (it stays up on a first run).
    setAttribute(Qt::WA_QuitOnClose, false);

    auto *title = new QLabel(QStringLiteral("Orbelo Call Control"), this);
    title->setObjectName(QStringLiteral("Label1"));
    m_description->setObjectName(QStringLiteral("Decription"));
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addWidget(new ProgramBadge(this));
    layout->addWidget(m_description);
    layout->addWidget(m_progress);
}

void FrmLoading::LoadChange(const QString &text)
{
    Log::LoadingLog(text);
    m_description->setText(text);
    ++m_steps;
    // Each text is one step of eight: after the third, 3*100/8 gives 37, and from the eighth on
    // qMin holds the bar at 100.
    m_progress->setValue(qMin(100, m_steps * 100 / NormalStartSteps));
    // The test is on exact text, so any other wording keeps the window up; after the delete
    // nothing in this method may touch a member.
    if (isConnectionResult(text)) {
        hide();
        // Lets the hide reach the screen before the window goes away.
        QCoreApplication::processEvents();
        delete this; // unloads itself; the program-wide pointer clears
    }
}

bool FrmLoading::FormLoaded1(const QString &name) const
{
    return CallControlModule::IsFormLoaded(name);
}

bool FrmLoading::isConnectionResult(const QString &text)
{
    // Case-sensitive, whole-text comparisons.
    return text == QLatin1String("Connected") || text == QLatin1String("Connection Failed")
        || text == QLatin1String("NOT Connected This is the First Time");
}
