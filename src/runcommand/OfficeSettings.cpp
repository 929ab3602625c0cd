/*
 * Writes the simulated office into three stores in order: the program folder's VRD.MDB through the
 * SQLite driver, then the per-user settings, then the application key in the key store. The
 * database is opened under a connection name of its own and probed for its three tables. The
 * Global Settings, RingExt and DTMF rows are then rewritten in one transaction, which is rolled
 * back on any failure. A database failure returns before the user settings or the key are touched.
 * Every step reports failure as a non-empty string, and an empty string means success.
 */
#include "runcommand/OfficeSettings.h"

#include "core/common/AppContext.h"
#include "core/registry/RegFiddle.h"
#include "core/registry/UserSettings.h"
#include "platform/regstore/RegStore.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

// RingExt rows are updated by [ID] 0 to 9 only. Rows past the office's ring extensions are
// cleared, and ring extensions past the tenth reach no row. An UPDATE whose [ID] matches no row
// changes nothing and reports no failure.
constexpr int RingRowCount = 10;
// Exactly ten announcement steps are written. Steps past the office's list get "NONE", and steps
// past the tenth are dropped.
constexpr int StepCount = 10;

// Values are bound by position, in list order. The error text starts with the statement itself, so
// a failure names the statement that failed. A failed prepare takes the same path as a failed
// exec.
QString run(QSqlDatabase &database, const QString &statement, const QVariantList &values = {})
{
    QSqlQuery query(database);
    if (query.prepare(statement)) {
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (query.exec())
            return QString();
    }
    return statement + QStringLiteral(": ") + query.lastError().text();
}

// The program cannot use a file that is not a database, is damaged or lacks the tables written here; that,
// with the file's name, says more than the first statement that fails on it. Empty when the tables read.
QString damage(QSqlDatabase &database, const QString &file)
{
    // Counting all three tables makes the driver read each of them, so a file that is not SQLite,
    // or lacks any of the tables, fails here before anything is written.
    QSqlQuery probe(database);
    if (probe.exec(QStringLiteral("SELECT (SELECT count(*) FROM [Global Settings]), (SELECT count(*) FROM [RingExt]), "
                                  "(SELECT count(*) FROM [DTMF])")))
        return QString();
    return QStringLiteral("the program folder's database %1 is damaged or not a database: %2")
        .arg(file, probe.lastError().databaseText());
}

// Writes the office's rows in one transaction; an empty result on success, else the first failure.
QString writeRows(QSqlDatabase &database, const SimulatedOffice &office, bool configured)
{
    // When not configured, the logon columns get empty strings and [firstrun] gets 1. [DTMFLength]
    // and the fixed option columns are written in both cases.
    const auto logon = [configured](const QString &value) { return configured ? value : QStringLiteral(""); };
    database.transaction();
    // Every statement runs and its result is collected, even after an earlier one failed. The
    // empty results of the successes are removed before the decision.
    QStringList failures;
    failures << run(database,
                    QStringLiteral("UPDATE [Global Settings] SET [Server] = ?, [Port] = ?, [Username] = ?, "
                                   "[Password] = ?, [timeout] = '10', [Secure] = 0, [Opt0] = 1, [Opt1] = 1, "
                                   "[Opt2] = 0, [Opt3] = 0, [Opt4] = 1, [DTMFLength] = ?, [firstrun] = ?, "
                                   "[UniqueID] = ?, [SoftVersion] = ?"),
                    {logon(office.address), logon(QString::number(office.pbxPort)), logon(office.user),
                     logon(office.password), office.dtmfLength, configured ? 0 : 1, logon(office.uniqueId),
                     logon(office.softwareVersion)});
    for (int row = 0; row < RingRowCount; ++row) {
        const bool used = row < office.ringExtensions.size();
        // An unused row gets a default RingExtension, with ExtSelect 0 and an empty IP and Port.
        // With two ring extensions, rows 0 and 1 get the office address and their POS ports, and
        // rows 2 to 9 are deselected.
        const SimulatedOffice::RingExtension extension =
            used ? office.ringExtensions[row] : SimulatedOffice::RingExtension{};
        failures << run(database,
                        QStringLiteral("UPDATE [RingExt] SET [Ext] = ?, [ExtSelect] = ?, [IP] = ?, [Port] = ? "
                                       "WHERE [ID] = ?"),
                        {extension.extension, used ? 1 : 0, used ? office.address : QString(),
                         used ? QString::number(extension.posPort) : QString(), row});
    }
    // The DTMF menu is replaced as a whole. Ids count from 1 in menu order, so the third entry
    // gets [id] 3, always with no restrictions and an empty password.
    failures << run(database, QStringLiteral("DELETE FROM [DTMF]"));
    for (qsizetype at = 0; at < office.dtmfMenu.size(); ++at) {
        const SimulatedOffice::DtmfEntry &entry = office.dtmfMenu[at];
        failures << run(database,
                        QStringLiteral("INSERT INTO [DTMF] ([id], [DTMF], [FunctionId], [Var], [restrictions], "
                                       "[password]) VALUES (?, ?, ?, ?, 0, '')"),
                        {int(at + 1), entry.code, entry.functionId, entry.destination});
    }
    failures.removeAll(QString());
    if (failures.isEmpty())
        database.commit();
    else
        database.rollback();
    // value(0) is the first failure in statement order, or an empty string when there was none.
    return failures.value(0);
}

QString writeDatabase(const QString &file, const SimulatedOffice &office, OfficeSettings::Start start)
{
    // A first run starts with the logon columns of a fresh database.
    const bool configured = start == OfficeSettings::Start::Configured;
    // The SQLite driver would create an empty database at a missing path, so the absence is
    // reported instead of opening it.
    if (!QFileInfo::exists(file))
        return file + QStringLiteral(" is missing");
    // A fresh UUID as the connection name keeps this connection apart from any other in the
    // process.
    const QString name = QUuid::createUuid().toString();
    QString failure;
    {
        // The handle lives in the inner scope so that it is destroyed before removeDatabase, which
        // needs the connection to be unused.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(file);
        if (!database.open())
            return database.lastError().text();
        failure = damage(database, file);
        if (failure.isEmpty())
            failure = writeRows(database, office, configured);
        database.close();
    }
    QSqlDatabase::removeDatabase(name);
    return failure;
}

void writeUserSettings(const SimulatedOffice &office)
{
    namespace Keys = UserSettings::WaveListKeys;
    const auto settings = UserSettings::open(UserSettings::MainApplication);
    settings->setValue(QStringLiteral("IncomingCallHandling/Extension"), office.incomingExtension);
    // The count is that of all the office's ring extensions, even those above the ten written to
    // the database.
    settings->setValue(QStringLiteral("ext/gCount"), QString::number(office.ringExtensions.size()));
    // The wave list offers the files of the steps; "NONE" and "You Are #" are always offered.
    QStringList files;
    // Each .wav step is listed once, in first-seen order. Steps [a.wav, You Are #, a.wav, b.wav]
    // give a.wav and b.wav, so both counts are 2 and the files are numbered from 1.
    for (const QString &step : office.steps) {
        if (step.endsWith(QLatin1String(".wav")) && !files.contains(step))
            files << step;
    }
    settings->setValue(Keys::Count, QString::number(files.size()));
    settings->setValue(Keys::Count2, QString::number(files.size()));
    for (qsizetype at = 0; at < files.size(); ++at)
        settings->setValue(Keys::file(int(at + 1)), files[at]);
    for (int step = 0; step < StepCount; ++step)
        settings->setValue(Keys::step(step), office.steps.value(step, QStringLiteral("NONE")));
    // The POS link's trace goes to the TCP log, and the window opens where there is a screen.
    settings->setValue(QStringLiteral("Master/tcplog"), QStringLiteral("1"));
    settings->setValue(QStringLiteral("Master/Open_Full"), QStringLiteral("1"));
    settings->sync();
}

} // namespace

QString OfficeSettings::write(const QString &programFolder, const SimulatedOffice &office, Start start)
{
    if (const QString failure = writeDatabase(QDir(programFolder).filePath(QStringLiteral("VRD.MDB")), office, start);
        !failure.isEmpty())
        return failure;
    writeUserSettings(office);
    // An existing application key makes the start a normal one; the start that creates it is the first run,
    // with the wizard.
    const QString company = AppContext::companyName();
    const QString application = AppContext::applicationTitleFromVersion();
    if (start == Start::FirstRun) {
        // NotFound counts as success, because an absent key already gives the first-run state.
        const long removed = RegStore::deleteKeyTree(QStringLiteral("Software\\%1\\%2").arg(company, application));
        if (removed != RegStore::Success && removed != RegStore::NotFound)
            return QStringLiteral("the application key cannot be removed from the key store");
        return QString();
    }
    // For a configured start, the write fails when either the company key check or the application
    // key check reports the key missing.
    if (RegFiddle::isMissing(RegFiddle::CheckCompanyKey(company))
        || RegFiddle::isMissing(RegFiddle::CheckAppKey(company, application)))
        return QStringLiteral("the application key cannot be created in the key store");
    return QString();
}
