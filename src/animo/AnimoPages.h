#pragma once

#include <QByteArray>
#include <QString>

// The two temporary pages that the control writes on every OpenGiffile: a frameset page and the page
// that holds the picture. Both live in the temporary folder under fixed names, shared by all controls.
namespace AnimoPages {

inline constexpr char FramesetPageName[] = "GWTf1.tmp";
inline constexpr char PicturePageName[] = "GWTf2.tmp";

// TEMP names the folder; Linux rarely sets it, so TMPDIR and then the system's temporary folder follow.
QString folder();

QByteArray framesetPage(const QString &folder);
QByteArray picturePage(const QString &picturePath);

// Writes both pages into folder(). Each page replaces its old file by a rename, so a link planted under
// the fixed name is replaced, never followed. On failure, error says why.
bool write(const QString &picturePath, QString *error);

} // namespace AnimoPages
