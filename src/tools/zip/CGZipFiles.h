#pragma once

#include <QString>
#include <QStringList>

// Builds a zip archive from a list of file names. The list starts with the placeholder "querty", which
// ZipFileCount leaves out and which goes into the archive only when such a file exists. Names are keyed
// without regard to case.
class CGZipFiles
{
public:
    CGZipFiles();

    bool RecurseFolders() const { return m_recurseFolders == 1; }
    void setRecurseFolders(bool value) { m_recurseFolders = value ? 1 : 0; }
    QString ZipFileName() const { return m_zipFileName; }
    void setZipFileName(const QString &value) { m_zipFileName = value; }
    // Kept only: the archive is never encrypted.
    bool Encrypted() const { return m_encrypted == 1; }
    void setEncrypted(bool value) { m_encrypted = value ? 1 : 0; }
    // Kept only: there are no system or hidden file attributes here.
    bool IncludeSystemFiles() const { return m_includeSystemFiles == 1; }
    void setIncludeSystemFiles(bool value) { m_includeSystemFiles = value ? 1 : 0; }
    // Entries of the list less one: the placeholder does not count.
    long ZipFileCount() const { return m_names.size() - 1; }
    // The folder that relative names are taken from. "\" is the root; the letter case is kept.
    QString RootDirectory() const { return m_rootDirectory; }
    void setRootDirectory(const QString &value) { m_rootDirectory = value; }
    bool UpdatingZip() const { return m_updatingZip == 1; }
    void setUpdatingZip(bool value) { m_updatingZip = value ? 1 : 0; }

    // Throws ZipError when the list already holds `name` (number base + 2001, source "CGZip::AddFile").
    void AddFile(const QString &name);
    // Throws ZipError when the list lacks `name` (number base + 2002, source "CGZip::RemoveFile").
    void RemoveFile(const QString &name);
    // Builds ZipFileName from the list; the result is the pack run's (0: success). An error is raised
    // again with the source "CGZipFiles::MakeZipFile" and the result -99.
    long MakeZipFile();
    QString GetLastMessage() const;

    static constexpr long MakeZipFileFailed = -99;
    static const QString Placeholder;

private:
    qsizetype indexOf(const QString &name) const;

    QStringList m_names;
    long m_recurseFolders = 0;
    QString m_zipFileName;
    long m_encrypted = 0;
    long m_includeSystemFiles = 0;
    QString m_rootDirectory = QStringLiteral("\\");
    long m_updatingZip = 0;
};
