#pragma once

#include <QList>
#include <QString>
#include <optional>

// The mounted volumes of the system as the kernel lists them (/proc/self/mounts). A "drive" of the
// disk services is one of these volumes, named by its mount point.
class MountTable
{
public:
    struct Volume
    {
        QString mountPoint;
        QString device;
        QString fileSystem;
    };

    // Reads the table now; an unreadable table gives one volume, the root "/".
    MountTable();

    const QList<Volume> &volumes() const { return m_volumes; }

    // The volume that holds `path` (the longest mount point that leads it), or nothing for a path that
    // is not absolute. The last mount on a point wins, as it hides the ones beneath. A copy, so it may
    // outlive the table.
    std::optional<Volume> volumeOf(const QString &path) const;

private:
    QList<Volume> m_volumes;
};
