#include "CallControlForm.h"
#include "FrmWizard.h"
#include "start.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // The arguments come split; Main reads the command line as one text.
    const QString commandLine = QApplication::arguments().mid(1).join(QLatin1Char(' '));
    const start::Roads roads{[] { StartWizard(); }, [] { (new CallControlForm)->show(); }};
    switch (start::Main(commandLine, roads)) {
    case start::Ending::Ended:
    case start::Ending::Stopped:
        return 0;
    case start::Ending::WizardShown:
    case start::Ending::MainWindowLoaded:
        break;
    }
    return QApplication::exec();
}
