/*
 * Writes the texts of the logon boxes to the settings table and updates the shared logon state.
 */
#include "core/registry/LogonState.h"

#include "core/data/CommonDB.h"

#include <QVariant>
#include <utility>

namespace LogonSettings {

void SaveLogonDetails(LogonState &state, const LogonDetails &details, SecureColumn secure)
{
    const std::pair<const char *, QVariant> columns[] = {
        {"Server", details.server},     {"Port", details.port},       {"Username", details.username},
        {"Password", details.password}, {"timeout", details.timeout},
    };
    // Each column is written by its own statement without a WHERE clause, so every row of [Global
    // Settings] gets the value. Column names come only from the fixed list above; values are bound
    // to "?".
    for (const auto &[column, value] : columns)
        CommonDB::RunSql(QStringLiteral("Update [Global Settings] set [%1] = ?;").arg(QLatin1String(column)), {value});
    if (secure == SecureColumn::Write)
        CommonDB::RunSql(QStringLiteral("Update [Global Settings] set [Secure] = ?;"), {state.SecureConnection ? 1 : 0});
    state.LoginServer = details.server;
    state.LoginPort = details.port;
    // SettingsChanged is cleared only after all the writes have been issued.
    state.SettingsChanged = false;
}

} // namespace LogonSettings
