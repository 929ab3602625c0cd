/*
 * Starts the program detached with its argument list; the window style is not used.
 */
#include "core/common/Launcher.h"

#include <QProcess>

bool ProcessLauncher::start(const QString &program, const QStringList &arguments, WindowStyle)
{
    return QProcess::startDetached(program, arguments);
}
