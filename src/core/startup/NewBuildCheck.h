#pragma once

#include <QString>
#include <optional>

// Whether a file may replace the installed program: a regular file of its own (never a link, which could
// lead anywhere), a complete executable of the platform that this program runs on.
namespace NewBuildCheck {

// Why `path` cannot be the new build ("the new build is empty", ...), or nothing when it can.
std::optional<QString> refusal(const QString &path);

} // namespace NewBuildCheck
