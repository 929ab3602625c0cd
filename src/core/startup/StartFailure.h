#pragma once

#include "core/common/RuntimeError.h"

#include <QString>

// A failure that no procedure of the start-up handles itself: it reaches Main's handler, whose box shows
// the number and the description.
struct StartFailure
{
    long number = 0;
    QString description;

    static StartFailure invalidUseOfNull() { return from(RuntimeErrors::InvalidUseOfNull); }
    static StartFailure typeMismatch() { return from(RuntimeErrors::TypeMismatch); }

private:
    static StartFailure from(const RuntimeError &error) { return {error.number, error.description}; }
};
