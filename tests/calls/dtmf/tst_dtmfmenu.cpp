/*
 * Tests DtmfMenu's pure step logic. digitReceived takes the digits a call already holds and one
 * key code, and returns a DtmfStep holding an action, a transfer target and the call's new digits.
 * play() passes each step's digits into the next call, so every data row describes a whole key
 * sequence. The temporary table holds one code for each function id the rows use, plus one code
 * with an unknown id and one with a null id. fromLengthText builds the menu from the length box's
 * text.
 */
#include "core/common/AppContext.h"
#include "core/data/CommonDB.h"
#include "calls/dtmf/DtmfMenu.h"
#include "support/TempSettingsDatabase.h"

#include <QtTest>

namespace {

// Feeds the keys one by one as the engine does and tells what happened: "prompt" or "transfer <target>"
// for each step that did something, then "digits <what the call holds>".
QStringList play(const DtmfMenu &menu, const QString &keys)
{
    QStringList happened;
    QString digits;
    for (const QChar key : keys) {
        // key.unicode() passes the character's code, in the same form the handler receives from
        // the PBX.
        const DtmfStep step = menu.digitReceived(digits, key.unicode());
        if (step.action == DtmfStep::Action::PlayPrompt)
            happened << QStringLiteral("prompt");
        else if (step.action == DtmfStep::Action::Transfer)
            happened << QStringLiteral("transfer ") + step.target;
        // The digits come from the step rather than from appending the key, so the menu can clear
        // or replace them.
        digits = step.digits;
    }
    happened << QStringLiteral("digits ") + digits;
    return happened;
}

} // namespace

class DtmfMenuTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempSettingsDatabase> m_database;

private slots:
    void initTestCase()
    {
        m_database = std::make_unique<TempSettingsDatabase>();
        QVERIFY2(m_database->isValid(), qPrintable(m_database->errorString()));
        const QString insert = QStringLiteral("Insert into [DTMF] ([id], [DTMF], [FunctionId], [Var]) values (?, ?, ?, ?);");
        // Going by the expected targets below, function 1 gives ar:, 2 pbx:, 3 tel:, 4 the fixed
        // pbx:00, 5 vm:, 6 sip: and 7 pstn:; ids 8 and null match nothing.
        const QList<QVariantList> rows = {
            {1, "12", 2, "201"},       {2, "A1", 1, "55"},         {3, "14", 8, "x"},
            {4, "15", QVariant(), "y"}, {5, "16", 4, "ignored"},   {6, "#7", 7, "0299"},
            {7, "21", 3, "0400111222"}, {8, "22", 5, "300"},       {9, "23", 6, "bob@example.org"},
        };
        for (const QVariantList &row : rows)
            CommonDB::RunSql(insert, row);
        // Filling the table must not raise any message box.
        QCOMPARE(m_database->folder.prompter().shown().size(), 0);
    }

    void cleanupTestCase()
    {
        m_database.reset();
    }

    void digitSequences_data()
    {
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QStringList>("happened");
        QTest::newRow("one digit waits") << "2" << "1" << QStringList{"digits 1"};
        QTest::newRow("hit: extension") << "2" << "12" << QStringList{"transfer pbx:201", "digits 12"};
        QTest::newRow("voice mail") << "2" << "a1" << QStringList{"transfer ar:55", "digits A1"};
        QTest::newRow("forward") << "2" << "21" << QStringList{"transfer tel:0400111222", "digits 21"};
        QTest::newRow("line out ignores the value") << "2" << "16" << QStringList{"transfer pbx:00", "digits 16"};
        QTest::newRow("mail box") << "2" << "22" << QStringList{"transfer vm:300", "digits 22"};
        QTest::newRow("SIP") << "2" << "23" << QStringList{"transfer sip:bob@example.org", "digits 23"};
        QTest::newRow("PSTN") << "2" << "#7" << QStringList{"transfer pstn:0299", "digits #7"};
        // "19" misses, which plays the prompt and clears the digits; "3" then starts a new code
        // and waits.
        QTest::newRow("miss plays the prompt, next digit starts afresh")
            << "2" << "193" << QStringList{"prompt", "digits 3"};
        QTest::newRow("star forgets the digits") << "2" << "1*" << QStringList{"digits "};
        QTest::newRow("star then a code") << "2" << "9*12" << QStringList{"transfer pbx:201", "digits 12"};
        // "12" transfers; "123" is longer than 2, so the prompt plays and the digits are cleared.
        QTest::newRow("too long after a transfer") << "2" << "123" << QStringList{"transfer pbx:201", "prompt", "digits "};
        // "14" hits a row whose function 8 is unknown, so the digits are kept without any action;
        // adding "5" makes them too long.
        QTest::newRow("unknown function keeps the digits, next is too long")
            << "2" << "145" << QStringList{"prompt", "digits "};
        QTest::newRow("unknown function alone") << "2" << "14" << QStringList{"digits 14"};
        QTest::newRow("empty function is unknown") << "2" << "15" << QStringList{"digits 15"};
        QTest::newRow("lower-case key counts upper-case") << "2" << "a" << QStringList{"digits A"};
        // 'x' and the newline are skipped and leave the digits as they were.
        QTest::newRow("keys outside the pad are ignored") << "2" << "1x\n2" << QStringList{"transfer pbx:201", "digits 12"};
        QTest::newRow("E is no key") << "2" << "E" << QStringList{"digits "};
        QTest::newRow("longer length waits") << "3" << "12" << QStringList{"digits 12"};
        // Text that is no number falls back to length 2, so "12" still decides.
        QTest::newRow("length that is no number counts as 2") << "two" << "12" << QStringList{"transfer pbx:201", "digits 12"};
        // At length 1 the single digit "1" is already a complete miss.
        QTest::newRow("length 1 plays at once on a miss") << "1" << "1" << QStringList{"prompt", "digits "};
    }
    void digitSequences()
    {
        QFETCH(QString, length);
        QFETCH(QString, keys);
        QFETCH(QStringList, happened);
        QCOMPARE(play(DtmfMenu::fromLengthText(length), keys), happened);
        // No key sequence may raise a message box.
        QCOMPARE(m_database->folder.prompter().shown().size(), 0);
    }

    void aQuoteInTheDigitsIsOnlyAValue()
    {
        // Digits never reach the statement's text: a quote is looked up like any other character.
        const DtmfStep step = DtmfMenu(2).digitReceived(QStringLiteral("'"), '1');
        // Held digits "'" plus '1' give "'1", a two-digit miss, so the prompt plays as it would
        // for any other unknown code.
        QCOMPARE(step.action, DtmfStep::Action::PlayPrompt);
        QCOMPARE(m_database->folder.prompter().shown().size(), 0);
    }
};

QTEST_MAIN(DtmfMenuTest)
#include "tst_dtmfmenu.moc"
