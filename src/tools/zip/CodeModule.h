#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The binding of the archive classes to libzip: the unpack and pack procedures, the callbacks they call
// while they run, and the message buffer that both archive classes read.
namespace CodeModule {

// What the last run printed; every VBUnzip and VBZip starts it afresh.
struct SharedMessages
{
    QString LastZipMessage; // the printed text of the last run, read by GetLastMessage of both classes
    QString UnzipPrintText; // the unpack run's printed text so far
    bool PasswordRefused = false; // the archive-password box was left empty during this run
};
SharedMessages &shared();

// Results of an unpack run.
namespace UnzipResult {
inline constexpr long Ok = 0;
inline constexpr long Warning = 1;      // some members were left out (refused names, links, no password)
                                        // and the others placed
inline constexpr long Error = 2;        // a member could not be read or written, or one was left out of an
                                        // all-or-nothing run: nothing was placed
inline constexpr long NoArchive = 9;    // the archive is missing or is no zip archive
inline constexpr long DiskFull = 50;    // not enough free space for the unpacked members
inline constexpr long Cancelled = 80;   // the service callback asked to stop
}

// Results of a pack run.
namespace ZipResult {
inline constexpr long Ok = 0;
inline constexpr long NothingToDo = 12; // no listed name was found
}

// The fifteen unpack options, in the order of their places 1 to 15. Over libzip these act:
// ExtractOnlyNewer, SpaceToUnderScore, PromptOverwrite, MessageLevel, TestZip, ExtractList, ExtractNewer,
// DisplayComment, HonorDirectories and OverWriteFiles. These are only kept: WriteToStdOut, ConvertCRtoCRLF,
// Verbose, CaseSensitive (name lists are always empty, so there is nothing to match) and Privilege.
struct UnzipOptions
{
    int ExtractOnlyNewer = 0;  // 1: members that are new, or newer than the file in place
    int SpaceToUnderScore = 0; // 2: blanks in names become "_"
    int PromptOverwrite = 0;   // 3: ask through the replace callback before replacing a file
    int MessageLevel = 2;      // 4: 0 prints a line per member; from 1 on only warnings and errors
    int WriteToStdOut = 0;     // 5
    int TestZip = 0;           // 6: read and check every member, write nothing
    int ExtractList = 0;       // 7: list the members, write nothing
    int ExtractNewer = 0;      // 8: only files already in place, when the member is newer (freshen)
    int DisplayComment = 0;    // 9: print the archive's comment
    int HonorDirectories = 1;  // 10: keep the folder names of the members
    int OverWriteFiles = 1;    // 11: replace files in place without asking
    int ConvertCRtoCRLF = 0;   // 12
    int Verbose = 0;           // 13
    int CaseSensitive = 1;     // 14
    int Privilege = 0;         // 15
    // Beyond the fifteen places: 1 places nothing unless every member came out whole.
    int AllOrNothing = 0;
};

// The flags of a pack run. Over libzip these act: LeaveOutFolderNames, RecurseFolders, Update, and Encrypt,
// which asks the password callback; that never gives a password, so the members are stored unencrypted.
// The others are only kept.
struct ZipFlags
{
    int LeaveOutFolderNames = 0; // 13: store base names only
    int RecurseFolders = 0;      // 14: a listed folder brings its whole tree
    int Update = 0;              // 19: replace a stored member only with a newer file
    int Freshen = 0;             // 20
    int Encrypt = 0;             // 2
    int SystemFiles = 0;         // 3
    int NoFolderEntries = 0;     // 6
    int Verbose = 0;             // 9
    int Quiet = 0;               // 10
    int CrLfToLf = 0;            // 11
    int LfToCrLf = 0;            // 12
    int Grow = 0;                // 15
    int Force = 0;               // 16
    int Move = 0;                // 17
    int DeleteEntries = 0;       // 18
};

// Unpacks every member of `zipFileName` into `extractDir`; the result is one of UnzipResult.
long VBUnzip(const QString &zipFileName, const QString &extractDir, const UnzipOptions &options);

// Builds `zipFileName` from the first `count` names (relative names are taken from `rootDirectory`);
// the result is one of ZipResult. Throws ZipError (source "CodeModule::VBZip") when the archive cannot
// be written.
long VBZip(int count, const QString &zipFileName, const QStringList &names, const ZipFlags &flags,
           const QString &rootDirectory);

// Answers of the replace callback.
namespace Replace {
inline constexpr int No = 100;   // leave this file
inline constexpr int Yes = 102;  // overwrite it
inline constexpr int None = 104; // leave this and every further file
}

// The callbacks of the runs. None lets an error escape.
int UzpPrint(const QString &text);
int UzpReplace(const QString &fileName);
// Fills `password` (cleared to zero bytes, at most its size less the closing zero) with the typed
// password; 0 when one was given, 1 when not.
int UzpPassword(QByteArray &password, const QString &memberName);
void UzpMessage(const QString &memberName, qint64 size);
int UzpService(const QString &memberName, qint64 size);
int ZipPrint(const QString &text);
// Gives no password: 1.
int ZipPassword(QByteArray &password);

} // namespace CodeModule
