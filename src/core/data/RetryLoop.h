#pragma once

#include "core/data/DbError.h"

#include <QString>
#include <functional>
#include <optional>

class DbConnection;

// The data layer's wait-and-retry road. Each try runs on a fresh connection of its own, closed before the
// wait; a connection that cannot be opened, a locked or busy database and a failure that the try marks
// retryable lead to a wait on the wait window and a new try, until the limit of failures.
namespace RetryLoop {

struct Failure
{
    DbError error;
    bool retryable = false; // besides a failed open and a busy database, which always are
};

using Try = std::function<std::optional<Failure>()>;
using Attempt = std::function<std::optional<Failure>(DbConnection &)>;
// Told of every failure, the last one too: how many there were so far and whether a wait and a new try
// follow.
using FailureSeen = std::function<void(int failures, const DbError &error, bool retrying)>;

// The loop itself: tries again after a wait on the wait window while the failure is retryable (or a busy
// database) and the limit of failures is not reached. Nothing once a try succeeded; else the error that
// ended the tries.
std::optional<DbError> retry(int failureLimit, const Try &once, const FailureSeen &seen = {});
// retry() with each try on a fresh connection, closed before the wait; a failed open is retryable.
std::optional<DbError> run(const QString &connectString, int failureLimit, const Attempt &attempt,
                           const FailureSeen &seen = {});

} // namespace RetryLoop
