/*
 * Maps an archive member's name to a path below the unpack folder. Backslashes are first turned
 * into slashes. The name then either keeps its cleaned folder segments or is cut to its base name,
 * and spaces become underscores only in a path that is kept.
 */
#include "tools/zip/EntryPath.h"

#include <QStringList>

namespace EntryPath {

namespace {

bool hasDriveLetter(const QString &name)
{
    // Any letter counts, so both "C:x" and "c:" are refused.
    return name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter();
}

Placement kept(Placement::Kind kind, QString path, bool spaceToUnderscore)
{
    if (spaceToUnderscore)
        path.replace(QLatin1Char(' '), QLatin1Char('_'));
    return {kind, path};
}

Placement withFolders(const QString &name, bool spaceToUnderscore)
{
    if (name.startsWith(QLatin1Char('/')) || hasDriveLetter(name))
        return {Placement::Kind::Refused, {}};
    QStringList segments;
    // Empty and "." segments vanish, so "a//./b/" becomes the folder "a/b"; "." alone leaves
    // nothing and is skipped.
    for (const QString &segment : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (segment == QLatin1String(".."))
            return {Placement::Kind::Refused, {}};
        if (segment != QLatin1String("."))
            segments.append(segment);
    }
    if (segments.isEmpty())
        return {Placement::Kind::Skip, {}};
    const auto kind = name.endsWith(QLatin1Char('/')) ? Placement::Kind::Folder : Placement::Kind::File;
    return kept(kind, segments.join(QLatin1Char('/')), spaceToUnderscore);
}

Placement baseNameOnly(const QString &name, bool spaceToUnderscore)
{
    // For "dir/sub/" the base is empty and the entry is skipped; for "dir/a b.txt" the base is "a
    // b.txt".
    const QString base = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    if (base.isEmpty())
        return {Placement::Kind::Skip, {}};
    if (base == QLatin1String(".") || base == QLatin1String(".."))
        return {Placement::Kind::Refused, {}};
    return kept(Placement::Kind::File, base, spaceToUnderscore);
}

} // namespace

Placement place(const QString &memberName, bool honorDirectories, bool spaceToUnderscore)
{
    QString name = memberName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return honorDirectories ? withFolders(name, spaceToUnderscore) : baseNameOnly(name, spaceToUnderscore);
}

} // namespace EntryPath
