#include "core/data/DataSource.h"

#include "core/common/AppContext.h"
#include "core/data/CommonDB.h"
#include "core/data/DatabaseFunctions.h"
#include "core/logs/Log.h"
#include "core/common/Prompter.h"
#include "core/registry/RegFiddle.h"
#include "core/common/StringTable.h"
#include "core/common/WindowHooks.h"

#include <QFileInfo>

#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>

namespace DataSource {

namespace {
constexpr int OpenFailureLimit = 10;
constexpr SQLINTEGER SqliteCantOpen = 14; // the driver's answer for a database file that is not there
const QString DataSourceNotFound = QStringLiteral("IM002");

// The installer writes user data sources (ODBCINI, default ~/.odbc.ini) while this object lives.
class UserDataSourceMode
{
public:
    UserDataSourceMode() { SQLSetConfigMode(ODBC_USER_DSN); }
    ~UserDataSourceMode() { SQLSetConfigMode(ODBC_BOTH_DSN); }
    UserDataSourceMode(const UserDataSourceMode &) = delete;
    UserDataSourceMode &operator=(const UserDataSourceMode &) = delete;
};

DbError installerError()
{
    DWORD code = 0;
    char message[SQL_MAX_MESSAGE_LENGTH] = {};
    WORD length = 0;
    SQLInstallerError(1, &code, message, sizeof message, &length);
    return {static_cast<long>(code), QString::fromLocal8Bit(message)};
}

struct OpenResult
{
    bool opened = false;
    QString sqlState;
    DbError error;
};

// An ODBC handle freed when it goes out of scope.
class OdbcHandle
{
public:
    OdbcHandle(SQLSMALLINT type, SQLHANDLE parent) : m_type(type) { SQLAllocHandle(type, parent, &m_handle); }
    ~OdbcHandle()
    {
        if (m_handle != SQL_NULL_HANDLE)
            SQLFreeHandle(m_type, m_handle);
    }
    OdbcHandle(const OdbcHandle &) = delete;
    OdbcHandle &operator=(const OdbcHandle &) = delete;
    SQLHANDLE get() const { return m_handle; }

private:
    SQLSMALLINT m_type;
    SQLHANDLE m_handle = SQL_NULL_HANDLE;
};

// Opens and closes one connection through the ODBC API, which tells a missing data source (SQLSTATE
// IM002) apart from other failures.
OpenResult tryOpen(const QString &connectString)
{
    OdbcHandle environment(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    SQLSetEnvAttr(environment.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    OdbcHandle connection(SQL_HANDLE_DBC, environment.get());
    QByteArray text = connectString.toUtf8();
    const SQLRETURN rc = SQLDriverConnect(connection.get(), nullptr, reinterpret_cast<SQLCHAR *>(text.data()),
                                          SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    OpenResult result;
    if (SQL_SUCCEEDED(rc)) {
        result.opened = true;
        SQLDisconnect(connection.get());
        return result;
    }
    SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
    SQLINTEGER native = 0;
    SQLCHAR message[SQL_MAX_MESSAGE_LENGTH] = {};
    SQLSMALLINT length = 0;
    SQLGetDiagRec(SQL_HANDLE_DBC, connection.get(), 1, state, &native, message, sizeof message, &length);
    result.sqlState = QString::fromLatin1(reinterpret_cast<const char *>(state));
    result.error = {static_cast<long>(native), QString::fromUtf8(reinterpret_cast<const char *>(message))};
    return result;
}

// Asks the installer for the data sources in odbc.ini, the user's and the system's. Unlike a connection
// attempt this is never answered from unixODBC's lookup cache, which would otherwise remember for a while
// that the data source was missing (or still there after its removal).
bool isRegistered(const QString &dsn)
{
    QByteArray sections(64 * 1024, '\0');
    const int length = SQLGetPrivateProfileString(nullptr, nullptr, "", sections.data(), int(sections.size()), "odbc.ini");
    if (length <= 0)
        return false;
    for (const QByteArray &name : sections.left(length).split('\0')) {
        if (QString::fromLocal8Bit(name).compare(dsn, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void showBox(const QString &text, const QString &title, Prompt::Icon icon)
{
    AppContext::instance().prompter().message({text, title, icon, Prompt::Buttons::Ok});
}

// The start-up shows the hourglass while it creates the data source; its boxes come with the default
// pointer. The start-up still owns the override and takes it back.
void showDefaultPointer()
{
    WindowHooks::current().showArrowPointer();
}
} // namespace

std::optional<DbError> WriteUserDataSource(const Definition &definition)
{
    const UserDataSourceMode mode;
    const QByteArray name = definition.name.toLocal8Bit();
    if (!SQLWriteDSNToIni(name.constData(), DriverName))
        return installerError();
    const std::pair<const char *, QString> keys[] = {
        {"Database", definition.databasePath},
        {"NoCreat", QStringLiteral("1")},
        {"Description", definition.name},
        {"Timeout", QString::number(definition.busyTimeoutMs)},
    };
    for (const auto &[key, value] : keys) {
        if (!SQLWritePrivateProfileString(name.constData(), key, value.toLocal8Bit().constData(), "odbc.ini"))
            return installerError();
    }
    return std::nullopt;
}

bool DSNEXists(const QString &dsn, const QString &user, const QString &password)
{
    if (!isRegistered(dsn))
        return false;
    const QString connectString = DatabaseFunctions::MakeConnectString(dsn, password, user);
    for (int failures = 1;; ++failures) {
        const OpenResult result = tryOpen(connectString);
        if (result.opened)
            return true;
        if (result.sqlState == DataSourceNotFound || result.error.number == SqliteCantOpen)
            return false;
        if (failures < OpenFailureLimit) {
            CommonDB::WaitForDatabase();
            continue;
        }
        showBox(result.error.text(), AppContext::instance().AppTitle, Prompt::Icon::Exclamation);
        Log::WriteLog(QStringLiteral("Module (Start) Sub (DSNEXists) Err:") + result.error.text());
        return false;
    }
}

std::optional<DbError> CreateDSN()
{
    const AppContext &context = AppContext::instance();
    if (!QFileInfo(context.programFile(context.DataFileName)).isFile()) {
        showDefaultPointer();
        const QString text = LoadResString(1084) + QLatin1Char(' ') + context.DsnName + QLatin1Char(' ')
                             + LoadResString(2622);
        showBox(text + QStringLiteral(" (") + context.programFolder() + QStringLiteral("/)"), QStringLiteral(" "),
                Prompt::Icon::Critical);
        return std::nullopt;
    }
    if (auto error = RegisterDSN())
        return error;
    if (!context.IsNtFamily) {
        showDefaultPointer();
        showBox(LoadResString(2762), QStringLiteral(" "), Prompt::Icon::Exclamation);
    }
    return std::nullopt;
}

std::optional<DbError> RegisterDSN()
{
    AppContext &context = AppContext::instance();
    const QString databasePath = context.programFile(context.DataFileName);
    if (auto error = WriteUserDataSource({context.DsnName, databasePath}))
        return error;
    const OpenResult test = tryOpen(DatabaseFunctions::MakeConnectString(context.DsnName, context.DatabasePassword,
                                                                         QString()));
    if (!test.opened)
        return test.error;
    context.DataFilePath = databasePath;
    RegFiddle::HKLM_SetKeyVal(AppContext::companyName() + QLatin1Char('\\') + context.AppTitle,
                              QStringLiteral("DataFileLocation"), context.DataFilePath);
    return std::nullopt;
}

void RemoveDSN(const QString &name)
{
    const UserDataSourceMode mode;
    SQLRemoveDSNFromIni(name.toLocal8Bit().constData());
}

} // namespace DataSource
