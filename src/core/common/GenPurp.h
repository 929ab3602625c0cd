#pragma once

#include <QFile>
#include <QString>

// Small file and folder helpers shared by the program. Paths use "/"; a trailing "\" from a caller
// counts as a trailing separator too.
namespace GenPurp {

// True when `path` names a folder. From two characters on, `path` is left with a trailing separator.
bool FolderExists(QString &path);

// True when the first entry that `pattern` finds in `folder` is a folder ("*.*" finds the folder's
// own "." entry first). A file found first whose name is the file search's target records the folder
// as AppContext's FoundFolder. `folder` is trimmed and left with a trailing separator.
bool FindFileInFolder(QString &folder, const QString &pattern);

// A name from a fixed-length buffer: cut at the first NUL (or code 254, 255), trimmed of blanks.
QString CleanFileName(const QString &text);

// The path itself when it exists (there are no short names here), else "".
QString ShortPathName(const QString &path);

// Renames `from` over `to` in one step, replacing what was there. False with the reason in `failure`.
bool RenameOver(const QString &from, const QString &to, QString &failure);

// Copies `source` into a new file beside `target`, puts it on disk with `permissions` and renames it over
// `target`, so `target` is never missing or half written. False with the reason in `failure`; `target`
// is then as it was.
bool CopyFileOver(const QString &source, const QString &target, QFile::Permissions permissions, QString &failure);

// Deletes the file `path` when there is one; never fails.
void DeleteFileIfExists(const QString &path);

// Lets the event loop run a while.
void ShortDelay();

QString LastSixChars(const QString &text);

// Shows the update progress window modally from `start` until it closes itself past `limit`.
void ShowProgressPause(int start, int limit);

} // namespace GenPurp
