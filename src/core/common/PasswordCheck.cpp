/*
 * Asks for a password in an input box and checks the entry through PasswordHash against the stored
 * value. A wrong entry is logged under the caller's source and reported in a critical box.
 */
#include "core/common/PasswordCheck.h"

#include "core/common/AppContext.h"
#include "core/common/PasswordHash.h"
#include "core/common/Prompter.h"
#include "core/common/ipass.h"
#include "core/logs/Log.h"

namespace PasswordCheck {

bool Ask(const QString &stored, const QString &logSource, WhenNoneStored none)
{
    const QString entry = ipass::PasswordInputBox(QStringLiteral("Enter Password:"), QStringLiteral("ACCESS"));
    // An empty stored value counts only when the caller allows it, and even then the entry still
    // has to pass matches.
    const bool storedUsable = !stored.isEmpty() || none == WhenNoneStored::EmptyEntryPasses;
    if (storedUsable && PasswordHash::matches(stored, entry))
        return true;
    Log::WriteLog(QStringLiteral("Password incorrect."), logSource);
    AppContext::instance().prompter().box(QStringLiteral("Password incorrect"), QStringLiteral("Password Error"),
                                          Prompt::Icon::Critical);
    return false;
}

} // namespace PasswordCheck
