#pragma once
// Moving a file out of the way under a name of its own, never over another file: a rolled-over
// log, a damaged file kept for the seller. Paths are UTF-8 file names.
#include <optional>
#include <string>

namespace platform {

// Renames `from` to stem + extension, or, when that name is taken, to stem + " (2)" + extension,
// " (3)" and so on. The name it now has, or nothing (errno holds the cause) when it could not be
// moved; no existing file is ever replaced.
std::optional<std::string> RenameAside(const std::string& from, const std::string& stem, const std::string& extension);

}  // namespace platform
