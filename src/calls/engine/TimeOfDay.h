#pragma once

#include <QString>
#include <optional>

// Times of day as the play schedule stores them: text "HH:mm:ss", which compares in time order.
namespace TimeOfDay {

// `typed` as "HH:mm:ss" when it reads as a time ("9:05", "09:05:30", "9:05 PM"); nothing otherwise.
std::optional<QString> text(const QString &typed);

} // namespace TimeOfDay
