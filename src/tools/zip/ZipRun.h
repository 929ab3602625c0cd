#pragma once

#include "tools/zip/CodeModule.h"
#include "tools/zip/LibZip.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>

// One pack run over libzip: listed files (and with RecurseFolders the trees of listed folders) go into
// the archive, which is made when missing; a stored member of the same name is replaced. Links met while
// walking a folder are left out. Members keep the file's Unix permissions.
class ZipRun
{
public:
    ZipRun(const QString &zipFileName, const CodeModule::ZipFlags &flags, const QString &rootDirectory);
    // Throws ZipError when the archive cannot be written.
    long run(const QStringList &names);

private:
    void addName(const QString &name);
    void addFolder(const QFileInfo &folder, const QString &storedName);
    void addFile(const QFileInfo &file, const QString &storedName);
    QString storedName(const QString &name) const;
    [[noreturn]] void fail(zip_error_t *error) const;

    QString m_zipFileName;
    CodeModule::ZipFlags m_flags;
    QString m_rootDirectory;
    LibZip::Archive m_archive;
    int m_matched = 0; // listed names that were found
};
