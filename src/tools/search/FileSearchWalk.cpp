/*
 * Walks folders from a root with a queue whose first entry is the folder being searched until it
 * is done, so sub-folders inserted at index 1 are searched next. Each queue change and each file
 * is signalled, and a QPointer check after event processing ends the walk without touching members
 * once the object is deleted.
 */
#include "tools/search/FileSearchWalk.h"

#include "core/common/AppContext.h"
#include "core/common/GenPurp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace {

// QDir reads "*.*" as needing a dot in the name, so findfilesapi swaps it for "*" to match every
// entry.
const QString AllEntries = QStringLiteral("*.*");

QString withSeparator(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

FileSearchWalk::FileSearchWalk(const QString &rootFolder, QObject *parent)
    : QObject(parent), m_rootFolder(withSeparator(rootFolder.trimmed()))
{
}

bool FileSearchWalk::run()
{
    SearchFound = false;
    AppContext::instance().FoundFolder.clear();
    m_files.clear();
    // Reset each run: the root is the only folder and is announced at index 0.
    m_folders = {m_rootFolder};
    emit folderInserted(0, m_rootFolder);
    while (!SearchFound && !StopRequested && !m_folders.isEmpty()) {
        QString folder = m_folders.constFirst();
        if (!findfilesapi(folder, AllEntries))
            return false;
        m_folders.removeFirst();
        emit firstFolderRemoved();
    }
    return true;
}

bool FileSearchWalk::findfilesapi(QString &folder, const QString &pattern)
{
    folder = withSeparator(folder);
    const QString filter = pattern == AllEntries ? QStringLiteral("*") : pattern;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        {filter}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    const QPointer<FileSearchWalk> alive(this);
    bool first = true;
    for (const QFileInfo &entry : entries) {
        if (!first) {
            QCoreApplication::processEvents();
            if (!alive)
                return false;
        }
        first = false;
        if (SearchFound || StopRequested)
            break;
        const QString name = entry.fileName();
        if (entry.isDir()) {
            if (!entry.isSymLink() && !name.startsWith(QLatin1Char('.'))) {
                const QString subFolder = folder + name + QLatin1Char('/');
                // Index 1 during run; 0 only when called with an empty queue. Sub-folders B then C
                // of A give [A, C, B, …], so C is searched next.
                const int behindCurrent = int(std::min<qsizetype>(1, m_folders.size()));
                m_folders.insert(behindCurrent, subFolder);
                emit folderInserted(behindCurrent, subFolder);
            }
            continue;
        }
        const QString path = folder + name;
        m_files.append(path);
        emit fileSeen(path);
        AppContext &context = AppContext::instance();
        // Hidden files are seen and compared too; only dot-named folders are skipped. FoundFolder
        // keeps its trailing "/".
        if (GenPurp::CleanFileName(name).toUpper() == context.SearchTarget) {
            SearchFound = true;
            context.FoundFolder = folder;
        }
    }
    return alive;
}
