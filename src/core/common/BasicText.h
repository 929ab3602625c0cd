#pragma once

#include <QLocale>
#include <QString>

// Numbers and flags as the program's boxes, labels and log lines write them.
namespace BasicText {

// A whole number with one leading blank unless it is negative (" 5", "-5").
inline QString Str(long number)
{
    return number < 0 ? QString::number(number) : QLatin1Char(' ') + QString::number(number);
}

// A whole number with the group separators of the user's locale: Format(number, "#,0").
inline QString Grouped(qint64 number)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(number);
}

inline QString TrueFalse(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace BasicText
