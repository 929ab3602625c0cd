/*
 * Shows the engine's call list in ten fixed columns and replaces every row from callListRows each
 * time the engine emits callListChanged.
 */
#include "calls/engine/CallListModel.h"

#include "calls/engine/CallEngine.h"

CallListModel::CallListModel(const CallEngine &engine, QObject *parent)
    : TextTableModel({QStringLiteral("ID"), QStringLiteral("Start time"), QStringLiteral("CALL ID"),
                      QStringLiteral("Caller ID"), QStringLiteral("Duration"), QStringLiteral("State"),
                      QStringLiteral("Details"), QStringLiteral("DTMF"), QStringLiteral("Track"),
                      QStringLiteral("T Status")},
                     parent)
{
    // The lambda keeps a reference to the engine, so the engine must live longer than this model.
    connect(&engine, &CallEngine::callListChanged, this, [this, &engine] { setRows(engine.callListRows()); });
}
