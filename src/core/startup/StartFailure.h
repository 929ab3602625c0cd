#pragma once

#include <QString>

// A failure that no procedure of the start-up handles itself: it reaches Main's handler, whose box shows
// the number and the description.
struct StartFailure
{
    long number = 0;
    QString description;

    static StartFailure invalidUseOfNull() { return {94, QStringLiteral("Invalid use of Null")}; }
    static StartFailure typeMismatch() { return {13, QStringLiteral("Type mismatch")}; }
};
