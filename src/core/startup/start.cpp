/*
 * Runs the program's start-up in a fixed order: the title hook and context defaults, the
 * single-instance lock, the supplier details, the command-line switches, and a pending update.
 * settle then checks the data source, the registry, the data-file version and the first start
 * before the wizard or the main window is loaded. StartUp holds one run's state and works on the
 * shared AppContext. Each path returns an Ending, which ExitStatus turns into a process exit code,
 * or none while a window stays open. Failures travel as StartFailure to run's handler, except in
 * debug mode, where statement swallows them one step at a time.
 */
#include "core/startup/start.h"

#include "core/common/AppContext.h"
#include "core/common/BasicText.h"
#include "core/startup/CallControlModule.h"
#include "core/startup/CommandLine.h"
#include "core/data/CommonDB.h"
#include "core/data/DatabaseFunctions.h"
#include "core/startup/DataFileUpdate.h"
#include "core/data/DataSource.h"
#include "core/common/GenPurp.h"
#include "core/common/Launcher.h"
#include "core/logs/Log.h"
#include "core/common/MousePointer.h"
#include "core/common/Prompter.h"
#include "core/registry/RegFiddle.h"
#include "core/startup/SingleInstance.h"
#include "core/startup/StartFailure.h"
#include "core/common/StringTable.h"
#include "core/common/WindowHooks.h"
#include "core/startup/SupplierFile.h"
#include "core/startup/UpdateHandOver.h"
#include "core/startup/WindowsVersion.h"
#include "core/common/VersionRecord.h"

#include <QDir>
#include <QFile>

namespace start {

namespace {

// This is the source name for every log line written from this file.
const QString PromptSource = QStringLiteral("start prompt");

// A null value throws as an invalid use of null, so an empty settings field stops the start unless
// debug mode skips the statement.
QString text(const QVariant &value)
{
    if (value.isNull())
        throw StartFailure::invalidUseOfNull();
    return value.toString();
}

// A number counts as true when it is non-zero (e.g. "-1" or "2.5"); otherwise the trimmed words
// True and False are accepted in any case, and anything else throws a type mismatch.
bool boolean(const QVariant &value)
{
    if (value.isNull())
        throw StartFailure::invalidUseOfNull();
    bool ok = false;
    const double number = value.toString().toDouble(&ok);
    if (ok)
        return number != 0;
    const QString word = value.toString().trimmed();
    if (word.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (word.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    throw StartFailure::typeMismatch();
}

// Every settings read goes to the "Global Settings" table through CommonDB's lookup.
QVariant settingsValue(const QString &field, bool asText = false)
{
    return CommonDB::DLookup(field, QStringLiteral("Global Settings"), false, QString(), asText);
}

// One run of Main with its local state.
class StartUp
{
public:
    // Only a reference to roads is kept, so the Roads must outlive the run; Main's temporary
    // StartUp guarantees this.
    StartUp(const QString &commandLine, const Roads &roads) : m_commandLine(commandLine), m_roads(roads) {}

    // The lock comes before the supplier file and the switches, so a second instance ends without
    // touching anything. The switches come before the pending-update check, because "/update" runs
    // in the new build while "Fenlo.exe" is still in the folder.
    Ending run()
    {
        // Before the first box: a box without a title of its own shows the program's title, not the
        // executable's name.
        WindowHooks::current().showProgramTitle(AppContext::applicationTitleFromVersion());
        m_pointer.hourglass();
        m_context.DataFileName = QStringLiteral("VRD.MDB");
        m_context.ProgramDataVersion = QLatin1String(VersionRecord::DataVersion);
        GetWindowsVersion();

        // A second instance shows the already-running box and ends as AlreadyRunning, which is
        // exit status 2.
        if (!SingleInstance::program().tryAcquire()) {
            m_pointer.normal();
            m_context.prompter().box(LoadResString(Res::AlreadyRunning), m_context.AppTitle);
            return Ending::AlreadyRunning;
        }
        const QString supplierFile = m_context.programFile(SupplierFile::FileName);
        if (QFile::exists(supplierFile))
            m_context.Supplier = SupplierFile::read(supplierFile);

        if (const auto ending = handleSwitches())
            return *ending;
        if (m_context.DebugMode)
            m_context.prompter().box(QStringLiteral("Debug mode: True"));
        // A new build still in the folder means this process is the restarted program, so it
        // finishes the update instead of starting normally.
        if (UpdateHandOver(m_context.programFolder()).isPending())
            return finishUpdate();

        CallControlModule::ShowLoadingMessage(QStringLiteral("Settings"));
        // In debug mode statement already swallows each step's StartFailure, so settle is called
        // without the box handler.
        if (m_context.DebugMode)
            return settle();
        try {
            return settle();
        } catch (const StartFailure &failure) {
            // The box reads as the resource text, five blanks, the error's number, a blank and its
            // description.
            m_context.prompter().box(LoadResString(Res::StartFailure) + QStringLiteral("     ")
                                         + BasicText::Str(failure.number) + QLatin1Char(' ') + failure.description,
                                     m_context.AppTitle, Prompt::Icon::Exclamation);
            return Ending::Failed;
        }
    }

private:
    std::optional<Ending> handleSwitches()
    {
        // Switches act in the order they appear; Update, RegDll and DoUpdate can end the run at
        // once, and any later switches are then never seen.
        for (const CommandLine::Switch element : CommandLine::switches(m_commandLine)) {
            switch (element) {
            case CommandLine::Switch::None:
                break;
            case CommandLine::Switch::Debug:
                m_context.DebugMode = true;
                break;
            case CommandLine::Switch::Update:
                // FilesMissing gives no ending, so the run goes on as a normal start.
                if (const auto ending = handOverToNewBuild())
                    return ending;
                break;
            case CommandLine::Switch::Help:
                m_context.prompter().box(QStringLiteral("Help can be on its way\n\n    ") + SupportPhone
                                         + QStringLiteral("\n  ") + SupportEmail);
                break;
            case CommandLine::Switch::RegDll:
                Log::WriteLog(QStringLiteral("Update Reg entries"), PromptSource);
                DataFileUpdate::RegisterComponents();
                return Ending::Ended;
            case CommandLine::Switch::DoUpdate:
                Log::WriteLog(QStringLiteral("Update Data file VRD.Bdb --->START "), PromptSource);
                updateDataFileFromTemplate();
                Log::WriteLog(QStringLiteral("Update Data file VRD.Bdb --->FINISH "), PromptSource);
                return Ending::Ended;
            }
        }
        return std::nullopt;
    }

    // First half of the hand-over, in the new build started with "/update".
    std::optional<Ending> handOverToNewBuild()
    {
        // The progress runs from 0 to 50 here; finishUpdate in the restarted program takes it from
        // 50 to 100.
        GenPurp::ShowProgressPause(0, 50);
        UpdateHandOver handOver(m_context.programFolder());
        const UpdateHandOver::Replacement replacement = handOver.replaceProgram();
        switch (replacement) {
        case UpdateHandOver::Replacement::FilesMissing:
            return std::nullopt;
        case UpdateHandOver::Replacement::Replaced:
            break;
        case UpdateHandOver::Replacement::Failed:
            // The installed program stays as it was; without the new build no later start takes the
            // update's second half.
            handOver.setNewBuildAside();
            Log::WriteLog(QStringLiteral("Update failed: the program could not be replaced (%1). The installed "
                                         "version is kept.")
                              .arg(handOver.failure()),
                          PromptSource);
            m_context.prompter().box(
                QStringLiteral("The update could not replace the program (%1).\n\nThe installed version is "
                               "kept and starts now.")
                    .arg(handOver.failure()),
                QString(), Prompt::Icon::Exclamation);
            break;
        }
        // The lock is let go before the installed program is launched, in the replaced case and
        // the failed case alike.
        SingleInstance::program().release();
        // After a replacement, the started program finds the new build and finishes the update;
        // after a failure, the build was set aside, so it starts as the kept version.
        if (!m_context.launcher().start(handOver.programPath(), {}, Launcher::WindowStyle::MinimizedFocus)) {
            Log::WriteLog(QStringLiteral("Update: the program %1 could not be started.").arg(handOver.programPath()),
                          PromptSource);
            m_context.prompter().box(
                QStringLiteral("The program could not be started after the update:\n\n%1").arg(handOver.programPath()),
                QString(), Prompt::Icon::Exclamation);
            return Ending::Failed;
        }
        // A failed replacement still ends as Failed (status 1), even though the kept version was
        // started.
        return replacement == UpdateHandOver::Replacement::Replaced ? Ending::Ended : Ending::Failed;
    }

    // Second half of the hand-over, in the program that the first half started.
    Ending finishUpdate()
    {
        // The returned value is held in a local until this method returns.
        const auto splash = WindowHooks::current().showSplash();
        GenPurp::ShowProgressPause(50, 100);
        // The new build is removed before the data update, so the next start no longer counts as
        // pending whatever the update does; a failed removal is ignored.
        UpdateHandOver(m_context.programFolder()).removeNewBuild();
        updateDataFileFromTemplate();
        m_context.prompter().box(QStringLiteral("Update complete, please restart program"), QString(),
                                 Prompt::Icon::Information);
        return Ending::Ended;
    }

    // The update runs only when the template ships in the program folder; Update_DataBase reports
    // its own failures and never throws.
    void updateDataFileFromTemplate()
    {
        if (QFile::exists(m_context.programFile(DataFileUpdate::TemplateFileName)))
            DataFileUpdate::Update_DataBase();
    }

    // Steps from the data source on; failures reach run()'s handler, or are skipped in debug mode.
    Ending settle()
    {
        DatabaseFunctions::UseControlDataSource(m_context);
        m_context.LogSource = LoadResString(Res::StartupLogSource);
        m_context.LogOperator = LoadResString(Res::NoLogOperator);

        CallControlModule::ShowLoadingMessage(QStringLiteral("DSN"));
        const bool dsnCreated = makeDataSourceIfMissing();
        // The title is set from the version here because the registry keys checked next are named
        // by it.
        m_context.AppTitle = AppContext::applicationTitleFromVersion();

        CallControlModule::ShowLoadingMessage(QStringLiteral("Check for company key in registry"));
        if (const auto ending = checkRegistryKeys(dsnCreated))
            return *ending;
        readRegistryValues();

        CallControlModule::ShowLoadingMessage(QStringLiteral("Checking Database "));
        bool versionAccepted = true;
        // False means the file is newer than the program, and the start ends as Failed. If the
        // gate throws in debug mode, versionAccepted stays true and the start goes on.
        statement([&] { versionAccepted = DataFileUpdate::CheckDataFileVersion(); });
        if (!versionAccepted)
            return Ending::Failed;

        if (m_context.FirstStart) {
            // A run whose boxes nobody sees would otherwise wait on the wizard without a word.
            m_context.prompter().notice(
                QStringLiteral("The setup wizard is waiting for the first start's details: it needs a display."));
            m_roads.startWizard();
            m_pointer.normal();
            return Ending::WizardShown;
        }
        // The short date format comes from the DF field, read as text; a null value throws through
        // text.
        statement([] { CallControlModule::SetShortDateFormat(text(settingsValue(QStringLiteral("DF"), true))); });
        statement([] { LoadPbxSettings(); });
        m_pointer.normal();
        m_roads.loadMainWindow();
        return Ending::MainWindowLoaded;
    }

    // True when the data source could not be opened and had to be made.
    bool makeDataSourceIfMissing()
    {
        // An existing source returns false at once; otherwise the pointer is set to normal and
        // then back to the hourglass before the source is made.
        if (DataSource::DSNEXists(m_context.DsnName, QStringLiteral("Admin"), m_context.DatabasePassword))
            return false;
        m_pointer.normal();
        m_pointer.hourglass();
        statement([] { createDataSource(); });
        // This is true even when creation failed in debug mode, since statement swallowed that
        // failure.
        return true;
    }

    // The company and application keys; a key that can be neither opened nor made stops the start. A data
    // source made in this run is made once more on the first run.
    std::optional<Ending> checkRegistryKeys(bool dsnCreated)
    {
        const QString company = AppContext::companyName();
        if (RegFiddle::isMissing(RegFiddle::CheckCompanyKey(company)))
            return registryFailure(Res::RegistrySoftwareKeyFailure);
        // A newly created application key marks the first start; otherwise a second check decides
        // whether the key is missing.
        if (RegFiddle::CheckAppKey(company, m_context.AppTitle) == RegFiddle::KeyCheck::Created)
            m_context.FirstStart = true;
        else if (RegFiddle::isMissing(RegFiddle::CheckAppKey(company, m_context.AppTitle)))
            return registryFailure(Res::RegistryCompanyKeyFailure);
        // Only when both the application key and the data source are new in this run is the source
        // removed and made once more.
        if (m_context.FirstStart && dsnCreated) {
            DataSource::RemoveDSN(m_context.DsnName);
            statement([] { createDataSource(); });
        }
        if (RegFiddle::isMissing(RegFiddle::CheckAppKey(company, m_context.AppTitle)))
            return registryFailure(Res::RegistryFailure);
        return std::nullopt;
    }

    void readRegistryValues()
    {
        const QString appKey = AppContext::companyName() + QLatin1Char('\\') + m_context.AppTitle;
        // Without registry values, the data file defaults to VRD.MDB in the program folder and
        // backups go to the root folder.
        m_context.DataFilePath = RegFiddle::HKLM_KeyVal(appKey, QStringLiteral("DataFileLocation"),
                                                        m_context.programFile(m_context.DataFileName));
        m_context.BackupDirectory = RegFiddle::HKLM_KeyVal(appKey, QStringLiteral("Backup Directory"), QDir::rootPath());
    }

    static void createDataSource()
    {
        // A creation error becomes a StartFailure with the same number and description.
        if (const auto error = DataSource::CreateDSN())
            throw StartFailure{error->number, error->description};
    }

    // A registry failure shows its own critical box and ends as Stopped (status 1), without
    // passing through run's handler.
    Ending registryFailure(Res::StringId textId)
    {
        m_pointer.normal();
        m_context.prompter().box(LoadResString(textId), QStringLiteral(" "), Prompt::Icon::Critical);
        return Ending::Stopped;
    }

    // In debug mode a failing statement is skipped and the start-up goes on; otherwise the failure
    // reaches the handler of run().
    template <typename Statement>
    void statement(Statement work)
    {
        // Outside debug mode the work runs bare, so its StartFailure leaves settle and reaches
        // run's catch.
        if (!m_context.DebugMode) {
            work();
            return;
        }
        try {
            work();
        } catch (const StartFailure &) {
        }
    }

    // Every StartUp works on the one shared AppContext, so what this run sets is seen by the rest
    // of the program.
    AppContext &m_context = AppContext::instance();
    const QString m_commandLine;
    const Roads &m_roads;
    MousePointer m_pointer;
};

} // namespace

Ending Main(const QString &commandLine, const Roads &roads)
{
    return StartUp(commandLine, roads).run();
}

// The wizard and main-window endings give no status, because the process keeps running with a
// window open.
std::optional<int> ExitStatus(Ending ending)
{
    switch (ending) {
    case Ending::Ended: return 0;
    case Ending::Failed:
    case Ending::Stopped: return 1;
    case Ending::AlreadyRunning: return 2;
    case Ending::WizardShown:
    case Ending::MainWindowLoaded: break;
    }
    return std::nullopt;
}

void LoadPbxSettings()
{
    // Each field is read in turn, and a null value throws, so one empty setting stops the load
    // with the earlier fields already set.
    PbxLogon &pbx = AppContext::instance().Pbx;
    pbx.server = text(settingsValue(QStringLiteral("Server")));
    pbx.port = text(settingsValue(QStringLiteral("port")));
    pbx.username = text(settingsValue(QStringLiteral("Username")));
    pbx.password = text(settingsValue(QStringLiteral("Password")));
    pbx.timeout = text(settingsValue(QStringLiteral("timeout")));
    pbx.secure = boolean(settingsValue(QStringLiteral("Secure")));
}

} // namespace start
