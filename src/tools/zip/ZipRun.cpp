/*
 * Packs named files and folder trees into a libzip archive, opening the archive or creating it
 * when missing. run opens the archive and hands each listed name to addName, which resolves it
 * against the root folder. addName sends folders to addFolder, which recurses through its own
 * calls, and files to addFile. Member names come from storedName for listed names and from the
 * parent's stored name inside a walk. Every libzip failure goes through fail, which throws
 * ZipError, so a step after a fail call runs only on success. File contents are read when
 * zip_close writes the archive, so read errors surface there.
 */
#include "tools/zip/ZipRun.h"

#include "tools/zip/ZipError.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <sys/stat.h>

namespace {

using namespace CodeModule;

// Size of the zeroed buffer handed to ZipPassword.
constexpr int PasswordBufferSize = 256;

QString withSlashes(QString path)
{
    // Backslashes become "/" so Windows-style names resolve with QDir and are stored with the zip
    // separator, e.g. "a\b.txt" → "a/b.txt".
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

} // namespace

ZipRun::ZipRun(const QString &zipFileName, const ZipFlags &flags, const QString &rootDirectory)
    : m_zipFileName(zipFileName), m_flags(flags), m_rootDirectory(withSlashes(rootDirectory))
{
}

long ZipRun::run(const QStringList &names)
{
    int code = ZIP_ER_OK;
    m_archive.reset(zip_open(QFile::encodeName(m_zipFileName).constData(), ZIP_CREATE, &code));
    if (!m_archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        fail(&error);
    }
    if (m_flags.Encrypt) {
        QByteArray password(PasswordBufferSize, '\0');
        if (ZipPassword(password) != 0)
            ZipPrint(QStringLiteral("zip warning: no password given; the members are stored unencrypted\n"));
    }
    for (const QString &name : names)
        addName(name);
    // When no listed name existed, NothingToDo is returned before zip_close is reached.
    if (m_matched == 0) {
        ZipPrint(QStringLiteral("zip error: Nothing to do! (%1)\n").arg(m_zipFileName));
        return ZipResult::NothingToDo;
    }
    // zip_close writes the archive and reads the added files, so failures of either are reported
    // here.
    if (zip_close(m_archive.get()) != 0)
        fail(zip_get_error(m_archive.get()));
    m_archive.release(); // zip_close freed it
    return ZipResult::Ok;
}

void ZipRun::addName(const QString &name)
{
    // QDir::filePath returns an absolute name unchanged, so only relative names are joined to the
    // root folder or, without one, to the current folder.
    const QString path = QDir(m_rootDirectory.isEmpty() ? QDir::currentPath() : m_rootDirectory).filePath(withSlashes(name));
    const QFileInfo file(path);
    if (!file.exists()) {
        ZipPrint(QStringLiteral("zip warning: name not matched: %1\n").arg(name));
        return;
    }
    ++m_matched;
    // The name as listed, not the resolved path, decides the member name.
    if (file.isDir())
        addFolder(file, storedName(name));
    else
        addFile(file, storedName(name));
}

void ZipRun::addFolder(const QFileInfo &folder, const QString &stored)
{
    // There is no folder member for an empty stored name (a listed "." or "/") or when folder
    // names are left out. The lookup adds "/" because libzip stores folder members with a trailing
    // slash, so an existing one is not added twice.
    const bool entryWanted = !m_flags.LeaveOutFolderNames && !stored.isEmpty();
    if (entryWanted && zip_name_locate(m_archive.get(), (stored + QLatin1Char('/')).toUtf8().constData(), 0) < 0) {
        if (zip_dir_add(m_archive.get(), stored.toUtf8().constData(), ZIP_FL_ENC_UTF_8) < 0)
            fail(zip_get_error(m_archive.get()));
        ZipPrint(QStringLiteral("  adding: %1/\n").arg(stored));
    }
    if (!m_flags.RecurseFolders)
        return;
    // The iterator lists one level only; deeper levels come from the recursive addFolder call, and
    // NoSymLinks leaves links out.
    QDirIterator walk(folder.filePath(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    while (walk.hasNext()) {
        walk.next();
        const QFileInfo entry = walk.fileInfo();
        const QString child = stored.isEmpty() ? entry.fileName() : stored + QLatin1Char('/') + entry.fileName();
        // With folder names left out, files take only their base name, so files of the same name
        // from different folders land on one member, the later replacing the earlier.
        if (entry.isDir())
            addFolder(entry, child);
        else
            addFile(entry, m_flags.LeaveOutFolderNames ? entry.fileName() : child);
    }
}

void ZipRun::addFile(const QFileInfo &file, const QString &stored)
{
    const QByteArray storedUtf8 = stored.toUtf8();
    const zip_int64_t existing = zip_name_locate(m_archive.get(), storedUtf8.constData(), 0);
    // With Update, a member at least as new as the file is kept: file and member both at 1000
    // seconds → skipped. If the member's stat fails, the file is added anyway.
    if (existing >= 0 && m_flags.Update) {
        zip_stat_t stat;
        if (zip_stat_index(m_archive.get(), static_cast<zip_uint64_t>(existing), 0, &stat) == 0
            && file.lastModified().toSecsSinceEpoch() <= stat.mtime)
            return;
    }
    zip_error_t error;
    zip_error_init(&error);
    // Start 0 and length -1 take the whole file.
    zip_source_t *source = zip_source_file_create(QFile::encodeName(file.filePath()).constData(), 0, -1, &error);
    if (!source)
        fail(&error);
    const zip_int64_t index = zip_file_add(m_archive.get(), storedUtf8.constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    // libzip takes the source only when zip_file_add succeeds, so it is freed here before
    // throwing.
    if (index < 0) {
        zip_source_free(source);
        fail(zip_get_error(m_archive.get()));
    }
    struct stat status {};
    // Only the rwx bits are kept, 0644 when stat fails. With S_IFREG they go into the high 16 bits
    // of the external attributes, e.g. 0755 → (0100000|0755)<<16.
    const quint32 permissions =
        ::stat(QFile::encodeName(file.filePath()).constData(), &status) == 0 ? (status.st_mode & 0777) : 0644;
    zip_file_set_external_attributes(m_archive.get(), static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                     (S_IFREG | permissions) << 16);
    ZipPrint(QStringLiteral("  %1: %2\n").arg(existing >= 0 ? QStringLiteral("updating") : QStringLiteral("adding"), stored));
}

// The member name of a listed file: "/" separators, no drive letter, no leading "/", no "." or ".."
// segments; only the base name when folder names are left out.
QString ZipRun::storedName(const QString &name) const
{
    QString path = withSlashes(name);
    // A drive prefix is dropped, e.g. "C:\x\..\a.txt" → "/x/../a.txt" → kept segments x, a.txt →
    // "x/a.txt"; ".." is dropped, not resolved.
    if (path.size() >= 2 && path.at(1) == QLatin1Char(':'))
        path.remove(0, 2);
    QStringList kept;
    for (const QString &segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (segment != QLatin1String(".") && segment != QLatin1String(".."))
            kept.append(segment);
    }
    // A name made only of separators and dots gives an empty result.
    if (m_flags.LeaveOutFolderNames && !kept.isEmpty())
        return kept.last();
    return kept.join(QLatin1Char('/'));
}

void ZipRun::fail(zip_error_t *error) const
{
    // result stays 0; the source is the procedure name callers display.
    throw ZipError{zip_error_code_zip(error), LibZip::errorText(error), QStringLiteral("CodeModule::VBZip")};
}
