#pragma once

#include <QString>

// Numbers and flags as the program's boxes, labels and log lines write them.
namespace BasicText {

// A whole number with one leading blank unless it is negative (" 5", "-5").
inline QString Str(long number)
{
    return number < 0 ? QString::number(number) : QLatin1Char(' ') + QString::number(number);
}

inline QString TrueFalse(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace BasicText
