#pragma once

#include <QString>

// The temporary folder of the user alone, which Linux does not give every user: the shared /tmp lets
// another user plant a file under any fixed name first. This is the folder "orbelo" in the runtime folder
// ($XDG_RUNTIME_DIR) when that is the user's and closed to others, else in the user's cache folder
// ($XDG_CACHE_HOME, default ~/.cache). It is made with mode 0700 and used only while it is a real folder
// of this user that nobody else may enter.
namespace UserTempFolder {

// The folder, or an empty text when none can be had.
QString path();

} // namespace UserTempFolder
