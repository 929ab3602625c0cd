#include "calls/dtmf/DtmfEntryWriter.h"

#include "core/common/AppContext.h"
#include "core/data/ClsDbErrHandler.h"
#include "core/data/CommonDB.h"
#include "core/data/DbConnection.h"

namespace {
// Failures of one insert before it gives up: the 10th failure ends it.
constexpr long FailureLimit = 10;

const char InsertEntry[] = "Insert into [DTMF] ([DTMF], [ID], [FunctionId], [Var]) values (?, ?, ?, ?);";
} // namespace

bool DtmfEntryWriter::Insert(const DtmfEntry &entry, ClsDbErrHandler &errors)
{
    const QVariantList values = {entry.code, entry.id, entry.functionId, entry.value};
    for (;;) {
        DbConnection connection(AppContext::instance().ConnectString);
        errors.setDbOpening(true);
        const bool opened = connection.open();
        errors.setDbOpening(!opened);
        bool done = opened && connection.beginTransaction()
                    && connection.execute(QLatin1String(InsertEntry), values);
        if (done) {
            errors.setInTransaction(true);
            done = connection.commit();
        }
        if (done)
            return true;

        const DbError error = connection.lastError();
        // A retry runs the whole insert again: after the rollback nothing is left to commit.
        if (opened)
            connection.rollback();
        errors.CycleErrorMessage(error.number, error.description);
        const bool retry = (errors.DbOpening() || errors.InTransaction() || error.isBusy())
                           && errors.ErrCount() < FailureLimit;
        if (!retry)
            return false;
        errors.setDbOpening(false);
        errors.setInTransaction(false);
        CommonDB::WaitForDatabase();
    }
}
