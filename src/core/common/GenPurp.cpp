/*
 * File and folder helpers: folder probes built on a directory listing, a cleaner for names from
 * fixed buffers, a rename that replaces its target, and a copy that writes a temporary file beside
 * the target, flushes it and renames it over. FolderExists funnels into FindFileInFolder, which
 * records AppContext's FoundFolder when the first file it lists matches SearchTarget, so
 * SearchTarget must be set first. Failures are reported through a failure string, not exceptions.
 */
#include "core/common/GenPurp.h"

#include "core/common/AppContext.h"
#include "core/common/WindowHooks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace GenPurp {

namespace {

// A folder path with one trailing "/", also where the caller ended it with "\\".
QString withTrailingSeparator(QString path)
{
    // Only one trailing separator is dropped: "C:\data\" becomes "C:\data/", while "a//" stays
    // "a//".
    if (path.endsWith(u'/') || path.endsWith(u'\\'))
        path.chop(1);
    return path + u'/';
}

// Blanks only, as the file names of fixed buffers are padded.
QString trimBlanks(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == u' ')
        ++first;
    while (last > first && text.at(last - 1) == u' ')
        --last;
    return text.mid(first, last - first);
}

// "*.*" finds every name, with or without a dot.
QString searchFilter(const QString &pattern)
{
    return pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern;
}

// Writes straight to the descriptor: a write cut short by a full disk then reports the system's reason,
// where a buffered file would report no error at all.
bool writeAll(int fd, const QByteArray &content, QString &failure)
{
    qsizetype written = 0;
    while (written < content.size()) {
        const ssize_t result = ::write(fd, content.constData() + written, size_t(content.size() - written));
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0) {
            failure =
                QString::fromStdString(std::error_code(result < 0 ? errno : ENOSPC, std::generic_category()).message());
            return false;
        }
        written += result;
    }
    return true;
}

} // namespace

bool FolderExists(QString &path)
{
    if (path == QLatin1String("/"))
        return true;
    // An empty path, or any single character other than "/", is refused and left unchanged.
    if (path.size() < 2)
        return false;
    path = withTrailingSeparator(path);
    return FindFileInFolder(path, QStringLiteral("*.*"));
}

bool FindFileInFolder(QString &folder, const QString &pattern)
{
    folder = withTrailingSeparator(trimBlanks(folder));
    const QFileInfo searched(folder);
    if (!searched.isDir() || !searched.isReadable())
        return false;
    const QString filter = searchFilter(pattern);
    // Any filter that matches ".", such as "*" made from "*.*", answers true without listing the
    // folder.
    if (QDir::match(filter, QStringLiteral(".")))
        return true; // the folder's own "." entry is always found first
    // Sorted by name ignoring case, with dot entries excluded, so the first entry stands for the
    // first match.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        {filter}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    if (entries.isEmpty())
        return false;
    const QFileInfo &first = entries.constFirst();
    if (first.isDir())
        return true;
    AppContext &context = AppContext::instance();
    // SearchTarget is compared as stored, so it must already be upper case. A match only records
    // the folder, and the call still returns false.
    if (CleanFileName(first.fileName()).toUpper() == context.SearchTarget)
        context.FoundFolder = folder;
    return false;
}

QString CleanFileName(const QString &text)
{
    QString result;
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        // Cuts at the first NUL, 254 or 255; the blank added there is trimmed away below, so
        // "AB\0xyz" gives "AB".
        if (code == 0 || code == 254 || code == 255) {
            result += u' ';
            break;
        }
        result += c;
    }
    return trimBlanks(result);
}

QString ShortPathName(const QString &path)
{
    return !path.isEmpty() && QFileInfo::exists(path) ? path : QString();
}

bool RenameOver(const QString &from, const QString &to, QString &failure)
{
    std::error_code error;
    // std::filesystem::rename replaces an existing `to` in one step, and the error_code overload
    // reports failures instead of throwing.
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), error);
    if (error)
        failure = QString::fromStdString(error.message());
    return !error;
}

bool CopyFileOver(const QString &source, const QString &target, QFile::Permissions permissions, QString &failure)
{
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly)) {
        failure = input.errorString();
        return false;
    }
    // Created beside the target so that the final rename stays on one file system.
    QTemporaryFile replacement(target + QStringLiteral(".XXXXXX"));
    if (!replacement.open()) {
        failure = replacement.errorString();
        return false;
    }
    const QByteArray content = input.readAll();
    if (input.error() != QFileDevice::NoError) {
        failure = input.errorString();
        return false;
    }
    if (!writeAll(replacement.handle(), content, failure))
        return false;
    // On disk before the rename: a crash must not leave an empty file in the old one's place.
    if (::fsync(replacement.handle()) != 0) {
        failure = QString::fromStdString(std::error_code(errno, std::generic_category()).message());
        return false;
    }
    // Permissions are set before the rename, so the target never appears with the temporary file's
    // default mode.
    replacement.setPermissions(permissions);
    replacement.close();
    if (!RenameOver(replacement.fileName(), target, failure))
        return false;
    // Auto-removal is turned off only after a successful rename; on every earlier return, the
    // QTemporaryFile destructor deletes the partial copy.
    replacement.setAutoRemove(false);
    return true;
}

void DeleteFileIfExists(const QString &path)
{
    const QFileInfo file(path);
    if (file.isFile())
        QFile::remove(path);
}

void ShortDelay()
{
    // A fixed 2000 passes of the event loop rather than a timed wait; with nothing pending, each
    // pass returns almost at once.
    for (int i = 0; i < 2000; ++i)
        QCoreApplication::processEvents();
}

QString LastSixChars(const QString &text)
{
    return text.right(6);
}

void ShowProgressPause(int start, int limit)
{
    WindowHooks::current().showProgressPause(start, limit);
}

} // namespace GenPurp
