#pragma once
// The program folder and the store's folder tree. InitFolders finds them once at start-up and
// creates the fixed tree; every other file name of the program is built from these texts.
//
// Store root: $VELQOR_STORE_ROOT when set, else "Halcyra_Store" in the user's documents folder.
// Below it: Config, Log, TMP, data (with __pictures and Market), tbsx (with TbProperties and
// TbValues); one folder per account in data, with Goods, desc, descimage and descimagemap.
//
// The folder texts are set before other threads start and may be read from any thread.
// Path builders return a fresh value per call; a path longer than kMaxPathLength characters is
// refused, never cut.
#include <cstddef>
#include <optional>
#include <string>

#include "platform/format.h"
#include "shared/tstring.h"

// The longest path, in UTF-16 code units, that the program builds.
inline constexpr size_t kMaxPathLength = 259;

// True when every folder text is set and the store's fixed tree exists. False when no
// documents folder is known (and no store root is given), or when a folder of the tree cannot
// be made or its path is too long; the remaining texts are then left unset.
bool InitFolders();
// The store root that InitFolders uses, also when it failed (so a message can name it);
// nothing when no documents folder is known and no store root is given.
std::optional<tstring> ChosenStoreRoot();

// The folder texts, without a trailing slash; empty until InitFolders set them.
tstring ProgramFolder();         // the folder of the running executable
tstring ResFolder();             // "res" of the program folder
tstring StoreRoot();
tstring DataFolder();            // "data" of the store root
tstring MakerDocumentsFolder();  // "Halcyra" of the documents folder; empty with VELQOR_STORE_ROOT

// Creates the account's folder below the data folder with Goods, desc, descimage and
// descimagemap. False when the name is not a safe folder name or a folder cannot be made.
bool CreateUserFolders(tstring_view account);

// Creates every missing folder along the path, one level at a time. True when the whole path
// is a folder afterwards.
bool CreateFolderPath(tstring_view path);
// The same for a path inside `base` (the store root, for the store's own folders), below `base`
// only: when `base` is no folder (the store was moved or removed while the program runs), or the
// path lies outside it, nothing is made and the result is false, so that no part of a store
// appears again at its old place.
bool CreateFolderPathBelow(tstring_view base, tstring_view path);

// The formatted path, or nothing when it is longer than kMaxPathLength.
std::optional<tstring> FormatPathText(tstring formatted);

template <typename... Args>
std::optional<tstring> FormatPath(tstring_view pattern, const Args&... args) {
  return FormatPathText(platform::Format(pattern, args...));
}

// FormatPath that also leaves the result in *copy (when given and the path fits).
template <typename... Args>
std::optional<tstring> FormatPathCopy(tstring* copy, tstring_view pattern, const Args&... args) {
  std::optional<tstring> path = FormatPath(pattern, args...);
  if (path && copy) *copy = *path;
  return path;
}

// A new name "TMP/~<thread id><tick>.tmp" under the store root, with both numbers in at least
// four hexadecimal digits; every call of this process gets a tick value of its own, even
// within one millisecond. No file is made.
// Nothing before InitFolders or when the name does not fit.
std::optional<tstring> NewTempFileName(tstring* copy = nullptr);

// The UTF-8 file name of a path text, for the system calls.
std::string NativePath(tstring_view path);
