#pragma once

#include <QString>
#include <QVariant>

class ClsDbErrHandler;

// One new row of the DTMF menu.
struct DtmfEntry
{
    QString code;
    qint64 id = 0;
    QVariant functionId;
    QString value;
};

namespace DtmfEntryWriter {

// Inserts the entry in a transaction. A failed open, a failed commit or a busy database waits and runs
// the whole insert again, until the 10th failure; false then, with the message in `errors`.
bool Insert(const DtmfEntry &entry, ClsDbErrHandler &errors);

} // namespace DtmfEntryWriter
