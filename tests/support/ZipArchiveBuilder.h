/*
 * Builds a zip file with libzip: the constructor opens a new or truncated archive, file, link and
 * folder add members, and close writes it. Member bytes are kept in m_contents because libzip
 * reads the buffers only when the archive is closed. A failed add clears m_ok so close refuses to
 * write, and an archive not written is discarded by the destructor.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <sys/stat.h>
#include <zip.h>

// Writes a zip archive member by member for a test, with any name, mode and maker system, links
// included; close() writes it.
class ZipArchiveBuilder
{
public:
    // zip_open gives null on failure; every method then does nothing and close returns false.
    explicit ZipArchiveBuilder(const QString &path)
        : m_archive(zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, nullptr))
    {
    }
    ~ZipArchiveBuilder()
    {
        if (m_archive)
            zip_discard(m_archive);
    }
    ZipArchiveBuilder(const ZipArchiveBuilder &) = delete;
    ZipArchiveBuilder &operator=(const ZipArchiveBuilder &) = delete;

    ZipArchiveBuilder &file(const QString &name, const QByteArray &content, quint32 mode = 0644,
                            zip_uint8_t system = ZIP_OPSYS_UNIX)
    {
        // The regular-file type bits are joined to the permission mode, e.g. 0644 becomes S_IFREG
        // | 0644.
        return add(name, content, S_IFREG | mode, system);
    }
    ZipArchiveBuilder &link(const QString &name, const QString &target)
    {
        // A link is a member whose content is the target path and whose mode marks it as a
        // symbolic link, always with Unix attributes.
        return add(name, target.toUtf8(), S_IFLNK | 0777, ZIP_OPSYS_UNIX);
    }
    ZipArchiveBuilder &folder(const QString &name)
    {
        if (m_archive)
            zip_dir_add(m_archive, name.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
        return *this;
    }
    bool close()
    {
        // The handle is cleared only after a successful write; otherwise it stays set and the
        // destructor discards it.
        const bool written = m_archive && m_ok && zip_close(m_archive) == 0;
        if (written)
            m_archive = nullptr;
        return written;
    }

private:
    ZipArchiveBuilder &add(const QString &name, const QByteArray &content, quint32 mode, zip_uint8_t system)
    {
        if (!m_archive)
            return *this;
        m_contents.append(content); // the source reads it when the archive is written
        zip_source_t *source = zip_source_buffer(m_archive, m_contents.last().constData(),
                                                 static_cast<zip_uint64_t>(content.size()), 0);
        const zip_int64_t index = source ? zip_file_add(m_archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        // A source that was made but could not be added is freed here, and the builder is marked
        // failed.
        if (index < 0) {
            zip_source_free(source);
            m_ok = false;
            return *this;
        }
        // Unix keeps the mode in the upper 16 bits of the external attributes, e.g. S_IFREG | 0644
        // is 0100644 shifted left by 16; other systems get 0.
        const zip_uint32_t attributes = system == ZIP_OPSYS_UNIX ? mode << 16 : 0;
        zip_file_set_external_attributes(m_archive, static_cast<zip_uint64_t>(index), 0, system, attributes);
        return *this;
    }

    zip_t *m_archive;
    QList<QByteArray> m_contents;
    bool m_ok = true;
};
