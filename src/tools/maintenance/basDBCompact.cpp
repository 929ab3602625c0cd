/*
 * Drives one in-place compaction of the database at DatabasePath. ValidateSelectedDatabase checks
 * the path, WorkFolder must be set (normally by SelectWorkArea) before CompactDB, and CompactDB
 * repeats compactOnce until a pass returns Done or RetryLimit passes have run, then hands over to
 * StartTavrin. A pass measures free space through the FreeSpaceProbe, takes the file exclusively
 * to prove it is unused, clears stale .NEW and .BAK files, copies the database to a .BAK in the
 * work folder, runs the Compactor into a .NEW there and copies that over the database. Every step
 * reads and rewrites the public fields, which hold the run's state; DFInfo is made lazily and
 * dropped at the end.
 */
#include "tools/maintenance/basDBCompact.h"

#include "core/common/AppContext.h"
#include "core/common/BasicText.h"
#include "core/common/Clock.h"
#include "core/common/GenPurp.h"
#include "core/common/Launcher.h"
#include "core/common/MousePointer.h"
#include "core/common/Prompter.h"
#include "core/data/CommonDB.h"
#include "core/logs/Log.h"
#include "tools/maintenance/MountTable.h"
#include "tools/maintenance/SqliteFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <utility>

namespace {

const QString CleanUpProgram = QStringLiteral("_Tavrin.exe");
const QString CompactingFailedTitle = QStringLiteral("Error Compacting Database");
const QString ReplaceFailedText = QStringLiteral("Failed to replace database.  Contact support.   ");
const QString ReplaceFailedTitle = QStringLiteral("Bad Database Replace");
const QString RestrictedTitle = QStringLiteral("Restricted Area");
const QString NoDatabaseTitle = QStringLiteral("No MDB selected");

// Lets the user interface repaint and react between the long file stages of a pass.
void pumpEvents()
{
    QCoreApplication::processEvents();
}

// A size as the statistics show it: grouped digits, left-aligned in 11 characters.
QString sizeText(qint64 bytes)
{
    return BasicText::Grouped(bytes).leftJustified(11);
}

// share is a fraction: 0.25 gives "25.00%", padded to 12 characters.
QString percentText(float share)
{
    return (QString::number(double(share) * 100.0, 'f', 2) + QLatin1Char('%')).leftJustified(12);
}

// The database name with its last three characters replaced ("VRD.MDB" gives "VRD.NEW").
QString workName(const QString &databaseFileName, const QString &ending)
{
    // The whole result is uppercased, so "vrd.mdb" gives "VRD.NEW".
    return (databaseFileName.left(databaseFileName.size() - 3) + ending).toUpper();
}

} // namespace

// The defaults use the real disk and engine: free space comes from DFInfo's volume query, whose
// total and used figures are thrown away, and compaction comes from SqliteFile::CompactInto. The
// two setters can replace either default.
basDBCompact::basDBCompact()
    : m_freeSpace([this](const QString &folder, qint64 &freeBytes) {
          qint64 total = 0;
          qint64 used = 0;
          return DFInfo().Get_Disk_Space(folder, total, freeBytes, used);
      }),
      m_compactor([](const QString &source, const QString &destination) {
          return SqliteFile::CompactInto(source, destination);
      })
{
}

basDBCompact::~basDBCompact() = default;

clsDFInfo &basDBCompact::DFInfo()
{
    if (!m_dfInfo)
        m_dfInfo = std::make_unique<clsDFInfo>();
    return *m_dfInfo;
}

// Each round trims DatabasePath again and checks it in order. Any failure before the restriction
// check shows a box and returns false. True comes only from a folder that passes the write test.
// Cancel, or RetryLimit restricted rounds, end in false.
bool basDBCompact::ValidateSelectedDatabase()
{
    for (int round = 0; round < RetryLimit; ++round) {
        DatabasePath = DatabasePath.trimmed();
        // Keeps the trailing slash: "/data/VRD.MDB" gives "/data/". A path with no slash gives an
        // empty folder (-1 + 1 = 0), and IsThisRestricted treats an empty folder as restricted.
        const QString folder = DatabasePath.left(DatabasePath.lastIndexOf(QLatin1Char('/')) + 1);
        if (DatabasePath.isEmpty()) {
            AppContext::instance().prompter().box(QStringLiteral("No database selected"), NoDatabaseTitle);
            return false;
        }
        // The comparison is case-insensitive, so "x.mdb" passes.
        if (DatabasePath.right(4).toUpper() != QLatin1String(".MDB")) {
            AppContext::instance().prompter().box(QStringLiteral("This is not a database.\n") + DatabasePath.toUpper(),
                                                  NoDatabaseTitle);
            return false;
        }
        if (!DFInfo().File_Exist(DatabasePath)) {
            AppContext::instance().prompter().box(
                QStringLiteral("Database cannot be found at this location.\n") + DatabasePath, NoDatabaseTitle);
            return false;
        }
        if (!DFInfo().IsThisRestricted(folder))
            return true;
        if (AppContext::instance().prompter().box(
                QStringLiteral("This is a restricted area.  The database cannot be compacted and replaced.\r\n"
                               "Do you want to select a different database?"),
                RestrictedTitle, Prompt::Icon::Question, Prompt::Buttons::OkCancel)
            != Prompt::Answer::Ok)
            return false;
    }
    return false;
}

// A pass returns Again only after the user chose Retry for more space, or chose Yes after a failed
// compaction whose restore and clean-up succeeded. Any other outcome ends the loop. StartTavrin
// runs whatever the outcome.
void basDBCompact::CompactDB()
{
    for (int round = 0; round < RetryLimit; ++round) {
        if (compactOnce() == Step::Done)
            break;
    }
    pumpEvents();
    StartTavrin();
}

basDBCompact::Step basDBCompact::compactOnce()
{
    MousePointer pointer;
    // Read before any copy and passed to every copy below, so the backup and each file copied over
    // the database are given the original's permissions.
    const QFile::Permissions attributes = QFile::permissions(DatabasePath);
    const qsizetype slash = DatabasePath.lastIndexOf(QLatin1Char('/'));
    DatabaseFolder = DatabasePath.left(slash + 1);
    DatabaseFileName = DatabasePath.mid(slash + 1).toUpper();
    // This size is the basis of the space check and is the "before" figure in the statistics.
    OriginalSize = QFileInfo(DatabasePath).size();
    pumpEvents();

    qint64 freeBytes = 0;
    // A volume that cannot be measured ends the pass without a message.
    if (!m_freeSpace(WorkFolder, freeBytes))
        return Step::Done;
    // The work folder must hold both the backup and the compacted copy. A 40,000,000-byte database
    // therefore asks for more space when only 79,999,999 bytes are free.
    if (2 * OriginalSize > freeBytes)
        return askForMoreSpace();
    pumpEvents();

    // When this fails, the called step has already shown its message, so the pass simply gives up.
    if (!DatabaseIsFree())
        return Step::Done;
    NewFileName = workName(DatabaseFileName, QStringLiteral("NEW"));
    BakFileName = workName(DatabaseFileName, QStringLiteral("BAK"));
    // Stale .NEW and .BAK files are removed from beside the database and from the work folder,
    // because the compactor fails when its destination already exists.
    if (!RemoveTempDatabases())
        return Step::Done;
    pumpEvents();

    pointer.hourglass();
    // The copy's return value is not checked; whether the backup file is present decides below.
    copyFile(DatabasePath, WorkFolder + BakFileName, attributes);
    pointer.normal();
    if (!DFInfo().File_Exist(WorkFolder + BakFileName)) {
        AppContext::instance().prompter().box(
            QStringLiteral("Failed to make a backup copy of the database.\nTry again."),
            QStringLiteral("Bad Database Backup"));
        return Step::Done;
    }
    pumpEvents();

    pointer.hourglass();
    const std::optional<DbError> error = m_compactor(DatabasePath, WorkFolder + NewFileName);
    pointer.normal();
    pumpEvents();
    // An engine error leaves the database untouched, since nothing has been copied over it yet.
    // The backup stays in the work folder.
    if (error) {
        AppContext::instance().prompter().box(QStringLiteral("ERR: ") + QString::number(error->number)
                                                  + QLatin1Char('\n') + error->description + QStringLiteral("\n\nDB:  ")
                                                  + DatabasePath + QStringLiteral("\n\nContact support personnel."),
                                              CompactingFailedTitle, Prompt::Icon::Critical);
        return Step::Done;
    }
    // No error was reported but no file was produced, so the user decides whether to try again;
    // the backup is restored either way.
    if (!DFInfo().File_Exist(WorkFolder + NewFileName))
        return reportFailedCompaction(attributes);

    pointer.hourglass();
    const bool replaced = copyFile(WorkFolder + NewFileName, DatabasePath, attributes);
    pointer.normal();
    if (!replaced) { // the database is still the one from before
        AppContext::instance().prompter().box(ReplaceFailedText, ReplaceFailedTitle);
        return Step::Done;
    }
    // A failure here leaves the temporary files and the work folder in place and skips the
    // statistics.
    if (!RemoveTempDatabases())
        return Step::Done;
    // DelTree32 may chop the slash from the string it is given, so a copy keeps WorkFolder's
    // trailing slash intact.
    QString createdFolder = WorkFolder;
    // Only a folder made at a volume root is deleted here. A folder made under the temporary
    // folder stays recorded in m_ownWorkFolder.
    if (WorkFolderCreated && DFInfo().Folder_Exist(createdFolder))
        DFInfo().DelTree32(createdFolder);
    reportStatistics();
    return Step::Done;
}

basDBCompact::Step basDBCompact::askForMoreSpace()
{
    const QStringList lines = {
        QStringLiteral("There is not enough free space on drive ") + WorkFolder + QStringLiteral(".    "),
        QString(),
        QStringLiteral("Need at least ") + BasicText::Grouped(2 * OriginalSize) + QStringLiteral(" bytes of free "),
        QStringLiteral("space to compact this database."),
        QStringLiteral("    "),
        QStringLiteral("If you elect to free up more space, then this    "),
        QStringLiteral("application will terminate while you perform    "),
        QStringLiteral("this action.    "),
        QStringLiteral("    "),
        QStringLiteral("If you want to select another drive,    "),
        QStringLiteral("click RETRY.    "),
        QStringLiteral("    "),
    };
    if (AppContext::instance().prompter().box(lines.join(QStringLiteral("\r\n")),
                                              QStringLiteral("Need More Free Space"), Prompt::Icon::Question,
                                              Prompt::Buttons::RetryCancel)
        != Prompt::Answer::Retry)
        return Step::Done;
    // SelectWorkArea's return value is not used; the next pass measures whatever WorkFolder it
    // leaves.
    SelectWorkArea();
    return WorkFolder.isEmpty() ? Step::Done : Step::Again;
}

// The database is restored from the backup before the answer is acted on, whatever the answer.
// Because && short-circuits, the clean-up runs only after a successful restore, and Again needs
// both to succeed.
basDBCompact::Step basDBCompact::reportFailedCompaction(QFile::Permissions attributes)
{
    // The engine reported no error, so the number is 0 and the description empty.
    const QString text = QStringLiteral("ERR: 0\n\n\n==> ") + DatabasePath
                         + QStringLiteral("\n\nDo you want to try this process again?  ");
    const bool again = AppContext::instance().prompter().box(text, CompactingFailedTitle, Prompt::Icon::Question,
                                                             Prompt::Buttons::YesNo)
                       == Prompt::Answer::Yes;
    const bool restored = ReplaceDatabase(attributes);
    if (!again)
        return Step::Done;
    return restored && RemoveTempDatabases() ? Step::Again : Step::Done;
}

// Example: 1,000,000 bytes before and 750,000 after free 250,000 bytes, a share of 0.25 shown as
// "25.00%". A zero original size gives 0 instead of a division by zero, and a file that grew gives
// a negative share.
void basDBCompact::reportStatistics()
{
    CompactedSize = QFileInfo(DatabasePath).size();
    const qint64 freed = OriginalSize - CompactedSize;
    const float share = freed == 0 || OriginalSize == 0 ? 0.0f : float(freed) / float(OriginalSize);
    const QString before = sizeText(OriginalSize);
    const QString after = sizeText(CompactedSize);
    const QString percentage = percentText(share);
    const QString bytes = QStringLiteral(" Bytes");
    const QString blanks = QStringLiteral("     ");
    const QString statistics = QLatin1Char('\n') + DatabasePath + QStringLiteral("\t\t\n\n")
                               + QStringLiteral("Original File Size\t\t") + before + bytes + blanks + QLatin1Char('\n')
                               + QStringLiteral("Compressed File Size\t") + after + bytes + blanks + QLatin1Char('\n')
                               + QStringLiteral("File Space Freed Up \t") + sizeText(freed) + bytes + blanks
                               + QLatin1Char('\n') + QStringLiteral("Compression Percentage\t") + percentage;
    Log::WriteLog(QStringLiteral("Original File Size  ") + before + bytes);
    Log::WriteLog(QStringLiteral("Compressed File Size ") + after + bytes);
    Log::WriteLog(QStringLiteral("Compression Percentage ") + percentage);
    // Records the time of the compaction and clears [System Messages] rows of MessageType 5. The
    // results of both statements are not checked.
    CommonDB::RunSql(QStringLiteral("update [Global Settings] set [lastcompact] = ?;"),
                     {Log::DateTimeText(AppContext::instance().clock().now())});
    CommonDB::RunSql(QStringLiteral("delete * from [System Messages] where [MessageType] = 5;"));
    AppContext::instance().prompter().box(statistics, QStringLiteral("Database Maintenance Info"),
                                          Prompt::Icon::Information);
}

// Absent files count as removed. The loop stops at the first file that exists but cannot be
// deleted, and the message then lists all four candidate names, not only the failing one. When
// DatabaseFolder equals WorkFolder each name appears twice, and the second check finds it gone.
bool basDBCompact::RemoveTempDatabases()
{
    const QStringList names = {DatabaseFolder + NewFileName, DatabaseFolder + BakFileName, WorkFolder + NewFileName,
                               WorkFolder + BakFileName};
    bool removed = true;
    for (const QString &name : names) {
        if (DFInfo().File_Exist(name) && !QFile::remove(name)) {
            removed = false;
            break;
        }
    }
    if (removed)
        return true;
    QStringList listed;
    for (const QString &name : names)
        listed.append(QLatin1Char('\t') + name);
    AppContext::instance().prompter().box(
        QStringLiteral("An error occurred while attempting to remove some temporary databases.  These are their "
                       "names:\r\n\r\n")
            + listed.join(QStringLiteral("\r\n")),
        QStringLiteral("I/O Error"));
    return false;
}

// Copies the backup back over the database. Success needs both a successful copy and the database
// file being present afterwards.
bool basDBCompact::ReplaceDatabase(QFile::Permissions attributes)
{
    MousePointer pointer;
    pointer.hourglass();
    const bool copied = copyFile(WorkFolder + BakFileName, DatabasePath, attributes);
    pointer.normal();
    if (copied && DFInfo().File_Exist(DatabasePath))
        return true;
    AppContext::instance().prompter().box(ReplaceFailedText, ReplaceFailedTitle);
    return false;
}

// Each round first deletes the folder an earlier round made, then takes the trimmed setting. An
// empty setting gets a fresh folder under the temporary folder through Create_A_Temp_File, which
// also leaves an empty .tmp file in it. A setting naming a volume root such as "/mnt/usb" gets a
// fresh subfolder there instead, marked WorkFolderCreated. True comes once the folder passes the
// write test; Cancel or RetryLimit rounds give false.
bool basDBCompact::SelectWorkArea()
{
    for (int round = 0; round < RetryLimit; ++round) {
        // A folder made for an earlier choice would be left to no one.
        removeOwnWorkFolder();
        WorkFolderCreated = false;
        WorkFolder = WorkAreaSetting.trimmed();
        if (WorkFolder.isEmpty()) {
            QString tempFile;
            QString prefix;
            DFInfo().Create_A_Temp_File(WorkFolder, tempFile, prefix);
            m_ownWorkFolder = WorkFolder;
        }
        WorkFolder = clsDFInfo::Add_Trailing_Slash(WorkFolder);
        if (isVolumeRoot(WorkFolder)) {
            WorkFolder = clsDFInfo::Add_Trailing_Slash(clsDFInfo::MakeTempFolder(WorkFolder));
            WorkFolderName = QFileInfo(clsDFInfo::Remove_Trailing_Slash(WorkFolder)).fileName();
            WorkFolderCreated = true;
            m_ownWorkFolder = WorkFolder;
        }
        if (!DFInfo().IsThisRestricted(WorkFolder))
            return true;
        if (AppContext::instance().prompter().box(
                QStringLiteral("This path is a restricted area.\r\nDo you want to select another work area?   "),
                RestrictedTitle, Prompt::Icon::Question, Prompt::Buttons::OkCancel)
            != Prompt::Answer::Ok)
            return false;
    }
    return false;
}

// Trailing slashes are added on both sides, so "/mnt/usb" and "/mnt/usb/" both match the mount
// point "/mnt/usb".
bool basDBCompact::isVolumeRoot(const QString &folder) const
{
    const std::optional<MountTable::Volume> volume = MountTable().volumeOf(folder.trimmed());
    return volume && clsDFInfo::Add_Trailing_Slash(volume->mountPoint) == clsDFInfo::Add_Trailing_Slash(folder);
}

// Stores 1 or 0 in LastCopyResult. The failure text is discarded.
bool basDBCompact::copyFile(const QString &source, const QString &target, QFile::Permissions permissions)
{
    QString failure;
    LastCopyResult = GenPurp::CopyFileOver(source, target, permissions, failure) ? 1 : 0;
    return LastCopyResult != 0;
}

// The exchange clears the member before deleting, so a second call does nothing. A fresh clsDFInfo
// is used, so this also works after StartTavrin has released m_dfInfo.
void basDBCompact::removeOwnWorkFolder()
{
    QString folder = std::exchange(m_ownWorkFolder, QString());
    if (!folder.isEmpty())
        clsDFInfo().DelTree32(folder);
}

bool basDBCompact::DatabaseIsFree()
{
    const std::optional<DbError> error = SqliteFile::OpenExclusive(DatabasePath);
    if (!error)
        return true;
    AppContext::instance().prompter().box(
        QStringLiteral("Database is currently being accessed by another application. ") + QString::number(error->number)
            + QLatin1Char(' ') + error->description,
        QStringLiteral("Cannot continue"));
    return false;
}

// The clean-up program receives WorkFolder as its only argument.
void basDBCompact::StartTavrin()
{
    m_dfInfo.reset();
    AppContext &context = AppContext::instance();
    const QString program = context.programFile(CleanUpProgram);
    if (QFileInfo(program).isFile()) {
        context.launcher().start(program, {WorkFolder}, Launcher::WindowStyle::MinimizedFocus);
        return;
    }
    Log::WriteLog(QStringLiteral("The clean-up program is missing: ") + program);
    removeOwnWorkFolder();
}
