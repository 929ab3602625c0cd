#pragma once

#include "platform/osversion/OsVersion.h"

#include <QString>

struct WindowsVersionName
{
    QString name;
    bool isNtFamily = false;
};

// The program's table of version names.
WindowsVersionName WindowsVersionFromRecord(const OsVersionRecord &record);

// The name of the running system's version; sets AppContext's IsNtFamily.
QString GetWindowsVersion();
