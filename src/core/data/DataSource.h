#pragma once

#include "core/data/DbError.h"

#include <QString>
#include <optional>

// The ODBC data source "Control DATA": a user data source of unixODBC over the SQLite 3 driver, pointing
// at "VRD.MDB" in the program folder. No user name or password goes into odbc.ini.
namespace DataSource {

// The name under which Debian's libsqliteodbc registers its driver.
inline constexpr const char *DriverName = "SQLite3";
// How long a statement waits for a busy database before it fails and takes the wait-and-retry road.
inline constexpr int DefaultBusyTimeoutMs = 1000;

struct Definition
{
    QString name;
    QString databasePath;
    int busyTimeoutMs = DefaultBusyTimeoutMs;
};

// Writes (or rewrites) a user data source: Driver, Database, NoCreat=1 (a missing file must fail, not be
// created empty), Description and Timeout.
std::optional<DbError> WriteUserDataSource(const Definition &definition);

// Can the data source be opened? A data source that is not found, or whose database file is missing,
// answers false at once; other failures wait and try again, and after the 10th show a box and a line.
bool DSNEXists(const QString &dsn, const QString &user, const QString &password);

// Creates the data source over the program folder's database file, or shows box 1084 when the file is
// missing. An error means the data source could not be registered or opened: the start-up's failure.
[[nodiscard]] std::optional<DbError> CreateDSN();

// Registers the data source, proves it with a test connection and records the file's path under
// "DataFileLocation".
[[nodiscard]] std::optional<DbError> RegisterDSN();

// Removes the user data source; the installer's answer is not looked at.
void RemoveDSN(const QString &name);

} // namespace DataSource
