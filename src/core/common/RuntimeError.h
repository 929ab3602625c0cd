#pragma once

#include <QString>

// An error of the language runtime as boxes, logs and error lines report it: its number and its text.
struct RuntimeError
{
    long number = 0;
    QString description;
};

// The runtime errors that the program raises itself.
namespace RuntimeErrors {
inline const RuntimeError Overflow{6, QStringLiteral("Overflow")};
inline const RuntimeError TypeMismatch{13, QStringLiteral("Type mismatch")};
inline const RuntimeError DiskFull{61, QStringLiteral("Disk full")};
inline const RuntimeError FileNotFound{53, QStringLiteral("File not found")};
inline const RuntimeError PathFileAccessError{75, QStringLiteral("Path/File access error")};
inline const RuntimeError InvalidUseOfNull{94, QStringLiteral("Invalid use of Null")};
inline const RuntimeError WrongArgumentCount{450, QStringLiteral("Wrong number of arguments or invalid property assignment")};
} // namespace RuntimeErrors
