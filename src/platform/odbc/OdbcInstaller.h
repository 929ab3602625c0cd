#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// The ODBC installer and driver-manager calls that the settings data source needs, over unixODBC's
// odbcinst and the ODBC API. User data sources go into the user's odbc.ini (ODBCINI).
namespace OdbcInstaller {

// A failure as the installer or the driver reports it.
struct Failure
{
    long nativeError = 0;
    QString message;
    QString sqlState; // empty for installer failures
};

// Writes (or rewrites) a user data source of `driver` with the keys in their order.
std::optional<Failure> writeUserDataSource(const QString &name, const QString &driver,
                                           const QList<QPair<QString, QString>> &keys);

// Removes a user data source; the installer's answer is not looked at.
void removeUserDataSource(const QString &name);

// Is the data source in odbc.ini, the user's or the system's? Asked of the installer, never of unixODBC's
// lookup cache, which remembers for a while that a data source was missing (or still there after its
// removal).
bool isRegistered(const QString &name);

// Opens and closes one connection: nothing when it opened, else the driver's diagnostics (SQLSTATE IM002
// tells a missing data source apart from other failures).
std::optional<Failure> tryOpen(const QString &connectString);

} // namespace OdbcInstaller
