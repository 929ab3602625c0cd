/*
 * Wraps unixODBC's installer and driver-manager calls. Writes and removals switch the installer to
 * user data sources through a scoped guard, and failures are read from the installer's first error
 * record. isRegistered lists odbc.ini sections through the installer. tryOpen allocates
 * environment and connection handles that free themselves, connects without prompting, and returns
 * the first diagnostic record when the connection fails.
 */
#include "platform/odbc/OdbcInstaller.h"

#include <QByteArray>

#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>

namespace OdbcInstaller {

namespace {
// The installer writes user data sources while this object lives.
class UserDataSourceMode
{
public:
    UserDataSourceMode() { SQLSetConfigMode(ODBC_USER_DSN); }
    // Sets ODBC_BOTH_DSN on every exit, including an early failure return, rather than restoring
    // whatever mode came before.
    ~UserDataSourceMode() { SQLSetConfigMode(ODBC_BOTH_DSN); }
    UserDataSourceMode(const UserDataSourceMode &) = delete;
    UserDataSourceMode &operator=(const UserDataSourceMode &) = delete;
};

Failure installerFailure()
{
    DWORD code = 0;
    char message[SQL_MAX_MESSAGE_LENGTH] = {};
    WORD length = 0;
    // Reads the first error record; code and message stay 0 and empty when there is none, and
    // sqlState stays empty.
    SQLInstallerError(1, &code, message, sizeof message, &length);
    return {static_cast<long>(code), QString::fromLocal8Bit(message), QString()};
}

// An ODBC handle freed when it goes out of scope.
class OdbcHandle
{
public:
    // If allocation fails, m_handle stays SQL_NULL_HANDLE and the destructor frees nothing.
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
} // namespace

std::optional<Failure> writeUserDataSource(const QString &name, const QString &driver,
                                           const QList<QPair<QString, QString>> &keys)
{
    // The guard lives until return, covering the section write and every key write.
    const UserDataSourceMode mode;
    const QByteArray section = name.toLocal8Bit();
    // Creates the section, or replaces an existing one, with the driver given.
    if (!SQLWriteDSNToIni(section.constData(), driver.toLocal8Bit().constData()))
        return installerFailure();
    // Keys are written in list order; the first failure returns at once, and the keys written
    // before it stay written.
    for (const auto &[key, value] : keys) {
        if (!SQLWritePrivateProfileString(section.constData(), key.toLocal8Bit().constData(),
                                          value.toLocal8Bit().constData(), "odbc.ini"))
            return installerFailure();
    }
    return std::nullopt;
}

void removeUserDataSource(const QString &name)
{
    const UserDataSourceMode mode;
    SQLRemoveDSNFromIni(name.toLocal8Bit().constData());
}

bool isRegistered(const QString &name)
{
    QByteArray sections(64 * 1024, '\0');
    // With a null section and key, the installer fills the buffer with every section name, each
    // ended by a NUL, and returns the length used.
    const int length = SQLGetPrivateProfileString(nullptr, nullptr, "", sections.data(), int(sections.size()), "odbc.ini");
    if (length <= 0)
        return false;
    for (const QByteArray &section : sections.left(length).split('\0')) {
        // Matching ignores case, so "Sales" finds a section named "SALES".
        if (QString::fromLocal8Bit(section).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

std::optional<Failure> tryOpen(const QString &connectString)
{
    OdbcHandle environment(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    // The ODBC version must be set on the environment before a connection handle is allocated from
    // it.
    SQLSetEnvAttr(environment.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    OdbcHandle connection(SQL_HANDLE_DBC, environment.get());
    QByteArray text = connectString.toUtf8();
    const SQLRETURN rc = SQLDriverConnect(connection.get(), nullptr, reinterpret_cast<SQLCHAR *>(text.data()),
                                          SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    // SQL_SUCCEEDED also accepts success with information.
    if (SQL_SUCCEEDED(rc)) {
        SQLDisconnect(connection.get());
        return std::nullopt;
    }
    SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
    SQLINTEGER native = 0;
    SQLCHAR message[SQL_MAX_MESSAGE_LENGTH] = {};
    SQLSMALLINT length = 0;
    // Reads the connection's first diagnostic record; its fields stay zero or empty when there is
    // none.
    SQLGetDiagRec(SQL_HANDLE_DBC, connection.get(), 1, state, &native, message, sizeof message, &length);
    return Failure{static_cast<long>(native), QString::fromUtf8(reinterpret_cast<const char *>(message)),
                   QString::fromLatin1(reinterpret_cast<const char *>(state))};
}

} // namespace OdbcInstaller
