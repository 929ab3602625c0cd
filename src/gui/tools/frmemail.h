#pragma once

#include "core/common/MousePointer.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class vbSendMail;

// The support-mail window "Tips, Suggestions & Support ": a message with attachments to the support
// mailbox, the supplier on Cc, sent by the mail component while the window shows its progress and
// status. One program-wide instance; it deletes itself when it closes, and a mail on its way goes with it.
class frmemail : public QWidget
{
    Q_OBJECT
public:
    // Chooses attachment files: parent, title, filter; the chosen paths, none when cancelled.
    using FileChooser = std::function<QStringList(QWidget *, const QString &, const QString &)>;

    explicit frmemail(QWidget *parent = nullptr);
    ~frmemail() override;

    // Shows the program's instance, loading it when it is not loaded.
    static frmemail *showProgramInstance();
    // Replaces the file dialog (an empty chooser restores it).
    static void setFileChooser(FileChooser chooser);

    static const QString BrowseTitle;
    static const QString BrowseFilter;

    vbSendMail *poSendMail;
    QLineEdit *txtFrom, *txtFromName, *txtSubject, *txtAttach;
    QPlainTextEdit *txtMsg;
    QPushButton *cmdBrowse;
    QLabel *lblProgress;
    QListWidget *lstStatus;
    QPushButton *cmdSend, *cmdReset, *cmdExit;
    QGroupBox *fraOptions;
    QCheckBox *ckLogin, *ckPopLogin, *ckReceipt, *ckHtml;
    QComboBox *cboPriority;
    QLineEdit *txtUserName, *txtPassword;

    // The option frame's heights, in pixels (3555 and 2475 twips), where they hold its options.
    static constexpr int OptionsOpenHeight = 237;
    static constexpr int OptionsClosedHeight = 165;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildOptions();

    void LoadDefaults();
    void ClearTextBoxesOnForm();
    void cmdSend_Click();
    void cmdBrowse_Click();
    void cmdReset_Click();
    void ckLogin_Click();
    void setOptionsHeight(int height);
    void cboPriority_Click(int position);
    void poSendMail_Progress(int percent);
    void poSendMail_Status(const QString &text);
    void poSendMail_SendSuccesful();
    void poSendMail_SendFailed(const QString &explanation);
    void sendEnded();

    MousePointer m_pointer;
};
