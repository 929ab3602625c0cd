#pragma once

#include <QString>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

// A box's text taken as a whole number, as the runtime converts it: the nearest one (a half to the even
// one), held within the type's range; nothing for text that is no number.
template <typename Whole>
std::optional<Whole> roundedWholeNumber(const QString &text)
{
    bool isNumber = false;
    const double value = text.trimmed().toDouble(&isNumber);
    if (!isNumber || !std::isfinite(value))
        return std::nullopt;
    constexpr double Largest = std::numeric_limits<Whole>::max();
    constexpr double Smallest = std::numeric_limits<Whole>::min();
    return Whole(std::nearbyint(std::clamp(value, Smallest, Largest))); // the default mode rounds a half to even
}
