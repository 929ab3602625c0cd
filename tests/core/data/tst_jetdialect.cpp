/*
 * Checks that JetDialect rewrites each statement in the Jet dialect into the exact list of SQLite
 * statements it must become. A FixedClock turns the clock functions Now(), Weekday() and Time$()
 * into fixed literals, so the expected text can hold them. Some inputs expand into several
 * statements, and the list comparison checks both their number and their order.
 */
#include "support/FixedClock.h"
#include "core/data/JetDialect.h"

#include <QtTest>

class JetDialectTest : public QObject
{
    Q_OBJECT
private slots:
    void translations_data()
    {
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QStringList>("sqlite");
        QTest::newRow("delete star") << "Delete * from [DTMF] where [id] = ?;"
                                     << QStringList{"Delete from [DTMF] where [id] = ?;"};
        QTest::newRow("delete star, lower case") << "delete * from [System Messages] where [MessageType] = 5;"
                                                 << QStringList{"delete from [System Messages] where [MessageType] = 5;"};
        QTest::newRow("add text column") << "ALTER TABLE [Global Settings] add column [DF] text;"
                                         << QStringList{"ALTER TABLE [Global Settings] add column [DF] TEXT COLLATE NOCASE;"};
        // Changing a column's type is done by copying. A new column is added under a temporary
        // name and filled by casting the old values, then the old column is dropped and the new
        // one renamed back. If the update and the drop swapped places, the data would be lost.
        QTest::newRow("alter column to text")
            << "ALTER TABLE [Global Settings] ALTER column [Version] text;"
            << QStringList{"ALTER TABLE [Global Settings] ADD COLUMN [Version (altered)] TEXT COLLATE NOCASE",
                           "UPDATE [Global Settings] SET [Version (altered)] = CAST([Version] AS TEXT)",
                           "ALTER TABLE [Global Settings] DROP COLUMN [Version]",
                           "ALTER TABLE [Global Settings] RENAME COLUMN [Version (altered)] TO [Version]"};
        // 5 March 2026, 14:07:09 is a Thursday: day 5 counted from Sunday = 1.
        QTest::newRow("clock functions")
            << "(((Playlist.Day)=Weekday(Now())) AND ((Playlist.Time_Start)<Time$()) AND ((Playlist.Time_Finish)>Time$()));"
            << QStringList{"(((Playlist.Day)=5) AND ((Playlist.Time_Start)<'14:07:09') AND ((Playlist.Time_Finish)>'14:07:09'));"};
        // The quoted value contains '* from', and it must come through untouched. A statement that
        // needs no rewrite comes back as a one-element list equal to its input.
        QTest::newRow("sqlite's own forms pass")
            << "Update [Global Settings] set [firstrun] = False where [Password] = '* from';"
            << QStringList{"Update [Global Settings] set [firstrun] = False where [Password] = '* from';"};
    }
    void translations()
    {
        QFETCH(QString, jet);
        QFETCH(QStringList, sqlite);
        const FixedClock clock;
        // The result is compared as a whole list, so an extra, missing or reordered statement
        // fails the row.
        QCOMPARE(JetDialect(clock).translate(jet), sqlite);
    }

    void weekdaysCountFromSunday_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("weekday");
        QTest::newRow("sunday") << QDate(2026, 3, 8) << "1";
        QTest::newRow("monday") << QDate(2026, 3, 9) << "2";
        QTest::newRow("saturday") << QDate(2026, 3, 14) << "7";
    }
    void weekdaysCountFromSunday()
    {
        QFETCH(QDate, date);
        QFETCH(QString, weekday);
        // The clock is set to the last second of the day, so any rounding or shift toward the next
        // day would change the expected digit. Sunday gives 1 and Saturday gives 7.
        const FixedClock clock(QDateTime(date, QTime(23, 59, 59)));
        // Blanks inside the parentheses are accepted, and the whole call is replaced by just the
        // weekday digit.
        QCOMPARE(JetDialect(clock).translate(QStringLiteral("Weekday( Now( ) )")), QStringList{weekday});
    }
};

QTEST_APPLESS_MAIN(JetDialectTest)
#include "tst_jetdialect.moc"
