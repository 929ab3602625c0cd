#pragma once

#include <QString>
#include <optional>

class AppContext;

// The connection string of the settings database and the small lookups built on DLookup.
namespace DatabaseFunctions {

// "DSN=" + data-source name + ";UID=" + user + ";PWD=" + password + ";". A value that holds ";" or
// braces is enclosed in braces, so it cannot add keys of its own.
QString MakeConnectString(const QString &dsnName, const QString &password,
                          const QString &user = QStringLiteral("admin"));

// Points the context at the settings database: DsnName "Control DATA", the database password from the
// program settings file and the ConnectString built from both.
void UseControlDataSource(AppContext &context);

// How QODBC opens a connection string: a data source by its name with user and password set apart
// (it rejects a whole "DSN=...;UID=...;PWD=..." string), or a whole driver string ("DRIVER=...").
struct OdbcLogin
{
    QString databaseName;
    QString userName;
    QString password;
};
OdbcLogin SplitConnectString(const QString &connectString);

// The largest [DTMF].[id], 0 for an empty table; nothing when the lookup failed (it has shown its box),
// so no caller goes on with a made-up id.
std::optional<long> GetMaxDTMFId();
// The largest [Playlist].[ID], likewise.
std::optional<long> GetMaxPlayListID();
// The [ID] of the [Playlist] row whose day is today and whose time slot holds the clock's time, as text;
// "" when no row matches; nothing when the lookup failed.
std::optional<QString> GetCurrentPlaylistID();

} // namespace DatabaseFunctions
