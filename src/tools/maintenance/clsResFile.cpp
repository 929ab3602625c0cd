/*
 * Writes a resource into a fresh temporary file: Create_A_Temp_File makes the empty
 * "<prefix>XXXXXX.tmp" file, WriteResourceToFile fills it, then ChangeFileExtension renames it, so
 * the final name appears only after a complete write.
 */
#include "tools/maintenance/clsResFile.h"

#include "tools/maintenance/ProgramResources.h"
#include "tools/maintenance/clsDFInfo.h"

#include <QFile>

bool clsResFile::Load_Res_Data(int id, const QString &resType, const QString &newExtension, QString &folder,
                               QString &tempFile)
{
    QString prefix;
    // An empty prefix makes the name start with Create_Temp_Name(3); a failure leaves tempFile
    // empty.
    clsDFInfo().Create_A_Temp_File(folder, tempFile, prefix);
    return !tempFile.isEmpty() && WriteResourceToFile(id, resType, tempFile, newExtension);
}

QImage clsResFile::Load_Pic_Data(int id, const QString &resType, const QString &newExtension, const QString &folder)
{
    QString pictureFolder = folder;
    QString pictureFile;
    if (!Load_Res_Data(id, resType, newExtension, pictureFolder, pictureFile))
        return {};
    const QImage picture(pictureFile);
    QFile::remove(pictureFile);
    return picture;
}

bool clsResFile::WriteResourceToFile(int id, const QString &resType, QString &tempFile, const QString &newExtension)
{
    const std::optional<QByteArray> data = ProgramResources::LoadResData(id, resType);
    if (!data)
        return false;
    QFile file(tempFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(*data) != data->size())
        return false;
    file.close();
    // Closing flushes, so the error check after it also catches a failed final write.
    return file.error() == QFileDevice::NoError && ChangeFileExtension(tempFile, newExtension);
}

bool clsResFile::ChangeFileExtension(QString &fileName, const QString &newExtension)
{
    // Keeps everything through the last ".": "/tmp/a/_ABq1w2e3.tmp" with "png" becomes
    // "/tmp/a/_ABq1w2e3.png".
    const QString renamed = fileName.left(fileName.lastIndexOf(QLatin1Char('.')) + 1) + newExtension;
    if (!QFile::rename(fileName, renamed))
        return false;
    fileName = renamed;
    return true;
}
