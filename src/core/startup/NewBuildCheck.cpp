/*
 * Decides whether a candidate file may replace the installed program, returning the first reason
 * it fails or nothing. refusal first uses lstat, so a link, a non-regular file or an empty file is
 * refused before anything is opened. It then compares the ELF identification bytes with those of
 * this process's own executable. The word size found there picks the 32- or 64-bit instantiation
 * of layoutRefusal, which checks the machine and file type and that the header tables and every
 * loadable segment lie inside the file.
 */
#include "core/startup/NewBuildCheck.h"

#include <QFile>

#include <cstring>
#include <elf.h>
#include <sys/stat.h>

namespace NewBuildCheck {
namespace {

// Every refusal reads as one sentence, e.g. "the new build is empty".
QString because(const char *reason)
{
    return QStringLiteral("the new build %1").arg(QLatin1String(reason));
}

// The ELF identification and header of this process's own executable: the platform it runs on.
QByteArray ownHeader()
{
    // A failed open gives an empty array, which refusal then takes as too short to compare, so the
    // candidate is refused as not a program for this computer.
    QFile self(QStringLiteral("/proc/self/exe"));
    return self.open(QIODevice::ReadOnly) ? self.read(sizeof(Elf64_Ehdr)) : QByteArray();
}

template <typename Header>
Header headerOf(const QByteArray &bytes)
{
    // Copies instead of casting the pointer, so the array's alignment does not matter; callers
    // must first make sure bytes holds at least sizeof(Header).
    Header header;
    std::memcpy(&header, bytes.constData(), sizeof header);
    return header;
}

// Every part that the headers name must lie inside the file: a build cut short is refused.
template <typename Header, typename ProgramHeader>
std::optional<QString> layoutRefusal(QFile &file, const QByteArray &head, const QByteArray &own)
{
    // The read may have stopped short of a whole header of this class, and headerOf must not copy
    // past the end.
    if (head.size() < qsizetype(sizeof(Header)) || own.size() < qsizetype(sizeof(Header)))
        return because("is incomplete");
    const Header header = headerOf<Header>(head);
    if (header.e_machine != headerOf<Header>(own).e_machine || (header.e_type != ET_EXEC && header.e_type != ET_DYN))
        return because("is not a program for this computer");
    const quint64 size = quint64(file.size());
    // Summed in 64 bits so a large count times entry size cannot wrap: e_phoff 64 with 9 entries
    // of 56 bytes ends at 568, which must not exceed the file size.
    const quint64 programHeadersEnd = quint64(header.e_phoff) + quint64(header.e_phnum) * header.e_phentsize;
    const quint64 sectionHeadersEnd = quint64(header.e_shoff) + quint64(header.e_shnum) * header.e_shentsize;
    if (header.e_phnum == 0 || header.e_phentsize != sizeof(ProgramHeader) || programHeadersEnd > size
        || sectionHeadersEnd > size || !file.seek(qint64(header.e_phoff)))
        return because("is incomplete");
    const QByteArray table = file.read(qint64(programHeadersEnd - header.e_phoff));
    if (quint64(table.size()) != programHeadersEnd - header.e_phoff)
        return because("is incomplete");
    for (int i = 0; i < header.e_phnum; ++i) {
        ProgramHeader segment;
        std::memcpy(&segment, table.constData() + qsizetype(i) * qsizetype(sizeof segment), sizeof segment);
        // Only loadable segments are checked against the size, as they are the parts mapped when
        // the program runs.
        if (segment.p_type == PT_LOAD && quint64(segment.p_offset) + quint64(segment.p_filesz) > size)
            return because("is incomplete");
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> refusal(const QString &path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return because("cannot be read");
    if (S_ISLNK(info.st_mode))
        return because("is a link, not a file");
    if (!S_ISREG(info.st_mode))
        return because("is not a regular file");
    if (info.st_size == 0)
        return because("is empty");

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return because("cannot be read");
    const QByteArray head = file.read(sizeof(Elf64_Ehdr));
    const QByteArray own = ownHeader();
    // Magic, word size and byte order as this program's own.
    if (head.size() < EI_NIDENT || own.size() < EI_NIDENT || std::memcmp(head.constData(), ELFMAG, SELFMAG) != 0
        || head.at(EI_CLASS) != own.at(EI_CLASS) || head.at(EI_DATA) != own.at(EI_DATA))
        return because("is not a program for this computer");
    if (head.at(EI_CLASS) == ELFCLASS64)
        return layoutRefusal<Elf64_Ehdr, Elf64_Phdr>(file, head, own);
    return layoutRefusal<Elf32_Ehdr, Elf32_Phdr>(file, head, own);
}

} // namespace NewBuildCheck
