#pragma once

#include "Prompter.h"

#include <QList>
#include <QQueue>

// Records every box and answers from a script; a box with no scripted answer gets its default button.
class ScriptedPrompter final : public Prompter
{
public:
    struct Shown
    {
        QString kind; // "message", "input" or "password"
        QString text;
        QString title;
        Prompt::Icon icon = Prompt::Icon::None;
        Prompt::Buttons buttons = Prompt::Buttons::Ok;
    };

    Prompt::Answer message(const MessageRequest &request) override;
    std::optional<QString> input(const InputRequest &request) override;

    void queueAnswer(Prompt::Answer answer) { m_answers.enqueue(answer); }
    void queueInput(std::optional<QString> text) { m_inputs.enqueue(std::move(text)); }

    const QList<Shown> &shown() const { return m_shown; }
    QStringList texts() const;
    void clear() { m_shown.clear(); }

private:
    QList<Shown> m_shown;
    QQueue<Prompt::Answer> m_answers;
    QQueue<std::optional<QString>> m_inputs;
};
