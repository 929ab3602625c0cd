#pragma once

#include <QString>
#include <QStringList>

namespace RegStore {

// Maps a key path ("SOFTWARE\Company\App") to its folder under the store's root. Each key name is one
// folder; names compare without regard to case, so an existing folder is found whatever the spelling.
class KeyFolder
{
public:
    KeyFolder(QString root, const QString &keyPath);

    // False for a path with no key name in it.
    bool isValid() const { return !m_names.isEmpty(); }

    // The existing folder of the key into `folder`: Success, NotFound, or AccessDenied when the root or a
    // folder on the way is not the user's alone.
    long find(QString &folder) const;
    // The key's folder, made with its missing parents; empty when it cannot be made or the root or a
    // folder on the way is not the user's alone.
    QString make(bool *created) const;

    // Whether the folder is the user's own and nobody else may write in it: keys and values in a folder
    // that others can change could be theirs.
    static bool isUsersAlone(const QString &folder);

    // The file that holds the string values of the key whose folder is given.
    static QString valuesFile(const QString &folder);

private:
    // A key name as a folder name and back: '%' and '/' and a leading '.' are percent-encoded.
    static QString encodeName(const QString &name);
    static QString decodeName(const QString &folderName);
    static QString findChild(const QString &parent, const QString &name);

    QString m_root;
    QStringList m_names;
};

} // namespace RegStore
