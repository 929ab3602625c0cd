#pragma once

#include <QString>
#include <optional>

namespace NameAnswer {

// Asks with an input box whose text starts as "Nothing Entered"; the typed name, or nothing when the box
// was cancelled, left empty or left at "Nothing Entered".
std::optional<QString> Ask(const QString &prompt);

} // namespace NameAnswer
