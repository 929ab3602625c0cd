/*
 * Checks LoadResString, which maps a number to a fixed text. Known numbers give their exact text,
 * with every space and punctuation mark kept. A number with no entry gives an empty string,
 * wherever it lies: below, between or above the known numbers, or negative.
 */
#include "core/common/StringTable.h"

#include <QtTest>

class StringTableTest : public QObject
{
    Q_OBJECT
private slots:
    void knownTexts_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        // QCOMPARE compares exactly, so the trailing spaces of 2620 and 2762 and the double spaces
        // inside 1081 and 1086 belong to the expected texts.
        QTest::newRow("1057") << 1057 << "Cancel";
        QTest::newRow("1081") << 1081
                              << "This program has forgotten what Directory it lives in. Please restart the "
                                 "program to resolve the problem.  (Yeah! It's Windows being it's usual self)";
        QTest::newRow("1086") << 1086
                              << "There was a fatal error trying to access the System Registry. (Check for or "
                                 "create key 'Brenmoor Pty Ltd' under HKEY_LOCAL_MACHINE\\SOFTWARE\\Varnel)   "
                                 "This is most likely due to the windows user not having sufficient security "
                                 "access, another possibility is that Windows is having it's usual micky fit or "
                                 "that the System Registry may be corrupt.";
        QTest::newRow("1591") << 1591 << "Program is already running.";
        QTest::newRow("1864") << 1864 << "Currently working on databse:";
        QTest::newRow("2620") << 2620 << "Database Busy....  Retrying ";
        QTest::newRow("2762") << 2762
                              << "This application is best run under a 32 bit Windows operating system (NT/2000/XP). "
                                 "Performance will be reduced under Windows 98/Me. ";
        QTest::newRow("2777") << 2777 << "Unzipping update failed. Process aborted";
    }
    void knownTexts()
    {
        QFETCH(int, id);
        QFETCH(QString, text);
        QCOMPARE(LoadResString(id), text);
    }

    void unknownNumbersGiveEmptyText_data()
    {
        QTest::addColumn<int>("id");
        QTest::newRow("below all") << 0;
        QTest::newRow("between") << 1100;
        // 2969 lies among the known numbers yet has no text, so lying inside the range does not
        // give one.
        QTest::newRow("refusal text that was never there") << 2969;
        QTest::newRow("above all") << 99999;
        QTest::newRow("negative") << -1056;
    }
    void unknownNumbersGiveEmptyText()
    {
        QFETCH(int, id);
        // isEmpty holds for a null QString and an empty one alike, so either result passes.
        QVERIFY(LoadResString(id).isEmpty());
    }
};

QTEST_GUILESS_MAIN(StringTableTest)
#include "tst_stringtable.moc"
