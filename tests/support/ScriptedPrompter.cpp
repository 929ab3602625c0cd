#include "ScriptedPrompter.h"

Prompt::Answer ScriptedPrompter::message(const MessageRequest &request)
{
    m_shown.append({QStringLiteral("message"), request.text, request.title, request.icon, request.buttons});
    return m_answers.isEmpty() ? defaultAnswer(request.buttons) : m_answers.dequeue();
}

std::optional<QString> ScriptedPrompter::input(const InputRequest &request)
{
    m_shown.append({request.masked ? QStringLiteral("password") : QStringLiteral("input"), request.prompt,
                    request.title, Prompt::Icon::None, Prompt::Buttons::OkCancel});
    if (m_inputs.isEmpty())
        return request.defaultText;
    return m_inputs.dequeue();
}

QStringList ScriptedPrompter::texts() const
{
    QStringList result;
    for (const Shown &box : m_shown)
        result.append(box.text);
    return result;
}
