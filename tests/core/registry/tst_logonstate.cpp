/*
 * Checks LogonSettings::SaveLogonDetails against a temporary settings database that init creates
 * and cleanup removes. The save must write every detail to the Global Settings row and write the
 * Secure column only when it is asked to. It must also copy the server and port into the
 * LogonState and clear its SettingsChanged flag.
 */
#include "core/common/AppContext.h"
#include "core/data/CommonDB.h"
#include "core/registry/LogonState.h"
#include "support/TempSettingsDatabase.h"

#include <QtTest>

Q_DECLARE_METATYPE(LogonSettings::SecureColumn)

// The one logon save that the Connect button, the settings tab and the setup wizard share.
class LogonStateTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempSettingsDatabase> m_database;

    static QString stored(const QString &column)
    {
        // Reads one Global Settings value as text through CommonDB::DLookup, so numbers such as
        // the port and the timeout compare as strings.
        return CommonDB::DLookup(column, QStringLiteral("Global Settings"), false, QString(), true).toString();
    }

    static LogonDetails details()
    {
        // A quote in a value is stored as typed, not a broken statement.
        return {QStringLiteral("pbx.example"), QStringLiteral("5070"), QStringLiteral("o'brien"),
                QStringLiteral("pa'ss"), QStringLiteral("12")};
    }

private slots:
    void init()
    {
        m_database = std::make_unique<TempSettingsDatabase>();
        QVERIFY2(m_database->isValid(), qPrintable(m_database->errorString()));
    }

    void cleanup() { m_database.reset(); }

    void theSaveWritesEveryDetailAndTheLoginTakesTheServerAndPort_data()
    {
        QTest::addColumn<LogonSettings::SecureColumn>("secureColumn");
        QTest::addColumn<QString>("secureStored");
        // Secure is reset to 0 before the save and SecureConnection is true, so the column reads 1
        // only when Write stores it and stays 0 with Leave.
        QTest::newRow("with [Secure]") << LogonSettings::SecureColumn::Write << QStringLiteral("1");
        QTest::newRow("wizard, without [Secure]") << LogonSettings::SecureColumn::Leave << QStringLiteral("0");
    }

    void theSaveWritesEveryDetailAndTheLoginTakesTheServerAndPort()
    {
        QFETCH(LogonSettings::SecureColumn, secureColumn);
        QFETCH(QString, secureStored);
        CommonDB::RunSql(QStringLiteral("Update [Global Settings] set [Secure] = 0;"));
        LogonState state;
        state.SecureConnection = true;
        // SettingsChanged starts true so the test can see the save clear it.
        state.SettingsChanged = true;

        LogonSettings::SaveLogonDetails(state, details(), secureColumn);

        QCOMPARE(stored(QStringLiteral("Server")), QStringLiteral("pbx.example"));
        QCOMPARE(stored(QStringLiteral("Port")), QStringLiteral("5070"));
        QCOMPARE(stored(QStringLiteral("Username")), QStringLiteral("o'brien"));
        QCOMPARE(stored(QStringLiteral("Password")), QStringLiteral("pa'ss"));
        QCOMPARE(stored(QStringLiteral("timeout")), QStringLiteral("12"));
        QCOMPARE(stored(QStringLiteral("Secure")), secureStored);
        // Only the server and port are copied into LoginServer and LoginPort; the other details go
        // to the database alone.
        QCOMPARE(state.LoginServer, QStringLiteral("pbx.example"));
        QCOMPARE(state.LoginPort, QStringLiteral("5070"));
        QVERIFY(!state.SettingsChanged);
        // The password never reaches the general log.
        QVERIFY(!m_database->folder.generalLogTexts().join('\n').contains(QStringLiteral("pa'ss")));
    }
};

QTEST_MAIN(LogonStateTest)
#include "tst_logonstate.moc"
