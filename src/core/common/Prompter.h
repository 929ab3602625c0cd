#pragma once

#include <QString>
#include <optional>

// Every message box, input box and password box of the program goes through a Prompter.
namespace Prompt {
enum class Icon { None, Critical, Question, Exclamation, Information };
enum class Buttons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class Answer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };
}

struct MessageRequest
{
    QString text;
    QString title;
    Prompt::Icon icon = Prompt::Icon::None;
    Prompt::Buttons buttons = Prompt::Buttons::Ok;
    std::optional<Prompt::Answer> defaultButton = std::nullopt; // none: the first button
};

struct InputRequest
{
    QString prompt;
    QString title;
    QString defaultText;
    bool masked = false; // password entry: every character shows as "*"
};

class Prompter
{
public:
    virtual ~Prompter() = default;
    virtual Prompt::Answer message(const MessageRequest &request) = 0;
    // The typed text, or nothing when the user cancelled.
    virtual std::optional<QString> input(const InputRequest &request) = 0;
    // The folder the user chooses, or nothing. Without a window nothing is chosen.
    virtual std::optional<QString> chooseFolder(const QString &title);
    // A line for whoever follows a run whose boxes nobody sees; where boxes are shown it is not needed.
    virtual void notice(const QString &) {}

    // A message box from its four parts: the form nearly every caller needs.
    Prompt::Answer box(const QString &text, const QString &title = QString(), Prompt::Icon icon = Prompt::Icon::None,
                       Prompt::Buttons buttons = Prompt::Buttons::Ok);

    // The answer that a box gives when nobody is there to press a button.
    static Prompt::Answer defaultAnswer(Prompt::Buttons buttons);
    static Prompt::Answer defaultAnswer(const MessageRequest &request);
};

// Headless runs: every box is appended to a file and answered with its default button, so no run ever
// waits for a person. Switched on by the environment variable ORBELO_AUTO_PROMPT (the file's path). A box
// that the file cannot take (also a link or anything but a regular file) goes to stderr; without a path
// boxes are only answered. Notices go the same way.
class AutoPrompter final : public Prompter
{
public:
    explicit AutoPrompter(QString transcriptPath);
    Prompt::Answer message(const MessageRequest &request) override;
    std::optional<QString> input(const InputRequest &request) override;
    void notice(const QString &text) override;

    static const char *EnvironmentVariable;

private:
    void record(const QString &kind, const QString &title, const QString &text);
    QString m_transcriptPath;
};
