/*
 * Checks ipass::PasswordInputBox through two prompters. With a scripted prompter it returns the
 * queued answer, or an empty string when the input is cancelled, and it asks exactly one password
 * prompt with the given text and title. With the real Qt prompter the test types into the live
 * dialog and checks that the field masks each character.
 */
#include "core/common/AppContext.h"
#include "support/ScriptedPrompter.h"
#include "core/common/ipass.h"
#include "gui/common/QtPrompter.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QtTest>

// This lets std::optional<QString> be a column in the data-driven test, where an empty optional
// stands for a cancelled box.
Q_DECLARE_METATYPE(std::optional<QString>)

class IpassTest : public QObject
{
    Q_OBJECT
private slots:
    // Resetting the shared context keeps a prompter set by one test from reaching the next.
    void init() { AppContext::reset(); }

    void returnsTheTypedTextOrEmptyOnCancel_data()
    {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("typed") << std::optional<QString>("lumv x") << "lumv x";
        QTest::newRow("cancelled") << std::optional<QString>() << "";
    }
    void returnsTheTypedTextOrEmptyOnCancel()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(QString, expected);
        auto prompter = std::make_shared<ScriptedPrompter>();
        prompter->queueInput(answer);
        AppContext::instance().setPrompter(prompter);
        // The single queued answer is consumed here, after which the prompt log holds one password
        // entry.
        QCOMPARE(ipass::PasswordInputBox("Enter Password:", "ACCESS"), expected);
        QCOMPARE(prompter->shown().size(), 1);
        QCOMPARE(prompter->shown().at(0).kind, "password");
        QCOMPARE(prompter->shown().at(0).text, "Enter Password:");
        QCOMPARE(prompter->shown().at(0).title, "ACCESS");
    }

    void theRealBoxShowsAStarForEveryCharacter()
    {
        AppContext::instance().setPrompter(std::make_shared<QtPrompter>());
        QString shown;
        // A zero-delay timer runs once the modal dialog's own event loop has started, which is the
        // first point at which the dialog exists to be driven.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto *field = dialog->findChild<QLineEdit *>();
            QTest::keyClicks(field, "abc");
            shown = field->displayText();
            dialog->accept();
        });
        QCOMPARE(ipass::PasswordInputBox("Enter Password:", "ACCESS"), "abc");
        // The display text shows one star per character, while the value returned is the plain
        // text typed.
        QCOMPARE(shown, "***");
    }
};

QTEST_MAIN(IpassTest)
#include "tst_ipass.moc"
