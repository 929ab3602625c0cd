#include "Log.h"

// Placeholder: the log writers land with the foundation's log work.
namespace Log {
void WriteLog(const QString &, const QString &) {}
void LoadingLog(const QString &, const QString &) {}
void CDR_Log(const QStringList &) {}
void TCP_Log(const QString &) {}
}
