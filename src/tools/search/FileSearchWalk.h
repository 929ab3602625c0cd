#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The file search's walk: looks for a file named AppContext's SearchTarget (upper case), folder by
// folder from a root, depth first (the last sub-folder found in a folder is searched next). Folders
// whose names begin with "." and linked folders are not entered. It stops at the first file of that
// name, recording its folder as AppContext's FoundFolder, or when asked to stop. Events are processed
// before each entry, so the object may be deleted while it walks: the walk then ends at once.
class FileSearchWalk : public QObject
{
    Q_OBJECT
public:
    // `rootFolder` is what the user gave: it is trimmed. Names read from a folder are taken as they are.
    explicit FileSearchWalk(const QString &rootFolder, QObject *parent = nullptr);

    // The whole search from the root. False when this object was deleted during it.
    bool run();
    // Searches one folder: its folders go to the front of the folder list (behind the folder being
    // searched), its files to the file list. `folder` is left with a trailing "/". False when this
    // object was deleted during it.
    bool findfilesapi(QString &folder, const QString &pattern);

    const QStringList &folders() const { return m_folders; } // still to search; the first is being searched
    const QStringList &files() const { return m_files; }     // every file seen, in order
    bool SearchFound = false;
    bool StopRequested = false;

signals:
    void folderInserted(int index, const QString &folder);
    void firstFolderRemoved();
    void fileSeen(const QString &path);

private:
    QString m_rootFolder;
    QStringList m_folders;
    QStringList m_files;
};
