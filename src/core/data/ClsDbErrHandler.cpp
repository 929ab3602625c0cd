/*
 * Counts one more failed try, builds the message from the new count, the error number and the
 * text, and logs it with the procedure label.
 */
#include "core/data/ClsDbErrHandler.h"

#include "core/common/BasicText.h"
#include "core/logs/Log.h"

void ClsDbErrHandler::CycleErrorMessage(long number, const QString &description)
{
    setErrCount(ErrCount() + 1);
    m_message = QStringLiteral("TRY# ") + BasicText::Str(ErrCount()) + QStringLiteral("  ") + BasicText::Str(number)
                + QLatin1Char(' ') + description;
    Log::WriteLog(m_message + QLatin1Char(' ') + m_procedureLabel);
}
