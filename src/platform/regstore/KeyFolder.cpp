/*
 * Maps a backslash-separated key path onto nested folders under a root, one folder per key name.
 * Names are percent-encoded into folder names and looked up ignoring case. find walks existing
 * folders and make creates missing ones. Each folder on the way, the root included, must be owned
 * by the user and writable by nobody else, or the walk stops.
 */
#include "platform/regstore/KeyFolder.h"

#include "platform/owneronly/OwnerOnly.h"
#include "platform/regstore/RegStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sys/stat.h>

namespace RegStore {

KeyFolder::KeyFolder(QString root, const QString &keyPath)
    : m_root(std::move(root)), m_names(keyPath.split(u'\\', Qt::SkipEmptyParts))
{
}

QString KeyFolder::valuesFile(const QString &folder)
{
    // Never a key's folder name: those cannot begin with '.'.
    return folder + QLatin1String("/.values");
}

QString KeyFolder::encodeName(const QString &name)
{
    QString encoded;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // E.g. "50%/x" becomes "50%25%2Fx", and ".a" becomes "%2Ea"; a dot is escaped only as the
        // first character.
        if (c == u'%' || c == u'/' || (i == 0 && c == u'.'))
            encoded += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            encoded += c;
    }
    return encoded;
}

QString KeyFolder::decodeName(const QString &folderName)
{
    // Decodes every %XX sequence, so a folder named "a%41" outside the store reads as "aA".
    return QUrl::fromPercentEncoding(folderName.toUtf8());
}

QString KeyFolder::findChild(const QString &parent, const QString &name)
{
    const QString exact = parent + u'/' + encodeName(name);
    // The encoded spelling is tried first; only when it is missing is the listing searched,
    // ignoring case, and the first match wins.
    if (QFileInfo(exact).isDir())
        return exact;
    const QStringList children = QDir(parent).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &child : children) {
        if (decodeName(child).compare(name, Qt::CaseInsensitive) == 0)
            return parent + u'/' + child;
    }
    return {};
}

bool KeyFolder::isUsersAlone(const QString &folder)
{
    struct stat info;
    return ::stat(QFile::encodeName(folder).constData(), &info) == 0 && OwnerOnly::isUsersAlone(info);
}

long KeyFolder::find(QString &folder) const
{
    folder.clear();
    if (!isValid() || !QFileInfo(m_root).isDir())
        return NotFound;
    if (!isUsersAlone(m_root))
        return AccessDenied;
    QString found = m_root;
    for (const QString &name : m_names) {
        found = findChild(found, name);
        if (found.isEmpty())
            return NotFound;
        // A folder that is found but not the user's alone makes the whole lookup AccessDenied.
        if (!isUsersAlone(found))
            return AccessDenied;
    }
    folder = found;
    return Success;
}

QString KeyFolder::make(bool *created) const
{
    if (created)
        *created = false;
    // Returns an empty string on failure; `created` may already be true if folders were made
    // before the failure.
    if (!isValid() || !OwnerOnly::makePath(m_root) || !isUsersAlone(m_root))
        return {};
    QString folder = m_root;
    for (const QString &name : m_names) {
        QString child = findChild(folder, name);
        if (child.isEmpty()) {
            child = folder + u'/' + encodeName(name);
            if (OwnerOnly::makeFolder(child)) {
                if (created)
                    *created = true;
            } else {
                // Made meanwhile outside the store's lock: it counts, in whatever spelling it was made.
                child = findChild(folder, name);
                if (child.isEmpty())
                    return {};
            }
        }
        // Checked for every folder on the path, including ones that were found rather than made.
        if (!isUsersAlone(child))
            return {};
        folder = child;
    }
    return folder;
}

} // namespace RegStore
