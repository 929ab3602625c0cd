/*
 * Runs the program's lookups and SQL statements with retries. Each statement goes through
 * JetDialect, which returns a list of steps. RetryLoop::run opens the connection and repeats one
 * try until it succeeds or the failure limit is reached. A failure that ends the tries is shown in
 * a critical box titled with the program's title and is written to the log.
 */
#include "core/data/CommonDB.h"

#include "core/common/AppContext.h"
#include "core/data/DbConnection.h"
#include "core/data/JetDialect.h"
#include "core/data/RetryLoop.h"
#include "core/logs/Log.h"
#include "core/common/Prompter.h"
#include "core/common/WindowHooks.h"

#include <QCoreApplication>
#include <optional>

namespace CommonDB {

namespace {
// Failures allowed before a call gives up: lookups wait at most 9 times, RunSql 44 times.
constexpr int LookupFailureLimit = 10;
constexpr int RunSqlFailureLimit = 45;
// Without a wait window, the database wait is this many passes of the event loop, with no timer.
constexpr int YieldsWithoutWindow = 10000;

using RetryLoop::Failure;

QString procedureName(const QString &procedure)
{
    return QStringLiteral("Module (CommonDB) Function (%1)").arg(procedure);
}

QString failureMessage(const QString &where, const DbError &error)
{
    return where + QLatin1Char(' ') + error.text();
}

void showFailure(const QString &message)
{
    AppContext::instance().prompter().box(message, AppContext::instance().AppTitle, Prompt::Icon::Critical);
}

QStringList translated(const QString &statement)
{
    return JetDialect(AppContext::instance().clock()).translate(statement);
}

// The lookups' retry rule around one read: nothing once it succeeded, else the error that ended the tries.
std::optional<DbError> readWithRetries(const QString &connectString, const std::function<bool(DbConnection &)> &read)
{
    // The read reports success as true. On false, the connection's last error becomes the failure
    // that RetryLoop counts.
    return RetryLoop::run(connectString, LookupFailureLimit, [&](DbConnection &connection) -> std::optional<Failure> {
        if (read(connection))
            return std::nullopt;
        return Failure{connection.lastError()};
    });
}

// The value of the first row, with the lookups' retry rule; nothing after a failure, which has been shown
// in a box and logged with the statement.
std::optional<QVariant> lookUp(const QString &procedure, const QString &statement, const QVariantList &values)
{
    // Only the first translated step is run, so a lookup reads through a single statement.
    const QString sql = translated(statement).constFirst();
    QVariant value;
    // Read gets the untranslated statement only for its log line, while the closure runs the
    // translated one. value keeps what the successful try read.
    if (!Read(procedureName(procedure), statement,
              [&](DbConnection &connection) { return connection.firstValue(sql, values, value); }))
        return std::nullopt;
    return value;
}

QString selectAll(const QString &field, const QString &table)
{
    return QStringLiteral("Select [%1] from [%2];").arg(field, table);
}

QString selectByKey(const QString &field, const QString &table, const QString &keyField)
{
    return QStringLiteral("Select [%1] from [%2] where [%3] = ?;").arg(field, table, keyField);
}

bool blank(const QString &text)
{
    return text.trimmed().isEmpty();
}
} // namespace

QVariant DLookup(const QString &field, const QString &table, bool nullAllowed, const QString &criteria, bool asText,
                 const QVariantList &values)
{
    // A blank field or table name runs nothing and gives an invalid QVariant, the same as a failed
    // lookup.
    if (blank(field) || blank(table))
        return {};
    // criteria is appended as it stands after "where", so its ? placeholders must match values in
    // order.
    const QString statement = criteria.isEmpty()
                                  ? selectAll(field, table)
                                  : QStringLiteral("Select [%1] from [%2] where ").arg(field, table) + criteria;
    const std::optional<QVariant> result = lookUp(QStringLiteral("DLookup"), statement, values);
    if (!result)
        return {};
    // A Null where Null is not allowed becomes "" or 0, depending on asText. A failed read stays
    // an invalid QVariant.
    if (!nullAllowed && result->isNull())
        return asText ? QVariant(QString()) : QVariant(0);
    return *result;
}

QString DlookupString(const QString &field, const QString &table, const QString &keyField, const QString &keyValue,
                      bool useKey)
{
    if (blank(field) || blank(table))
        return {};
    // An empty keyValue reads the whole table even when useKey is set. For example, useKey true
    // with keyValue "" runs "Select [f] from [t];".
    const bool byKey = !keyValue.isEmpty() && useKey;
    const QString statement = byKey ? selectByKey(field, table, keyField) : selectAll(field, table);
    const auto result = lookUp(QStringLiteral("DlookupString"), statement, byKey ? QVariantList{keyValue} : QVariantList{});
    return result ? result->toString() : QString();
}

long DCount(const QString &field, const QString &table, const QString &keyField, const QVariant &keyValue,
            bool keyIsText, const QString &connectString)
{
    if (blank(field) || blank(table))
        return 0;
    // Here the key field decides, and an empty keyField counts all rows whatever keyValue holds.
    const bool byKey = !keyField.isEmpty();
    const QString statement = byKey ? selectByKey(field, table, keyField) : selectAll(field, table);
    const QVariantList values =
        byKey ? QVariantList{keyIsText ? QVariant(keyValue.toString()) : keyValue} : QVariantList{};
    long count = 0;
    // An empty connectString uses the program's own connection. Unlike Read, the log line carries
    // no statement.
    const auto error =
        readWithRetries(connectString.isEmpty() ? AppContext::instance().ConnectString : connectString,
                        [&](DbConnection &connection) { return connection.countRows(statement, values, count); });
    if (error) {
        const QString message = failureMessage(procedureName(QStringLiteral("DCount")), *error);
        showFailure(message);
        Log::WriteLog(message);
        return 0;
    }
    return count;
}

bool Read(const QString &where, const QString &statement, const std::function<bool(DbConnection &)> &read)
{
    const auto error = readWithRetries(AppContext::instance().ConnectString, read);
    if (!error)
        return true;
    const QString message = failureMessage(where, *error);
    showFailure(message);
    Log::WriteLog(message + QLatin1Char(' ') + statement);
    return false;
}

bool RunSql(const QString &statement, const QVariantList &values, bool noTransaction)
{
    const QStringList sql = translated(statement);
    // One try opens the transaction, runs every step with the same values and then commits. Any
    // failure ends the try with the connection's error.
    const auto run = [&](DbConnection &connection) -> std::optional<Failure> {
        if (!noTransaction && !connection.beginTransaction())
            return Failure{connection.lastError()};
        for (const QString &step : sql) {
            if (!connection.execute(step, values)) {
                const DbError error = connection.lastError();
                // Without a transaction nothing is rolled back, and the next try starts again from
                // the first step.
                if (!noTransaction)
                    connection.rollback();
                return Failure{error};
            }
        }
        if (!noTransaction && !connection.commit()) {
            // The rollback drops the statement's work, so the retry runs the whole transaction again.
            const DbError error = connection.lastError();
            connection.rollback();
            return Failure{error, true};
        }
        return std::nullopt;
    };
    // Writes a TRY line only when retrying is set. The failure that ends the loop is logged once
    // below, together with the statement.
    const auto logTry = [](int failures, const DbError &error, bool retrying) {
        if (retrying)
            Log::WriteLog(QStringLiteral("TRY #%1:   Module (Database functions) Sub (RunSql) ").arg(failures)
                          + error.text());
    };
    if (const auto error = RetryLoop::run(AppContext::instance().ConnectString, RunSqlFailureLimit, run, logTry)) {
        // The statement is logged with its placeholders, never with the values: they may be passwords.
        const QString message = failureMessage(procedureName(QStringLiteral("RunSql")), *error);
        Log::WriteLog(message + QStringLiteral("QUERY ") + statement);
        // The log line is written before the box, so it exists while the box waits for a person.
        showFailure(message);
        return false;
    }
    return true;
}

void WaitForDatabase()
{
    // A wait window does the waiting itself. Otherwise the loop below only yields to the event
    // loop.
    if (WindowHooks::current().showWaitWindow())
        return;
    for (int i = 0; i < YieldsWithoutWindow; ++i)
        QCoreApplication::processEvents();
}

} // namespace CommonDB
