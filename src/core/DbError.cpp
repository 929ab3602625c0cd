#include "DbError.h"

namespace {
// SQLite's primary result codes; extended codes keep them in the low byte.
constexpr long SqliteBusy = 5;
constexpr long SqliteLocked = 6;
} // namespace

QString DbError::numberText(long number)
{
    return number < 0 ? QString::number(number) : QLatin1Char(' ') + QString::number(number);
}

QString DbError::text() const
{
    return numberText(number) + QLatin1Char(' ') + description;
}

bool DbError::isBusy() const
{
    const long primary = number & 0xff;
    return number > 0 && (primary == SqliteBusy || primary == SqliteLocked);
}
