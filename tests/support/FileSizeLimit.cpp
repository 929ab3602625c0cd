/*
 * Lowers the soft RLIMIT_FSIZE of the whole process for as long as the object lives, keeping the
 * hard limit as it was. The destructor puts back both the earlier limit and the earlier SIGXFSZ
 * handler.
 */
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    // A write past the limit raises SIGXFSZ, which would end the test; ignored, the write fails instead.
    m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // When the limit cannot be read, m_valid stays false, and the destructor restores only the
    // signal handler.
    if (getrlimit(RLIMIT_FSIZE, &m_previous) != 0)
        return;
    rlimit limit = m_previous;
    limit.rlim_cur = rlim_t(bytes);
    m_valid = setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    if (m_valid)
        setrlimit(RLIMIT_FSIZE, &m_previous);
    std::signal(SIGXFSZ, m_previousHandler);
}

int FileSizeLimit::openHandles(const QString &path)
{
    // The links under /proc/self/fd point at resolved paths, so the path is made canonical before
    // comparing.
    const QString target = QFileInfo(path).canonicalFilePath();
    int count = 0;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString &entry : descriptors.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        if (QFileInfo(descriptors.filePath(entry)).symLinkTarget() == target)
            ++count;
    }
    return count;
}
