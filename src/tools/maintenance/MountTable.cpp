/*
 * Reads the kernel's mount list once, when it is constructed, and keeps one entry per line with
 * the mount point, device and file system unescaped. volumeOf then finds the entry whose mount
 * point is the longest one leading the given path.
 */
#include "tools/maintenance/MountTable.h"

#include <QFile>

namespace {

// The table writes blanks, tabs, newlines and backslashes in names as octal escapes ("\040").
QString unescapeField(const QByteArray &field)
{
    QByteArray text;
    text.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // The escape needs three characters after the backslash. For "a\040b", the "040" read in
        // octal gives 32, so the field becomes "a b". A backslash without three valid octal digits
        // after it is kept as it is.
        if (field.at(i) == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                text.append(char(code));
                i += 3;
                continue;
            }
        }
        text.append(field.at(i));
    }
    return QFile::decodeName(text);
}

// The root "/" leads every path. "/home" leads "/home" and "/home/x", but not "/homer".
bool leads(const QString &mountPoint, const QString &path)
{
    if (mountPoint == QLatin1String("/"))
        return true;
    return path == mountPoint || path.startsWith(mountPoint + QLatin1Char('/'));
}

} // namespace

MountTable::MountTable()
{
    QFile table(QStringLiteral("/proc/self/mounts"));
    if (table.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : table.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() >= 3)
                m_volumes.append({unescapeField(fields.at(1)), unescapeField(fields.at(0)), unescapeField(fields.at(2))});
        }
    }
    // With no readable line, the root alone stands, so every absolute path still finds a volume.
    if (m_volumes.isEmpty())
        m_volumes.append({QStringLiteral("/"), QString(), QString()});
}

std::optional<MountTable::Volume> MountTable::volumeOf(const QString &path) const
{
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    const Volume *best = nullptr;
    for (const Volume &volume : m_volumes) {
        // The >= lets a later mount on the same point replace an earlier one.
        if (leads(volume.mountPoint, path) && (!best || volume.mountPoint.size() >= best->mountPoint.size()))
            best = &volume;
    }
    if (!best)
        return std::nullopt;
    return *best;
}
