#include "core/data/DbError.h"

#include "core/common/BasicText.h"

namespace {
// SQLite's primary result codes; extended codes keep them in the low byte.
constexpr long SqliteBusy = 5;
constexpr long SqliteLocked = 6;
} // namespace

QString DbError::text() const
{
    return BasicText::Str(number) + QLatin1Char(' ') + description;
}

bool DbError::isBusy() const
{
    const long primary = number & 0xff;
    return number > 0 && (primary == SqliteBusy || primary == SqliteLocked);
}
