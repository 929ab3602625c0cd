/*
 * Checks PasswordCheck::Ask against the scripted prompter of a temporary program folder. Each row
 * stores a hash made from a password, queues one answer or a cancel, and then compares three
 * things: the result, the boxes shown and the general log. The password box is always the first
 * box. A failed check adds an error box and one log line. A pass adds nothing to the log.
 */
#include "core/common/PasswordCheck.h"
#include "core/common/PasswordHash.h"
#include "support/TempProgramFolder.h"

#include <QtTest>

// The password question of the master utilities and the tray lock: what passes, and that a wrong entry
// never reaches the log.
class PasswordCheckTest : public QObject
{
    Q_OBJECT

private slots:
    void ask_data()
    {
        QTest::addColumn<QString>("password");             // as typed when it was set; "" = none stored
        QTest::addColumn<bool>("emptyPasses");             // what an empty stored password lets through
        QTest::addColumn<std::optional<QString>>("entry"); // nothing: cancelled
        QTest::addColumn<bool>("passes");
        // Case counts: "S3CRET" against "s3cret" fails, and so does a cancel while a password is
        // stored.
        QTest::newRow("right") << "s3cret" << true << std::optional<QString>("s3cret") << true;
        QTest::newRow("other case") << "s3cret" << true << std::optional<QString>("S3CRET") << false;
        QTest::newRow("cancelled") << "s3cret" << true << std::optional<QString>() << false;
        // With an empty stored password the WhenNoneStored rule alone decides. EmptyEntryPasses
        // lets an empty entry and a cancel through. NothingPasses rejects both, and also any
        // guess.
        QTest::newRow("none stored, empty entry") << "" << true << std::optional<QString>("") << true;
        QTest::newRow("none stored, cancelled") << "" << true << std::optional<QString>() << true;
        QTest::newRow("none stored and nothing passes") << "" << false << std::optional<QString>("") << false;
        QTest::newRow("none stored, a guess") << "" << false << std::optional<QString>("lumv") << false;
    }

    void ask()
    {
        QFETCH(QString, password);
        QFETCH(bool, emptyPasses);
        QFETCH(std::optional<QString>, entry);
        QFETCH(bool, passes);
        // A new folder for each row gives that row its own prompter and log, so shown() and
        // generalLogTexts() start empty.
        TempProgramFolder folder;
        QVERIFY(folder.isValid());
        // The queued answer is what the password box returns. An empty optional plays the part of
        // Cancel.
        folder.prompter().queueInput(entry);

        const bool passed = PasswordCheck::Ask(PasswordHash::make(password), QStringLiteral("Login box"),
                                               emptyPasses ? PasswordCheck::WhenNoneStored::EmptyEntryPasses
                                                           : PasswordCheck::WhenNoneStored::NothingPasses);

        QCOMPARE(passed, passes);
        QCOMPARE(folder.prompter().shown()[0].kind, QStringLiteral("password"));
        QCOMPARE(folder.prompter().shown()[0].text, QStringLiteral("Enter Password:"));
        QCOMPARE(folder.prompter().shown()[0].title, QStringLiteral("ACCESS"));
        // The log line is the fixed text "Password incorrect." and never the entry, so a wrong
        // guess such as "lumv" is not written down.
        const QStringList wrong = passes ? QStringList() : QStringList{"Password incorrect."};
        QCOMPARE(folder.generalLogTexts(), wrong);
        // A pass shows one box, the password question. A failure shows two: the question, then the
        // error box checked below.
        QCOMPARE(folder.prompter().shown().size(), passes ? 1 : 2);
        if (!passes) {
            QCOMPARE(folder.prompter().shown()[1].text, QStringLiteral("Password incorrect"));
            QCOMPARE(folder.prompter().shown()[1].title, QStringLiteral("Password Error"));
        }
    }
};

QTEST_GUILESS_MAIN(PasswordCheckTest)
#include "tst_passwordcheck.moc"
