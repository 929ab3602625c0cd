#pragma once

#include <QImage>
#include <QString>

// Writes one of the program's custom resources into a new temporary file.
class clsResFile
{
public:
    // Writes resource (id, resType) into a new temporary file in `folder` (a new folder under the
    // temporary folder when it is empty or missing) and gives the file the extension newExtension.
    // `folder` and `tempFile` receive the folder and the file's final path.
    bool Load_Res_Data(int id, const QString &resType, const QString &newExtension, QString &folder,
                       QString &tempFile);
    // The same into a temporary file that is read as a picture and deleted; a null image when the
    // resource could not be written.
    QImage Load_Pic_Data(int id, const QString &resType, const QString &newExtension, const QString &folder);

private:
    bool WriteResourceToFile(int id, const QString &resType, QString &tempFile, const QString &newExtension);
    static bool ChangeFileExtension(QString &fileName, const QString &newExtension);
};
