#pragma once

#include <QString>

#include <memory>
#include <zip.h>

// Small owners and texts over libzip's C interface.
namespace LibZip {

struct ArchiveDiscard
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
// An open archive; closing it without zip_close drops every change.
using Archive = std::unique_ptr<zip_t, ArchiveDiscard>;

struct FileClose
{
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};
using File = std::unique_ptr<zip_file_t, FileClose>;

inline QString errorText(zip_error_t *error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

inline QString errorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = errorText(&error);
    zip_error_fini(&error);
    return text;
}

} // namespace LibZip
