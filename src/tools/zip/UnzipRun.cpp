/*
 * Carries out one unpack request on an archive that libzip opens read-only: it lists the members,
 * tests them by reading without writing, or unpacks them. Unpacking runs in phases whose order
 * matters. plan decides where each member lands and whether it is wanted, and enoughSpace checks
 * the total. stage writes every wanted file into a temporary folder inside the target, and only
 * then does place rename the files into position. open, readAll and copy share the remembered
 * password, and warn marks the run so that an otherwise clean result becomes Warning.
 */
#include "tools/zip/UnzipRun.h"

#include "tools/zip/EntryPath.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <filesystem>
#include <sys/stat.h>

namespace {

using namespace CodeModule;

// Leaves room for 255 password bytes plus the closing zero that UzpPassword requires.
constexpr int PasswordBufferSize = 256;
// This is the number of rounds per open and per read; each round may ask for the password again.
constexpr int PasswordTries = 3;

QString withSlashes(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Trailing slashes are removed but a lone "/" stays, so "C:\out\" becomes "C:/out".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

std::time_t modifiedTime(const QFileInfo &file)
{
    // The result is in whole seconds since the epoch, the same unit as libzip's mtime, which
    // wanted compares it with.
    return static_cast<std::time_t>(file.lastModified().toSecsSinceEpoch());
}

} // namespace

UnzipRun::UnzipRun(const QString &zipFileName, const QString &extractDir, const UnzipOptions &options)
    : m_zipFileName(zipFileName), m_extractDir(extractDir), m_options(options)
{
}

long UnzipRun::run()
{
    int code = ZIP_ER_OK;
    // The archive is opened read-only, so it is never changed, and its owner discards it rather
    // than closing it.
    m_archive.reset(zip_open(QFile::encodeName(m_zipFileName).constData(), ZIP_RDONLY, &code));
    if (!m_archive) {
        print(QStringLiteral("error: cannot open zipfile [ %1 ]: %2").arg(m_zipFileName, LibZip::errorText(code)));
        return UnzipResult::NoArchive;
    }
    detail(QStringLiteral("Archive:  ") + m_zipFileName);
    if (m_options.DisplayComment) {
        int length = 0;
        if (const char *comment = zip_get_archive_comment(m_archive.get(), &length, 0); comment && length > 0)
            print(QString::fromUtf8(comment, length));
    }
    // Listing takes precedence over testing, and both return before any folder is made or any file
    // is written.
    if (m_options.ExtractList)
        return listMembers();
    if (m_options.TestZip)
        return testMembers();
    return unpack();
}

UnzipRun::Member UnzipRun::describe(zip_uint64_t index) const
{
    Member member;
    member.index = index;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_archive.get(), index, 0, &stat) == 0) {
        member.name = QString::fromUtf8(stat.name);
        member.encrypted = (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE;
        member.modified = stat.mtime;
        member.size = static_cast<qint64>(stat.size);
    }
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(m_archive.get(), index, 0, &system, &attributes) == 0
        && system == ZIP_OPSYS_UNIX) {
        // For entries made on Unix, the upper 16 bits hold the file mode. A link gets 0, which
        // planMember reads as skip. Any other mode keeps only its 0755 bits and always gets owner
        // read and write, so 0100444 becomes 0644 and setuid bits are dropped.
        const quint32 mode = attributes >> 16;
        if (S_ISLNK(mode))
            member.permissions = 0; // marks a link
        else if (mode != 0)
            member.permissions = (mode & 0755) | 0600;
    }
    return member;
}

long UnzipRun::listMembers()
{
    const zip_int64_t count = zip_get_num_entries(m_archive.get(), 0);
    print(QStringLiteral("  Length      Name"));
    for (zip_int64_t index = 0; index < count; ++index) {
        const Member member = describe(static_cast<zip_uint64_t>(index));
        print(QStringLiteral("%1  %2").arg(member.size, 8).arg(member.name));
    }
    return UnzipResult::Ok;
}

long UnzipRun::testMembers()
{
    long result = UnzipResult::Ok;
    const zip_int64_t count = zip_get_num_entries(m_archive.get(), 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        const Member member = describe(static_cast<zip_uint64_t>(index));
        // Names ending in "/" are folder entries and have no data to check.
        if (member.name.endsWith(QLatin1Char('/')))
            continue;
        // A null file makes readAll read only, so the checksum and the size are still verified.
        const Read read = readAll(member, nullptr);
        if (read == Read::Failed)
            result = UnzipResult::Error;
        else if (read == Read::Whole)
            detail(QStringLiteral("    testing: %1   OK").arg(member.name));
    }
    if (result == UnzipResult::Ok)
        print(QStringLiteral("No errors detected in compressed data of %1.").arg(m_zipFileName));
    // A failure outranks warnings; members left out, with no failure, give Warning.
    return result != UnzipResult::Ok ? result : (m_warned ? UnzipResult::Warning : UnzipResult::Ok);
}

long UnzipRun::unpack()
{
    // An empty folder means the current folder. The path is made first so that the space check and
    // the staging folder have somewhere to look.
    const QString target = m_extractDir.isEmpty() ? QDir::currentPath() : withSlashes(m_extractDir);
    if (!QDir().mkpath(target)) {
        print(QStringLiteral("error: cannot make the folder %1").arg(target));
        return UnzipResult::Error;
    }
    if (!plan(target))
        return m_cancelled ? UnzipResult::Cancelled : UnzipResult::Error;
    if (!enoughSpace(target))
        return UnzipResult::DiskFull;

    // The staging folder lives inside the target so the final renames stay on one file system;
    // QTemporaryDir deletes it, with whatever is left in it, when unpack returns.
    QTemporaryDir staging(target + QStringLiteral("/.unzip-XXXXXX"));
    if (!staging.isValid()) {
        print(QStringLiteral("error: cannot write into %1: %2").arg(target, staging.errorString()));
        return UnzipResult::Error;
    }
    for (const Member &member : std::as_const(m_members)) {
        // Folder entries have no data to stage. A failure returns before place, so nothing has
        // been put into the target.
        if (!member.folder && !stage(member, staging.path()))
            return UnzipResult::Error;
    }
    // This is checked after staging, because only reading every member shows whether one was left
    // out.
    if (m_warned && m_options.AllOrNothing) {
        print(QStringLiteral("error: %1 did not come out whole; nothing was placed").arg(m_zipFileName));
        return UnzipResult::Error;
    }
    if (!place(target, staging.path()))
        return UnzipResult::Error;
    return m_warned ? UnzipResult::Warning : UnzipResult::Ok;
}

bool UnzipRun::plan(const QString &target)
{
    // Planning stops at the first member that returns false, which happens only on cancellation.
    const zip_int64_t count = zip_get_num_entries(m_archive.get(), 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        if (!planMember(static_cast<zip_uint64_t>(index), target))
            return false;
    }
    return true;
}

bool UnzipRun::planMember(zip_uint64_t index, const QString &target)
{
    Member member = describe(index);
    // A non-zero answer from the service callback stops the whole run before anything is written.
    if (UzpService(member.name, member.size) != 0) {
        print(QStringLiteral("error: unpacking stopped at %1").arg(member.name));
        m_cancelled = true;
        return false;
    }
    UzpMessage(member.name, member.size);

    const EntryPath::Placement placement =
        EntryPath::place(member.name, m_options.HonorDirectories != 0, m_options.SpaceToUnderScore != 0);
    switch (placement.kind) {
    case EntryPath::Placement::Kind::Skip:
        return true;
    case EntryPath::Placement::Kind::Refused:
        warn(QStringLiteral("warning: %1: the name leads outside the folder; skipped").arg(member.name));
        return true;
    case EntryPath::Placement::Kind::Folder:
    case EntryPath::Placement::Kind::File:
        break;
    }
    // The link check comes after the name check, so a refused name is reported as refused even
    // when it is a link.
    if (member.permissions == 0) {
        warn(QStringLiteral("warning: %1: a link is not unpacked; skipped").arg(member.name));
        return true;
    }
    member.relativePath = placement.relativePath;
    member.folder = placement.kind == EntryPath::Placement::Kind::Folder;
    // Folders are checked too, so neither a file nor a folder is ever made through a linked
    // folder.
    if (leadsThroughLink(target, member.relativePath)) {
        warn(QStringLiteral("warning: %1: a link or file stands in the way; skipped").arg(member.relativePath));
        return true;
    }
    if (member.folder) {
        m_members.append(member);
        return true;
    }
    const QString path = target + QLatin1Char('/') + member.relativePath;
    if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink()) {
        warn(QStringLiteral("warning: %1: a folder stands in the way; skipped").arg(member.relativePath));
        return true;
    }
    if (!wanted(member, path))
        return true;
    // A later member with the same path replaces the earlier one in its slot, so "x/a.txt" and
    // "x\a.txt" give one file that holds the later data.
    if (const auto earlier = m_planned.constFind(member.relativePath); earlier != m_planned.cend()) {
        m_members[*earlier] = member;
        return true;
    }
    m_planned.insert(member.relativePath, m_members.size());
    m_members.append(member);
    return true;
}

// The overwrite options and the date rules decide whether a member replaces what is already there.
bool UnzipRun::wanted(const Member &member, const QString &path)
{
    const QFileInfo existing(path);
    // A dangling link, or an earlier member with the same path, also counts as in place.
    const bool inPlace = existing.exists() || existing.isSymLink() || m_planned.contains(member.relativePath);
    // A missing file counts as older than any member. A member dated 900 against a file dated 1000
    // is not newer, so either date option skips it.
    const bool newer = !existing.exists() || member.modified > modifiedTime(existing);
    // Freshen replaces only what is already there, and only with something newer.
    if (m_options.ExtractNewer && !(inPlace && newer))
        return false;
    if (m_options.ExtractOnlyNewer && !newer)
        return false;
    // New files, and any file when OverWriteFiles is set, are taken without a question.
    if (!inPlace || m_options.OverWriteFiles)
        return true;
    if (m_replaceNone || !m_options.PromptOverwrite)
        return false;
    switch (UzpReplace(path)) {
    case Replace::Yes:
        return true;
    case Replace::None:
        m_replaceNone = true;
        return false;
    default:
        return false;
    }
}

// True when a folder on the way to `relativePath` is a link or no folder.
bool UnzipRun::leadsThroughLink(const QString &target, const QString &relativePath) const
{
    QString path = target;
    const QStringList segments = relativePath.split(QLatin1Char('/'));
    // The last segment is the member itself, so only its parents are checked; for "a/b/c.txt"
    // these are target/a and target/a/b.
    for (qsizetype i = 0; i + 1 < segments.size(); ++i) {
        path += QLatin1Char('/') + segments.at(i);
        const QFileInfo folder(path);
        if (folder.isSymLink() || (folder.exists() && !folder.isDir()))
            return true;
    }
    return false;
}

bool UnzipRun::enoughSpace(const QString &target)
{
    qint64 needed = 0;
    for (const Member &member : std::as_const(m_members))
        needed += member.size;
    const qint64 available = QStorageInfo(target).bytesAvailable();
    // A negative figure means the free space is unknown, and the run goes on.
    if (available < 0 || needed <= available)
        return true;
    print(QStringLiteral("error: not enough free space in %1: %2 bytes needed, %3 available")
              .arg(target)
              .arg(needed)
              .arg(available));
    return false;
}

bool UnzipRun::stage(const Member &member, const QString &staging)
{
    const QString path = staging + QLatin1Char('/') + member.relativePath;
    if (!QDir().mkpath(QFileInfo(path).path())) {
        print(QStringLiteral("error: cannot make the folder for %1").arg(member.relativePath));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        print(QStringLiteral("error: %1: %2").arg(member.relativePath, file.errorString()));
        return false;
    }
    const Read read = readAll(member, &file);
    if (read == Read::LeftOut) {
        file.remove(); // no password for it; the other members go on
        return true;
    }
    if (read == Read::Failed)
        return false;
    if (!file.flush()) {
        print(QStringLiteral("error: %1: %2").arg(member.relativePath, file.errorString()));
        return false;
    }
    file.setFileTime(QDateTime::fromSecsSinceEpoch(member.modified), QFileDevice::FileModificationTime);
    file.close();
    std::error_code ignored;
    std::filesystem::permissions(QFile::encodeName(path).toStdString(),
                                 static_cast<std::filesystem::perms>(member.permissions),
                                 std::filesystem::perm_options::replace, ignored);
    detail(QStringLiteral("  inflating: ") + member.relativePath);
    return true;
}

// Folders first, then every staged file renamed over its place: a file in use is replaced, not written.
bool UnzipRun::place(const QString &target, const QString &staging)
{
    for (const Member &member : std::as_const(m_members)) {
        // A file at the top level has the parent ".", which needs no folder.
        const QString relativeFolder = member.folder ? member.relativePath : QFileInfo(member.relativePath).path();
        if (relativeFolder != QLatin1String(".") && !QDir(target).mkpath(relativeFolder)) {
            print(QStringLiteral("error: cannot make the folder %1").arg(relativeFolder));
            return false;
        }
        if (member.folder) {
            detail(QStringLiteral("   creating: %1/").arg(member.relativePath));
            continue;
        }
        const QString staged = staging + QLatin1Char('/') + member.relativePath;
        if (!QFile::exists(staged))
            continue; // left out while staging
        std::error_code error;
        // The rename replaces an existing file in one step. A failure stops placing the rest, and
        // files already renamed stay where they are.
        std::filesystem::rename(QFile::encodeName(staged).toStdString(),
                                QFile::encodeName(target + QLatin1Char('/') + member.relativePath).toStdString(), error);
        if (error) {
            print(QStringLiteral("error: %1: %2").arg(member.relativePath, QString::fromStdString(error.message())));
            return false;
        }
    }
    return true;
}

LibZip::File UnzipRun::open(const Member &member, bool &leftOut)
{
    leftOut = false;
    // An unencrypted member gets a single attempt, and its failure is an error, never a left-out
    // member.
    if (!member.encrypted) {
        LibZip::File file(zip_fopen_index(m_archive.get(), member.index, 0));
        if (!file) {
            print(QStringLiteral("error: %1: %2").arg(member.name, LibZip::errorText(zip_get_error(m_archive.get()))));
        }
        return file;
    }
    for (int attempt = 0; attempt < PasswordTries; ++attempt) {
        // The password stays in m_password across members, so one typed password serves every
        // member it opens.
        if (!m_password.isEmpty()) {
            if (LibZip::File file{zip_fopen_index_encrypted(m_archive.get(), member.index, 0, m_password.constData())})
                return file;
            // Only a wrong password leads to asking again; any other error fails without setting
            // leftOut.
            if (zip_error_code_zip(zip_get_error(m_archive.get())) != ZIP_ER_WRONGPASSWD) {
                print(QStringLiteral("error: %1: %2").arg(member.name, LibZip::errorText(zip_get_error(m_archive.get()))));
                return nullptr;
            }
            m_password.clear();
        }
        // Once the password has been refused in this run, the member is left out without a box.
        if (shared().PasswordRefused)
            break;
        QByteArray buffer(PasswordBufferSize, '\0');
        if (UzpPassword(buffer, member.name) != 0)
            break;
        m_password = buffer.left(buffer.indexOf('\0'));
    }
    // This is reached when the rounds run out or the box is refused, and the member is left out
    // rather than failed.
    leftOut = true;
    warn(QStringLiteral("skipping: %1  incorrect password or none given").arg(member.name));
    return nullptr;
}

// Copies the member in pieces into `file` (none: the member is only checked). A wrong password can pass
// the archive's one-byte check and only fail the checksum or the size: then the password is asked again and
// the file starts over.
UnzipRun::Read UnzipRun::readAll(const Member &member, QFile *file)
{
    for (int attempt = 0; attempt < PasswordTries; ++attempt) {
        bool leftOut = false;
        const LibZip::File entry = open(member, leftOut);
        if (!entry)
            return leftOut ? Read::LeftOut : Read::Failed;
        // The output is emptied before each round, so a retry never keeps data read with a wrong
        // password.
        if (file && !(file->seek(0) && file->resize(0))) {
            print(QStringLiteral("error: %1: %2").arg(member.relativePath, file->errorString()));
            return Read::Failed;
        }
        QString damage;
        const Read read = copy(member, entry.get(), file, damage);
        if (read != Read::Damaged)
            return read;
        // Damage in an unencrypted member is final; in an encrypted one it is taken as a wrong
        // password.
        if (!member.encrypted) {
            print(QStringLiteral("error: %1: %2").arg(member.name, damage));
            return Read::Failed;
        }
        // Clearing the password makes the next open ask for it again.
        m_password.clear();
    }
    print(QStringLiteral("error: %1: incorrect password").arg(member.name));
    return Read::Failed;
}

// The data must come to exactly the declared size and pass the checksum, which libzip checks at the end of
// the data; what runs past the declared size is never written.
UnzipRun::Read UnzipRun::copy(const Member &member, zip_file_t *entry, QFile *file, QString &damage)
{
    std::array<char, 64 * 1024> buffer{};
    // For a 100000-byte member and the 65536-byte buffer, reads of 65536 and 34464 bytes bring
    // left to 0, then a one-byte read that returns 0 gives Whole.
    qint64 left = member.size;
    for (;;) {
        // Past the declared size one byte more is asked for: it shows data that runs on, or the end.
        const qint64 wanted = left > 0 ? std::min<qint64>(left, buffer.size()) : 1;
        const zip_int64_t read = zip_fread(entry, buffer.data(), static_cast<zip_uint64_t>(wanted));
        if (read < 0) {
            zip_error_t *error = zip_file_get_error(entry);
            // libzip reports a checksum mismatch as a failed read with ZIP_ER_CRC; only that error
            // counts as damage, which readAll may retry.
            if (zip_error_code_zip(error) == ZIP_ER_CRC) {
                damage = LibZip::errorText(error);
                return Read::Damaged;
            }
            print(QStringLiteral("error: %1: %2").arg(member.name, LibZip::errorText(error)));
            return Read::Failed;
        }
        if (read == 0 && left > 0) {
            damage = QStringLiteral("%1 bytes fewer than the %2 declared").arg(left).arg(member.size);
            return Read::Damaged;
        }
        if (read == 0)
            return Read::Whole;
        if (left == 0) {
            damage = QStringLiteral("more data than the %1 bytes declared").arg(member.size);
            return Read::Damaged;
        }
        left -= read;
        if (file && file->write(buffer.data(), read) != read) {
            print(QStringLiteral("error: %1: %2").arg(member.relativePath, file->errorString()));
            return Read::Failed;
        }
    }
}

void UnzipRun::print(const QString &line) const
{
    // Each line gets a closing newline and joins the shared buffer through UzpPrint.
    UzpPrint(line + QLatin1Char('\n'));
}

void UnzipRun::detail(const QString &line) const
{
    // Progress lines appear only at MessageLevel 0; errors and warnings always print.
    if (m_options.MessageLevel == 0)
        print(line);
}

void UnzipRun::warn(const QString &line)
{
    // The flag turns an Ok result into Warning and, with AllOrNothing set, stops any file from
    // being placed.
    m_warned = true;
    print(line);
}
