/*
 * Builds and takes apart ODBC connection strings for the settings database, and wraps a few
 * DLookup reads. MakeConnectString braces values with odbcValue, and SplitConnectString parses
 * such strings back with parseConnectString, so QODBC gets the data source, user and password
 * apart. maxOfId reads the MaxOfId field of a saved query. GetCurrentPlaylistID relies on the Jet
 * forms Weekday(Now()) and Time$() that CommonDB's statements accept.
 */
#include "core/data/DatabaseFunctions.h"

#include "core/common/AppContext.h"
#include "core/data/CommonDB.h"
#include "core/registry/ProgramSettings.h"

#include <QMap>

namespace DatabaseFunctions {

namespace {
QString odbcValue(const QString &value)
{
    // Surrounding blanks also need braces, or a value with a leading or trailing blank could lose
    // it.
    const bool needsBraces = value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('{'))
                             || value.contains(QLatin1Char('}')) || value.trimmed() != value;
    if (!needsBraces)
        return value;
    QString escaped = value;
    // Inside braces a "}" is written twice: "a;b}" becomes "{a;b}}}".
    escaped.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

// The keys of a connection string, upper-cased, with their values unbraced.
QMap<QString, QString> parseConnectString(const QString &text)
{
    QMap<QString, QString> keys;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype equals = text.indexOf(QLatin1Char('='), i);
        if (equals < 0)
            break;
        // Keys are trimmed and upper-cased, so "dsn" and " DSN" are the same key; for a repeated
        // key the last value wins.
        const QString key = text.mid(i, equals - i).trimmed().toUpper();
        QString value;
        i = equals + 1;
        const bool braced = i < text.size() && text.at(i) == QLatin1Char('{');
        if (braced) {
            for (++i; i < text.size(); ++i) {
                if (text.at(i) == QLatin1Char('}')) {
                    // A doubled "}}" stands for one "}" in the value; a single "}" ends it.
                    // "DSN={a;b}}};UID=x" gives DSN "a;b}" and UID "x".
                    if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('}')) {
                        value += QLatin1Char('}');
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text.at(i);
            }
        }
        // Whatever follows a closing brace, up to the next ";", is skipped.
        const qsizetype semicolon = text.indexOf(QLatin1Char(';'), i);
        const qsizetype end = semicolon < 0 ? text.size() : semicolon;
        if (!braced)
            value = text.mid(i, end - i);
        keys.insert(key, value);
        i = end + 1;
    }
    return keys;
}

std::optional<long> maxOfId(const QString &savedQuery)
{
    const QVariant value = CommonDB::DLookup(QStringLiteral("MaxOfId"), savedQuery, false);
    // With nulls not allowed, an empty result gives 0, so a null here means that the lookup
    // failed.
    if (value.isNull())
        return std::nullopt;
    return static_cast<long>(value.toLongLong());
}
} // namespace

QString MakeConnectString(const QString &dsnName, const QString &password, const QString &user)
{
    // The arguments are placed as DSN, user, password, which is not the order of the parameters.
    return QStringLiteral("DSN=%1;UID=%2;PWD=%3;").arg(odbcValue(dsnName), odbcValue(user), odbcValue(password));
}

void UseControlDataSource(AppContext &context)
{
    context.DsnName = QStringLiteral("Control DATA");
    context.DatabasePassword = ProgramSettings(context.programFolder()).databasePassword();
    // No user is passed, so the header's default user goes into the string.
    context.ConnectString = MakeConnectString(context.DsnName, context.DatabasePassword);
}

OdbcLogin SplitConnectString(const QString &connectString)
{
    // Text without "=" is taken as a data-source name and passed whole, with no user or password.
    if (!connectString.contains(QLatin1Char('=')))
        return {connectString, {}, {}};
    const QMap<QString, QString> keys = parseConnectString(connectString);
    if (keys.contains(QStringLiteral("DRIVER")))
        return {connectString, {}, {}};
    // A key that is missing gives an empty string.
    return {keys.value(QStringLiteral("DSN")), keys.value(QStringLiteral("UID")), keys.value(QStringLiteral("PWD"))};
}

std::optional<long> GetMaxDTMFId()
{
    return maxOfId(QStringLiteral("MaxDTMFId"));
}

std::optional<long> GetMaxPlayListID()
{
    return maxOfId(QStringLiteral("MaxPlayListID"));
}

std::optional<QString> GetCurrentPlaylistID()
{
    // The comparisons are strict, so a slot whose Time_Start is exactly the current second does
    // not match yet.
    const QVariant value = CommonDB::DLookup(
        QStringLiteral("ID"), QStringLiteral("Playlist"), false,
        QStringLiteral("(((Playlist.Day)=Weekday(Now())) AND ((Playlist.Time_Start)<Time$()) AND "
                       "((Playlist.Time_Finish)>Time$()));"),
        true);
    if (value.isNull())
        return std::nullopt;
    return value.toString();
}

} // namespace DatabaseFunctions
