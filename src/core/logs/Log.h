#pragma once

#include "core/common/RuntimeError.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// The program's text logs. Each call appends one line and closes the file; no writer ever throws.
// Lines are TAB-separated and end in CR LF; dates and times are written as "dd/MM/yyyy hh:mm:ss".
namespace Log {

// General log: <AppTitle> LOG <month>-<year>.TXT in the program folder. An empty source means LogSource.
void WriteLog(const QString &text, const QString &source = QString());

// Loading log: LOADING <year>.VRD in the program folder.
void LoadingLog(const QString &text, const QString &source = QString());

// One call-detail record: the 26 fields in the component's order, as text, into
// CDR_LOG/" CDR_LOG <year>-<month>-<day>.TXT". Start time and duration are converted.
void CDR_Log(const QStringList &fields);

// One line of the POS link's trace: VRD_Logs/" TCP_LOG <month>-<year>.TXT".
void TCP_Log(const QString &text);

// The pieces shared by every text log of the program.
inline constexpr char LineEnd[] = "\r\n";
inline constexpr char CdrFolderName[] = "CDR_LOG";
inline constexpr char LogsFolderName[] = "VRD_Logs";

// The one date-and-time form of every log line.
QString DateTimeText(const QDateTime &moment);
// A field as it may go into a TAB-separated line: every control character (TAB, CR, LF, NUL, ESC, ...)
// becomes a blank.
QString LogField(const QString &text);
// Appends the fields as one line; a new file is readable by its owner only. The run-time error when the
// line did not reach the file.
std::optional<RuntimeError> AppendLine(const QString &filePath, const QStringList &fields);
// Tells the user that the program folder is unknown, so no log can be written.
void ShowFolderForgotten();

// A CDR's start time (seconds since 1970-01-01 00:00, no zone shift) as a date and time.
std::optional<QString> CdrStartTimeText(const QString &seconds);
// A CDR's duration in seconds as "hh:nn:ss", wrapping past a day.
std::optional<QString> CdrDurationText(const QString &seconds);

} // namespace Log
