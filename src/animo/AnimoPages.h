#pragma once

#include <QString>

// The two temporary pages that the control writes on every OpenGiffile: a frameset page "GWTf1.tmp" and
// the page "GWTf2.tmp" that holds the picture. Both live in the temporary folder, shared by all controls.
namespace AnimoPages {

// Writes both pages into the folder that TEMP names; Linux rarely sets it, so TMPDIR stands in, and
// without either the user's own temporary folder (UserTempFolder), never the shared /tmp. Each page
// replaces its old file by a rename, so a link planted under the fixed name is replaced, never followed.
// When a name there cannot be replaced (another user's page in a shared folder), both pages go to the
// user's own temporary folder instead. On failure, error says why.
bool write(const QString &picturePath, QString *error);

} // namespace AnimoPages
