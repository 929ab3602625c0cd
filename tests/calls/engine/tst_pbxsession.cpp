/*
 * Drives PbxSession's login and logout against a fake call control that records each operation it
 * receives. It checks the result value, the connection panel's controls, the test call panel, and
 * the Global Settings columns the login reads and writes. Each test points the logon state at a
 * server and port, and builds the CallHandling, TestCallCommands and PbxSession over shared state.
 * It also seeds Global Settings with the unique ID and software version the fake reports, so a
 * plain login raises no identity warning. Login details are checked before any operation reaches
 * the fake.
 */
#include "calls/engine/CallHandling.h"
#include "calls/engine/PbxSession.h"
#include "calls/engine/TestCallCommands.h"
#include "core/data/CommonDB.h"
#include "core/registry/LogonState.h"
#include "support/FakeCallControl.h"
#include "support/TempSettingsDatabase.h"

#include <QSignalSpy>
#include <QtTest>

// The login and logout on the engine with the component fake and a fresh settings database.
class PbxSessionTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempSettingsDatabase> m_database;
    std::unique_ptr<FakeCallControl> m_pbx;
    std::unique_ptr<CallHandling> m_handling;
    LogonState m_logon;
    std::unique_ptr<TestCallCommands> m_commands;
    std::unique_ptr<PbxSession> m_session;

    ScriptedPrompter &prompter() { return m_database->folder.prompter(); }
    // Enabled states and labels of the connection panel, read after each login or logout.
    const ConnectionControls &controls() { return m_handling->connectionPanel().controls(); }
    CallEngine &engine() { return m_handling->engine(); }

    static QString globalSetting(const QString &column)
    {
        // Reads one Global Settings column as text; for example, globalSetting("firstrun") gives
        // "0" after a successful login.
        return CommonDB::DLookup(column, QStringLiteral("Global Settings"), true, QString(), true).toString();
    }

    static void setGlobal(const QString &assignment)
    {
        // Appends the given assignment to an update of Global Settings, e.g. "[firstrun] = 1";
        // only text built by the test goes in.
        CommonDB::RunSql(QStringLiteral("Update [Global Settings] set ") + assignment + QLatin1Char(';'));
    }

    static PbxSession::LoginBoxes goodBoxes()
    {
        // Time-out, user name, password and a fourth box. The time-out and user reappear in the
        // recorded Connect call, and the fourth value appears as the first argument of
        // SetIncomingCallHandling.
        return {QStringLiteral("10"), QStringLiteral("admin"), QStringLiteral("secret"), QStringLiteral("11")};
    }

    QStringList loginOperations() const
    {
        // Keeps only the operations a login or logout issues, so other calls to the fake don't
        // upset the comparison.
        return m_pbx->operations({"SetSecureConnection", "Connect", "GetSystemInfo", "SetIncomingCallHandling",
                                  "SubscribeCdrs", "SubscribeDialogs", "Disconnect"});
    }

private slots:
    void init()
    {
        m_database = std::make_unique<TempSettingsDatabase>();
        QVERIFY2(m_database->isValid(), qPrintable(m_database->errorString()));
        m_pbx = std::make_unique<FakeCallControl>();
        m_handling = std::make_unique<CallHandling>(*m_pbx);
        m_logon = LogonState();
        m_logon.LoginServer = QStringLiteral("pbx.example");
        m_logon.LoginPort = QStringLiteral("5070");
        m_commands = std::make_unique<TestCallCommands>(engine(), m_handling->connectionPanel(), m_logon);
        m_session = std::make_unique<PbxSession>(*m_handling, *m_commands, m_logon);
        // The stored identity equals what the fake reports on the next line, so default logins
        // meet the same PBX and show no warning.
        setGlobal(QStringLiteral("[firstrun] = 0, [UniqueID] = 'PBX-000001', [SoftVersion] = '4.1.40'"));
        m_pbx->setSystemInfo(QStringLiteral("PBX-000001"), QStringLiteral("4.1.40"));
    }

    void cleanup()
    {
        // Torn down in reverse: the session refers to the commands, handling and logon state, and
        // the handling refers to the fake.
        m_session.reset();
        m_commands.reset();
        m_handling.reset();
        m_pbx.reset();
        m_database.reset();
    }

    void missingDetailsStopBeforeTheComponent_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("port");
        // Index into the texts array built in the test; -1 leaves all three boxes filled.
        QTest::addColumn<int>("emptyBox"); // 0 timeout, 1 user, 2 password; -1 none
        QTest::newRow("no server") << ""
                                   << "5070" << -1;
        QTest::newRow("no port") << "pbx.example"
                                 << "" << -1;
        // The port rows show the accepted range: 0, 65536 and a non-number are each refused just
        // like an empty port.
        QTest::newRow("port 0") << "pbx.example"
                                << "0" << -1;
        QTest::newRow("port past 65535") << "pbx.example"
                                         << "65536" << -1;
        QTest::newRow("port no number") << "pbx.example"
                                        << "50x" << -1;
        QTest::newRow("no time-out") << "pbx.example"
                                     << "5070" << 0;
        QTest::newRow("no user") << "pbx.example"
                                 << "5070" << 1;
        QTest::newRow("no password") << "pbx.example"
                                     << "5070" << 2;
    }

    void missingDetailsStopBeforeTheComponent()
    {
        QFETCH(QString, server);
        QFETCH(QString, port);
        QFETCH(int, emptyBox);
        m_logon.LoginServer = server;
        m_logon.LoginPort = port;
        PbxSession::LoginBoxes boxes = goodBoxes();
        // Pointers to the three boxes, so the row's index can blank one of them.
        QString *texts[] = {&boxes.timeout, &boxes.username, &boxes.password};
        if (emptyBox >= 0)
            texts[emptyBox]->clear();
        QSignalSpy setupTab(m_session.get(), &PbxSession::setupTabRequested);

        QCOMPARE(m_session->mnuConnect_Click(boxes), PbxSession::LoginResult::DetailsMissing);

        // An empty list means no operation reached the fake.
        QCOMPARE(m_pbx->operations(), QStringList());
        QCOMPARE(prompter().shown().size(), 1);
        QCOMPARE(prompter().shown()[0].text, QStringLiteral("Please Setup Correct Details For the PBX CONNECTION !!"));
        QCOMPARE(prompter().shown()[0].title, QStringLiteral("Login Information Missing"));
        QCOMPARE(prompter().shown()[0].icon, Prompt::Icon::Critical);
        QCOMPARE(setupTab.size(), 1);
        // No login happened: the program is logged out.
        QCOMPARE(controls().lblConnState, QStringLiteral("Disconnected."));
        QVERIFY(controls().setupTabAvailable && controls().mnuConnect && controls().mnuSettings);
        QVERIFY(!controls().mnuDisconnect);
    }

    void login_data()
    {
        QTest::addColumn<int>("firstRun"); // [firstrun]
        QTest::addColumn<bool>("connects");
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<QString>("firstRunAfter");
        QTest::addColumn<QString>("connState");
        const QStringList success{"Connect(pbx.example, 5070, 10, admin)", "GetSystemInfo()",
                                  "SetIncomingCallHandling(11, true)", "SubscribeCdrs()", "SubscribeDialogs(21)"};
        // On a first run the secure switch is not sent even though SecureConnection is set, and
        // [firstrun] is cleared to 0. Later runs send SetSecureConnection(true) first.
        QTest::newRow("first run: no secure switch, cleared") << 1 << true << success << "0"
                                                              << "Connected";
        QTest::newRow("later run") << 0 << true << QStringList{"SetSecureConnection(true)"} + success << "0"
                                   << "Connected";
        // A refused Connect stops the sequence there, leaves the panel disconnected and keeps
        // [firstrun] at 0.
        QTest::newRow("refused") << 0 << false
                                 << QStringList{"SetSecureConnection(true)", "Connect(pbx.example, 5070, 10, admin)"}
                                 << "0"
                                 << "Disconnected.";
    }

    void login()
    {
        QFETCH(int, firstRun);
        QFETCH(bool, connects);
        QFETCH(QStringList, operations);
        QFETCH(QString, firstRunAfter);
        QFETCH(QString, connState);
        setGlobal(QStringLiteral("[firstrun] = %1").arg(firstRun));
        m_logon.SecureConnection = true;
        m_pbx->setConnectResult(connects);
        // Ring row 1 ticked with extension 21 is what makes the login issue SubscribeDialogs(21).
        engine().ringRows().setSelected(1, true);
        engine().ringRows().setExtension(1, QStringLiteral("21"));

        const auto result = m_session->mnuConnect_Click(goodBoxes());

        QCOMPARE(result, connects ? PbxSession::LoginResult::LoggedIn : PbxSession::LoginResult::Refused);
        QCOMPARE(m_logon.LoggedIn, connects);
        QCOMPARE(loginOperations(), operations);
        QCOMPARE(controls().lblConnState, connState);
        // The menus, the setup tab and both test call create buttons flip together with the
        // connection state.
        QCOMPARE(controls().mnuDisconnect, connects);
        QCOMPARE(controls().mnuConnect, !connects);
        QCOMPARE(controls().mnuSettings, !connects);
        QCOMPARE(controls().setupTabAvailable, !connects);
        QCOMPARE(engine().testPanel().call(TestCallPanel::First).createEnabled, connects);
        QCOMPARE(engine().testPanel().call(TestCallPanel::Second).createEnabled, connects);
        QCOMPARE(globalSetting("firstrun"), firstRunAfter);
        if (connects)
            QCOMPARE(controls().lblSystemInfo,
                     QStringLiteral("UniqueID: PBX-000001       PBX Software Version: 4.1.40"));
    }

    void systemIdentity_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("reported");
        QTest::addColumn<bool>("warned");
        QTest::addColumn<QString>("storedAfter");
        // None stored and the text "(false)" both count as no identity: the login warns and writes
        // the reported ID and version. "OLD-000001" and "NEW-000001" share their last six
        // characters "000001", so there is no warning and nothing is rewritten. "PBX-999999"
        // differs, so the login warns but keeps the stored ID.
        QTest::newRow("same PBX") << "PBX-000001"
                                  << "PBX-000001" << false << "PBX-000001";
        QTest::newRow("none stored yet") << ""
                                         << "PBX-000001" << true << "PBX-000001";
        QTest::newRow("(false) stored") << "(false)"
                                        << "PBX-000001" << true << "PBX-000001";
        QTest::newRow("other PBX, same last six") << "OLD-000001"
                                                  << "NEW-000001" << false << "OLD-000001";
        QTest::newRow("other PBX") << "PBX-000001"
                                   << "PBX-999999" << true << "PBX-000001";
    }

    void systemIdentity()
    {
        QFETCH(QString, stored);
        QFETCH(QString, reported);
        QFETCH(bool, warned);
        QFETCH(QString, storedAfter);
        // The stored ID is bound as a parameter and the version is set older than the fake's, so a
        // rewrite shows as 4.1.40.
        CommonDB::RunSql(QStringLiteral("Update [Global Settings] set [UniqueID] = ?, [SoftVersion] = '4.1.36';"),
                         {stored});
        // loadStoredIdentity returns true only when nothing usable is stored: an empty ID or the
        // text "(false)".
        QCOMPARE(m_session->loadStoredIdentity(), stored.isEmpty() || stored == QLatin1String("(false)"));
        m_pbx->setSystemInfo(reported, QStringLiteral("4.1.40"));

        QCOMPARE(m_session->mnuConnect_Click(goodBoxes()), PbxSession::LoginResult::LoggedIn);

        const QStringList expectedBoxes = warned ? QStringList{"Your PBX system id has changed "} : QStringList();
        QCOMPARE(prompter().texts(), expectedBoxes);
        if (warned) {
            QCOMPARE(prompter().shown()[0].title, QStringLiteral("System Change"));
            // A warning also writes the reported ID into the general log.
            QVERIFY(m_database->folder.generalLogTexts().join('\n').contains(reported));
        }
        QCOMPARE(globalSetting("UniqueID"), storedAfter);
        // The version is rewritten together with the ID; when the ID is kept, the older 4.1.36
        // stays.
        QCOMPARE(globalSetting("SoftVersion"),
                 storedAfter == stored ? QStringLiteral("4.1.36") : QStringLiteral("4.1.40"));
        // The about window goes on showing what the load read.
        QCOMPARE(m_logon.StoredUniqueID, stored);
    }

    void anIdStoredByALoginIsNotOverwrittenByTheNext()
    {
        // The first login stores the fake's identity into the emptied column. The identity is
        // loaded only once, so the second login, which reports a new ID and version, must still
        // find PBX-000001 and 4.1.40 in place.
        setGlobal(QStringLiteral("[UniqueID] = ''"));
        m_session->loadStoredIdentity();
        m_session->mnuConnect_Click(goodBoxes());
        m_session->mnuDisconnect_Click();
        m_pbx->setSystemInfo(QStringLiteral("PBX-999999"), QStringLiteral("4.2.0"));

        m_session->mnuConnect_Click(goodBoxes());

        QCOMPARE(globalSetting("UniqueID"), QStringLiteral("PBX-000001"));
        QCOMPARE(globalSetting("SoftVersion"), QStringLiteral("4.1.40"));
    }

    void logoutClosesTestCallOneAndShowsDisconnected()
    {
        m_session->mnuConnect_Click(goodBoxes());
        engine().testPanel().update(TestCallPanel::First, [](TestCall &call) { call.id = QStringLiteral("101"); });
        // Clears the log so only the logout's operations are compared.
        m_pbx->clearOperations();

        m_session->mnuDisconnect_Click();

        QCOMPARE(m_pbx->operations(), QStringList{"Disconnect()"});
        QCOMPARE(controls().lblConnState, QStringLiteral("Disconnected."));
        QVERIFY(controls().mnuConnect);
        QVERIFY(!controls().mnuDisconnect);
        QVERIFY(controls().setupTabAvailable);
        QVERIFY(!engine().testPanel().call(TestCallPanel::First).createEnabled);
    }

    void aLoginAfterALostLinkStartsWithoutTheOldCalls()
    {
        m_session->mnuConnect_Click(goodBoxes());
        RingRows &rows = engine().ringRows();
        // A caller arrives on ticked ring row 0 and is connected, so the engine holds one call in
        // that row's slot.
        rows.setExtension(0, QStringLiteral("21"));
        rows.setSelected(0, true);
        rows.setGCount(QStringLiteral("1"));
        m_pbx->arrive(QStringLiteral("201"), QStringLiteral("0400111222"));
        m_pbx->state(QStringLiteral("201"), CallControl::Connected);
        QCOMPARE(engine().calls().CallCount(), 1);
        QVERIFY(engine().calls().FindSlotOfRingRow(0) >= 0);
        // Emitting the fake's Disconnected signal drops the link without a logout.
        emit m_pbx->Disconnected();

        // Logging in again must drop the call, the handed-over count, the row's slot and its
        // state.
        m_session->mnuConnect_Click(goodBoxes());

        QCOMPARE(engine().calls().CallCount(), 0);
        QCOMPARE(engine().calls().HandedOverCount, 0);
        QCOMPARE(engine().calls().FindSlotOfRingRow(0), -1);
        QVERIFY(!rows.row(0).state);
        // A new caller rings the extension again.
        m_pbx->clearOperations();
        m_pbx->arrive(QStringLiteral("301"), QStringLiteral("0400333444"));
        // Exactly one CreateCall shows the ring row is free to ring again.
        QCOMPARE(m_pbx->operations({"CreateCall"}).size(), 1);
    }

    void theSessionMayGoWhileTheRefusalBoxIsUp()
    {
        m_pbx->setConnectResult(false);
        prompter().setNestedLoop(50);
        // While the refusal box is up, the callback deletes the session and closes the box, so
        // control returns into a handler whose object is gone.
        prompter().whileNextBoxIsUp([this] {
            m_session.reset();
            prompter().closeBoxes();
        });
        // Raw pointer kept, because m_session is reset inside the call.
        PbxSession *session = m_session.get();

        QCOMPARE(session->mnuConnect_Click(goodBoxes()), PbxSession::LoginResult::Refused);

        QVERIFY(!m_session);
        // The disconnected state was not applied by a session that is gone.
        QCOMPARE(controls().lblConnState, QString());
    }
};

// Builds a QCoreApplication, since these tests need no widgets.
QTEST_GUILESS_MAIN(PbxSessionTest)
#include "tst_pbxsession.moc"
