#pragma once

#include <QString>

// Masked password input.
namespace ipass {

// An input box whose field shows "*" for every typed character. The typed text comes back as typed;
// "" when the user cancels.
QString PasswordInputBox(const QString &prompt, const QString &title, const QString &defaultText = QString());

} // namespace ipass
