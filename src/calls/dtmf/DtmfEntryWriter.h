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

// Inserts the entry through RowWriter: false after the 10th failure, with the message in `errors`.
bool Insert(const DtmfEntry &entry, ClsDbErrHandler &errors);

} // namespace DtmfEntryWriter
