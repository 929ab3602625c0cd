#pragma once

#include <QString>

// The operating system's version record, in the form the program's version names are keyed on.
struct OsVersionRecord
{
    int majorVersion = 0;
    int minorVersion = 0;
    int platformId = 0; // 2: the NT family
};

// The record this platform reports: one of the NT family, so the version gates of the program pass.
OsVersionRecord SystemVersionRecord();

struct WindowsVersionName
{
    QString name;
    bool isNtFamily = false;
};

// The program's table of version names.
WindowsVersionName WindowsVersionFromRecord(const OsVersionRecord &record);

// The name of the running system's version; sets AppContext's IsNtFamily.
QString GetWindowsVersion();
