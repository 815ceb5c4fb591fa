// CTBResManager's settings, the paths of its files and the end of its caches.
#include "velqor/store/tb_res_manager.h"

#include <unistd.h>

#include <cerrno>

#include "platform/atomic_file.h"
#include "velqor/foundation/folders.h"
#include "velqor/store/tb_table_files.h"

namespace {

using Lock = std::lock_guard<std::mutex>;

}  // namespace

TbResFolders ProgramTbResFolders() { return TbResFolders{StoreRoot(), DataFolder(), ResFolder()}; }

// Reads the whole file only to learn why the read fails; the contents are dropped, and a
// successful read or any other kind of failure counts as readable.
bool TbFileUnreadable(tstring_view file) {
  platform::ReadFailure why = platform::ReadFailure::kNone;
  platform::ReadWholeFile(NativePath(file), &why);
  return why == platform::ReadFailure::kUnreadable;
}

// errno is read only when unlink fails, so a file that was already gone (ENOENT) still counts as
// deleted.
bool DeleteTbFile(tstring_view file) { return ::unlink(NativePath(file).c_str()) == 0 || errno == ENOENT; }

bool CreateParentFolder(tstring_view base, tstring_view file) {
  const size_t slash = file.rfind(u'/');
  // The last slash must sit past the first character: for "tbsx/TbValues/TbValue_7.csv" the folder
  // "tbsx/TbValues" is made below `base`, while a path with no slash, or one only at the start,
  // gives false.
  return slash != tstring_view::npos && slash > 0 && CreateFolderPathBelow(base, file.substr(0, slash));
}

CTBResManager::CTBResManager() = default;
CTBResManager::~CTBResManager() = default;

void CTBResManager::UseFolders(TbResFolders folders) {
  Lock lock(settingsLock_);
  folders_ = std::move(folders);
}

void CTBResManager::SetTableSource(ITbTableSource* source) {
  Lock lock(settingsLock_);
  source_ = source;
}

TbResFolders CTBResManager::Folders() const {
  Lock lock(settingsLock_);
  // Without UseFolders, the program's folders are worked out again at each call.
  return folders_ ? *folders_ : ProgramTbResFolders();
}

ITbTableSource* CTBResManager::Source() const {
  Lock lock(settingsLock_);
  return source_;
}

std::optional<tstring> CTBResManager::TbsxFile(tstring_view relative) const {
  const tstring root = Folders().storeRoot;
  // An empty store root gives no path, so callers skip both reading and writing the file.
  if (root.empty()) return std::nullopt;
  return FormatPath(u"%s/tbsx/%s", root, relative);
}

// Each cache is cleared under its own lock, one after another, and no two locks are held together;
// trees set aside by ClearUserShopDirs are freed here too.
void CTBResManager::FreeTbResCaches() {
  {
    Lock lock(zoneLock_);
    zone_.reset();
  }
  {
    Lock lock(categoriesLock_);
    categories_.reset();
  }
  {
    Lock lock(resLock_);
    res_.clear();
  }
  Lock lock(shopDirsLock_);
  shopDirs_.clear();
  clearedShopDirs_.clear();
}

CTBResManager& TbResMgr() {
  // A function-local static, built at the first call.
  static CTBResManager manager;
  return manager;
}
