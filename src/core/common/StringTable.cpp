#include "core/common/StringTable.h"

#include <algorithm>
#include <iterator>

namespace {

struct Entry
{
    int id;
    const char *text;
};

#define REGISTRY_FAILURE_START \
    "There was a fatal error trying to access the System Registry. (Check for or create key 'Brenmoor Pty Ltd' under "
#define REGISTRY_FAILURE_END \
    "   This is most likely due to the windows user not having sufficient security access, another possibility is " \
    "that Windows is having it's usual micky fit or that the System Registry may be corrupt."

// Sorted by number.
constexpr Entry Entries[] = {
    {1056, "OK"},
    {1057, "Cancel"},
    {1081, "This program has forgotten what Directory it lives in. Please restart the program to resolve the "
           "problem.  (Yeah! It's Windows being it's usual self)"},
    {1084, "[A DSN Entry ("},
    {1085, REGISTRY_FAILURE_START "HKEY_LOCAL_MACHINE\\SOFTWARE)" REGISTRY_FAILURE_END},
    {1086, REGISTRY_FAILURE_START "HKEY_LOCAL_MACHINE\\SOFTWARE\\Varnel)" REGISTRY_FAILURE_END},
    {1087, "STARTUP"},
    {1088, "None"},
    {1089, "There was a fatal error trying to access the System Registry."},
    {1090, "Create Registration Key"},
    {1110, "Modify Registration Key"},
    {1115, "ABOUT"},
    {1210, "Area Deleted"},
    {1506, "Search"},
    {1507, "Searching for"},
    {1508, "Stop"},
    {1591, "Program is already running."},
    {1863, "Compact/Repair Database"},
    {1864, "Currently working on databse:"},
    {2543, "The data file is a later version than this program version is designed for. Please install a later "
           "version of this package."},
    {2544, "Datafile Vers : "},
    {2545, "Program expects Vers : "},
    {2617, "Program start failure. Please try to log on again."},
    {2620, "Database Busy....  Retrying "},
    {2622, ") has not been found in the ODBC section of the Control Panel. One could not also be automatically "
           "created as the main data file has not been found in Directory.]"},
    {2762, "This application is best run under a 32 bit Windows operating system (NT/2000/XP). Performance will be "
           "reduced under Windows 98/Me. "},
    {2767, "Unable to connect to update web site."},
    {2768, "Web Update"},
    {2769, "Current Version"},
    {2770, "Latest Version Available"},
    {2771, "Obtaining latest available version..... Please wait."},
    {2773, "Click here to install the latest update"},
    {2774, "Exit"},
    {2775, "Update download failed"},
    {2776, "Of"},
    {2777, "Unzipping update failed. Process aborted"},
};

#undef REGISTRY_FAILURE_START
#undef REGISTRY_FAILURE_END

static_assert(std::is_sorted(std::begin(Entries), std::end(Entries),
                             [](const Entry &a, const Entry &b) { return a.id < b.id; }));

} // namespace

QString LoadResString(int id)
{
    const auto found = std::lower_bound(std::begin(Entries), std::end(Entries), id,
                                        [](const Entry &entry, int wanted) { return entry.id < wanted; });
    if (found == std::end(Entries) || found->id != id)
        return {};
    return QString::fromUtf8(found->text);
}
