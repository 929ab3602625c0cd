#pragma once

#include "core/common/RuntimeError.h"

#include <QString>

// An error raised by the archive classes: its number, description and the procedure that raised it, as
// the caller's error box shows them.
struct ZipError
{
    long number = 0;
    QString description;
    QString source;
    // What the raising function would have returned; MakeZipFile's is -99.
    long result = 0;

    // Errors of the object-defined range start here.
    static constexpr long ObjectErrorBase = -2147221504L; // 0x80040000
    static ZipError overflow(const QString &source)
    {
        return {RuntimeErrors::Overflow.number, RuntimeErrors::Overflow.description, source};
    }
};
