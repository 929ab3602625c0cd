/*
 * Keeps the list of names to pack and hands it to CodeModule::VBZip. Names are compared without
 * regard to case. The list begins with the placeholder, which MakeZipFile drops unless a file of
 * that name exists in the root folder. AddFile and RemoveFile reject duplicate and unknown names
 * with numbered ZipErrors, and MakeZipFile tags any run error with its own source and the -99
 * result.
 */
#include "tools/zip/CGZipFiles.h"

#include "tools/zip/CodeModule.h"
#include "tools/zip/ZipError.h"

#include <QDir>
#include <QFileInfo>

const QString CGZipFiles::Placeholder = QStringLiteral("querty");

CGZipFiles::CGZipFiles() : m_names{Placeholder} {}

qsizetype CGZipFiles::indexOf(const QString &name) const
{
    // This is a linear scan that ignores case, so "A.TXT" finds "a.txt"; -1 means the name is
    // absent.
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void CGZipFiles::AddFile(const QString &name)
{
    if (indexOf(name) >= 0)
        throw ZipError{ZipError::ObjectErrorBase + 2001, QStringLiteral("File is already in Zip List"),
                       QStringLiteral("CGZip::AddFile")};
    m_names.append(name);
}

void CGZipFiles::RemoveFile(const QString &name)
{
    const qsizetype index = indexOf(name);
    if (index < 0)
        throw ZipError{ZipError::ObjectErrorBase + 2002, QStringLiteral("File is not in Zip List"),
                       QStringLiteral("CGZip::RemoveFile")};
    m_names.removeAt(index);
}

long CGZipFiles::MakeZipFile()
{
    QString root = m_rootDirectory;
    root.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList names = m_names;
    // Only the copy is filtered, so the stored list keeps its placeholder and ZipFileCount stays
    // one below the list's size.
    if (!QFileInfo::exists(QDir(root).filePath(Placeholder)))
        names.removeAll(Placeholder);
    CodeModule::ZipFlags flags;
    flags.RecurseFolders = static_cast<int>(m_recurseFolders);
    flags.Update = static_cast<int>(m_updatingZip);
    try {
        return CodeModule::VBZip(static_cast<int>(names.size()), m_zipFileName, names, flags, m_rootDirectory);
    } catch (ZipError &error) {
        error.source = QStringLiteral("CGZipFiles::MakeZipFile");
        error.result = MakeZipFileFailed;
        throw;
    }
}

QString CGZipFiles::GetLastMessage() const
{
    return CodeModule::shared().LastZipMessage;
}
