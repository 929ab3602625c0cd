/*
 * Exercises the support-mail window frmemail end to end against a local SmtpTestServer. Each slot
 * builds a temporary settings database, writes a customer name and address into its info table,
 * clears the program-wide SupportMailOptions and opens the single program instance of the window.
 * startServer then points the mail keys of the program's INI file at the server. Sending runs
 * asynchronously: Send is disabled while a mail is on its way and enabled again at the outcome.
 * Tests therefore poll its enabled state and then read the prompter and the server's received
 * mails.
 */
#include "core/common/AppContext.h"
#include "core/common/WindowHooks.h"
#include "core/registry/ProgramSettings.h"
#include "gui/common/QtWindowHooks.h"
#include "gui/tools/frmemail.h"
#include "platform/mail/vbSendMail.h"
#include "support/DirectDatabase.h"
#include "support/SmtpTestServer.h"
#include "support/TempSettingsDatabase.h"
#include "tools/mail/SupportMail.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

class FrmEmailTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempSettingsDatabase> m_settings;
    std::unique_ptr<SmtpTestServer> m_server;
    // Several slots close the window and then wait for it to be deleted. This QPointer turning
    // null is what they wait on.
    QPointer<frmemail> m_window;

    ScriptedPrompter &prompter() { return m_settings->folder.prompter(); }

    // refused lists recipients the server rejects, and hangInData makes it stop answering during
    // the message body. The server is given an account and password, but only the account name is
    // written to the settings file.
    void startServer(const QSet<QString> &refused = {}, bool hangInData = false)
    {
        SmtpTestServer::Options options;
        options.hangInData = hangInData;
        options.username = "callcontrol@maker.example";
        options.password = "316270";
        options.refusedRecipients = refused;
        m_server = std::make_unique<SmtpTestServer>(options);
        QVERIFY(m_server->listen());
        QSettings file(m_settings->folder.path() + "/" + ProgramSettings::FileName, QSettings::IniFormat);
        file.setValue("Mail/Host", "127.0.0.1");
        file.setValue("Mail/Port", QString::number(m_server->port()));
        file.setValue("Mail/Security", "none");
        file.setValue("Mail/SupportMailbox", "support@maker.example");
        file.setValue("Mail/Account", options.username);
    }

    // Counts the received mails before the click, waits up to 20 seconds for Send to come back,
    // and then expects exactly one more mail.
    void sendAndWait()
    {
        const qsizetype sent = m_server->received().size();
        QTest::mouseClick(m_window->cmdSend, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->cmdSend->isEnabled(), 20000);
        QCOMPARE(m_server->received().size(), sent + 1);
    }

private slots:
    void initTestCase() { WindowHooks::install(std::make_shared<QtWindowHooks>()); }

    void init()
    {
        m_settings = std::make_unique<TempSettingsDatabase>();
        QVERIFY2(m_settings->isValid(), qPrintable(m_settings->errorString()));
        DirectDatabase(m_settings->folder.databasePath())
            .run({"UPDATE [info] SET [custbusiness] = 'Acme Pty', [custemail] = 'ann@acme.example'"});
        // Resets the program-wide options so values kept by an earlier slot do not reach this one.
        SupportMailOptions::program() = {};
        m_window = frmemail::showProgramInstance();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanup()
    {
        // Deleting through the QPointer does nothing when the slot already closed the window. The
        // file chooser is reset so one slot's stub cannot serve the next.
        delete m_window;
        frmemail::setFileChooser({});
        m_server.reset();
        m_settings.reset();
    }

    void theWindowLoadsWithItsPresets()
    {
        QCOMPARE(m_window->windowTitle(), "Tips, Suggestions & Support ");
        QCOMPARE(m_window->txtFrom->text(), "ann@acme.example");
        QCOMPARE(m_window->txtFromName->text(), "Acme Pty");
        QCOMPARE(m_window->txtSubject->text(), "Tips & Suggestions");
        QCOMPARE(m_window->lblProgress->text(), QString());
        // The priority box starts empty; thePriorityBoxTakesOnlyTheArrowKeys adds its own items.
        QCOMPARE(m_window->cboPriority->count(), 0);
        // Closed, yet high enough for every option it holds.
        QVERIFY(m_window->fraOptions->height() < frmemail::OptionsOpenHeight);
        QVERIFY(m_window->fraOptions->height() >= m_window->fraOptions->minimumSizeHint().height());
        QCOMPARE(frmemail::showProgramInstance(), m_window.data()); // one instance
    }

    void theMessageIsSentAndSendIsBlockedUntilTheOutcome()
    {
        startServer();
        AppContext::instance().Supplier = {"Phones Direct", "", "", "", "", "", "dealer@phones.example", ""};
        m_window->txtSubject->setText("Idea");
        m_window->txtMsg->setPlainText("Please add a feature");
        m_window->ckReceipt->setChecked(true);
        m_window->ckHtml->setChecked(true);
        QTest::mouseClick(m_window->cmdSend, Qt::LeftButton);
        // Send is disabled at once, before any reply from the server.
        QVERIFY(!m_window->cmdSend->isEnabled());

        QTRY_VERIFY_WITH_TIMEOUT(m_window->cmdSend->isEnabled(), 20000);
        QCOMPARE(prompter().texts(), QStringList{"Send Successful!"});
        QCOMPARE(prompter().shown().constFirst().icon, Prompt::Icon::None);
        QCOMPARE(m_window->lblProgress->text(), QString());
        QCOMPARE(m_server->received().size(), 1);
        const ReceivedMail &mail = m_server->received().constFirst();
        // The subject gets two spaces, "From:" and the business name from the info table appended
        // to what was typed.
        QCOMPARE(mail.decodedHeader("Subject"), "Idea  From: Acme Pty");
        QVERIFY(mail.hasHeader("Disposition-Notification-To"));
        // With HTML checked the mail is multipart, yet its text part still holds the typed
        // message.
        QVERIFY(mail.header("Content-Type").startsWith("multipart/mixed"));
        QCOMPARE(mail.text().trimmed(), "Please add a feature");

        QStringList lines;
        for (int row = 0; row < m_window->lstStatus->count(); ++row)
            lines << m_window->lstStatus->item(row)->text();
        QVERIFY(lines.size() > 3);
        // Builds the expected SASL PLAIN token, base64 of NUL, account, NUL and password. Neither
        // this token nor the raw password may appear in any status line, and no line may show an
        // AUTH command.
        const QByteArray login =
            (QByteArray(1, '\0') + "callcontrol@maker.example" + QByteArray(1, '\0') + "316270").toBase64();
        for (const QString &line : lines) {
            QVERIFY2(!line.startsWith("AUTH", Qt::CaseInsensitive), qPrintable(line));
            QVERIFY2(!line.contains("316270") && !line.contains(QString::fromLatin1(login)), qPrintable(line));
        }
        // No status line is left selected after the send.
        QVERIFY(m_window->lstStatus->selectedItems().isEmpty());
    }

    void aRefusedRecipientGivesTheFailureTextAndSendComesBack()
    {
        // Only the support mailbox from Mail/SupportMailbox is refused, so the send fails and the
        // server keeps no mail.
        startServer({"support@maker.example"});
        QTest::mouseClick(m_window->cmdSend, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->cmdSend->isEnabled(), 20000);
        QCOMPARE(prompter().shown().size(), 1);
        QVERIFY(prompter().shown().constFirst().text.startsWith(
            "Your attempt to send mail failed for the following reason(s): \r\n"));
        QVERIFY(m_server->received().isEmpty());
        QCOMPARE(m_window->txtSubject->text(), "Tips & Suggestions"); // the fields stay for another try
    }

    void theWindowClosedWhileTheMailIsOnItsWayShowsNothing_data()
    {
        QTest::addColumn<bool>("hangInData");
        QTest::newRow("connecting") << false;
        QTest::newRow("the server hangs in the message") << true;
    }
    void theWindowClosedWhileTheMailIsOnItsWayShowsNothing()
    {
        QFETCH(bool, hangInData);
        startServer({}, hangInData);
        QTest::mouseClick(m_window->cmdSend, Qt::LeftButton);
        // In the hanging case the test first waits for body bytes to reach the server, so the
        // close falls while only the reply is pending. Otherwise the close falls while the
        // connection is being set up.
        if (hangInData) {
            QVERIFY(QTest::qWaitFor([&] { return m_server->dataBytes() > 0; }, 20000));
            QTest::qWait(1500); // the message has gone out: only the answer is missing
        }
        QElapsedTimer clock;
        clock.start();
        // The close must delete the window within 2 seconds without waiting for the send. For 300
        // ms afterwards, no box may appear from the abandoned send.
        m_window->close();
        QTRY_VERIFY(!m_window);
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QTest::qWait(300);
        QVERIFY(prompter().shown().isEmpty());
    }

    void aServerThatHangsGivesTheFailureBoxAtTheDeadline()
    {
        startServer({}, true);
        // Shortens the deadline to 3 seconds, so the hanging server ends in the failure box well
        // within the 20-second wait. dataBytes then shows that the body had been sent.
        m_window->poSendMail->setDeadline(std::chrono::seconds(3), 1000);
        QTest::mouseClick(m_window->cmdSend, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->cmdSend->isEnabled(), 20000);
        QCOMPARE(prompter().shown().size(), 1);
        QVERIFY(prompter().shown().constFirst().text.startsWith(
            "Your attempt to send mail failed for the following reason(s): \r\n"));
        QVERIFY(m_server->dataBytes() > 0);
    }

    void theWindowClosedUnderTheSuccessBoxSurvives()
    {
        startServer();
        prompter().setNestedLoop(200);
        bool closed = false;
        // The callback closes the window while the success box is up. The box must stay the only
        // one, and the window must go away afterwards.
        prompter().whileNextBoxIsUp([&] {
            m_window->close();
            closed = true;
        });
        QTest::mouseClick(m_window->cmdSend, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(closed, 20000);
        QTRY_VERIFY(!m_window);
        QCOMPARE(prompter().texts(), QStringList{"Send Successful!"});
        QCOMPARE(prompter().mostOpenBoxes(), 1);
    }

    void browseAppendsTheChosenFiles()
    {
        QStringList chosen{"/docs/a.txt", "/docs/b.txt"};
        QString title, filter;
        // The stub records the title and filter it receives. It returns the two paths once and an
        // empty list after that, which the second click sees as a cancelled dialog.
        frmemail::setFileChooser([&](QWidget *, const QString &t, const QString &f) {
            title = t;
            filter = f;
            return std::exchange(chosen, QStringList{});
        });
        QTest::mouseClick(m_window->cmdBrowse, Qt::LeftButton);
        // Chosen paths are joined with semicolons.
        QCOMPARE(m_window->txtAttach->text(), "/docs/a.txt;/docs/b.txt");
        QCOMPARE(title, "Select File Attachment(s)");
        QVERIFY(filter.startsWith("All Files"));
        QTest::mouseClick(m_window->cmdBrowse, Qt::LeftButton); // cancelled
        QCOMPARE(m_window->txtAttach->text(), "/docs/a.txt;/docs/b.txt");
    }

    void resetEmptiesTheBoxesAndRestoresThePresets()
    {
        m_window->txtFrom->setText("x@y.example");
        m_window->txtSubject->setText("Other");
        m_window->txtMsg->setPlainText("text");
        m_window->txtAttach->setText("/a");
        m_window->txtUserName->setText("user");
        m_window->txtPassword->setText("pw");
        m_window->lstStatus->addItem("line");
        m_window->lblProgress->setText("40% complete");
        // Reset empties the typed boxes, the status list and the progress label, and restores the
        // sender and subject presets.
        QTest::mouseClick(m_window->cmdReset, Qt::LeftButton);

        QCOMPARE(m_window->txtFrom->text(), "ann@acme.example");
        QCOMPARE(m_window->txtSubject->text(), "Tips & Suggestions");
        for (const QLineEdit *box : {m_window->txtAttach, m_window->txtUserName, m_window->txtPassword})
            QCOMPARE(box->text(), QString());
        QCOMPARE(m_window->txtMsg->toPlainText(), QString());
        QCOMPARE(m_window->lstStatus->count(), 0);
        QCOMPARE(m_window->lblProgress->text(), QString());
    }

    void theOptionValuesOutliveTheWindow()
    {
        m_window->ckLogin->setChecked(true);
        // Checking login opens the options frame to OptionsOpenHeight, and the frame stays open
        // while either login box is checked.
        QCOMPARE(m_window->fraOptions->height(), frmemail::OptionsOpenHeight);
        m_window->ckPopLogin->setChecked(true);
        m_window->ckLogin->setChecked(false);
        QCOMPARE(m_window->fraOptions->height(), frmemail::OptionsOpenHeight); // POP login keeps it open
        m_window->ckHtml->setChecked(true);
        m_window->ckReceipt->setChecked(true);
        m_window->close();
        QTRY_VERIFY(!m_window);

        m_window = frmemail::showProgramInstance();
        QVERIFY(m_window->ckReceipt->isChecked()); // the one option that reaches a message shows its value
        // The option values live in SupportMailOptions::program(), outside the window, so they
        // survive its deletion. login is false because its box was unchecked last.
        const SupportMailOptions &options = SupportMailOptions::program();
        QVERIFY(!options.login);
        QVERIFY(options.html);
        QVERIFY(options.receipt);
    }

    void theReceiptBoxDecidesTheMessagesAfterReopening()
    {
        startServer();
        m_window->ckReceipt->setChecked(true);
        m_window->close();
        QTRY_VERIFY(!m_window);
        m_window = frmemail::showProgramInstance();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));

        // A failed check inside sendAndWait only returns from the helper, so the slot tests
        // currentTestFailed itself before going on.
        sendAndWait();
        if (QTest::currentTestFailed())
            return;
        // The receipt header must follow whatever the reopened receipt box shows. Unchecking the
        // box then drops the header from the next mail.
        QCOMPARE(m_server->received().constLast().hasHeader("Disposition-Notification-To"),
                 m_window->ckReceipt->isChecked());
        m_window->ckReceipt->setChecked(false);
        sendAndWait();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!m_server->received().constLast().hasHeader("Disposition-Notification-To"));
    }

    void thePriorityBoxTakesOnlyTheArrowKeys()
    {
        m_window->cboPriority->addItems({"Normal", "High", "Low"});
        m_window->cboPriority->setCurrentIndex(0);
        m_window->cboPriority->setFocus();
        // The letter and End keys must not change the selection. Only Down moves it, and the new
        // index 1 is written into the program options at once.
        QTest::keyClick(m_window->cboPriority, Qt::Key_L);
        QTest::keyClick(m_window->cboPriority, Qt::Key_End);
        QCOMPARE(m_window->cboPriority->currentIndex(), 0);
        QTest::keyClick(m_window->cboPriority, Qt::Key_Down);
        QCOMPARE(m_window->cboPriority->currentIndex(), 1);
        QCOMPARE(SupportMailOptions::program().priority, 1);
    }

    void progressShowsThePercent()
    {
        // Emitting the sender's Progress signal directly checks the label's wording without a
        // server.
        emit m_window->poSendMail->Progress(40);
        QCOMPARE(m_window->lblProgress->text(), "40% complete");
    }
};

QTEST_MAIN(FrmEmailTest)
#include "tst_frmemail.moc"
