/*
 * Drives start::Main inside this test process against a temporary program folder, a temporary
 * registry root, recorded windows and a recording launcher, so each start's boxes, log lines,
 * registry and ODBC changes and program launches can be inspected afterwards. init points the
 * registry at a fresh folder before anything else is built, then freshProcess resets AppContext
 * and reinstalls the folder, prompter and launcher, standing for a new process over the same
 * machine. RoadsTaken counts whether a start went on to the wizard or the main window, while the
 * returned Ending tells how it stopped. The slots cover the first and later starts, the
 * single-instance refusal, the command-line switches, both halves of /update with their failure
 * cases, and start failures.
 */
#include "core/common/AppContext.h"
#include "core/data/CommonDB.h"
#include "core/data/DataSource.h"
#include "core/common/Launcher.h"
#include "core/registry/RegFiddle.h"
#include "platform/regstore/RegStore.h"
#include "core/startup/SingleInstance.h"
#include "core/common/StringTable.h"
#include "core/startup/SupplierFile.h"
#include "support/FileSizeLimit.h"
#include "support/RecordedWindows.h"
#include "support/RecordingLauncher.h"
#include "support/TempDataSource.h"
#include "support/TempProgramFolder.h"
#include "core/startup/start.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using start::Ending;
// Lets Ending serve as a column type in the QTest data tables, as switches_data does with
// addColumn<Ending>.
Q_DECLARE_METATYPE(start::Ending)

namespace {

// Counts the calls of the two roads start::Main can take; roads() hands out callbacks that capture
// this, so they are only valid while this object lives, which holds for the member m_taken used by
// runMain.
struct RoadsTaken
{
    int wizard = 0;
    int mainWindow = 0;
    start::Roads roads() { return {[this] { ++wizard; }, [this] { ++mainWindow; }}; }
};

// Registry path of the application key, opened after the first start to read the data file
// location written there.
const QString AppKey = QStringLiteral("SOFTWARE\\Brenmoor Pty Ltd\\") + AppContext::applicationTitleFromVersion();

// True only if the file opens, every byte is written (a short write counts as failure) and the
// permissions are then applied.
bool writeFile(const QString &path, const QByteArray &content, QFile::Permissions permissions)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.setPermissions(permissions);
}

// An unreadable or absent file gives the "<missing>" marker, which differs from the empty result
// of an existing empty file.
QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Reads the ODBC configuration named by ODBCINI; when it is unset or absent the "<missing>" text
// contains no section, so absence checks pass.
QString odbcIni()
{
    return QString::fromLocal8Bit(fileContent(qEnvironmentVariable("ODBCINI")));
}

// Every file and folder below `root`, relative to it.
QStringList tree(const QString &root)
{
    QStringList entries;
    // Hidden entries are included so dot-named leftovers of a replacement show up; sorting makes
    // comparisons independent of iteration order.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(QDir(root).relativeFilePath(it.next()));
    entries.sort();
    return entries;
}

// Owner read, write and execute only; no group or other bits.
const QFile::Permissions Executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// A complete executable of this platform: this test program.
QByteArray aBuild()
{
    // The running test binary is a complete executable for this machine, so the update's checks
    // accept it as a new build.
    return fileContent(QCoreApplication::applicationFilePath());
}

} // namespace

class StartTest : public QObject
{
    Q_OBJECT
private:
    // Each of these is rebuilt for every slot by init and dropped in cleanup, so no slot sees
    // another's files or registry.
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<QTemporaryDir> m_registry;
    std::unique_ptr<RecordedWindows> m_windows;
    // Shared because AppContext keeps it; freshProcess makes a new one each time, so starts lists
    // only the launches of the latest start.
    std::shared_ptr<RecordingLauncher> m_launcher;
    RoadsTaken m_taken;

    // A new process over the same program folder and machine.
    void freshProcess()
    {
        // Drops everything an earlier start put in the context before the folder, prompter and
        // launcher are installed again.
        AppContext::reset();
        AppContext &context = AppContext::instance();
        context.setProgramFolder(m_folder->path());
        // Aliasing constructor with an empty owner: the pointer reaches the folder's prompter but
        // owns nothing, so the context never deletes it and the folder must outlive its use.
        context.setPrompter(std::shared_ptr<Prompter>(std::shared_ptr<Prompter>{}, &m_folder->prompter()));
        m_launcher = std::make_shared<RecordingLauncher>();
        context.setLauncher(m_launcher);
        // Clears the recorded boxes so a slot's assertions see only the boxes of the start that
        // follows.
        m_folder->prompter().clear();
        m_taken = {};
    }

    Ending runMain(const QString &commandLine)
    {
        // Built from m_taken at each run, so the callbacks increment the counters freshProcess
        // just reset.
        start::Roads roads = m_taken.roads();
        return start::Main(commandLine, roads);
    }

    QString programPath() const { return m_folder->path() + "/orbelo-call-control"; }

    // Earlier starts made the key: the next start takes the normal road.
    void keyMadeBefore()
    {
        // The check itself makes the key in the temporary registry; Created proves it was absent
        // before and now exists for the start that follows.
        QCOMPARE(RegFiddle::CheckAppKey("Brenmoor Pty Ltd", AppContext::applicationTitleFromVersion()),
                 RegFiddle::KeyCheck::Created);
    }

private slots:
    void init()
    {
        // The registry folder and the environment variable come before the program folder and
        // freshProcess, so every later registry access lands under this test's root.
        m_registry = std::make_unique<QTemporaryDir>();
        qputenv(RegStore::RootEnvironmentVariable, m_registry->filePath("registry").toLocal8Bit());
        m_folder = std::make_unique<TempProgramFolder>();
        m_windows = std::make_unique<RecordedWindows>();
        QVERIFY2(m_folder->isValid(), qPrintable(m_folder->errorString()));
        freshProcess();
    }

    void cleanup()
    {
        // Windows go first, and the data source is removed from the ODBC file so the next slot
        // starts without a [Control DATA] section, as the first-start test requires.
        m_windows.reset();
        DataSource::RemoveDSN("Control DATA");
        m_folder.reset();
    }

    void firstStartOnACleanMachineThenTheNextStart()
    {
        QVERIFY(!odbcIni().contains("[Control DATA]"));
        // Eight supplier fields: the first is the name and the last the URL, both checked after
        // the start.
        QVERIFY(SupplierFile::write(m_folder->path() + "/VRD-Reseller.txt", {"Acme", "", "", "", "", "", "", "www.acme.example"}));
        // With no application key in the registry the start takes the wizard's road and never the
        // main window's.
        QCOMPARE(runMain(""), Ending::WizardShown);
        QCOMPARE(AppContext::instance().Supplier.name, "Acme");
        QCOMPARE(AppContext::instance().Supplier.url, "www.acme.example");
        QCOMPARE(m_taken.wizard, 1);
        QCOMPARE(m_taken.mainWindow, 0);
        QVERIFY(odbcIni().contains("[Control DATA]"));
        QVERIFY(odbcIni().contains("Database=" + m_folder->databasePath()));
        RegStore::Key key;
        QCOMPARE(RegStore::openKey(AppKey, RegStore::KeyRead, key), long(RegStore::Success));
        QString dataFile;
        QCOMPARE(RegStore::queryString(key, "DataFileLocation", dataFile), long(RegStore::Success));
        QCOMPARE(dataFile, m_folder->databasePath());
        RegStore::closeKey(key);
        // The data source was made, then made once more after the application key was created.
        QCOMPARE(m_folder->generalLogTexts().filter(QRegularExpression("^Modify Registration Key")).size(), 2);
        // Nothing is loaded from the settings table on a first start: date format and PBX server
        // stay empty.
        QVERIFY(AppContext::instance().ShortDateFormat.isEmpty());
        QVERIFY(AppContext::instance().Pbx.server.isEmpty());
        QVERIFY(m_folder->prompter().shown().isEmpty());

        // Parameters carry the values, so the apostrophe in the password reaches the table and
        // comes back unchanged at the next start.
        CommonDB::RunSql("update [Global Settings] set [DF] = ?, [Server] = ?, [Port] = ?, [Username] = ?, "
                         "[Password] = ?, [timeout] = ?, [Secure] = 1;",
                         {"MM/dd/yyyy", "10.1.1.5", "5060", "office", "pw'1", "15"});
        // A new recorder, so the loading messages compared below come from the second start only.
        m_windows = std::make_unique<RecordedWindows>();
        freshProcess();
        QCOMPARE(runMain(""), Ending::MainWindowLoaded);
        QCOMPARE(m_taken.wizard, 0);
        QCOMPARE(m_taken.mainWindow, 1);
        const AppContext &context = AppContext::instance();
        QCOMPARE(context.ShortDateFormat, "MM/dd/yyyy");
        QCOMPARE(context.Pbx.server, "10.1.1.5");
        QCOMPARE(context.Pbx.port, "5060");
        QCOMPARE(context.Pbx.username, "office");
        QCOMPARE(context.Pbx.password, "pw'1");
        QCOMPARE(context.Pbx.timeout, "15");
        QVERIFY(context.Pbx.secure);
        QCOMPARE(context.AppTitle, AppContext::applicationTitleFromVersion());
        QCOMPARE(context.LogSource, "STARTUP");
        QVERIFY(m_folder->prompter().shown().isEmpty());
        // The loading steps of a normal start in the order they are shown.
        QCOMPARE(m_windows->loadingMessages(),
                 QStringList({"Settings", "DSN", "Check for company key in registry", "Checking Database "}));
    }

    // Boxes without a title of their own, the first run's among them, carry the program's title, not the
    // executable's name.
    void theWindowsCarryTheProgramsTitleFromTheStart()
    {
        QCOMPARE(runMain(""), Ending::WizardShown);

        // The recorded windows report the title the start set, which must be the application title
        // rather than the file name.
        QCOMPARE(m_windows->programTitle(), AppContext::applicationTitleFromVersion());
    }

    void secondInstanceIsRefusedAndTouchesNothing()
    {
        const QString odbcBefore = odbcIni();
        const QStringList folderBefore = tree(m_folder->path());
        const QStringList registryBefore = tree(m_registry->path());
        // The lock this test program holds for its own path is released so running can take it as
        // a second process would; it is given back at the end so later slots find it held.
        SingleInstance::program().release();
        SingleInstance running(QCoreApplication::applicationFilePath());
        QVERIFY(running.tryAcquire());

        // /regdll would otherwise register components; the refusal has to come before any of that.
        QCOMPARE(runMain("/regdll"), Ending::AlreadyRunning);

        QCOMPARE(m_folder->prompter().shown().size(), 1);
        QCOMPARE(m_folder->prompter().shown().at(0).text, "Program is already running.");
        // An empty title means the box carries the default title.
        QCOMPARE(m_folder->prompter().shown().at(0).title, "");
        QCOMPARE(m_folder->prompter().shown().at(0).icon, Prompt::Icon::None);
        // Folder, registry and ODBC file are unchanged and neither road was taken.
        QCOMPARE(tree(m_folder->path()), folderBefore);
        QCOMPARE(tree(m_registry->path()), registryBefore);
        QCOMPARE(odbcIni(), odbcBefore);
        QCOMPARE(m_taken.wizard + m_taken.mainWindow, 0);

        running.release();
        QVERIFY(SingleInstance::program().tryAcquire());
    }

    void switches_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<bool>("withTemplate");
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("logTexts");
        // Built from the support constants, so the expected help box follows them if they change.
        const QString help = "Help can be on its way\n\n    " + start::SupportPhone + "\n  " + start::SupportEmail;
        // Log lines of /regdll; their trailing spaces are part of the text compared.
        const QStringList registration = {"Update Reg entries", "Register DLL _____ Quelvan.dll IN ",
                                          "Register DLL _____ msdatlst.ocx  IN  ", "Register DLL _____ msadodc.ocx  IN  "};
        QTest::newRow("none") << "" << false << Ending::MainWindowLoaded << QStringList() << QStringList();
        QTest::newRow("/D") << "/D" << false << Ending::MainWindowLoaded << QStringList{"Debug mode: True"}
                            << QStringList();
        QTest::newRow("-d") << "-d" << false << Ending::MainWindowLoaded << QStringList{"Debug mode: True"}
                            << QStringList();
        // An unknown switch is ignored and the start goes on as with none.
        QTest::newRow("unknown element") << "/x" << false << Ending::MainWindowLoaded << QStringList() << QStringList();
        // "?" shows help and the following /regdll still runs; in the next row /regdll ends the
        // start before "?" is reached, so no help box appears.
        QTest::newRow("? then /regdll") << "? /regdll" << false << Ending::Ended << QStringList{help} << registration;
        QTest::newRow("/regdll ends before ?") << "/regdll ?" << false << Ending::Ended << QStringList()
                                               << registration;
        QTest::newRow("/doupdate without template")
            << "/doupdate" << false << Ending::Ended << QStringList()
            << QStringList{"Update Data file VRD.Bdb --->START ", "Update Data file VRD.Bdb --->FINISH "};
        // A template next to the data file makes /doupdate report the versions; %1 stands for the
        // program folder, matched after replaceInStrings below.
        QTest::newRow("/doupdate with template")
            << "/doupdate" << true << Ending::Ended
            << QStringList{"data Base Version 2.1", "Current Db Version is 2.1"}
            << QStringList{"Update Data file VRD.Bdb --->START ", " Update DataBase ____ Start DoUpdate ",
                           "error log for DB Update saved in " + QString("%1/VRD_Logs/DataBase Update Errors.txt"),
                           " Update DataBase ____ Finished DoUpdate ", "Update Tables Finished. Current Db Version is 2.1",
                           "Update Data file VRD.Bdb --->FINISH "};
        // /update without the new build goes on to a normal start.
        QTest::newRow("/update without the two files")
            << "/update" << false << Ending::MainWindowLoaded << QStringList() << QStringList();
    }
    void switches()
    {
        QFETCH(QString, commandLine);
        QFETCH(bool, withTemplate);
        QFETCH(Ending, ending);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, logTexts);
        // Provides the data source for the slot's lifetime; it is removed when source goes out of
        // scope.
        TempDataSource source(*m_folder);
        QVERIFY(source.isValid());
        keyMadeBefore();
        if (withTemplate)
            QVERIFY(QFile::copy(m_folder->databasePath(), m_folder->path() + "/NEW_VRD.Mdb"));

        QCOMPARE(runMain(commandLine), ending);

        QCOMPARE(m_folder->prompter().texts(), boxes);
        for (const auto &box : m_folder->prompter().shown()) {
            QCOMPARE(box.title, ""); // the default title
            QCOMPARE(box.icon, Prompt::Icon::None);
        }
        QCOMPARE(m_taken.mainWindow, ending == Ending::MainWindowLoaded ? 1 : 0);
        QCOMPARE(m_taken.wizard, 0);
        // None of these switches launches another program.
        QVERIFY(m_launcher->starts.isEmpty());
        if (!logTexts.isEmpty()) {
            // Lines written before the title is set go to a file of their own: compare without order.
            QStringList written = m_folder->generalLogTexts().replaceInStrings(m_folder->path(), "%1");
            written.sort();
            logTexts.sort();
            QCOMPARE(written, logTexts);
        }
    }

    void updateFirstHalfReplacesTheProgramAndStartsIt()
    {
        // The old program has group bits and the new build no execute bit at all, so the checks
        // below show the replacement keeps the installed file's permissions.
        QVERIFY(writeFile(programPath(), "old build", Executable | QFile::ReadGroup | QFile::ExeGroup));
        QVERIFY(writeFile(m_folder->path() + "/Fenlo.exe", aBuild(), QFile::ReadOwner | QFile::WriteOwner));
        const QStringList before = tree(m_folder->path());

        // The first half ends after launching the replaced program, without taking either road.
        QCOMPARE(runMain("/update"), Ending::Ended);

        QCOMPARE(fileContent(programPath()), aBuild());
        QVERIFY(QFile::permissions(programPath()).testFlag(QFile::ExeOwner));
        QVERIFY(QFile::permissions(programPath()).testFlag(QFile::ExeGroup));
        QCOMPARE(m_launcher->starts.size(), 1);
        QCOMPARE(m_launcher->starts.at(0).program, programPath());
        QVERIFY(m_launcher->starts.at(0).arguments.isEmpty());
        // The replaced program is started with no arguments, minimized and with focus.
        QCOMPARE(m_launcher->starts.at(0).style, Launcher::WindowStyle::MinimizedFocus);
        QVERIFY(m_folder->prompter().shown().isEmpty());
        // The new build stays for the second half; nothing else is left behind.
        QCOMPARE(tree(m_folder->path()), before);
        QCOMPARE(m_taken.wizard + m_taken.mainWindow, 0);
    }

    void updateSecondHalfFinishesTheUpdate_data()
    {
        QTest::addColumn<bool>("withTemplate");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("program only") << false << QStringList{"Update complete, please restart program"};
        QTest::newRow("with template") << true
                                       << QStringList{"data Base Version 2.1", "Current Db Version is 2.1",
                                                      "Update complete, please restart program"};
    }
    void updateSecondHalfFinishesTheUpdate()
    {
        QFETCH(bool, withTemplate);
        QFETCH(QStringList, boxes);
        TempDataSource source(*m_folder);
        QVERIFY(source.isValid());
        // A new build present at a plain start means the second half: it is removed and the
        // completion box shown.
        QVERIFY(writeFile(m_folder->path() + "/FENLO.EXE", "new build", Executable));
        if (withTemplate)
            QVERIFY(QFile::copy(m_folder->databasePath(), m_folder->path() + "/NEW_VRD.Mdb"));

        QCOMPARE(runMain(""), Ending::Ended);

        QCOMPARE(m_folder->prompter().texts(), boxes);
        // The closing box uses the information icon and the default title.
        QCOMPARE(m_folder->prompter().shown().last().icon, Prompt::Icon::Information);
        QCOMPARE(m_folder->prompter().shown().last().title, "");
        QVERIFY(!QFile::exists(m_folder->path() + "/FENLO.EXE"));
        QCOMPARE(m_taken.wizard + m_taken.mainWindow, 0);
        QVERIFY(m_launcher->starts.isEmpty());
    }

    void failedReplacementKeepsTheProgramAndIsNeverReportedComplete()
    {
        TempDataSource source(*m_folder);
        QVERIFY(source.isValid());
        keyMadeBefore();
        // A folder in the program's place cannot be renamed over: the replacement fails.
        QVERIFY(QDir(m_folder->path()).mkpath("orbelo-call-control/keep"));
        QVERIFY(writeFile(m_folder->path() + "/Fenlo.exe", aBuild(), Executable));

        QCOMPARE(runMain("/update"), Ending::Failed);

        QVERIFY(QFileInfo(programPath() + "/keep").isDir());
        // The new build is moved aside as .failed, which is why the next plain start does not take
        // the second half.
        QVERIFY(!QFile::exists(m_folder->path() + "/Fenlo.exe"));
        QCOMPARE(fileContent(m_folder->path() + "/Fenlo.exe.failed"), aBuild());
        // No temporary copies named after the program are left behind.
        QCOMPARE(QDir(m_folder->path()).entryList({"orbelo-call-control.*"}, QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(m_folder->prompter().shown().size(), 1);
        QVERIFY(m_folder->prompter().shown().at(0).text.startsWith("The update could not replace the program"));
        QCOMPARE(m_folder->prompter().shown().at(0).icon, Prompt::Icon::Exclamation);
        QVERIFY(m_folder->generalLogTexts().last().startsWith("Update failed: the program could not be replaced"));
        // The installed program is still started after the failure.
        QCOMPARE(m_launcher->starts.size(), 1);
        QCOMPARE(m_launcher->starts.at(0).program, programPath());

        // The installed program, started again, does not take the update's second half.
        freshProcess();
        QCOMPARE(runMain(""), Ending::MainWindowLoaded);
        QVERIFY(!m_folder->prompter().texts().contains("Update complete, please restart program"));
    }

    void aNewBuildThatIsNoCompleteProgramReplacesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("link to a text file") << "link"
                                             << "the new build is a link, not a file";
        QTest::newRow("link to a build") << "link to a build"
                                         << "the new build is a link, not a file";
        QTest::newRow("text file") << "text"
                                   << "the new build is not a program for this computer";
        QTest::newRow("empty file") << "empty"
                                    << "the new build is empty";
        QTest::newRow("truncated build") << "truncated"
                                         << "the new build is incomplete";
        QTest::newRow("header only") << "header only"
                                     << "the new build is incomplete";
        QTest::newRow("another machine's build") << "other machine"
                                                 << "the new build is not a program for this computer";
    }
    void aNewBuildThatIsNoCompleteProgramReplacesNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString newBuild = m_folder->path() + "/Fenlo.exe";
        const QString aside = m_folder->path() + "/elsewhere";
        QVERIFY(QDir().mkpath(aside));
        QVERIFY(writeFile(programPath(), "old build", Executable));
        QByteArray build = aBuild();
        if (kind == "link") {
            QVERIFY(writeFile(aside + "/notes.txt", "just some text", QFile::ReadOwner));
            QVERIFY(QFile::link(aside + "/notes.txt", newBuild));
        } else if (kind == "link to a build") {
            QVERIFY(writeFile(aside + "/build", build, Executable));
            QVERIFY(QFile::link(aside + "/build", newBuild));
        } else {
            if (kind == "text")
                build = "#!/bin/sh\necho not really\n";
            else if (kind == "empty")
                build.clear();
            else if (kind == "truncated")
                build.truncate(build.size() / 2);
            else if (kind == "header only")
                build.truncate(100);
            else if (kind == "other machine")
                build[18] = char(build.at(18) ^ 0x7f); // e_machine
            QVERIFY(writeFile(newBuild, build, Executable));
        }

        QCOMPARE(runMain("/update"), Ending::Failed);

        QCOMPARE(fileContent(programPath()), QByteArray("old build"));
        QCOMPARE(m_folder->prompter().texts(), QStringList("The update could not replace the program (" + reason
                                                           + ").\n\nThe installed version is kept and starts now."));
        QVERIFY(m_folder->generalLogTexts().last().contains(reason));
        // exists follows a link to its target, so isSymLink is needed to show the link itself was
        // removed.
        QVERIFY(!QFileInfo(newBuild).exists() && !QFileInfo(newBuild).isSymLink());
        QCOMPARE(m_launcher->starts.size(), 1);
        QCOMPARE(m_launcher->starts.at(0).program, programPath());
        if (kind.startsWith("link"))
            QVERIFY(QFileInfo::exists(aside + (kind == "link" ? "/notes.txt" : "/build")));
    }

    void aCopyCutShortByAFullDiskSaysWhy()
    {
        QVERIFY(writeFile(programPath(), "old build", Executable));
        QVERIFY(writeFile(m_folder->path() + "/Fenlo.exe", aBuild(), Executable));
        {
            // Files are limited to half the build's size while this scope lasts, so the copy stops
            // short; the limit is lifted before the checks.
            FileSizeLimit fullDisk(aBuild().size() / 2);
            QVERIFY(fullDisk.isValid());
            QCOMPARE(runMain("/update"), Ending::Failed);
        }

        QCOMPARE(fileContent(programPath()), QByteArray("old build"));
        QCOMPARE(m_folder->prompter().shown().size(), 1);
        const QString text = m_folder->prompter().shown().at(0).text;
        // The expected reason comes from the generic error category, so it matches this platform's
        // wording for EFBIG.
        QVERIFY2(text.contains("(" + QString::fromStdString(std::error_code(EFBIG, std::generic_category()).message())
                               + ")"),
                 qPrintable(text));
        QCOMPARE(QDir(m_folder->path()).entryList({"orbelo-call-control.*"}, QDir::Files | QDir::Hidden),
                 QStringList());
    }

    void aProgramThatCannotBeStartedAfterTheUpdateIsReported()
    {
        QVERIFY(writeFile(programPath(), "old build", Executable));
        QVERIFY(writeFile(m_folder->path() + "/Fenlo.exe", aBuild(), Executable));
        // Every launch now fails, while the replacement itself still succeeds, as the content
        // check below shows.
        m_launcher->startsFail = true;

        QCOMPARE(runMain("/update"), Ending::Failed);

        QCOMPARE(fileContent(programPath()), aBuild());
        QCOMPARE(m_folder->prompter().texts(),
                 QStringList("The program could not be started after the update:\n\n" + programPath()));
        QCOMPARE(m_folder->prompter().shown().at(0).icon, Prompt::Icon::Exclamation);
        QVERIFY(m_folder->generalLogTexts().last().contains("could not be started"));
    }

    void startFailureEndsTheProgramUnlessInDebugMode()
    {
        TempDataSource source(*m_folder);
        QVERIFY(source.isValid());
        keyMadeBefore();
        // A version that is not a number makes the start fail; the box carries the error number
        // and its description.
        CommonDB::RunSql("update [Global Settings] set [Version] = ?;", {"x2"});

        QCOMPARE(runMain(""), Ending::Failed);
        QCOMPARE(m_folder->prompter().shown().size(), 1);
        const auto box = m_folder->prompter().shown().at(0);
        QCOMPARE(box.text, "Program start failure. Please try to log on again.      13 Type mismatch");
        // Unlike the other boxes, this one carries the application title.
        QCOMPARE(box.title, AppContext::applicationTitleFromVersion());
        QCOMPARE(box.icon, Prompt::Icon::Exclamation);
        QCOMPARE(m_taken.mainWindow, 0);

        freshProcess();
        // With /d the same broken settings only raise the debug box and the start goes on to the
        // main window.
        QCOMPARE(runMain("/d"), Ending::MainWindowLoaded);
        QCOMPARE(m_folder->prompter().texts(), QStringList({"Debug mode: True"}));
    }

    void newerDataFileEndsTheProgram()
    {
        TempDataSource source(*m_folder);
        QVERIFY(source.isValid());
        keyMadeBefore();
        // A data file version above the program's own ends the start before either road.
        CommonDB::RunSql("update [Global Settings] set [Version] = ?;", {"10"});
        QCOMPARE(runMain(""), Ending::Failed);
        QCOMPARE(m_folder->prompter().shown().size(), 1);
        QVERIFY(m_folder->prompter().shown().at(0).text.startsWith(LoadResString(Res::DataFileTooNew)));
        QCOMPARE(m_taken.wizard + m_taken.mainWindow, 0);
    }

    void unreachableRegistryStopsTheStart()
    {
        TempDataSource source(*m_folder);
        QVERIFY(source.isValid());
        // A file where the company key's folder would go: the key can be neither opened nor created.
        QVERIFY(QDir().mkpath(m_registry->filePath("registry/SOFTWARE")));
        QVERIFY(writeFile(m_registry->filePath("registry/SOFTWARE/Brenmoor Pty Ltd"), "not a key",
                          QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(runMain(""), Ending::Stopped);
        QCOMPARE(m_folder->prompter().shown().size(), 1);
        QCOMPARE(m_folder->prompter().shown().at(0).text, LoadResString(Res::RegistrySoftwareKeyFailure));
        // The title is a single space, not empty, so the default title is not used.
        QCOMPARE(m_folder->prompter().shown().at(0).title, " ");
        QCOMPARE(m_folder->prompter().shown().at(0).icon, Prompt::Icon::Critical);
        QCOMPARE(m_taken.wizard + m_taken.mainWindow, 0);
    }
};

QTEST_MAIN(StartTest)
#include "tst_start.moc"
