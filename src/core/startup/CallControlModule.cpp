#include "core/startup/CallControlModule.h"

#include "core/common/AppContext.h"
#include "core/common/WindowHooks.h"

bool CallControlModule::SetShortDateFormat(const QString &format)
{
    if (format.isEmpty())
        return false;
    AppContext::instance().ShortDateFormat = format;
    return true;
}

void CallControlModule::ShowLoadingMessage(const QString &text)
{
    WindowHooks::current().showLoadingMessage(text);
}

bool CallControlModule::IsFormLoaded(const QString &name)
{
    return WindowHooks::current().isFormLoaded(name);
}
