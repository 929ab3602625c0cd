/*
 * Counts each database failure and logs it as a numbered try line with the error number, the
 * description and the procedure label.
 */
#include "ClsDbErrHandler.h"

#include "DbError.h"
#include "Log.h"

void ClsDbErrHandler::CycleErrorMessage(long number, const QString &description)
{
    ++m_errCount;
    m_message = QStringLiteral("TRY# ") + DbError::numberText(m_errCount) + QStringLiteral("  ")
                + DbError::numberText(number) + QLatin1Char(' ') + description;
    Log::WriteLog(m_message + QLatin1Char(' ') + m_procedureLabel);
}
