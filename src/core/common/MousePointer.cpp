/*
 * m_busy records whether the window hooks showed a busy pointer, so each restore follows exactly
 * one successful show.
 */
#include "core/common/MousePointer.h"

#include "core/common/WindowHooks.h"

MousePointer::~MousePointer()
{
    normal();
}

void MousePointer::hourglass()
{
    if (!m_busy)
        m_busy = WindowHooks::current().showBusyPointer();
}

void MousePointer::normal()
{
    if (!m_busy)
        return;
    WindowHooks::current().restorePointer();
    m_busy = false;
}
