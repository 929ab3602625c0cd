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

    // The existing folder of the key, or an empty text.
    QString find() const;
    // The key's folder, made with its missing parents; empty when it cannot be made.
    QString make(bool *created) const;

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
