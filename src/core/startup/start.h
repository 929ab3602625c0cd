#pragma once

#include <QString>
#include <functional>
#include <optional>

// The program's start procedure.
namespace start {

// How Main ended.
enum class Ending {
    Ended,            // the program ends now, its work done: a switch that ends it, an update
    Failed,           // the start failed (its box has been shown) and the program ends now
    Stopped,          // a registry failure: its box has been shown and nothing further starts
    AlreadyRunning,   // a second instance, refused
    WizardShown,      // first run: the setup wizard carries the run on
    MainWindowLoaded, // a normal start
};

// The process's exit status for an ending after which the program ends: 0 when it did its work, 1 when the
// start failed, 2 when another instance runs. Nothing while the wizard or the main window carries on.
std::optional<int> ExitStatus(Ending ending);

// The two windows that the start-up ends with.
struct Roads
{
    std::function<void()> startWizard;
    std::function<void()> loadMainWindow;
};

// Starts the program: single instance, supplier details, the command-line switches (`commandLine` is
// the whole command-line text), the update hand-over, data source, registry keys, the settings
// database's version, then the first-run or the normal road.
Ending Main(const QString &commandLine, const Roads &roads);

// The PBX logon values of [Global Settings] into AppContext. Throws StartFailure when one cannot be read.
void LoadPbxSettings();

// The "?" box's support contact: the program's own, not the supplier's.
inline const QString SupportPhone = QStringLiteral("+61 8 6555 0142");
inline const QString SupportEmail = QStringLiteral("support@brenmoor.example");

} // namespace start
