/*
 * Runs a try again and again, with a wait on the wait window between failures, up to a count of
 * failures. run() builds each try on its own DbConnection, which is closed when the try ends and
 * before the wait.
 */
#include "core/data/RetryLoop.h"

#include "core/data/CommonDB.h"
#include "core/data/DbConnection.h"

namespace RetryLoop {

std::optional<DbError> retry(int failureLimit, const Try &once, const FailureSeen &seen)
{
    for (int failures = 1;; ++failures) {
        const std::optional<Failure> failure = once();
        if (!failure)
            return std::nullopt;
        // Failures count from 1, so with a limit of 10 the 10th failure ends the loop even when it
        // is retryable, and a limit of 1 or less allows no second try.
        const bool retrying = (failure->retryable || failure->error.isBusy()) && failures < failureLimit;
        if (seen)
            seen(failures, failure->error, retrying);
        if (!retrying)
            return failure->error;
        CommonDB::WaitForDatabase();
    }
}

std::optional<DbError> run(const QString &connectString, int failureLimit, const Attempt &attempt,
                           const FailureSeen &seen)
{
    return retry(
        failureLimit,
        [&]() -> std::optional<Failure> {
            DbConnection connection(connectString);
            return connection.open() ? attempt(connection) : Failure{connection.lastError(), true};
        },
        seen);
}

} // namespace RetryLoop
