/*
 * Serves the program's one custom resource: for number 101 with type AVI, in any letter case, the
 * compaction animation encoded as GIF bytes; any other request gets nothing.
 */
#include "tools/maintenance/ProgramResources.h"

#include "animo/pictures/AnimoPictures.h"

namespace ProgramResources {

std::optional<QByteArray> LoadResData(int id, const QString &type)
{
    if (id != CompactionAnimationId || type.compare(QLatin1String("AVI"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const std::vector<std::uint8_t> bytes = GifWriter::encode(AnimoPictures::compaction());
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

} // namespace ProgramResources
