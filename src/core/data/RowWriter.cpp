/*
 * Writes a list of statements as one transaction on RetryLoop::run and translates each of them
 * through JetDialect. Along the way it keeps ClsDbErrHandler's opening and in-transaction flags
 * and its cycle of error messages up to date. ReportFailure shows the handler's message
 * afterwards.
 */
#include "core/data/RowWriter.h"

#include "core/common/AppContext.h"
#include "core/data/ClsDbErrHandler.h"
#include "core/data/DbConnection.h"
#include "core/data/JetDialect.h"
#include "core/data/RetryLoop.h"
#include "core/common/Prompter.h"

namespace {
// Failures of one write before it gives up: the 10th failure ends it.
constexpr long FailureLimit = 10;

bool executeAll(DbConnection &connection, const QList<RowWriter::Statement> &statements)
{
    const JetDialect dialect(AppContext::instance().clock());
    for (const RowWriter::Statement &statement : statements) {
        for (const QString &step : dialect.translate(statement.sql)) {
            // Each translated step binds all of its statement's values, and the first step that
            // fails stops the list.
            if (!connection.execute(step, statement.values))
                return false;
        }
    }
    return true;
}
} // namespace

bool RowWriter::Write(const QList<Statement> &statements, ClsDbErrHandler &errors)
{
    const auto write = [&](DbConnection &connection) -> std::optional<RetryLoop::Failure> {
        // Reset at each try, so the flags describe only the current connection.
        errors.setDbOpening(false);
        errors.setInTransaction(false);
        bool done = connection.beginTransaction() && executeAll(connection, statements);
        if (done) {
            // Set only once every statement has run, so a failed commit is marked retryable, while
            // a failed begin or statement is retried only when busy.
            errors.setInTransaction(true);
            done = connection.commit();
        }
        if (done)
            return std::nullopt;
        // A retry runs the whole transaction again: after the rollback nothing is left to commit.
        const DbError error = connection.lastError();
        connection.rollback();
        return RetryLoop::Failure{error, errors.InTransaction()};
    };
    const auto count = [&](int, const DbError &error, bool retrying) {
        errors.CycleErrorMessage(error.number, error.description);
        if (retrying)
            errors.setDbOpening(true); // the next try opens a connection again
    };
    errors.setDbOpening(true);
    // The limit shrinks by the handler's earlier failures: with ErrCount 3 only 7 failures remain.
    // The write is true when run returned no error.
    return !RetryLoop::run(AppContext::instance().ConnectString, int(FailureLimit - errors.ErrCount()), write, count);
}

void RowWriter::ReportFailure(const ClsDbErrHandler &errors)
{
    AppContext::instance().prompter().message(
        {errors.message(), AppContext::instance().AppTitle, Prompt::Icon::Critical, Prompt::Buttons::Ok});
}
