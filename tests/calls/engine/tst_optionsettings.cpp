/*
 * Drives OptionSettings' click handlers and checks where each value lands. An option box writes
 * its [OptN] column in Global Settings and sets the matching CallEngine option. Option 3 also asks
 * for a logon password, which is stored hashed. The master tab's boxes write the main
 * application's per-user store. Each test builds a temporary settings database, a fake call
 * control, the CallHandling over it, a blank LogonState and the OptionSettings over both, and
 * tears them down in reverse.
 */
#include "calls/engine/CallHandling.h"
#include "core/data/CommonDB.h"
#include "support/FakeCallControl.h"
#include "core/registry/LogonState.h"
#include "calls/engine/OptionSettings.h"
#include "core/common/PasswordHash.h"
#include "support/TempSettingsDatabase.h"
#include "core/registry/UserSettings.h"

#include <QtTest>

// The option boxes and the master tab's boxes against a fresh settings database and per-user store.
class OptionSettingsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempSettingsDatabase> m_database;
    std::unique_ptr<FakeCallControl> m_pbx;
    std::unique_ptr<CallHandling> m_handling;
    LogonState m_logon;
    std::unique_ptr<OptionSettings> m_options;

    ScriptedPrompter &prompter() { return m_database->folder.prompter(); }

    static QString storedOption(int index)
    {
        // Reads [OptN] of Global Settings as text; for example, index 2 reads column [Opt2].
        return CommonDB::DLookup(QStringLiteral("Opt%1").arg(index), QStringLiteral("Global Settings"), false,
                                 QString(), true)
            .toString();
    }

    static QString storedPassword()
    {
        // Reads the password held in the per-user store for the test's user, in its stored, hashed
        // form.
        return UserSettings::open(QStringLiteral("RidaZazedod"))->value(QStringLiteral("options/UsrPassword")).toString();
    }

private slots:
    void init()
    {
        m_database = std::make_unique<TempSettingsDatabase>();
        QVERIFY2(m_database->isValid(), qPrintable(m_database->errorString()));
        m_pbx = std::make_unique<FakeCallControl>();
        m_handling = std::make_unique<CallHandling>(*m_pbx);
        m_logon = LogonState();
        m_options = std::make_unique<OptionSettings>(*m_handling, m_logon);
        // The per-user store is opened apart from the temporary database, so it is cleared here to
        // keep a password written by an earlier row out of the next one.
        UserSettings::open(QStringLiteral("RidaZazedod"))->clear();
    }

    void cleanup()
    {
        // Destroyed in reverse order of creation: the options refer to the handling and the logon
        // state, and the handling refers to the fake call control.
        m_options.reset();
        m_handling.reset();
        m_pbx.reset();
        m_database.reset();
    }

    void eachOption_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("heldPassword"); // the stored form before the click
        QTest::addColumn<QString>("typed"); // the answer to the prompt; null: cancelled
        QTest::addColumn<QString>("written"); // [OptN] after the click
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<QString>("password"); // the entry the stored password takes; "" = none
        const QStringList ask{QStringLiteral("Please Enter Logon password you whant to use")};
        // Options 0, 1, 2 and 4 are plain switches: no prompt, and [OptN] follows the box.
        for (int index : {0, 1, 2, 4}) {
            QTest::addRow("option %d on", index) << index << true << "" << "" << "1" << QStringList() << "";
            QTest::addRow("option %d off", index) << index << false << "" << "" << "0" << QStringList() << "";
        }
        // Option 3 with no held password asks for one. The typed answer becomes the stored
        // password, while a cancelled prompt still writes 1 but stores none.
        QTest::newRow("password on, asked") << 3 << true << "" << "s3cret" << "1" << ask << "s3cret";
        QTest::newRow("password on, cancelled") << 3 << true << "" << QString() << "1" << ask << "";
        // With a password already held, the click asks nothing, the held password stays, and
        // [Opt3] is expected to read 0. Turning option 3 off drops the held password.
        QTest::newRow("password on, one held") << 3 << true << PasswordHash::make("held") << "" << "0" << QStringList()
                                               << "held";
        QTest::newRow("password off") << 3 << false << PasswordHash::make("held") << "" << "0" << QStringList() << "";
    }

    void eachOption()
    {
        QFETCH(int, index);
        QFETCH(bool, on);
        QFETCH(QString, heldPassword);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QStringList, prompts);
        QFETCH(QString, password);
        // Seeds the column with the opposite of the click, so written proves the handler rewrote
        // it. For example, index 2 with on true starts at 0 and must end at 1.
        CommonDB::RunSql(QStringLiteral("Update [Global Settings] set [Opt%1] = ?;").arg(index), {on ? "0" : "1"});
        m_logon.LogonPassword = heldPassword;
        UserSettings::open(QStringLiteral("RidaZazedod"))->setValue(QStringLiteral("options/UsrPassword"), heldPassword);
        // A null typed value queues std::nullopt, which the prompter answers as a cancelled
        // prompt.
        prompter().queueInput(typed.isNull() ? std::nullopt : std::optional<QString>(typed));

        m_options->chkOptions_Click(index, on);

        QCOMPARE(storedOption(index), written);
        QCOMPARE(prompter().texts(), prompts);
        if (!prompts.isEmpty()) {
            QCOMPARE(prompter().shown().first().title, QStringLiteral("Enter Password"));
            QCOMPARE(prompter().shown().first().kind, QStringLiteral("password"));
        }
        // The row index is cast straight to CallEngine::Option, so the enum's values must match
        // the column numbers.
        QCOMPARE(m_handling->engine().option(CallEngine::Option(index)), on);
        QCOMPARE(storedPassword(), m_logon.LogonPassword);
        // The stored form must match the typed entry, or the empty entry when none is kept, and
        // must never contain the typed text itself.
        QCOMPARE(PasswordHash::matches(storedPassword(), password), true);
        if (!password.isEmpty())
            QVERIFY(!storedPassword().contains(password));
    }

    void masterBoxesGoToThePerUserStore()
    {
        // These clicks write Master/tcplog, Master/tcpstat and Master/Open_Full as 1 or 0. The TCP
        // log click also turns on logging at the POS link.
        m_options->TCP_log_Click(true);
        m_options->TCP_status_Click(true);
        m_options->Open_Full_Click(false);
        const auto store = UserSettings::open(UserSettings::MainApplication);
        QCOMPARE(store->value("Master/tcplog").toString(), QStringLiteral("1"));
        QCOMPARE(store->value("Master/tcpstat").toString(), QStringLiteral("1"));
        QCOMPARE(store->value("Master/Open_Full").toString(), QStringLiteral("0"));
        QVERIFY(m_handling->posLink().isTcpLogEnabled());
    }

    void statusTimerRunsOnlyWithThePosOptionOnAndTheDisplayNotSwitchedOff_data()
    {
        QTest::addColumn<bool>("posOption");
        QTest::addColumn<bool>("tcpStatus");
        QTest::addColumn<bool>("running");
        // Only the row with the POS option on and TCP status off expects the timer to run.
        QTest::newRow("on, display on") << true << false << true;
        QTest::newRow("on, display off") << true << true << false;
        QTest::newRow("off, display on") << false << false << false;
        QTest::newRow("off, display off") << false << true << false;
    }

    void statusTimerRunsOnlyWithThePosOptionOnAndTheDisplayNotSwitchedOff()
    {
        QFETCH(bool, posOption);
        QFETCH(bool, tcpStatus);
        QFETCH(bool, running);
        m_options->TCP_status_Click(tcpStatus);
        // Clicking the opposite first makes the second click a real change, so the timer state
        // comes from that click whatever the option was before.
        m_options->chkOptions_Click(CallEngine::CallerIdToPos, !posOption);
        m_options->chkOptions_Click(CallEngine::CallerIdToPos, posOption);
        QCOMPARE(m_handling->posLink().isStatusTimerRunning(), running);
    }
};

QTEST_MAIN(OptionSettingsTest)
#include "tst_optionsettings.moc"
