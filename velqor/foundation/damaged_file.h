#pragma once
// A damaged file of the store moved out of the way before the program writes the file anew: kept
// under a name of its own beside it, "<name>.damaged<extension>" (" (2)", " (3)"... when that is
// taken), so that nothing the seller had is lost and the seller can look at it.
#include <optional>

#include "shared/tstring.h"

// The name the file now has; nothing when it could not be moved (errno then tells why), and then
// it stays where it is.
std::optional<tstring> KeepDamagedFileAside(tstring_view path);
