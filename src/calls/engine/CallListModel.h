#pragma once

#include "calls/engine/TextTableModel.h"

class CallEngine;

// The rows of CallLst: the engine's call list, redrawn whenever the engine refreshes it.
class CallListModel final : public TextTableModel
{
    Q_OBJECT

public:
    explicit CallListModel(const CallEngine &engine, QObject *parent = nullptr);
};
