#include "core/data/ClsDbErrHandler.h"

#include "core/common/BasicText.h"
#include "core/logs/Log.h"

void ClsDbErrHandler::CycleErrorMessage(long number, const QString &description)
{
    ++m_errCount;
    m_message = QStringLiteral("TRY# ") + BasicText::Str(m_errCount) + QStringLiteral("  ")
                + BasicText::Str(number) + QLatin1Char(' ') + description;
    Log::WriteLog(m_message + QLatin1Char(' ') + m_procedureLabel);
}
