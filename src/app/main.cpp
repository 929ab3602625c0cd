#include "gui/main/CallControlForm.h"
#include "gui/tools/FrmWizard.h"
#include "gui/common/QtWindowHooks.h"
#include "core/common/TerminationSignals.h"
#include "core/startup/start.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    WindowHooks::install(std::make_shared<QtWindowHooks>());
    // The arguments come split; Main reads the command line as one text.
    const QString commandLine = QApplication::arguments().mid(1).join(QLatin1Char(' '));
    const start::Roads roads{[] { StartWizard(); }, [] { (new CallControlForm)->show(); }};
    if (const auto status = start::ExitStatus(start::Main(commandLine, roads)))
        return *status;
    // A service manager, a terminal or the session's end asks the program to end: it ends in order.
    const TerminationSignals termination([](int) { QApplication::quit(); });
    return QApplication::exec();
}
