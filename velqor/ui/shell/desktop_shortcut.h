#pragma once
// The desktop launcher of the program: a freedesktop ".desktop" entry in the user's desktop folder
// that starts the program from its own folder.
#include <optional>
#include <string>

#include "shared/tstring.h"

inline constexpr char16_t kShortcutFileName[] = u"Velqor（Velqor）.desktop";

// The user's desktop folder as the desktop's settings name it; nothing when it does not exist.
std::optional<tstring> DesktopFolder();

// The entry's text for the program file `target` with its icon: Exec quoted as the entry format
// requires, the working folder the target's folder. Nothing for a path with control characters.
std::optional<std::string> DesktopEntryText(tstring_view target, tstring_view icon);

// Writes the launcher of `target` to `linkPath` in one atomic replacement and makes it executable
// (desktops start only trusted launchers); 1 when the file was written, else 0.
int CreateShellLink(tstring_view target, tstring_view linkPath);
