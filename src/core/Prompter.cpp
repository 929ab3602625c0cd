/*
 * Two prompters answer the program's message boxes and input boxes. QtPrompter shows real Qt
 * dialogs and maps their buttons back to the program's Answer values. AutoPrompter shows nothing:
 * it appends one tab-separated line per prompt to a transcript file and returns what a user taking
 * the default would give. Both rely on defaultAnswer and on static mappings between the program's
 * Icon, Buttons and Answer enums and Qt's.
 */
#include "Prompter.h"

#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

using namespace Prompt;

// The first button of each set, for example Abort for AbortRetryIgnore and Yes for YesNoCancel;
// the trailing return covers values outside the enum.
Answer Prompter::defaultAnswer(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
    case Buttons::OkCancel: return Answer::Ok;
    case Buttons::AbortRetryIgnore: return Answer::Abort;
    case Buttons::YesNoCancel:
    case Buttons::YesNo: return Answer::Yes;
    case Buttons::RetryCancel: return Answer::Retry;
    }
    return Answer::Ok;
}

namespace {

QMessageBox::Icon toQtIcon(Icon icon)
{
    switch (icon) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Information: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons toQtButtons(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok: return QMessageBox::Ok;
    case Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case Buttons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// Any code not listed, Ok included, comes back as Ok.
Answer fromQtButton(int button)
{
    switch (button) {
    case QMessageBox::Cancel: return Answer::Cancel;
    case QMessageBox::Abort: return Answer::Abort;
    case QMessageBox::Retry: return Answer::Retry;
    case QMessageBox::Ignore: return Answer::Ignore;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Ok;
    }
}

} // namespace

Answer QtPrompter::message(const MessageRequest &request)
{
    QMessageBox box(toQtIcon(request.icon), request.title, request.text, toQtButtons(request.buttons));
    return fromQtButton(box.exec());
}

std::optional<QString> QtPrompter::input(const InputRequest &request)
{
    QInputDialog dialog;
    dialog.setWindowTitle(request.title);
    dialog.setLabelText(request.prompt);
    // A masked entry starts empty: its default text is never shown.
    if (request.masked) {
        dialog.setTextEchoMode(QLineEdit::Password);
        dialog.setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }")); // "*"
    } else {
        dialog.setTextValue(request.defaultText);
    }
    // Cancelling or closing the dialog gives nullopt, which is distinct from an accepted empty
    // string.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

const char *AutoPrompter::EnvironmentVariable = "ORBELO_AUTO_PROMPT";

AutoPrompter::AutoPrompter(QString transcriptPath) : m_transcriptPath(std::move(transcriptPath)) {}

Answer AutoPrompter::message(const MessageRequest &request)
{
    record(QStringLiteral("message"), request.title, request.text);
    return defaultAnswer(request.buttons);
}

std::optional<QString> AutoPrompter::input(const InputRequest &request)
{
    record(request.masked ? QStringLiteral("password") : QStringLiteral("input"), request.title,
           request.prompt);
    // A masked prompt is never answered automatically and returns as if cancelled; a plain one
    // takes its default text.
    if (request.masked)
        return std::nullopt;
    return request.defaultText;
}

void AutoPrompter::record(const QString &kind, const QString &title, const QString &text)
{
    QFile file(m_transcriptPath);
    // A transcript that cannot be opened is skipped without notice, and the default answer is
    // still returned.
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return;
    // Line breaks become blanks, so each prompt stays one line of kind, title and text.
    QString flat = text;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    file.write(QStringLiteral("%1\t%2\t%3\n").arg(kind, title, flat).toUtf8());
}
