/*
 * Asks for a name through the prompter, with "Nothing Entered" as the starting text.
 */
#include "calls/audio/NameAnswer.h"

#include "core/common/AppContext.h"
#include "core/common/Prompter.h"

std::optional<QString> NameAnswer::Ask(const QString &prompt)
{
    const QString nothingEntered = QStringLiteral("Nothing Entered");
    const std::optional<QString> answer = AppContext::instance().prompter().input({prompt, QString(), nothingEntered});
    // A cancel, an empty answer and the untouched starting text all count as no name.
    if (!answer || answer->isEmpty() || *answer == nothingEntered)
        return std::nullopt;
    return answer;
}
