/*
 * Maps message numbers to their texts through a constant array sorted by id, whose order is
 * checked at compile time. LoadResString finds a number by binary search, and a number that is
 * absent gives an empty string. The two macros hold the shared start and end of the two
 * registry-key failure texts and are undefined right after the array.
 */
#include "core/common/StringTable.h"

#include <algorithm>
#include <iterator>

namespace {

// One numbered text. Both the sort check and the search compare id as an int.
struct Entry
{
    Res::StringId id;
    const char *text;
};

// Adjacent-literal concatenation joins this start, a key path and REGISTRY_FAILURE_END. The start
// ends just before the path, and the path text closes the parenthesis.
#define REGISTRY_FAILURE_START \
    "There was a fatal error trying to access the System Registry. (Check for or create key 'Brenmoor Pty Ltd' under "
#define REGISTRY_FAILURE_END \
    "   This is most likely due to the windows user not having sufficient security access, another possibility is " \
    "that Windows is having it's usual micky fit or that the System Registry may be corrupt."

// Sorted by number.
constexpr Entry Entries[] = {
    {Res::ButtonOk, "OK"},
    {Res::ButtonCancel, "Cancel"},
    {Res::ProgramFolderForgotten,
     "This program has forgotten what Directory it lives in. Please restart the program to resolve the "
     "problem.  (Yeah! It's Windows being it's usual self)"},
    {Res::DsnEntryNotFoundStart, "[A DSN Entry ("},
    {Res::RegistrySoftwareKeyFailure, REGISTRY_FAILURE_START "HKEY_LOCAL_MACHINE\\SOFTWARE)" REGISTRY_FAILURE_END},
    {Res::RegistryCompanyKeyFailure,
     REGISTRY_FAILURE_START "HKEY_LOCAL_MACHINE\\SOFTWARE\\Varnel)" REGISTRY_FAILURE_END},
    {Res::StartupLogSource, "STARTUP"},
    {Res::NoLogOperator, "None"},
    {Res::RegistryFailure, "There was a fatal error trying to access the System Registry."},
    {Res::RegistryKeyCreated, "Create Registration Key"},
    {Res::RegistryKeyModified, "Modify Registration Key"},
    {Res::AboutTitle, "ABOUT"},
    {Res::AreaDeleted, "Area Deleted"},
    {Res::SearchTitle, "Search"},
    {Res::SearchingFor, "Searching for"},
    {Res::SearchStop, "Stop"},
    {Res::AlreadyRunning, "Program is already running."},
    {Res::CompactTitle, "Compact/Repair Database"},
    {Res::CompactWorkingOn, "Currently working on databse:"},
    {Res::DataFileTooNew,
     "The data file is a later version than this program version is designed for. Please install a later "
     "version of this package."},
    {Res::DataFileVersion, "Datafile Vers : "},
    {Res::ProgramExpectsVersion, "Program expects Vers : "},
    {Res::StartFailure, "Program start failure. Please try to log on again."},
    {Res::DatabaseBusy, "Database Busy....  Retrying "},
    {Res::DsnEntryNotFoundEnd,
     ") has not been found in the ODBC section of the Control Panel. One could not also be automatically "
     "created as the main data file has not been found in Directory.]"},
    {Res::BestOnNtFamily,
     "This application is best run under a 32 bit Windows operating system (NT/2000/XP). Performance will be "
     "reduced under Windows 98/Me. "},
    {Res::UpdateSiteUnreachable, "Unable to connect to update web site."},
    {Res::WebUpdateTitle, "Web Update"},
    {Res::CurrentVersion, "Current Version"},
    {Res::LatestVersionAvailable, "Latest Version Available"},
    {Res::ObtainingLatestVersion, "Obtaining latest available version..... Please wait."},
    {Res::InstallLatestUpdate, "Click here to install the latest update"},
    {Res::UpdateExit, "Exit"},
    {Res::UpdateDownloadFailed, "Update download failed"},
    {Res::UpdateOf, "Of"},
    {Res::UpdateUnzipFailed, "Unzipping update failed. Process aborted"},
};

#undef REGISTRY_FAILURE_START
#undef REGISTRY_FAILURE_END

// lower_bound needs ascending ids. A new entry placed out of order stops the build here instead of
// making lookups miss.
static_assert(std::is_sorted(std::begin(Entries), std::end(Entries),
                             [](const Entry &a, const Entry &b) { return a.id < b.id; }));

} // namespace

QString LoadResString(int id)
{
    // Finds the first entry whose id is not below the wanted one. For 1507 that is SearchingFor;
    // for 1509, which has no entry, it is AlreadyRunning (1591).
    const auto found = std::lower_bound(std::begin(Entries), std::end(Entries), id,
                                        [](const Entry &entry, int wanted) { return entry.id < wanted; });
    // Past the end, or a different id, means the number has no text, so 1509 returns an empty
    // QString.
    if (found == std::end(Entries) || found->id != id)
        return {};
    // The texts are narrow literals read as UTF-8.
    return QString::fromUtf8(found->text);
}
