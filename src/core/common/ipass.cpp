/*
 * Asks the current context's prompter for a masked entry, and a cancelled box comes back as an
 * empty string.
 */
#include "core/common/ipass.h"

#include "core/common/AppContext.h"
#include "core/common/Prompter.h"

QString ipass::PasswordInputBox(const QString &prompt, const QString &title, const QString &defaultText)
{
    const std::optional<QString> typed =
        AppContext::instance().prompter().input({prompt, title, defaultText, /*masked=*/true});
    return typed.value_or(QString());
}
