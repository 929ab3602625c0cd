/*
 * Maps the system's version record onto the program's version names and marks whether a name
 * belongs to the NT family; GetWindowsVersion stores that mark in the shared AppContext.
 */
#include "core/startup/WindowsVersion.h"

#include "core/common/AppContext.h"

WindowsVersionName WindowsVersionFromRecord(const OsVersionRecord &record)
{
    // Majors are shifted before the table: 5.1 becomes 6 and so "Windows XP", 5.0 stays 5
    // ("Windows 2000"), and 10 becomes 9 and so "Windows NT".
    int major = record.majorVersion;
    if (major == 5 && record.minorVersion != 0)
        major = 6;
    else if (major > 6)
        --major;

    const bool nt = record.platformId == PlatformNt;
    switch (major) {
    case 3: return {nt ? QStringLiteral("Windows NT") : QStringLiteral("Windows 3.x"), false};
    case 4:
        if (nt)
            return {QStringLiteral("Windows NT"), true};
        // Only the non-NT 4.x branch looks at the minor number: 4.0 is Windows 95, any other minor
        // Windows 98.
        return {record.minorVersion == 0 ? QStringLiteral("Windows 95") : QStringLiteral("Windows 98"), false};
    case 5: return {QStringLiteral("Windows 2000"), true};
    case 6: return {QStringLiteral("Windows XP"), true};
    case 7:
    case 8:
    case 9:
    case 10: return {QStringLiteral("Windows NT"), true};
    default: return {QStringLiteral("Unknown Windows Version"), false};
    }
}

QString GetWindowsVersion()
{
    const WindowsVersionName version = WindowsVersionFromRecord(SystemVersionRecord());
    AppContext::instance().IsNtFamily = version.isNtFamily;
    return version.name;
}
