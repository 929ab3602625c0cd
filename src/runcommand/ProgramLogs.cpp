/*
 * Follows the growth of every .txt file under the program folder, subfolders included, from the
 * moment the object is built. The constructor records each file's size. newLines() lists the logs
 * again, seeks past the recorded size and returns the trimmed, non-blank lines after it.
 * callRecorded() searches those lines in the CDR folder only.
 */
#include "runcommand/ProgramLogs.h"

#include "core/logs/Log.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

ProgramLogs::ProgramLogs(const QString &programFolder) : m_folder(programFolder)
{
    for (const QString &file : logFiles())
        m_sizesAtStart.insert(file, QFileInfo(file).size());
}

QStringList ProgramLogs::logFiles() const
{
    QStringList files;
    QDirIterator logs(m_folder, {QStringLiteral("*.txt")}, QDir::Files, QDirIterator::Subdirectories);
    while (logs.hasNext())
        files << logs.next();
    // Sorting by path gives newLines() a stable order.
    files.sort();
    return files;
}

QList<std::pair<QString, QStringList>> ProgramLogs::newLines() const
{
    QList<std::pair<QString, QStringList>> grown;
    const QDir folder(m_folder);
    for (const QString &path : logFiles()) {
        QFile file(path);
        // A log created after construction has no recorded size and is read from its start. A file
        // that cannot be opened or sought is skipped.
        if (!file.open(QIODevice::ReadOnly) || !file.seek(m_sizesAtStart.value(path, 0)))
            continue;
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (QString &line : lines)
            line = line.trimmed();
        lines.removeAll(QString());
        if (!lines.isEmpty())
            grown.append({folder.relativeFilePath(path), lines});
    }
    return grown;
}

bool ProgramLogs::callRecorded(const QString &text) const
{
    const QString cdrFolder = QLatin1String(Log::CdrFolderName) + QLatin1Char('/');
    for (const auto &[file, lines] : newLines()) {
        // The lines are joined with line breaks, so a text that holds a line break can match
        // across lines.
        if (file.startsWith(cdrFolder) && lines.join(QLatin1Char('\n')).contains(text))
            return true;
    }
    return false;
}
