/*
 * Logs the program in to the PBX and out of it. mnuConnect_Click checks the stored server and port
 * and the window's boxes. It sets the secure switch unless this is a first run, then connects. It
 * clears the old call tables and reads and compares the PBX's identity, storing it once. It then
 * updates the panels and subscribes the incoming extension, the CDR and each ticked ring row. An
 * incomplete or refused login goes through showLoggedOut, which marks the handling as disconnected
 * and asks for the logon tab. Message boxes run the event loop, so a QPointer guard stops any work
 * on this object once it is gone.
 */
#include "calls/engine/PbxSession.h"

#include "calls/engine/CallHandling.h"
#include "calls/engine/TestCallCommands.h"
#include "core/common/AppContext.h"
#include "core/common/GenPurp.h"
#include "core/common/Prompter.h"
#include "core/common/WholeNumber.h"
#include "core/data/CommonDB.h"
#include "core/logs/Log.h"
#include "core/registry/LogonState.h"
#include "platform/callcontrol/CallControl.h"

#include <QPointer>
#include <limits>

namespace {
const QString GlobalSettings = QStringLiteral("Global Settings");
const QString LogSource = QStringLiteral("call control main");

// The column's value in [Global Settings], returned as text.
QString storedText(const QString &column)
{
    return CommonDB::DLookup(column, GlobalSettings, true, QString(), true).toString();
}

void showCritical(const QString &text, const QString &title)
{
    AppContext::instance().prompter().box(text, title, Prompt::Icon::Critical);
}
} // namespace

PbxSession::PbxSession(CallHandling &handling, TestCallCommands &commands, LogonState &logon, QObject *parent)
    : QObject(parent), m_handling(handling), m_commands(commands), m_logon(logon)
{}

// A null value gives Unknown, any nonzero value gives Yes, and 0 gives No.
PbxSession::FirstRun PbxSession::readFirstRun()
{
    const QVariant value = CommonDB::DLookup(QStringLiteral("firstrun"), GlobalSettings, true);
    if (value.isNull())
        return FirstRun::Unknown;
    return value.toInt() != 0 ? FirstRun::Yes : FirstRun::No;
}

bool PbxSession::isUnstoredId(const QString &id)
{
    return id.isEmpty() || id == QLatin1String("(false)");
}

bool PbxSession::loadStoredIdentity()
{
    m_logon.StoredSoftVersion = storedText(QStringLiteral("SoftVersion"));
    m_logon.StoredUniqueID = storedText(QStringLiteral("UniqueID"));
    // The stored version and id land in the logon state either way, and the return value only
    // reports whether the id counts as unstored.
    return isUnstoredId(m_logon.StoredUniqueID);
}

quint16 PbxSession::loginPort(const QString &text)
{
    bool isNumber = false;
    // Surrounding spaces are ignored: " 8080 " gives 8080. "70000" is above 65535 and gives 0, as
    // does "abc". A plain "0" also gives 0, which the login treats as a missing port.
    const uint port = text.trimmed().toUInt(&isNumber);
    return isNumber && port <= std::numeric_limits<quint16>::max() ? quint16(port) : quint16(0);
}

qint32 PbxSession::timeoutSeconds(const QString &text)
{
    return roundedWholeNumber<qint32>(text).value_or(0);
}

PbxSession::LoginResult PbxSession::mnuConnect_Click(const LoginBoxes &boxes)
{
    // Lets the code tell after each message box whether this object still exists.
    const QPointer<PbxSession> alive(this);
    const quint16 port = loginPort(m_logon.LoginPort);
    // The server and port come from the logon state, while the credentials and the time-out come
    // from the boxes. The extension box is not checked here.
    if (port == 0 || m_logon.LoginServer.isEmpty() || boxes.password.isEmpty() || boxes.username.isEmpty()
        || boxes.timeout.isEmpty()) {
        showCritical(QStringLiteral("Please Setup Correct Details For the PBX CONNECTION !!"),
                     QStringLiteral("Login Information Missing"));
        // If the box's event loop destroyed this object, showLoggedOut is skipped, but the result
        // is still returned.
        if (alive)
            showLoggedOut();
        return LoginResult::DetailsMissing;
    }

    // Only FirstRun::Yes skips the secure switch and clears the flag. Unknown and No both call
    // SetSecureConnection.
    CallControl &pbx = m_handling.engine().component();
    // The first login leaves the secure switch alone: the PBX's firmware is not known yet.
    if (readFirstRun() == FirstRun::Yes)
        CommonDB::RunSql(QStringLiteral("Update [Global Settings] set [firstrun] = False ;"));
    else
        pbx.SetSecureConnection(m_logon.SecureConnection);

    // The outcome is stored before it is checked, so a refused login leaves LoggedIn false in the
    // logon state.
    m_logon.LoggedIn =
        pbx.Connect(m_logon.LoginServer, port, timeoutSeconds(boxes.timeout), boxes.username, boxes.password);
    if (!m_logon.LoggedIn) {
        showCritical(QStringLiteral("Please check connection details are correct for the PBX CONNECTION !!"),
                     QStringLiteral("Login information incorrect !!"));
        if (alive)
            showLoggedOut();
        return LoginResult::Refused;
    }

    // The calls of an earlier link can no longer be controlled; they must not hold queue places or ring slots.
    m_handling.engine().ClearCallTables();
    // Asked for with the logon state's id and version fields. This happens before
    // warnOnChangedSystem and storeIdentityOnce, which read them.
    pbx.GetSystemInfo(m_logon.PbxUniqueID, m_logon.PbxSoftVersion);
    warnOnChangedSystem();
    // The warning box may have closed the window. The login still counts as done, but nothing else
    // of this object runs.
    if (!alive)
        return LoginResult::LoggedIn;
    storeIdentityOnce();
    showConnected();

    // Incoming-call handling for the extension box is switched on first, then the CDR
    // subscription. Dialog subscriptions follow for each ticked ring row's extension.
    m_commands.btnIncoming(boxes.extension, true);
    m_commands.btnCDRSubscribe();
    const RingRows &rows = m_handling.engine().ringRows();
    for (int i = 0; i < RingRows::RowCount; ++i)
        if (rows.row(i).selected)
            pbx.SubscribeDialogs(rows.row(i).extension);
    return LoginResult::LoggedIn;
}

void PbxSession::warnOnChangedSystem()
{
    // Only the last six characters are compared, so ids that differ only before them count as the
    // same system.
    if (GenPurp::LastSixChars(m_logon.PbxUniqueID) == GenPurp::LastSixChars(m_logon.StoredUniqueID))
        return;
    Log::WriteLog(QStringLiteral("PBX system id changed: stored \"") + m_logon.StoredUniqueID
                      + QStringLiteral("\", reported \"") + m_logon.PbxUniqueID + QLatin1Char('"'),
                  LogSource);
    AppContext::instance().prompter().box(QStringLiteral("Your PBX system id has changed "),
                                          QStringLiteral("System Change"), Prompt::Icon::Exclamation);
}

void PbxSession::storeIdentityOnce()
{
    // A stored id is never overwritten; the one stored by an earlier login of this run counts too.
    if (!isUnstoredId(m_logon.StoredUniqueID) || m_identityStored)
        return;
    // Both the id and the version are written, and then the flag blocks any later login of this
    // run from writing again.
    CommonDB::RunSql(QStringLiteral("Update [Global Settings] set [UniqueID] = ?;"), {m_logon.PbxUniqueID});
    CommonDB::RunSql(QStringLiteral("Update [Global Settings] set [SoftVersion] = ?;"), {m_logon.PbxSoftVersion});
    m_identityStored = true;
}

void PbxSession::showConnected()
{
    // Runs inside the connection panel's update, reading the PBX identity from the logon state as
    // it is now.
    m_handling.connectionPanel().update([this](ConnectionControls &controls) {
        controls.lblSystemInfo = QStringLiteral("UniqueID: ") + m_logon.PbxUniqueID.trimmed()
                                 + QStringLiteral("       PBX Software Version: ") + m_logon.PbxSoftVersion.trimmed();
        controls.lblConnState = QStringLiteral("Connected");
        controls.mnuDisconnect = true;
        controls.mnuConnect = false;
        controls.mnuSettings = false;
        controls.btnIncomingOn = true;
        controls.btnCDRSubscribe = true;
        controls.setupTabAvailable = false;
    });
    CallEngine &engine = m_handling.engine();
    // Both test panels may create calls again once connected.
    for (int panel : {TestCallPanel::First, TestCallPanel::Second})
        engine.testPanel().update(panel, [](TestCall &call) { call.createEnabled = true; });
    // Every ring row's state goes back to none, which RingRow::isIdle counts as idle.
    for (int i = 0; i < RingRows::RowCount; ++i)
        engine.ringRows().setState(i, std::nullopt);
}

void PbxSession::showLoggedOut()
{
    // Logged out first, so the logon tab is available when it is asked for.
    m_handling.cCallControl_Disconnected();
    emit setupTabRequested();
}

void PbxSession::mnuDisconnect_Click()
{
    CallEngine &engine = m_handling.engine();
    // After the link is dropped, the first test panel's call is reported as Closed to the engine,
    // and only then is the handling marked disconnected.
    engine.component().Disconnect();
    engine.cCallControl_CallStateChanged(engine.testPanel().call(TestCallPanel::First).id, CallControl::Closed);
    m_handling.cCallControl_Disconnected();
}
