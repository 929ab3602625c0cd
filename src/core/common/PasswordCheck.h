#pragma once

#include <QString>

// The password question in front of the master utilities and the tray's commands.
namespace PasswordCheck {

// What an empty stored password lets through.
enum class WhenNoneStored { EmptyEntryPasses, NothingPasses };

// Asks with the masked "Enter Password:" box titled "ACCESS" and compares the entry with the stored form
// (see PasswordHash); a cancelled box is an empty entry. A wrong entry shows "Password incorrect" and
// writes a general-log line under `logSource`, never with the entry. True when the entry is right.
bool Ask(const QString &stored, const QString &logSource, WhenNoneStored none = WhenNoneStored::EmptyEntryPasses);

} // namespace PasswordCheck
