/*
 * Keeps the process-wide hooks object and the windowless defaults. current() returns the installed
 * hooks, or else a static default whose prompter answers every box by default and whose windows do
 * nothing.
 */
#include "core/common/WindowHooks.h"

#include "core/common/Prompter.h"

namespace {
std::shared_ptr<WindowHooks> &installed()
{
    static std::shared_ptr<WindowHooks> hooks;
    return hooks;
}
} // namespace

WindowHooks &WindowHooks::current()
{
    static WindowHooks none;
    const auto &hooks = installed();
    // install(nullptr) brings the default back.
    return hooks ? *hooks : none;
}

void WindowHooks::install(std::shared_ptr<WindowHooks> hooks)
{
    installed() = std::move(hooks);
}

std::shared_ptr<Prompter> WindowHooks::makePrompter()
{
    return std::make_shared<AutoPrompter>(QString()); // default answers, no transcript
}

void WindowHooks::showProgressPause(int, int) {}

void WindowHooks::showLoadingMessage(const QString &) {}

bool WindowHooks::isFormLoaded(const QString &)
{
    return false;
}

std::unique_ptr<QObject> WindowHooks::showSplash()
{
    return nullptr;
}
