#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The program's own custom resources, by number and type.
namespace ProgramResources {

// Type "AVI", number 101: the animation of the database maintenance window (an animated GIF).
inline constexpr int CompactionAnimationId = 101;

// The bytes of a resource; nothing when the program has no such resource.
std::optional<QByteArray> LoadResData(int id, const QString &type);

} // namespace ProgramResources
