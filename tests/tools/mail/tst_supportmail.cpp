/*
 * Tests the support mail against an SmtpTestServer on loopback, with a fresh settings database and
 * program folder for each test function. init builds a TempSettingsDatabase, aimAt rewrites the
 * folder's settings file so mail goes to the local server with the program's account, and the
 * tests then fill a vbSendMail through SupportMail and inspect what the server received. Other
 * tests check the shipped mail settings, the presets taken from the customer details, how chosen
 * attachments are appended and the priority choices.
 */
#include "core/common/AppContext.h"
#include "core/registry/ProgramSettings.h"
#include "platform/mail/vbSendMail.h"
#include "support/DirectDatabase.h"
#include "support/MailDelivery.h"
#include "support/SmtpTestServer.h"
#include "support/TempSettingsDatabase.h"
#include "tools/mail/SupportMail.h"

#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

// The support mail as a server on loopback receives it, with the program's sender account.
class SupportMailTest : public QObject
{
    Q_OBJECT

    static inline const QString Account = QStringLiteral("callcontrol@maker.example");
    // Account and Password go both into the settings file and into the server's expected login.
    static inline const QString Password = QStringLiteral("316270");
    // Made anew in init and reset in cleanup, so each test function gets its own folder and data
    // source, and the data source is removed after each.
    std::unique_ptr<TempSettingsDatabase> m_settings;

    void aimAt(const SmtpTestServer &server)
    {
        QSettings file(m_settings->folder.path() + "/" + ProgramSettings::FileName, QSettings::IniFormat);
        file.setValue("Mail/Host", "127.0.0.1");
        file.setValue("Mail/Port", QString::number(server.port()));
        file.setValue("Mail/Security", "none");
        file.setValue("Mail/SupportMailbox", "support@maker.example");
        file.setValue("Mail/Account", Account);
        file.setValue("Mail/Password", Password);
    }

    // The login the server expects, matching what aimAt writes.
    static SmtpTestServer::Options withLogin()
    {
        SmtpTestServer::Options options;
        options.username = Account;
        options.password = Password;
        return options;
    }

private slots:
    void init()
    {
        m_settings = std::make_unique<TempSettingsDatabase>();
        // A failure reports the folder's error first, else the data source's.
        QVERIFY2(m_settings->isValid(), qPrintable(m_settings->errorString()));
    }

    void cleanup() { m_settings.reset(); }

    void theShippedSettingsHoldTheMailServerAndAccount()
    {
        // Reads the shipped settings as copied, before any test changes them.
        const ProgramSettings::Mail mail = ProgramSettings(m_settings->folder.path()).mail();
        QCOMPARE(mail.password, "316270");
        QCOMPARE(mail.security, "starttls");
        QCOMPARE(mail.port, "587");
        QVERIFY(!mail.host.isEmpty());
        QVERIFY(mail.supportMailbox.contains('@'));
        QVERIFY(mail.account.contains('@'));
    }

    void thePresetsComeFromTheCustomerDetails()
    {
        // Customer details are written straight into the info table; presets then take the sender
        // address and name from them and also store the business in AppContext.
        DirectDatabase(m_settings->folder.databasePath())
            .run({"UPDATE [info] SET [custbusiness] = 'Acme Pty', [custemail] = 'ann@acme.example'"});
        const SupportMailFields presets = SupportMail::presets();
        QCOMPARE(presets.from, "ann@acme.example");
        QCOMPARE(presets.fromName, "Acme Pty");
        QCOMPARE(presets.subject, "Tips & Suggestions");
        QCOMPARE(AppContext::instance().CustomerBusiness, "Acme Pty");
    }

    void theMessageArrivesAsComposed()
    {
        SmtpTestServer server(withLogin());
        QVERIFY(server.listen());
        aimAt(server);
        AppContext &context = AppContext::instance();
        // The supplier's address becomes the second recipient and its name the Cc display name;
        // the business is appended to the subject.
        context.Supplier.email = "dealer@phones.example";
        context.Supplier.name = "Phones Direct";
        context.CustomerBusiness = "Acme Pty";
        const QString first = m_settings->folder.path() + "/a.txt";
        const QString second = m_settings->folder.path() + "/b.log";
        // Each file holds text naming its own path so the attachments can be matched below.
        for (const QString &path : {first, second}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("content of " + path.toUtf8());
        }

        vbSendMail mail;
        // The attachment field has surrounding spaces and ";" between paths, showing it is trimmed
        // and split; true asks for a read receipt, seen below as Disposition-Notification-To.
        SupportMail::fill(
            mail, {"ann@acme.example", "Acme Pty", "Idea", "Line one\nLine two", "  " + first + ";" + second + "  "},
            true);
        // std::nullopt from sendAndWait means the send did not fail.
        QCOMPARE(sendAndWait(mail), std::nullopt);

        QCOMPARE(server.received().size(), 1);
        const ReceivedMail &received = server.received().constFirst();
        QCOMPARE(received.login, Account);
        QCOMPARE(received.mailFrom, "ann@acme.example");
        // The support mailbox from the settings comes first, then the supplier.
        QCOMPARE(received.recipients, QStringList({"support@maker.example", "dealer@phones.example"}));
        // The given subject, two spaces, "From: " and the business name.
        QCOMPARE(received.decodedHeader("Subject"), "Idea  From: Acme Pty");
        QCOMPARE(received.decodedHeader("To"), "Call Control Support <support@maker.example>");
        QCOMPARE(received.decodedHeader("Cc"), "Phones Direct <dealer@phones.example>");
        QVERIFY(received.header("Reply-To").contains("ann@acme.example"));
        QCOMPARE(received.header("X-Priority"), "3");
        QVERIFY(received.header("Disposition-Notification-To").contains("ann@acme.example"));
        QVERIFY(received.hasHeader("Date"));
        QVERIFY(received.hasHeader("Message-ID"));
        // The body's newline arrives as CRLF.
        QCOMPARE(received.text().trimmed(), "Line one\r\nLine two");
        const QMap<QString, QByteArray> attachments = received.attachments();
        // Attachments are keyed by file name alone, without their folder.
        QCOMPARE(attachments.keys(), QStringList({"a.txt", "b.log"}));
        QCOMPARE(attachments.value("b.log"), "content of " + second.toUtf8());
    }

    void withoutASupplierAddressThereIsNoCcAndWithoutReceiptNoRequest()
    {
        SmtpTestServer server(withLogin());
        QVERIFY(server.listen());
        aimAt(server);
        vbSendMail mail;
        // Blank business and attachments, no receipt, and no supplier set since AppContext was
        // reset by the program folder.
        SupportMail::fill(mail, {"ann@acme.example", "", "Idea", "Hi", "   "}, false);
        QCOMPARE(sendAndWait(mail), std::nullopt);

        const ReceivedMail &received = server.received().constFirst();
        QVERIFY(!received.hasHeader("Cc"));
        QVERIFY(!received.hasHeader("Disposition-Notification-To"));
        QCOMPARE(received.recipients, QStringList{"support@maker.example"});
        QVERIFY(received.attachments().isEmpty());
    }

    void plainTextIsRefusedForAServerElsewhere()
    {
        // sync makes the change visible before sending while this QSettings object is still alive.
        QSettings file(m_settings->folder.path() + "/" + ProgramSettings::FileName, QSettings::IniFormat);
        file.setValue("Mail/Host", "smtp.maker.example");
        file.setValue("Mail/Security", "none");
        file.sync();
        vbSendMail mail;
        SupportMail::fill(mail, {"ann@acme.example", "", "Idea", "Hi", ""}, false);
        const std::optional<QString> failure = sendAndWait(mail);
        QVERIFY(failure);
        // The refusal text names TLS.
        QVERIFY2(failure->contains("TLS"), qPrintable(*failure));
    }

    void chosenFilesAreAppended_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QString>("after");
        // Each row gives the existing list, the chosen files and the result; paths are joined by
        // ";" and an empty choice, as when the dialog is cancelled, leaves the list as it was.
        QTest::newRow("two into an empty list")
            << "" << QStringList{"/docs/a.txt", "/docs/b.txt"} << "/docs/a.txt;/docs/b.txt";
        QTest::newRow("one more") << "/docs/a.txt;/docs/b.txt" << QStringList{"/tmp/c.txt"}
                                  << "/docs/a.txt;/docs/b.txt;/tmp/c.txt";
        QTest::newRow("cancelled") << "/docs/a.txt" << QStringList{} << "/docs/a.txt";
    }
    void chosenFilesAreAppended()
    {
        QFETCH(QString, before);
        QFETCH(QStringList, chosen);
        QFETCH(QString, after);
        QCOMPARE(SupportMail::appendAttachments(before, chosen), after);
    }

    void priorityPositions()
    {
        // Positions 0, 1 and 2 map to priorities 3, 1 and 5; any position outside that range gives
        // no value.
        QCOMPARE(SupportMail::priorityAt(0), 3);
        QCOMPARE(SupportMail::priorityAt(1), 1);
        QCOMPARE(SupportMail::priorityAt(2), 5);
        QCOMPARE(SupportMail::priorityAt(3), std::nullopt);
        QCOMPARE(SupportMail::priorityAt(-1), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(SupportMailTest)
#include "tst_supportmail.moc"
