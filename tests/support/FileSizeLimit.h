#pragma once

#include <QString>
#include <sys/resource.h>

// A full disk for the files of this process: while it lives, no file may grow past `bytes`; a write
// beyond fails with "File too large" as it would on a full file system. Restored at the end.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool isValid() const { return m_valid; }

    // How many open file handles of this process refer to `path`.
    static int openHandles(const QString &path);

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
    bool m_valid = false;
};
