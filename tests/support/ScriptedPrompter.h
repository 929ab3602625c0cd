#pragma once

#include "core/common/Prompter.h"

#include <QList>
#include <QQueue>
#include <functional>

class QEventLoop;

// Records every box and answers from a script; a box with no scripted answer gets its default button.
//
// By default a box returns at once. A real box does not: it runs a nested event loop until it is closed,
// so timers, socket data and component events go on being handled under the handler that showed it, and
// a deferred delete may free that handler's object. To test that, switch the nested mode on:
//
//     prompter->setNestedLoop(300);                // every box stays up for 300 ms of event handling
//     prompter->whileNextBoxIsUp([&] { ... });     // runs inside the next box's loop, once it is up
//     ... trigger the handler that shows the box ...
//     QCOMPARE(prompter->mostOpenBoxes(), 1);      // boxes never stacked on each other
//
// A box closes when its time is up or when closeBoxes() is called (from an action or any handler); its
// answer is the scripted one, taken when it was shown. Boxes shown while another is up nest, as real
// ones do; openBoxes() and mostOpenBoxes() tell how deep.
class ScriptedPrompter final : public Prompter
{
public:
    struct Shown
    {
        QString kind; // "message", "input", "password" or "folder"
        QString text;
        QString title;
        Prompt::Icon icon = Prompt::Icon::None;
        Prompt::Buttons buttons = Prompt::Buttons::Ok;
        std::optional<Prompt::Answer> defaultButton = std::nullopt;
    };

    Prompt::Answer message(const MessageRequest &request) override;
    std::optional<QString> input(const InputRequest &request) override;
    // Records a "folder" box; answers from queueFolder, else nothing chosen.
    std::optional<QString> chooseFolder(const QString &title) override;

    void queueAnswer(Prompt::Answer answer) { m_answers.enqueue(answer); }
    void queueInput(std::optional<QString> text) { m_inputs.enqueue(std::move(text)); }
    void queueFolder(std::optional<QString> folder) { m_folders.enqueue(std::move(folder)); }

    const QList<Shown> &shown() const { return m_shown; }
    QStringList texts() const;
    void clear() { m_shown.clear(); }

    // Nested mode: each box runs an event loop for holdMs (0 switches the mode off).
    void setNestedLoop(int holdMs) { m_holdMs = holdMs; }
    // Queues an action for the next box shown in nested mode; each box takes one action.
    void whileNextBoxIsUp(std::function<void()> action) { m_actions.enqueue(std::move(action)); }
    // Closes every box that is up now.
    void closeBoxes();
    int openBoxes() const { return int(m_openLoops.size()); }
    int mostOpenBoxes() const { return m_mostOpen; }

private:
    // Keeps the box up in nested mode, handling events meanwhile.
    void stayUp();

    QList<Shown> m_shown;
    QQueue<Prompt::Answer> m_answers;
    QQueue<std::optional<QString>> m_inputs;
    QQueue<std::optional<QString>> m_folders;
    int m_holdMs = 0;
    QQueue<std::function<void()>> m_actions;
    QList<QEventLoop *> m_openLoops;
    int m_mostOpen = 0;
};
