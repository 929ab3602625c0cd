#include "core/data/RetryLoop.h"

#include "core/data/CommonDB.h"
#include "core/data/DbConnection.h"

namespace RetryLoop {

std::optional<DbError> run(const QString &connectString, int failureLimit, const Attempt &attempt,
                           const FailureSeen &seen)
{
    for (int failures = 1;; ++failures) {
        std::optional<Failure> failure;
        {
            DbConnection connection(connectString);
            failure = connection.open() ? attempt(connection) : Failure{connection.lastError(), true};
        }
        if (!failure)
            return std::nullopt;
        const bool retrying = (failure->retryable || failure->error.isBusy()) && failures < failureLimit;
        if (seen)
            seen(failures, failure->error, retrying);
        if (!retrying)
            return failure->error;
        CommonDB::WaitForDatabase();
    }
}

} // namespace RetryLoop
