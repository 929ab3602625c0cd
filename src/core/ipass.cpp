/*
 * Asks for masked text through the application's prompter. A cancelled prompt gives an empty
 * string, the same as an empty entry.
 */
#include "ipass.h"

#include "AppContext.h"
#include "Prompter.h"

QString ipass::PasswordInputBox(const QString &prompt, const QString &title, const QString &defaultText)
{
    const std::optional<QString> typed =
        AppContext::instance().prompter().input({prompt, title, defaultText, /*masked=*/true});
    return typed.value_or(QString());
}
