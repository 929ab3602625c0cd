#pragma once

#include <QStringList>
#include <optional>

class vbSendMail;

// What the support-mail window's text boxes hold.
struct SupportMailFields
{
    QString from;        // txtFrom
    QString fromName;    // txtFromName
    QString subject;     // txtSubject
    QString message;     // txtMsg
    QString attachments; // txtAttach, paths separated by ";"
};

// The window's option values. They belong to the window's one instance for the whole run: closing and
// showing the window again keeps them. Only the receipt flag reaches a message.
struct SupportMailOptions
{
    bool login = false;
    bool html = false;
    int priority = 0;
    bool receipt = false;

    static SupportMailOptions &program();
};

// The support mail without its window: the presets, the message as it is sent and where it goes.
namespace SupportMail {

inline const QString SupportDisplayName = QStringLiteral("Call Control Support");
inline const QString DefaultSubject = QStringLiteral("Tips & Suggestions");

// The presets of the sender boxes: the customer's e-mail address from [info], and the business name,
// which is read into the context's CustomerBusiness first.
SupportMailFields presets();

// Writes the message and the server into the component: to the support mailbox, the supplier on Cc,
// the sender as reply-to, the subject with the customer's business, normal priority, the login of the
// program's sender account. The server and accounts come from the program settings file.
void fill(vbSendMail &component, const SupportMailFields &fields, bool receipt);

// `attachments` with the chosen files appended, each after a ";" unless the list was empty.
QString appendAttachments(const QString &attachments, const QStringList &paths);

// The priority that a position of the priority list stands for: 3, 1 and 5 for 0, 1 and 2.
std::optional<int> priorityAt(int position);

} // namespace SupportMail
