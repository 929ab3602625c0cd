#pragma once

#include <QString>

// Where an archive member lands below the folder it is unpacked into. No member may land outside it.
namespace EntryPath {

struct Placement
{
    enum class Kind {
        File,    // relativePath names the file
        Folder,  // relativePath names a folder to make
        Skip,    // nothing to place (a folder entry when folder names are not kept)
        Refused, // the name leads outside the folder
    };
    Kind kind = Kind::Skip;
    QString relativePath;
};

// With folder names kept, "/" and "\" both separate folders; an absolute name, a drive letter or a ".."
// segment is refused. Without them only the base name after the last "/" or "\" counts.
Placement place(const QString &memberName, bool honorDirectories, bool spaceToUnderscore);

} // namespace EntryPath
