#include "calls/dtmf/DtmfEntryWriter.h"

#include "core/common/AppContext.h"
#include "core/data/ClsDbErrHandler.h"
#include "core/data/DbConnection.h"
#include "core/data/RetryLoop.h"

namespace {
// Failures of one insert before it gives up: the 10th failure ends it.
constexpr long FailureLimit = 10;

const char InsertEntry[] = "Insert into [DTMF] ([DTMF], [ID], [FunctionId], [Var]) values (?, ?, ?, ?);";
} // namespace

bool DtmfEntryWriter::Insert(const DtmfEntry &entry, ClsDbErrHandler &errors)
{
    const QVariantList values = {entry.code, entry.id, entry.functionId, entry.value};
    const auto insert = [&](DbConnection &connection) -> std::optional<RetryLoop::Failure> {
        errors.setDbOpening(false);
        errors.setInTransaction(false);
        bool done = connection.beginTransaction() && connection.execute(QLatin1String(InsertEntry), values);
        if (done) {
            errors.setInTransaction(true);
            done = connection.commit();
        }
        if (done)
            return std::nullopt;
        // A retry runs the whole insert again: after the rollback nothing is left to commit.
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
    return !RetryLoop::run(AppContext::instance().ConnectString, int(FailureLimit - errors.ErrCount()), insert, count);
}
