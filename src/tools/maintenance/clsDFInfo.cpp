/*
 * Answers file, folder and volume questions on a Unix-like system: volumes come from MountTable,
 * sizes from statvfs, removability from sysfs, and labels from udev's by-label links. Several
 * queries also record 1 or 0 in LastApiResult beside their return value. The code also makes
 * uniquely named temporary folders and files, deletes folder trees, tests whether a folder can be
 * written, and runs a breadth-first file search that fills m_searchFolders and m_foundFiles up to
 * MaxFoundFiles entries. Helpers format attribute letters, file dates, volume serials and
 * shortened paths for display.
 */
#include "tools/maintenance/clsDFInfo.h"

#include "core/common/AppContext.h"
#include "core/common/BasicText.h"
#include "core/common/Prompter.h"
#include "tools/maintenance/MountTable.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <optional>

#include <sys/statvfs.h>

namespace {

// Flag bits that FileAttributes combines and Attribute_String turns back into letters.
constexpr int Directory = 16;
constexpr int ReadOnly = 1;
constexpr int Hidden = 2;
constexpr int System = 4;
constexpr int Archive = 32;

// Tries this many fresh names before a new folder counts as failed.
constexpr int UniqueNameTries = 100;

bool endsWithSeparator(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'));
}

// A folder named by the file system keeps its name as it is: "esc " is not "esc".
QString folderWithSeparator(const QString &folder)
{
    return endsWithSeparator(folder) ? folder : folder + QLatin1Char('/');
}

std::optional<struct statvfs> volumeStatus(const QString &path)
{
    struct statvfs status {};
    // statvfs returns non-zero on failure.
    if (::statvfs(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return status;
}

// A device is removable when its disk says so; a partition asks the disk it lies on.
bool isRemovable(const QString &device)
{
    // Devices outside /dev, such as tmpfs sources, count as not removable.
    if (!device.startsWith(QLatin1String("/dev/")))
        return false;
    // Resolving links turns a name such as a by-uuid link into the real node name, for example
    // "sda1".
    const QString name = QFileInfo(QFileInfo(device).canonicalFilePath()).fileName();
    const QString block = QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
    if (name.isEmpty() || block.isEmpty())
        return false;
    // The first readable flag file decides, and "1" means removable.
    for (const QString &flag : {block + QStringLiteral("/removable"), block + QStringLiteral("/../removable")}) {
        QFile file(flag);
        if (file.open(QIODevice::ReadOnly))
            return file.readAll().trimmed() == "1";
    }
    return false;
}

// The label udev lists for the device; its names write unusual characters as "\xHH".
QString volumeLabel(const QString &device)
{
    const QString target = QFileInfo(device).canonicalFilePath();
    if (target.isEmpty())
        return {};
    const QDir labels(QStringLiteral("/dev/disk/by-label"));
    for (const QFileInfo &link : labels.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (link.canonicalFilePath() != target)
            continue;
        QString label = link.fileName();
        // Example: "My\x20Disk" becomes "My Disk". Each round replaces the first escape found,
        // until none remains.
        static const QRegularExpression escape(QStringLiteral("\\\\x([0-9a-fA-F]{2})"));
        QRegularExpressionMatch match;
        while ((match = escape.match(label)).hasMatch())
            label.replace(match.capturedStart(), match.capturedLength(), QChar(match.captured(1).toInt(nullptr, 16)));
        return label;
    }
    return {};
}

// Deletes what `folder` holds, then the folder. Sub-folders are entered only when they are real folders.
bool deleteTree(const QString &folder)
{
    // Owner read, write and enter rights are granted first, so a locked folder can still be listed
    // and emptied.
    QFile::setPermissions(folder, QFile::permissions(folder) | QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QStringList entries;
    QDirIterator listing(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (listing.hasNext()) {
        // Everything is listed before anything is deleted, so the iterator never walks a folder
        // that is changing under it.
        entries.append(listing.next());
        QCoreApplication::processEvents();
    }
    for (const QString &path : std::as_const(entries)) {
        const QFileInfo entry(path);
        // A link to a folder is removed as a link, and its target is left alone. The first failure
        // stops the deletion, leaving the remaining entries.
        const bool removed = entry.isDir() && !entry.isSymLink() ? deleteTree(path) : QFile::remove(path);
        if (!removed)
            return false;
    }
    return QDir().rmdir(folder);
}

} // namespace

// Returns the new folder without a trailing slash, such as "/tmp/_QWERTYU". mkdir fails on an
// existing name, which makes the loop try another.
QString clsDFInfo::MakeTempFolder(const QString &parent)
{
    QString folder;
    for (int attempt = 0; attempt < UniqueNameTries; ++attempt) {
        folder = Add_Trailing_Slash(parent) + Create_Temp_Name(8);
        if (QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            break;
    }
    return folder;
}

// Gives "_" followed by random capital letters, min(length, 8) characters in all: 3 gives
// something like "_KQ", and 20 still gives 8 characters.
QString clsDFInfo::Create_Temp_Name(int length)
{
    if (length < 1)
        return {};
    QString name = QStringLiteral("_");
    for (int i = 1; i < std::min(length, 8); ++i)
        name += QChar(u'A' + QRandomGenerator::global()->bounded(26));
    return name;
}

bool clsDFInfo::Get_Disk_Space(const QString &drive, qint64 &totalBytes, qint64 &freeBytes, qint64 &usedBytes)
{
    totalBytes = freeBytes = usedBytes = 0;
    if (drive.trimmed().isEmpty())
        return false;
    const std::optional<struct statvfs> status = volumeStatus(drive.trimmed());
    LastApiResult = status ? 1 : 0;
    if (!status)
        return false;
    totalBytes = qint64(status->f_blocks) * qint64(status->f_frsize);
    // f_bavail counts only blocks an unprivileged user may take, so reserved blocks fall into the
    // used figure.
    freeBytes = qint64(status->f_bavail) * qint64(status->f_frsize);
    usedBytes = totalBytes - freeBytes;
    return true;
}

// Rewrites drive to its mount point, for example "/home/u/x.db" becomes "/home". A blank drive
// gives DriveUnknown, and an unknown volume gives DriveNoRoot.
int clsDFInfo::Type_Of_Drive(QString &drive)
{
    if (drive.trimmed().isEmpty())
        return DriveUnknown;
    const std::optional<MountTable::Volume> volume = MountTable().volumeOf(drive.trimmed());
    LastApiResult = volume ? 1 : 0;
    if (!volume)
        return DriveNoRoot;
    drive = volume->mountPoint;
    return DriveTypeOf(volume->fileSystem, isRemovable(volume->device));
}

// Remote file systems are checked first, then optical, then memory-backed; anything else is fixed
// or removable according to the flag.
clsDFInfo::DriveType clsDFInfo::DriveTypeOf(const QString &fileSystem, bool removable)
{
    static const QStringList remote = {
        QStringLiteral("nfs"),  QStringLiteral("nfs4"),      QStringLiteral("cifs"),       QStringLiteral("smb3"),
        QStringLiteral("smbfs"), QStringLiteral("sshfs"),    QStringLiteral("fuse.sshfs"), QStringLiteral("9p"),
        QStringLiteral("afs"),  QStringLiteral("ceph"),      QStringLiteral("glusterfs"),  QStringLiteral("davfs"),
        QStringLiteral("fuse.davfs2")};
    if (remote.contains(fileSystem))
        return DriveRemote;
    if (fileSystem == QLatin1String("iso9660") || fileSystem == QLatin1String("udf"))
        return DriveCdRom;
    if (fileSystem == QLatin1String("tmpfs") || fileSystem == QLatin1String("ramfs"))
        return DriveRamDisk;
    return removable ? DriveRemovable : DriveFixed;
}

bool clsDFInfo::File_Exist(const QString &fileName)
{
    LastApiResult = 0;
    if (fileName.trimmed().isEmpty() || !Drive_Exist(fileName))
        return false;
    QString drive = fileName;
    const int type = Type_Of_Drive(drive);
    // Types outside the DriveNoRoot to DriveRamDisk range end the check with false.
    if (type < DriveNoRoot || type > DriveRamDisk)
        return false;
    const qsizetype lastSlash = fileName.lastIndexOf(QLatin1Char('/'));
    // A file directly under "/" has its slash at 0 and skips the folder check.
    if (lastSlash > 0) {
        QString folder = fileName.left(lastSlash);
        if (!Folder_Exist(folder))
            return false;
    }
    // A name ending in a separator names a folder, so it is never a file here.
    if (endsWithSeparator(fileName))
        return false;
    const QFileInfo entry(fileName);
    // A dangling symbolic link still counts as existing.
    LastApiResult = entry.exists() || entry.isSymLink() ? 1 : 0;
    return LastApiResult != 0;
}

// Each mount point appears once, each followed by a NUL character, for example "/", NUL, "/home",
// NUL. Remove_Nulls cuts such text at its first NUL.
QString clsDFInfo::Available_Drives() const
{
    QString drives;
    QStringList seen;
    const MountTable mounts;
    for (const MountTable::Volume &volume : mounts.volumes()) {
        if (seen.contains(volume.mountPoint))
            continue;
        seen.append(volume.mountPoint);
        drives += volume.mountPoint + QChar(0);
    }
    return drives;
}

// A folder that is not a directory is dropped in favour of a fresh one under the temporary folder.
// Names are folder + prefix + 6 letters + ".tmp"; the prefix "_AB" gives something like
// "_ABQWERTY.tmp". NewOnly makes opening an existing name fail, so the loop moves on to another
// name. The file is left empty.
QString clsDFInfo::Create_A_Temp_File(QString &folder, QString &tempFile, QString &prefix)
{
    if (!folder.trimmed().isEmpty()) {
        folder = Add_Trailing_Slash(folder);
        if (!QFileInfo(folder).isDir())
            folder.clear();
    }
    if (folder.isEmpty())
        folder = Add_Trailing_Slash(MakeTempFolder(QDir::tempPath()));
    if (prefix.trimmed().isEmpty())
        prefix = Create_Temp_Name(3);
    // Not QTemporaryFile: its random part would take in the X's that a prefix ends with.
    tempFile.clear();
    for (int attempt = 0; attempt < UniqueNameTries && tempFile.isEmpty(); ++attempt) {
        const QString name = folder + prefix + Create_Temp_Name(7).mid(1) + QStringLiteral(".tmp");
        if (QFile(name).open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
            tempFile = name;
    }
    LastApiResult = tempFile.isEmpty() ? 0 : 1;
    return tempFile;
}

// Chops one trailing separator in the caller's string, but leaves "/" alone. LastApiResult reports
// any entry, while the return value needs a directory: for a plain file LastApiResult is 1 and the
// result is false.
bool clsDFInfo::Folder_Exist(QString &folder)
{
    if (folder.size() > 1 && endsWithSeparator(folder))
        folder.chop(1);
    const QFileInfo entry(folder);
    LastApiResult = entry.exists() ? 1 : 0;
    return entry.isDir();
}

// Removes only one trailing separator.
QString clsDFInfo::Remove_Trailing_Slash(const QString &path)
{
    QString trimmed = path.trimmed();
    if (endsWithSeparator(trimmed))
        trimmed.chop(1);
    return trimmed;
}

// Resets the previous results. A blank start asks first, with No as the default button, and a Yes
// searches from "/".
void clsDFInfo::Do_Pattern_Search(QString &startPath, const QString &pattern)
{
    m_searchFolders.clear();
    m_foundFiles.clear();
    m_folderIndex = -1;
    if (startPath.trimmed().isEmpty()) {
        MessageRequest question{QStringLiteral("Need fully qualified path else the root of drive / "
                                               "will become the starting point.  Do you want to continue?"),
                                QStringLiteral("Path Missing"), Prompt::Icon::Critical, Prompt::Buttons::YesNo};
        question.defaultButton = Prompt::Answer::No;
        if (AppContext::instance().prompter().message(question) != Prompt::Answer::Yes)
            return;
        startPath = QStringLiteral("/");
    }
    Search_Folders(Add_Trailing_Slash(startPath), pattern);
}

// The list grows while it is walked, so the index loop picks up folders that later searches
// append. This makes the search breadth-first, and m_folderIndex shows how far it has got.
bool clsDFInfo::Search_Folders(const QString &startPath, const QString &pattern)
{
    if (!Search_One_Folder(startPath, pattern))
        return false;
    for (m_folderIndex = 0; m_folderIndex < m_searchFolders.size(); ++m_folderIndex) {
        if (!Search_One_Folder(m_searchFolders.at(m_folderIndex), pattern))
            return false;
    }
    return true;
}

bool clsDFInfo::Search_One_Folder(const QString &folder, const QString &pattern)
{
    const QString searched = folderWithSeparator(folder);
    // "*.*" means every name. A pattern without wildcards matches as a substring, so "log" becomes
    // "*log*".
    QString filter = pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern;
    if (!filter.contains(QLatin1Char('*')) && !filter.contains(QLatin1Char('?')))
        filter = QLatin1Char('*') + filter + QLatin1Char('*');
    const QDir dir(searched);
    const QDir::Filters everything = QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const QFileInfo &entry : dir.entryInfoList({filter}, QDir::AllEntries | everything, QDir::Name)) {
        if (entry.isDir())
            continue;
        if (!Add_Found_File(entry)) {
            AppContext::instance().prompter().message(
                {QStringLiteral("File count has exceeded ") + BasicText::Grouped(MaxFoundFiles)
                     + QStringLiteral("\r\nCannot continue."),
                 QStringLiteral("Too many files"), Prompt::Icon::None, Prompt::Buttons::Ok});
            return false;
        }
    }
    // Linked folders are not queued, so link loops are never followed.
    for (const QFileInfo &entry : dir.entryInfoList(QDir::Dirs | QDir::NoSymLinks | everything, QDir::Name))
        m_searchFolders.append(searched + entry.fileName());
    return true;
}

// Refuses the entry that would pass MaxFoundFiles. The file name is stored in lower case, while
// the folder keeps its case.
bool clsDFInfo::Add_Found_File(const QFileInfo &entry)
{
    if (m_foundFiles.size() >= MaxFoundFiles)
        return false;
    const QString path = entry.absoluteFilePath().toLower();
    const qsizetype lastSlash = path.lastIndexOf(QLatin1Char('/'));
    m_foundFiles.append({path.mid(lastSlash + 1), entry.absolutePath() + QLatin1Char('/'), entry.size(),
                         Attribute_String(FileAttributes(entry)),
                         File_Date_String(entry.fileTime(QFileDevice::FileBirthTime)),
                         File_Date_String(entry.fileTime(QFileDevice::FileAccessTime)),
                         File_Date_String(entry.fileTime(QFileDevice::FileModificationTime))});
    return true;
}

bool clsDFInfo::Drive_Exist(const QString &path) const
{
    return MountTable().volumeOf(path.trimmed()).has_value();
}

QString clsDFInfo::Add_Trailing_Slash(const QString &path)
{
    return folderWithSeparator(path.trimmed());
}

// Only the combinations listed in named become letters; any other value gives an empty string.
// Letters come in the order D, R, H, S, A, so ReadOnly | Archive gives "RA".
QString clsDFInfo::Attribute_String(int attributes)
{
    static const QList<int> named = {1,  2,  3,  4,  5,  6,  7,  16, 17, 18, 19, 20, 23,
                                     32, 33, 34, 35, 36, 48, 49, 50, 51, 52, 53, 54, 55};
    if (!named.contains(attributes))
        return {};
    QString letters;
    const std::pair<int, QChar> order[] = {{Directory, u'D'}, {ReadOnly, u'R'}, {Hidden, u'H'}, {System, u'S'},
                                           {Archive, u'A'}};
    for (const auto &[bit, letter] : order) {
        if (attributes & bit)
            letters += letter;
    }
    return letters;
}

// A directory gets Directory, a regular file gets Archive, and anything else (a device, a socket,
// a dangling link) gets System. A file without owner write gets ReadOnly, and a leading dot gets
// Hidden.
int clsDFInfo::FileAttributes(const QFileInfo &entry)
{
    int attributes = 0;
    if (entry.isDir())
        attributes |= Directory;
    else if (entry.isFile())
        attributes |= Archive;
    else
        attributes |= System;
    if (!(entry.permissions() & QFile::WriteOwner))
        attributes |= ReadOnly;
    if (entry.fileName().startsWith(QLatin1Char('.')))
        attributes |= Hidden;
    return attributes;
}

// Rewrites drive to the mount point with a trailing slash. LastApiResult becomes 1 only once
// statvfs succeeds. A missing label is shown as "No_Label".
bool clsDFInfo::Get_Volume_Info(QString &drive, QString &volumeName, QString &fileSystem, QString &serialText)
{
    const std::optional<MountTable::Volume> volume = MountTable().volumeOf(drive.trimmed());
    LastApiResult = 0;
    if (!volume)
        return false;
    drive = Add_Trailing_Slash(volume->mountPoint);
    const std::optional<struct statvfs> status = volumeStatus(volume->mountPoint);
    if (!status)
        return false;
    LastApiResult = 1;
    volumeName = volumeLabel(volume->device);
    if (volumeName.trimmed().isEmpty())
        volumeName = QStringLiteral("No_Label");
    fileSystem = volume->fileSystem;
    // The cast keeps the low 32 bits of the file system id. 0x1234ABCD gives "1234-ABCD". The low
    // word goes back through quint16 so Hex_Pad sees 0xABCD and not a negative number.
    const auto serial = quint32(status->f_fsid);
    serialText = (Hex_Pad(HiWord(serial), 4) + QLatin1Char('-') + Hex_Pad(quint16(LoWord(serial)), 4)).toUpper();
    return true;
}

QString clsDFInfo::Remove_Nulls(const QString &text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

// Refuses a blank path, a link, a non-folder, and the file system root. Chopping the separator
// turns "/" into "", which the blank check then catches.
bool clsDFInfo::DelTree32(QString &folder)
{
    if (endsWithSeparator(folder))
        folder.chop(1);
    const QFileInfo top(folder);
    if (folder.trimmed().isEmpty() || top.isSymLink() || !top.isDir() || top.canonicalFilePath() == QLatin1String("/"))
        return false;
    return deleteTree(folder);
}

QString clsDFInfo::BrowseForFolder(const QString &title)
{
    const std::optional<QString> chosen = AppContext::instance().prompter().chooseFolder(title);
    return chosen ? Remove_Nulls(*chosen) : QString();
}

// A folder counts as restricted unless a probe file can be created, written with 3 bytes, and
// deleted again. A blank folder counts as restricted. Auto-removal is off so that the deletion is
// done and checked here.
bool clsDFInfo::IsThisRestricted(const QString &folder)
{
    if (folder.trimmed().isEmpty())
        return true;
    QTemporaryFile probe(Add_Trailing_Slash(folder) + QStringLiteral("_TestXXXXXX.$$$"));
    probe.setAutoRemove(false);
    if (!probe.open())
        return true;
    const bool written = probe.write("x\r\n") == 3 && probe.flush();
    probe.close();
    const bool removed = QFile::remove(probe.fileName());
    return !written || !removed;
}

// Example with maxLength 20: "/home/user/projects/app/data/file.db" (36 characters) keeps the head
// "/home/". Cuts at the slash found from position 6 of the tail give "/projects/...", then
// "/app/...", then "/file.db" (8, within 11). The result is "/home/.../file.db", 17 characters.
QString clsDFInfo::Shrink_2_Fit(const QString &path, int maxLength)
{
    const QString trimmed = path.trimmed();
    if (trimmed.size() <= maxLength)
        return trimmed;
    // The head keeps everything up to the first "/" from the third character on.
    const qsizetype headLength = trimmed.indexOf(QLatin1Char('/'), 2) + 1;
    QString tail = trimmed;
    while (tail.size() > maxLength - headLength - 3) {
        const qsizetype cut = tail.indexOf(QLatin1Char('/'), headLength);
        if (cut <= 0)
            break; // nothing left to cut, or a cut that would not shorten the tail
        tail = tail.mid(cut);
    }
    const QString shrunk = trimmed.left(headLength) + QStringLiteral("...") + tail;
    // Where the cuts save less than the dots take, the path is shown whole.
    return shrunk.size() < trimmed.size() ? shrunk : trimmed;
}

quint16 clsDFInfo::HiWord(quint32 value)
{
    return quint16(value >> 16);
}

qint16 clsDFInfo::LoWord(quint32 value)
{
    return qint16(quint16(value & 0xFFFFu));
}

// Digits are lower case, and callers uppercase them. The width pads but never cuts: 0x12345 with
// width 4 gives "12345".
QString clsDFInfo::Hex_Pad(quint32 value, int width)
{
    return QString::number(value, 16).rightJustified(width, QLatin1Char('0'));
}

// Times are shown in UTC. A time that is invalid or before 1980 gives "<Unknown>". The C locale
// keeps the month abbreviations in English, and the time part is lower-cased, as in "h:mm pm".
QString clsDFInfo::File_Date_String(const QDateTime &fileTime)
{
    if (!fileTime.isValid())
        return QStringLiteral("<Unknown>");
    const QDateTime moment = fileTime.toUTC();
    if (moment.date().year() < 1980)
        return QStringLiteral("<Unknown>");
    const QLocale c = QLocale::c();
    return c.toString(moment.date(), QStringLiteral("dd-MMM-yyyy")) + QLatin1Char(' ')
           + c.toString(moment.time(), QStringLiteral("h:mm AP")).toLower();
}
