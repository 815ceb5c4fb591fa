/*
 * Finds the program folder and the store root, creates the store's fixed folder tree, and keeps
 * the resulting texts in one process-wide record guarded by a reader-writer lock. InitFolders
 * builds a complete FolderTexts locally, checks every length, makes the folders, and only then
 * publishes the record under the exclusive lock, so a reader sees either all texts unset or all of
 * them set. The getters copy one field under a shared lock. Path builders and the temporary-name
 * generator build on those texts and refuse any result longer than kMaxPathLength.
 */
#include "velqor/foundation/folders.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <shared_mutex>
#include <utility>

#include "platform/codepage.h"
#include "platform/library.h"
#include "platform/paths.h"

namespace {

struct FolderTexts {
  tstring program, res, storeRoot, data, makerDocuments;
};

std::shared_mutex foldersMutex;
FolderTexts folders;

// Copies the field through the member pointer while the shared lock is held, so the caller owns
// its text even if InitFolders replaces the record later.
tstring ReadFolder(tstring FolderTexts::*field) {
  std::shared_lock lock(foldersMutex);
  return folders.*field;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// One level: true when the folder exists afterwards, whoever made it.
bool MakeFolder(const std::string& path) {
  // The 0777 mode is narrowed by the process umask. When another thread or process made the folder
  // first, EEXIST counts as success only if the entry really is a folder and not a file.
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  return errno == EEXIST && IsFolder(path);
}

// Length is counted in UTF-16 code units: a 260-unit path is refused, not shortened.
std::optional<tstring> Fit(tstring path) {
  if (path.size() > kMaxPathLength) return std::nullopt;
  return path;
}

uint32_t TickCount() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  // Monotonic milliseconds cut to 32 bits, so the value wraps about every 49.7 days;
  // NewTempFileName compares ticks by signed difference so that a wrap still counts as later.
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

// Where the store lives: the root the environment names (without trailing slashes), or the
// maker's folder in the documents folder, beside the maker's own documents folder.
struct StorePlace {
  tstring root;
  tstring makerDocuments;  // empty when the environment named the root
};

std::optional<StorePlace> ChooseStorePlace() {
  const char* given = std::getenv("VELQOR_STORE_ROOT");
  std::string root = given ? given : "";
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  // A root named by the environment wins and leaves makerDocuments empty, so InitFolders then
  // makes nothing in the documents folder.
  if (!root.empty()) return StorePlace{platform::Utf8ToUtf16(root), tstring()};
  const std::optional<std::string> documents = platform::DocumentsFolder();
  if (!documents) return std::nullopt;
  const tstring wideDocuments = platform::Utf8ToUtf16(*documents);
  return StorePlace{wideDocuments + u"/Halcyra_Store", wideDocuments + u"/Halcyra"};
}

}  // namespace

std::optional<tstring> ChosenStoreRoot() {
  std::optional<StorePlace> place = ChooseStorePlace();
  if (!place) return std::nullopt;
  return std::move(place->root);
}

std::string NativePath(tstring_view path) { return platform::Utf16ToUtf8(path); }

std::optional<tstring> FormatPathText(tstring formatted) { return Fit(std::move(formatted)); }

bool CreateFolderPath(tstring_view path) {
  const std::string native = NativePath(path);
  // The search starts at index 1 so the leading slash of an absolute path gives no empty prefix;
  // for "/a/b/c" the prefixes "/a" and "/a/b" are made when missing. MakeFolder's result is
  // ignored here: only the final IsFolder check decides.
  for (size_t slash = native.find('/', 1); slash != std::string::npos; slash = native.find('/', slash + 1)) {
    const std::string part = native.substr(0, slash);
    if (!IsFolder(part)) MakeFolder(part);
  }
  // A path ending in "/" was already covered in full by the loop.
  if (!native.empty() && native.back() != '/' && !IsFolder(native)) MakeFolder(native);
  return IsFolder(native);
}

bool CreateFolderPathBelow(tstring_view base, tstring_view path) {
  const std::string nativeBase = NativePath(base);
  const std::string native = NativePath(path);
  if (nativeBase.empty() || !IsFolder(nativeBase)) return false;
  if (native == nativeBase) return true;
  // The path must continue the base with a slash, so "/store2/x" does not count as inside
  // "/store"; the index is valid because a longer path that starts with the base has a character
  // there.
  if (!native.starts_with(nativeBase) || native[nativeBase.size()] != '/') return false;
  // The search starts after the base's own slash, so only levels below the base are made, never
  // the base or its parents.
  for (size_t slash = native.find('/', nativeBase.size() + 1); slash != std::string::npos;
       slash = native.find('/', slash + 1)) {
    const std::string part = native.substr(0, slash);
    if (!IsFolder(part)) MakeFolder(part);
  }
  if (native.back() != '/' && !IsFolder(native)) MakeFolder(native);
  return IsFolder(native);
}

bool InitFolders() {
  FolderTexts texts;
  texts.program = platform::Utf8ToUtf16(platform::ProgramDirectory());

  std::optional<StorePlace> place = ChooseStorePlace();
  if (!place) return false;
  texts.storeRoot = std::move(place->root);
  texts.makerDocuments = std::move(place->makerDocuments);
  texts.res = texts.program + u"/res";
  texts.data = texts.storeRoot + u"/data";

  // The deepest folders decide whether every path of the tree fits.
  static constexpr const char16_t* kTree[] = {
      u"/Config", u"/Log", u"/TMP", u"/data", u"/data/__pictures",
      u"/tbsx",   u"/tbsx/TbProperties", u"/tbsx/TbValues", u"/data/Market",
  };
  // Every length is checked before any folder is made, so a refusal leaves the disk untouched.
  if (texts.program.size() > kMaxPathLength || texts.res.size() > kMaxPathLength ||
      texts.makerDocuments.size() > kMaxPathLength)
    return false;
  for (const char16_t* sub : kTree) {
    // For example, a 230-unit root plus "/tbsx/TbProperties" (18 units) gives 248, which fits.
    if (texts.storeRoot.size() + tstring_view(sub).size() > kMaxPathLength) return false;
  }

  if (!CreateFolderPath(texts.storeRoot)) return false;
  if (!texts.makerDocuments.empty() && !CreateFolderPath(texts.makerDocuments)) return false;
  // Each entry adds one level, and kTree lists parents before their children ("/data" before
  // "/data/__pictures", "/tbsx" before "/tbsx/TbValues").
  for (const char16_t* sub : kTree) {
    const std::string path = NativePath(texts.storeRoot + sub);
    if (!IsFolder(path) && !MakeFolder(path)) return false;
  }

  // Reached only after every folder exists; an early return keeps whatever texts were published
  // before.
  std::unique_lock lock(foldersMutex);
  folders = std::move(texts);
  return true;
}

tstring ProgramFolder() { return ReadFolder(&FolderTexts::program); }
tstring ResFolder() { return ReadFolder(&FolderTexts::res); }
tstring StoreRoot() { return ReadFolder(&FolderTexts::storeRoot); }
tstring DataFolder() { return ReadFolder(&FolderTexts::data); }
tstring MakerDocumentsFolder() { return ReadFolder(&FolderTexts::makerDocuments); }

bool CreateUserFolders(tstring_view account) {
  const tstring data = DataFolder();
  if (data.empty()) return false;
  const std::optional<tstring> accountFolder = platform::JoinPath(data, account);
  if (!accountFolder) return false;
  bool made = true;
  // The empty suffix makes the account folder itself first, so the four subfolders have a parent.
  // A failed folder does not stop the rest, but it makes the result false; a path that does not
  // fit ends the call at once.
  for (const char16_t* sub : {u"", u"/Goods", u"/desc", u"/descimage", u"/descimagemap"}) {
    const std::optional<tstring> path = Fit(*accountFolder + sub);
    if (!path) return false;
    const std::string native = NativePath(*path);
    if (!IsFolder(native) && !MakeFolder(native)) made = false;
  }
  return made;
}

std::optional<tstring> NewTempFileName(tstring* copy) {
  const tstring root = StoreRoot();
  if (root.empty()) return std::nullopt;
  // Function-local statics shared by all threads; tickMutex guards both started and lastTick.
  static std::mutex tickMutex;
  static bool started = false;
  static uint32_t lastTick = 0;
  uint32_t tick;
  {
    std::lock_guard<std::mutex> lock(tickMutex);
    tick = TickCount();
    // Never a value already handed out: within one millisecond the values count on.
    if (started && static_cast<int32_t>(tick - lastTick) <= 0) tick = lastTick + 1;
    started = true;
    lastTick = tick;
  }
  const auto threadId = static_cast<uint32_t>(::syscall(SYS_gettid));
  // "%04x" pads to at least four digits and never cuts, so a larger thread id or tick gives a
  // longer name.
  return FormatPathCopy(copy, u"%s/TMP/~%04x%04x.tmp", root, threadId, tick);
}
