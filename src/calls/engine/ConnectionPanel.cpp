/*
 * Holds the state of the connection controls; each update applies its change and then emits
 * changed.
 */
#include "calls/engine/ConnectionPanel.h"

ConnectionPanel::ConnectionPanel(QObject *parent) : QObject(parent) {}

void ConnectionPanel::update(const std::function<void(ConnectionControls &)> &change)
{
    change(m_controls);
    emit changed();
}
