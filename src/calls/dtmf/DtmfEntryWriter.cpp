/*
 * Writes one DTMF menu entry as a single parameterised insert.
 */
#include "calls/dtmf/DtmfEntryWriter.h"

#include "core/data/RowWriter.h"

namespace {
const char InsertEntry[] = "Insert into [DTMF] ([DTMF], [ID], [FunctionId], [Var]) values (?, ?, ?, ?);";
} // namespace

bool DtmfEntryWriter::Insert(const DtmfEntry &entry, ClsDbErrHandler &errors)
{
    // The values are bound in the order of the column list: code, id, function id, value.
    return RowWriter::Write({{QLatin1String(InsertEntry), {entry.code, entry.id, entry.functionId, entry.value}}},
                            errors);
}
