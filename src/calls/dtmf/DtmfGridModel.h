#pragma once

#include "calls/engine/TextTableModel.h"

// The rows of [DTMF] as dtmfGrid shows them: the function by its name from [Functions], restrictions as
// "True"/"False". Read-only; refresh() reads the table again after an add or a delete.
class DtmfGridModel final : public TextTableModel
{
    Q_OBJECT

public:
    enum Column { Id, Dtmf, Function, Variables, Restrictions, Password };

    explicit DtmfGridModel(QObject *parent = nullptr);

    void refresh();

    // BtnDelDtmf on the grid's current row: asks, deletes the entry and logs it, the log line only when
    // the entry went. Nothing happens when no row is current (-1) or the user says No. True when the entry
    // was deleted.
    bool BtnDelDtmf(int currentRow);
};
