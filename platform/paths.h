#pragma once
// Where the user's files live, and the one helper that joins a folder and a name taken from
// outside data (an account name, an item id) without ever leaving that folder.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The user's documents folder, as the desktop's user-dirs settings name it
// ($XDG_CONFIG_HOME/user-dirs.dirs, key XDG_DOCUMENTS_DIR), else "$HOME/Documents".
// Nothing when no home folder is known. UTF-8, without a trailing slash.
std::optional<std::string> DocumentsFolder();

// True for a name that stays one entry inside a folder: not empty, not ".", and without
// "/", "\", "..", control characters or NUL.
bool IsSafePathName(std::u16string_view name);

// "base/name" for a safe name; nothing otherwise, so the result is always inside `base`.
std::optional<std::u16string> JoinPath(std::u16string_view base, std::u16string_view name);

}  // namespace platform
