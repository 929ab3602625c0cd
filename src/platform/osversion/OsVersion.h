#pragma once

// The operating system's version record, in the form the program's version names are keyed on.
struct OsVersionRecord
{
    int majorVersion = 0;
    int minorVersion = 0;
    int platformId = 0; // PlatformNt: the NT family
};

inline constexpr int PlatformNt = 2;

// The record this platform reports: one of the NT family, so the version gates of the program pass.
OsVersionRecord SystemVersionRecord();
