/*
 * Each prompt appends a `Shown` record, takes its answer from the matching queue or a fallback,
 * then calls `stayUp`. In nested mode, `stayUp` runs a local event loop for `m_holdMs`, so other
 * handlers run while the box counts as up. Running loops are listed so that `closeBoxes` can quit
 * them, and the deepest nesting seen is kept.
 */
#include "support/ScriptedPrompter.h"

#include <QEventLoop>
#include <QTimer>

Prompt::Answer ScriptedPrompter::message(const MessageRequest &request)
{
    m_shown.append({QStringLiteral("message"), request.text, request.title, request.icon, request.buttons,
                    request.defaultButton});
    // The answer is taken before the loop runs, so answers queued from an action go to later
    // boxes.
    const Prompt::Answer answer = m_answers.isEmpty() ? defaultAnswer(request) : m_answers.dequeue();
    stayUp();
    return answer;
}

std::optional<QString> ScriptedPrompter::input(const InputRequest &request)
{
    m_shown.append({request.masked ? QStringLiteral("password") : QStringLiteral("input"), request.prompt,
                    request.title, Prompt::Icon::None, Prompt::Buttons::OkCancel});
    // With no queued input, the request's own default text is returned.
    std::optional<QString> answer = m_inputs.isEmpty() ? request.defaultText : m_inputs.dequeue();
    stayUp();
    return answer;
}

std::optional<QString> ScriptedPrompter::chooseFolder(const QString &title)
{
    m_shown.append({QStringLiteral("folder"), QString(), title, Prompt::Icon::None, Prompt::Buttons::OkCancel});
    std::optional<QString> answer = m_folders.isEmpty() ? std::nullopt : m_folders.dequeue();
    stayUp();
    return answer;
}

void ScriptedPrompter::stayUp()
{
    if (m_holdMs <= 0)
        return;
    QEventLoop loop;
    // Both timers use the loop as context; the loop is on the stack, so a timer still pending when
    // the loop is quit early is dropped with it.
    QTimer::singleShot(m_holdMs, &loop, &QEventLoop::quit);
    if (!m_actions.isEmpty())
        QTimer::singleShot(0, &loop, m_actions.dequeue());
    m_openLoops.append(&loop);
    // Counted after adding this loop: a single box gives 1, and a box shown from another box's
    // action gives 2.
    m_mostOpen = std::max(m_mostOpen, openBoxes());
    loop.exec();
    m_openLoops.removeOne(&loop);
}

void ScriptedPrompter::closeBoxes()
{
    for (QEventLoop *loop : std::as_const(m_openLoops))
        loop->quit();
}

QStringList ScriptedPrompter::texts() const
{
    QStringList result;
    for (const Shown &box : m_shown)
        result.append(box.text);
    return result;
}
