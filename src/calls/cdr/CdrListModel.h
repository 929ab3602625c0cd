#pragma once

#include "platform/callcontrol/CdrRecord.h"
#include "calls/engine/TextTableModel.h"

// The rows of lstCDRs: one per CDR in arrival order.
class CdrListModel final : public TextTableModel
{
    Q_OBJECT

public:
    enum Column { Type, CallingParty, CalledParty, StartTime, Duration, CallGuid, Details, Codecs, SubscriptionId,
                  ColumnCount };

    explicit CdrListModel(QObject *parent = nullptr);

    // Adds the CDR's row at the end; the window selects it.
    void append(const CdrRecord &cdr) { appendRow(cells(cdr)); }
    // A double click on lblCDRSubscrState empties the list.
    void clear() { setRows({}); }

    // "Stated", "Missed" or "Failed".
    static QString fileTypeText(qint16 fileType);
    static QStringList cells(const CdrRecord &cdr);
};
