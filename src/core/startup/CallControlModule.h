#pragma once

#include <QDateTime>
#include <QString>

// Start-up helpers shared with the main window and the setup wizard.
namespace CallControlModule {

// Makes `format` the program's short-date format (the system's own setting is left alone). False for an
// empty format, which leaves the current one in force.
bool SetShortDateFormat(const QString &format);

// A date and time in the general form of the program's short-date format: the date, then the time unless
// it is midnight. While no format is kept, the logs' fixed form.
QString GeneralDateText(const QDateTime &moment);

// One step of the loading window, which is created and shown when it is not loaded.
void ShowLoadingMessage(const QString &text);

// True when a window of that name exists, names compared in lower case.
bool IsFormLoaded(const QString &name);

} // namespace CallControlModule
