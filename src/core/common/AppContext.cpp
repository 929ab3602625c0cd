/*
 * Holds the single process-wide AppContext, made on the first call to instance() and replaced
 * wholesale by reset(). It wires the default services: a prompter chosen from the environment, a
 * detached-process launcher and the system clock. Setters swap a service through its shared
 * pointer, and accessors hand back the object it points to.
 */
#include "core/common/AppContext.h"

#include "core/common/Clock.h"
#include "core/common/Launcher.h"
#include "core/common/Prompter.h"
#include "core/common/WindowHooks.h"
#include "core/common/VersionRecord.h"

#include <QCoreApplication>
#include <QDir>

namespace {
std::unique_ptr<AppContext> &currentContext()
{
    static std::unique_ptr<AppContext> context;
    return context;
}

std::shared_ptr<Prompter> promptFromEnvironment()
{
    // A non-empty transcript path in this variable selects an AutoPrompter that writes to that
    // file; otherwise the window hooks supply the prompter.
    const QByteArray transcript = qgetenv(AutoPrompter::EnvironmentVariable);
    if (!transcript.isEmpty())
        return std::make_shared<AutoPrompter>(QString::fromLocal8Bit(transcript));
    return WindowHooks::current().makePrompter();
}
} // namespace

AppContext::AppContext()
    : m_prompter(promptFromEnvironment()),
      m_launcher(std::make_shared<ProcessLauncher>()),
      m_clock(std::make_shared<SystemClock>())
{
}

AppContext::~AppContext() = default;

AppContext &AppContext::instance()
{
    auto &context = currentContext();
    if (!context)
        context = std::make_unique<AppContext>();
    return *context;
}

void AppContext::reset()
{
    // The new context drops every field and service set on the old one, and references taken from
    // instance() before the reset then dangle.
    currentContext() = std::make_unique<AppContext>();
}

QString AppContext::programFolder() const
{
    if (!m_programFolder.isEmpty())
        return m_programFolder;
    // Without an application object, for example in a test before one is made, the current
    // directory is used.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

void AppContext::setProgramFolder(const QString &folder)
{
    m_programFolder = folder;
    // Trailing slashes are removed but a lone "/" stays: "/opt/app//" becomes "/opt/app".
    while (m_programFolder.size() > 1 && m_programFolder.endsWith(QLatin1Char('/')))
        m_programFolder.chop(1);
}

QString AppContext::programFile(const QString &name) const
{
    return programFolder() + QLatin1Char('/') + name;
}

Prompter &AppContext::prompter() const { return *m_prompter; }
void AppContext::setPrompter(std::shared_ptr<Prompter> prompter) { m_prompter = std::move(prompter); }
Launcher &AppContext::launcher() const { return *m_launcher; }
void AppContext::setLauncher(std::shared_ptr<Launcher> launcher) { m_launcher = std::move(launcher); }
const Clock &AppContext::clock() const { return *m_clock; }
void AppContext::setClock(std::shared_ptr<Clock> clock) { m_clock = std::move(clock); }

QString AppContext::applicationTitleFromVersion()
{
    return QStringLiteral("Orbelo Call Control %1.%2").arg(VersionRecord::Major).arg(VersionRecord::Minor);
}

QString AppContext::companyName()
{
    return QString::fromUtf8(VersionRecord::CompanyName);
}
