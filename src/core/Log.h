#pragma once

#include <QString>
#include <QStringList>

// The program's text logs. Each call appends one line and closes the file; no writer ever throws.
namespace Log {

// General log: <AppTitle> LOG <month>-<year>.TXT in the program folder. An empty source means LogSource.
void WriteLog(const QString &text, const QString &source = QString());

// Loading log: LOADING <year>.VRD in the program folder.
void LoadingLog(const QString &text, const QString &source = QString());

// One call-detail record: the 26 fields in the component's order.
void CDR_Log(const QStringList &fields);

// One line of the POS link's trace in VRD_Logs.
void TCP_Log(const QString &text);

} // namespace Log
