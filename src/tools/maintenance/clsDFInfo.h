#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QDateTime;
class QFileInfo;

// Disk, drive, folder and file services over the Linux file system. A drive is a mounted volume named
// by its mount point: the root drive is "/". Paths use "/"; the slash helpers also take a trailing "\".
//
// Attribute letters (Attribute_String) and the bits FileAttributes gives them here:
//   D 16  a folder
//   R  1  read-only: the owner may not write it
//   H  2  hidden: the name begins with "."
//   S  4  system: a special file (device, pipe or socket)
//   A 32  archive: a regular file (Linux keeps no archive flag, so every regular file carries it)
class clsDFInfo
{
public:
    enum DriveType { DriveUnknown = 0, DriveNoRoot = 1, DriveRemovable = 2, DriveFixed = 3, DriveRemote = 4,
                     DriveCdRom = 5, DriveRamDisk = 6 };

    // One file found by Do_Pattern_Search.
    struct FoundFile
    {
        QString FileName;   // the name after the last "/" of the lower-cased full path
        QString FolderName; // the folder part of the path, with its trailing "/"
        qint64 FileSize = 0;
        QString Attributes;
        QString Created;
        QString LastAccessed;
        QString LastWritten;
    };

    // The search stops when one more file would be found.
    static constexpr int MaxFoundFiles = 32768;

    // A new folder under `parent`, named by Create_Temp_Name(8) and made by this call alone; only its owner
    // may use it. Gives its path (the last name tried when none could be made).
    static QString MakeTempFolder(const QString &parent);
    // "_" and length - 1 random capital letters (8 at most); "" below 1.
    static QString Create_Temp_Name(int length);
    // The size and free space (what this user may still write) of the volume that holds `drive`.
    bool Get_Disk_Space(const QString &drive, qint64 &totalBytes, qint64 &freeBytes, qint64 &usedBytes);
    // The kind of volume that holds `drive` (DriveType); `drive` becomes its mount point. 0 for a blank
    // drive, 1 for a path that names no volume.
    int Type_Of_Drive(QString &drive);
    bool File_Exist(const QString &fileName);
    // Every mount point, each followed by a NUL.
    QString Available_Drives() const;
    // Makes a new empty file "<prefix>XXXXXX.tmp" in `folder`, made by this call under the temporary
    // folder when `folder` is blank or missing. A blank prefix becomes Create_Temp_Name(3). Gives the
    // file's path ("" when it could not be made), also left in `tempFile`.
    QString Create_A_Temp_File(QString &folder, QString &tempFile, QString &prefix);
    // `folder` loses a trailing separator.
    bool Folder_Exist(QString &folder);
    static QString Remove_Trailing_Slash(const QString &path);
    // Lists every file under `startPath` whose name matches `pattern` (a pattern without "*" or "?"
    // matches names that contain it), folder by folder in the order found, without following links.
    // A blank start asks whether to start at the root.
    void Do_Pattern_Search(QString &startPath, const QString &pattern);
    bool Drive_Exist(const QString &path) const;
    static QString Add_Trailing_Slash(const QString &path);
    static QString Attribute_String(int attributes);
    // The volume that holds `drive`: `drive` becomes its mount point with a trailing "/"; the label
    // ("No_Label" without one), the file-system type and the serial "XXXX-XXXX" of its file-system id.
    bool Get_Volume_Info(QString &drive, QString &volumeName, QString &fileSystem, QString &serialText);
    static QString Remove_Nulls(const QString &text);
    // Deletes `folder` and everything in it. Links are removed, never followed; "/", "" and a folder
    // that is itself a link are refused (false). `folder` loses a trailing separator.
    bool DelTree32(QString &folder);
    // The folder chooser; "" when nothing was chosen.
    QString BrowseForFolder(const QString &title = QStringLiteral("Browse for work area"));
    // True when no file can be written in `folder` (also for a blank folder). Leaves nothing behind.
    bool IsThisRestricted(const QString &folder);
    // The path, cut in the middle with "..." until it fits in maxLength where it can.
    static QString Shrink_2_Fit(const QString &path, int maxLength);

    // The attribute bits of a file-system entry, as Attribute_String reads them.
    static int FileAttributes(const QFileInfo &entry);
    static DriveType DriveTypeOf(const QString &fileSystem, bool removable);

    // What the last pattern search found: the files, and every folder it queued after the first.
    const QList<FoundFile> &foundFiles() const { return m_foundFiles; }
    const QStringList &searchFolders() const { return m_searchFolders; }

    // Success (non-zero) of the last system call an operation made.
    long LastApiResult = 0;

private:
    bool Search_Folders(const QString &startPath, const QString &pattern);
    bool Search_One_Folder(const QString &folder, const QString &pattern);
    bool Add_Found_File(const QFileInfo &entry);
    static quint16 HiWord(quint32 value);
    static qint16 LoWord(quint32 value);
    static QString Hex_Pad(quint32 value, int width);
    static QString File_Date_String(const QDateTime &fileTime);

    QStringList m_searchFolders;
    QList<FoundFile> m_foundFiles;
    int m_folderIndex = -1;
};
