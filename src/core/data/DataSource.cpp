/*
 * Registers, tests and removes the unixODBC user data source over the program folder's database
 * file. RegisterDSN writes the odbc.ini entry through WriteUserDataSource, proves it with a test
 * open and only then records the file's path in AppContext and the registry. CreateDSN checks that
 * the file exists before it registers, and adds a warning outside the NT family. DSNEXists opens
 * the data source on RetryLoop::retry and treats "not found" as a plain false. Failures come back
 * as DbError, built from the installer's native error and message.
 */
#include "core/data/DataSource.h"

#include "core/common/AppContext.h"
#include "core/data/RetryLoop.h"
#include "core/data/DatabaseFunctions.h"
#include "core/logs/Log.h"
#include "core/common/Prompter.h"
#include "core/registry/RegFiddle.h"
#include "core/common/StringTable.h"
#include "core/common/WindowHooks.h"
#include "platform/odbc/OdbcInstaller.h"

#include <QFileInfo>

namespace DataSource {

namespace {
// The failure limit handed to RetryLoop::retry: the 10th failed open ends the tries.
constexpr int OpenFailureLimit = 10;
constexpr long SqliteCantOpen = 14; // the driver's answer for a database file that is not there
// The standard ODBC state for a data-source name that is not found.
const QString DataSourceNotFound = QStringLiteral("IM002");

// Only the native error and the message are kept; the SQL state is dropped.
DbError toDbError(const OdbcInstaller::Failure &failure)
{
    return {failure.nativeError, failure.message};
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
    const auto failure = OdbcInstaller::writeUserDataSource(
        definition.name, QLatin1String(DriverName),
        {{QStringLiteral("Database"), definition.databasePath},
         {QStringLiteral("NoCreat"), QStringLiteral("1")},
         {QStringLiteral("Description"), definition.name},
         {QStringLiteral("Timeout"), QString::number(definition.busyTimeoutMs)}});
    if (failure)
        return toDbError(*failure);
    return std::nullopt;
}

bool DSNEXists(const QString &dsn, const QString &user, const QString &password)
{
    // An unregistered name answers false without an open, a box or a log line.
    if (!OdbcInstaller::isRegistered(dsn))
        return false;
    const QString connectString = DatabaseFunctions::MakeConnectString(dsn, password, user);
    // Not found is an answer, not a failure to wait on.
    bool notFound = false;
    const auto error = RetryLoop::retry(OpenFailureLimit, [&]() -> std::optional<RetryLoop::Failure> {
        const auto failure = OdbcInstaller::tryOpen(connectString);
        if (!failure)
            return std::nullopt;
        // Each failure sets the flag again, so after the loop it holds the answer for the last
        // failure. A missing file gives 14, which is not busy (14 & 0xff is neither 5 nor 6), and
        // retryable is false, so the loop ends on the first try and the call returns false
        // quietly.
        notFound = failure->sqlState == DataSourceNotFound || failure->nativeError == SqliteCantOpen;
        return RetryLoop::Failure{toDbError(*failure), !notFound};
    });
    if (!error)
        return true;
    if (notFound)
        return false;
    // Reached only when every try failed in another way, that is after the 10th failure and nine
    // waits.
    const QString text = error->text();
    AppContext::instance().prompter().box(text, AppContext::instance().AppTitle, Prompt::Icon::Exclamation);
    Log::WriteLog(QStringLiteral("Module (Start) Sub (DSNEXists) Err:") + text);
    return false;
}

std::optional<DbError> CreateDSN()
{
    const AppContext &context = AppContext::instance();
    // Checked before registering, because NoCreat makes an open of a missing file fail.
    if (!QFileInfo(context.programFile(context.DataFileName)).isFile()) {
        showDefaultPointer();
        const QString text = LoadResString(Res::DsnEntryNotFoundStart) + QLatin1Char(' ') + context.DsnName
                             + QLatin1Char(' ') + LoadResString(Res::DsnEntryNotFoundEnd);
        AppContext::instance().prompter().box(text + QStringLiteral(" (") + context.programFolder()
                                                  + QStringLiteral("/)"),
                                              QStringLiteral(" "), Prompt::Icon::Critical);
        // After the box no error is returned, so the caller goes on as if the data source had been
        // created.
        return std::nullopt;
    }
    // A registration error goes up unchanged, and the NT-family warning is not shown.
    if (auto error = RegisterDSN())
        return error;
    if (!context.IsNtFamily) {
        showDefaultPointer();
        AppContext::instance().prompter().box(LoadResString(Res::BestOnNtFamily), QStringLiteral(" "),
                                              Prompt::Icon::Exclamation);
    }
    return std::nullopt;
}

std::optional<DbError> RegisterDSN()
{
    AppContext &context = AppContext::instance();
    const QString databasePath = context.programFile(context.DataFileName);
    // Uses the default busy timeout of 1000 ms.
    if (auto error = WriteUserDataSource({context.DsnName, databasePath}))
        return error;
    // The test open uses an empty user and the context's database password.
    const auto failure = OdbcInstaller::tryOpen(
        DatabaseFunctions::MakeConnectString(context.DsnName, context.DatabasePassword, QString()));
    if (failure)
        return toDbError(*failure);
    // Set only after the test open succeeded, so a failed registration leaves DataFilePath and the
    // registry value as they were.
    context.DataFilePath = databasePath;
    RegFiddle::HKLM_SetKeyVal(AppContext::companyName() + QLatin1Char('\\') + context.AppTitle,
                              QStringLiteral("DataFileLocation"), context.DataFilePath);
    return std::nullopt;
}

void RemoveDSN(const QString &name)
{
    OdbcInstaller::removeUserDataSource(name);
}

} // namespace DataSource
