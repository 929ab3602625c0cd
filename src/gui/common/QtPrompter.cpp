/*
 * Carries out the program's prompt requests with Qt's standard dialogs. message() maps the
 * request's icon, button set and default button onto a QMessageBox and maps the pressed button
 * back to an Answer. input() runs a text input dialog and chooseFolder() a folder picker. Each
 * call blocks until the user answers, and a cancelled input or folder choice comes back as an
 * empty optional.
 */
#include "gui/common/QtPrompter.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

using namespace Prompt;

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
    // Reached only for a value outside the enumeration.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton toQtButton(Answer answer)
{
    switch (answer) {
    case Answer::Ok: return QMessageBox::Ok;
    case Answer::Cancel: return QMessageBox::Cancel;
    case Answer::Abort: return QMessageBox::Abort;
    case Answer::Retry: return QMessageBox::Retry;
    case Answer::Ignore: return QMessageBox::Ignore;
    case Answer::Yes: return QMessageBox::Yes;
    case Answer::No: return QMessageBox::No;
    }
    return QMessageBox::NoButton;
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
    // An unknown button set falls back to a lone OK button.
    return QMessageBox::Ok;
}

Answer fromQtButton(int button)
{
    switch (button) {
    case QMessageBox::Cancel: return Answer::Cancel;
    case QMessageBox::Abort: return Answer::Abort;
    case QMessageBox::Retry: return Answer::Retry;
    case QMessageBox::Ignore: return Answer::Ignore;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    // Ok, and any value not listed such as NoButton, come back as Ok.
    default: return Answer::Ok;
    }
}

} // namespace

Answer QtPrompter::message(const MessageRequest &request)
{
    // A carriage return alone ends a line in the program's texts; Qt breaks lines only at a line feed.
    QString text = request.text;
    // The pair is replaced first so that "\r\n" becomes one line feed, not two; a lone "\r" then
    // becomes "\n".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(toQtIcon(request.icon), request.title, text, toQtButtons(request.buttons));
    if (request.defaultButton)
        box.setDefaultButton(toQtButton(*request.defaultButton));
    return fromQtButton(box.exec());
}

std::optional<QString> QtPrompter::input(const InputRequest &request)
{
    QInputDialog dialog;
    dialog.setWindowTitle(request.title);
    dialog.setLabelText(request.prompt);
    // The default text is put only into an unmasked box, so a masked prompt always opens empty.
    if (request.masked) {
        dialog.setTextEchoMode(QLineEdit::Password);
        dialog.setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }")); // "*"
    } else {
        dialog.setTextValue(request.defaultText);
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // An accepted empty box gives an empty text, not nullopt, so callers can tell a blank answer
    // from a cancel.
    return dialog.textValue();
}

std::optional<QString> QtPrompter::chooseFolder(const QString &title)
{
    const QString folder = QFileDialog::getExistingDirectory(nullptr, title);
    // The picker returns an empty path on cancel, so an empty result is read as no choice.
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}
