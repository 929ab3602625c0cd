#include "core/registry/LogonState.h"

#include "core/data/CommonDB.h"

#include <QRegularExpression>
#include <algorithm>
#include <QVariant>
#include <cmath>
#include <limits>
#include <utility>

namespace LogonSettings {

void SaveLogonDetails(LogonState &state, const LogonDetails &details, SecureColumn secure)
{
    const std::pair<const char *, QVariant> columns[] = {
        {"Server", details.server},     {"Port", details.port},       {"Username", details.username},
        {"Password", details.password}, {"timeout", details.timeout},
    };
    for (const auto &[column, value] : columns)
        CommonDB::RunSql(QStringLiteral("Update [Global Settings] set [%1] = ?;").arg(QLatin1String(column)), {value});
    if (secure == SecureColumn::Write)
        CommonDB::RunSql(QStringLiteral("Update [Global Settings] set [Secure] = ?;"), {state.SecureConnection ? 1 : 0});
    state.LoginServer = details.server;
    state.LoginPort = details.port;
    state.SettingsChanged = false;
}

std::optional<quint16> PortNumber(const QString &text)
{
    bool ok = false;
    const uint port = text.trimmed().toUInt(&ok);
    if (!ok || port < 1 || port > 65535)
        return std::nullopt;
    return quint16(port);
}

qint32 TimeoutSeconds(const QString &text)
{
    static const QRegularExpression leadingNumber(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)"));
    const QRegularExpressionMatch match = leadingNumber.match(text);
    if (!match.hasMatch())
        return 0;
    const double seconds = std::nearbyint(match.captured(0).trimmed().toDouble());
    constexpr double Lowest = std::numeric_limits<qint32>::min();
    constexpr double Highest = std::numeric_limits<qint32>::max();
    return qint32(std::clamp(seconds, Lowest, Highest));
}

} // namespace LogonSettings
