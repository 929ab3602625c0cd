/*
 * Shows the wait cursor as an application override. m_busy pairs each set with exactly one
 * restore, and without a GUI application nothing happens.
 */
#include "MousePointer.h"

#include <QCursor>
#include <QGuiApplication>

MousePointer::~MousePointer()
{
    normal();
}

void MousePointer::hourglass()
{
    if (m_busy || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_busy = true;
}

void MousePointer::normal()
{
    if (!m_busy)
        return;
    QGuiApplication::restoreOverrideCursor();
    m_busy = false;
}
