/*
 * Opens the generated settings database files read-only through Qt's SQLite driver and checks
 * their file permissions, columns, seed rows, saved queries and text comparison. Each test opens
 * the default connection with open() and reads the first column of a result with column(). cleanup
 * closes and removes that connection so the next test can add it again. The shipped file holds the
 * current layout, while V1 and V2 store their version number as an integer.
 */
#include "support/TempProgramFolder.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <filesystem>

using Version = TempProgramFolder::DatabaseVersion;

// The generated database files, read with SQLite itself.
class SettingsDatabaseTest : public QObject
{
    Q_OBJECT

    QSqlDatabase open(Version version)
    {
        // This uses the default connection name. That is why cleanup must remove it after every
        // test.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        database.setDatabaseName(TempProgramFolder::databaseFile(version));
        // The file is opened read-only, so no test can change a file that later tests read.
        database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        // A failed open returns an invalid database, so the callers' isOpen checks fail instead of
        // queries running on a closed connection.
        return database.open() ? database : QSqlDatabase();
    }

    QVariantList column(const QString &statement)
    {
        QVariantList values;
        QSqlQuery query(QSqlDatabase::database());
        // A failed statement comes back as a one-element list holding the statement text. The
        // QCOMPARE message then shows which query broke rather than an empty list.
        if (!query.exec(statement))
            return {QStringLiteral("error: ") + statement};
        while (query.next())
            values.append(query.isNull(0) ? QVariant() : query.value(0));
        return values;
    }

private slots:
    void cleanup()
    {
        QSqlDatabase::database().close();
        // Closing and then removing the default connection lets the next test's open() add it
        // afresh.
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    }

    void generatedFilesAreTheOwnersOnly_data()
    {
        QTest::addColumn<Version>("version");
        QTest::newRow("shipped") << Version::Shipped;
        QTest::newRow("1") << Version::V1;
        QTest::newRow("2") << Version::V2;
    }
    void generatedFilesAreTheOwnersOnly()
    {
        QFETCH(Version, version);
        namespace fs = std::filesystem;
        const fs::perms permissions = fs::status(TempProgramFolder::databaseFile(version).toStdString()).permissions();
        // Exactly owner read and write are expected, so any group, other or execute bit fails the
        // comparison.
        QCOMPARE(permissions, fs::perms::owner_read | fs::perms::owner_write);
    }

    // Every column that a statement of the program names, in the tables and saved queries.
    void everyColumnTheProgramNames_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("Global Settings")
            << "Global Settings"
            << QStringList{"Version", "Server", "Port", "Username", "Password", "timeout", "Secure", "Opt0", "Opt1",
                           "Opt2", "Opt3", "Opt4", "DTMFLength", "firstrun", "UniqueID", "SoftVersion", "DF",
                           "lastcompact"};
        QTest::newRow("RingExt") << "RingExt" << QStringList{"ID", "Ext", "ExtSelect", "IP", "Port"};
        QTest::newRow("DTMF") << "DTMF" << QStringList{"id", "DTMF", "FunctionId", "Var", "restrictions", "password"};
        QTest::newRow("Functions") << "Functions" << QStringList{"Id", "Function"};
        QTest::newRow("WavDirectory") << "WavDirectory" << QStringList{"ID", "FileName"};
        QTest::newRow("WavGroup") << "WavGroup" << QStringList{"id", "Name", "WavFileID", "Order"};
        QTest::newRow("Playlist") << "Playlist" << QStringList{"ID", "Day", "Time_Start", "Time_Finish", "Play_Group"};
        QTest::newRow("WeekDayNames") << "WeekDayNames" << QStringList{"WeekDay", "DayName"};
        QTest::newRow("info") << "info"
                              << QStringList{"custfirst", "custlast", "custbusiness", "custadd1", "custadd2", "custsub",
                                             "custstate", "custpost", "custcountry", "custph", "custfax", "custmob",
                                             "custemail"};
        QTest::newRow("System Messages") << "System Messages" << QStringList{"MessageType"};
        QTest::newRow("MaxDTMFId") << "MaxDTMFId" << QStringList{"MaxOfId"};
        QTest::newRow("MaxPlayListID") << "MaxPlayListID" << QStringList{"MaxOfId"};
        QTest::newRow("QryGroup") << "QryGroup" << QStringList{"Name"};
    }
    void everyColumnTheProgramNames()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        QVERIFY(open(Version::Shipped).isOpen());
        const QVariantList names = column(QStringLiteral("SELECT lower(name) FROM pragma_table_info('%1')").arg(table));
        for (const QString &name : columns)
            QVERIFY2(names.contains(name.toLower()), qPrintable(table + QLatin1Char('.') + name));
    }

    void shippedRows()
    {
        QVERIFY(open(Version::Shipped).isOpen());
        QCOMPARE(column("SELECT [Version] FROM [Global Settings]"), QVariantList{"2.1"});
        // Joining the type and the value checks in one row that the version is stored as text and
        // that firstrun is 1.
        QCOMPARE(column("SELECT typeof([Version]) || [firstrun] FROM [Global Settings]"), QVariantList{"text1"});
        // Function ids must run from 1 to 7 with no gaps.
        QCOMPARE(column("SELECT [Id] FROM [Functions] ORDER BY [Id]"), QVariantList({1, 2, 3, 4, 5, 6, 7}));
        QCOMPARE(column("SELECT count(*) FROM [Functions] WHERE trim([Function]) = ''"), QVariantList{0});
        QCOMPARE(column("SELECT [DayName] FROM [WeekDayNames] ORDER BY [WeekDay]"),
                 QVariantList({"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"}));
        // There are ten RingExt rows, numbered from 0.
        QCOMPARE(column("SELECT [ID] FROM [RingExt] ORDER BY [ID]"), QVariantList({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        QCOMPARE(column("SELECT count(*) FROM [info]"), QVariantList{1});
        QCOMPARE(column("SELECT [FileName] FROM [WavDirectory] ORDER BY [ID]"), QVariantList({"NONE", "You Are #"}));
        QCOMPARE(column("SELECT count(*) FROM [DTMF]"), QVariantList{0});
        QCOMPARE(column("SELECT count(*) FROM [Playlist]"), QVariantList{0});
    }

    void savedQueries()
    {
        QVERIFY(open(Version::Shipped).isOpen());
        // DTMF and Playlist are empty, so each max query returns one row holding NULL.
        QCOMPARE(column("SELECT [MaxOfId] FROM [MaxDTMFId]"), QVariantList{QVariant()});
        QCOMPARE(column("SELECT [MaxOfId] FROM [MaxPlayListID]"), QVariantList{QVariant()});
        QCOMPARE(column("SELECT count(*) FROM [QryGroup]"), QVariantList{0});
    }

    void textComparesWithoutCase()
    {
        QVERIFY(open(Version::Shipped).isOpen());
        // The lower-case literals still find their rows, which shows that these columns compare
        // text without case.
        QCOMPARE(column("SELECT [ID] FROM [WavDirectory] WHERE [FileName] = 'you are #'"), QVariantList{2});
        QCOMPARE(column("SELECT [Id] FROM [Functions] WHERE [Function] = 'pstn'"), QVariantList{7});
    }

    void olderLayouts_data()
    {
        QTest::addColumn<Version>("version");
        QTest::addColumn<QVariant>("number");
        QTest::addColumn<bool>("hasDateFormat");
        QTest::newRow("1") << Version::V1 << QVariant(1) << false;
        QTest::newRow("2") << Version::V2 << QVariant(2) << true;
    }
    void olderLayouts()
    {
        QFETCH(Version, version);
        QFETCH(QVariant, number);
        QFETCH(bool, hasDateFormat);
        QVERIFY(open(version).isOpen());
        QCOMPARE(column("SELECT [Version] FROM [Global Settings]"), QVariantList{number});
        // Unlike the shipped file, the older layouts store the version as an integer.
        QCOMPARE(column("SELECT typeof([Version]) FROM [Global Settings]"), QVariantList{"integer"});
        // Only the V2 layout has the DF column.
        QCOMPARE(column("SELECT count(*) FROM pragma_table_info('Global Settings') WHERE name = 'DF'"),
                 QVariantList{hasDateFormat ? 1 : 0});
        QCOMPARE(column("SELECT count(*) FROM [RingExt]"), QVariantList{10});
    }
};

QTEST_APPLESS_MAIN(SettingsDatabaseTest)
#include "tst_settingsdatabase.moc"
