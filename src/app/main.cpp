#include "gui/main/CallControlForm.h"
#include "gui/tools/FrmWebUpdate.h"
#include "gui/tools/FrmWizard.h"
#include "gui/tools/frmemail.h"
#include "gui/common/OffscreenMessages.h"
#include "gui/common/QtWindowHooks.h"
#include "core/common/HeadlessStart.h"
#include "core/common/TerminationSignals.h"
#include "core/startup/start.h"

#include <QApplication>
#include <QThread>
#include <memory>

int main(int argc, char *argv[])
{
    HeadlessStart::apply();
    OffscreenMessages::install();
    QApplication application(argc, argv);
    // The program lives on in the tray with its window hidden; only the exit commands end it.
    QApplication::setQuitOnLastWindowClosed(false);
    std::unique_ptr<CallControlForm> mainWindow;
    bool started = false;
    bool endAsked = false;
    // A service manager, a terminal or the session's end asks the program to end, from its start on: it
    // ends in order. While it starts, the boxes and waits that are up end, none comes up any more and no
    // window opens after them; once started, the main window unloads as on its exit command.
    const TerminationSignals termination([&mainWindow, &started, &endAsked](int) {
        endAsked = true;
        if (!started)
            QThread::currentThread()->exit();
        else if (mainWindow)
            mainWindow->close();
        else
            QApplication::quit();
    });
    WindowHooks::install(std::make_shared<QtWindowHooks>());
    // The arguments come split; Main reads the command line as one text.
    const QString commandLine = QApplication::arguments().mid(1).join(QLatin1Char(' '));
    bool unloaded = false; // also before the event loop runs, when a box of the load was up
    const auto loadMainWindow = [&mainWindow, &unloaded, &endAsked] {
        if (endAsked)
            return;
        const ToolWindowMakers tools{[] { return frmemail::showProgramInstance(); },
                                     [](std::function<void()> closeTray, std::function<void()> writeUnloadSettings) {
                                         auto *update =
                                             new FrmWebUpdate(std::move(closeTray), std::move(writeUnloadSettings));
                                         update->show();
                                         return update;
                                     }};
        mainWindow = std::make_unique<CallControlForm>(tools);
        QObject::connect(mainWindow.get(), &CallControlForm::unloaded, [&unloaded] {
            unloaded = true;
            QApplication::quit();
        });
        // The desktop session ending unloads the window as the exit commands do.
        QObject::connect(qApp, &QGuiApplication::commitDataRequest, mainWindow.get(), &QWidget::close);
        mainWindow->Form_Load();
    };
    const start::Roads roads{[&endAsked] {
                                 if (!endAsked)
                                     StartWizard();
                             },
                             loadMainWindow};
    const start::Ending ending = start::Main(commandLine, roads);
    started = true;
    if (endAsked) {
        // Asked while its window loaded: the window unloads now that its load is over.
        if (mainWindow && !unloaded)
            mainWindow->close();
        return 0;
    }
    if (const auto status = start::ExitStatus(ending))
        return *status;
    if (unloaded)
        return 0;
    // The wizard is the only window then: closing it ends the program.
    if (ending == start::Ending::WizardShown)
        QApplication::setQuitOnLastWindowClosed(true);
    return QApplication::exec();
}
