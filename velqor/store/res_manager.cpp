/*
 * Parses the goods dictionary text into entries whose fields are views into the text the
 * dictionary owns, and implements CResMgr's lazily loaded tables behind one mutex. Each category
 * or postage change copies the cached table, edits the copy and swaps it in, so shared_ptr
 * snapshots handed out earlier stay as they were. Category calls ask the current account source
 * before locking; CategoriesLocked then replaces a table of another account, saving it first when
 * it still holds an unsaved change. Postage tables are cached per account in a list searched by
 * name, ignoring case. Public methods take the lock; every *Locked helper expects it held.
 */
#include "velqor/store/res_manager.h"

#include <algorithm>

#include "platform/ini_file.h"
#include "platform/paths.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/text_files.h"

namespace {

using Lock = std::lock_guard<std::mutex>;

}  // namespace

// Example: "#color%Colour;r%Red;g%Green;#" gives one entry named "color", titled "Colour", with
// the pairs r/Red and g/Green. The final "#" closes it, and the search for the next entry starts
// after that "#".
std::unique_ptr<tag_Dict> ParseDict(tstring text) {
  auto dict = std::make_unique<tag_Dict>(std::move(text));
  // The views are taken over dict->text rather than over the moved-from parameter, and the
  // dictionary lives on the heap, so they stay valid when the unique_ptr is returned.
  const tstring_view all(dict->text);
  constexpr size_t npos = tstring_view::npos;
  size_t from = 0;
  for (;;) {
    const size_t open = all.find(u'#', from);
    if (open == npos) break;
    const size_t nameEnd = all.find(u'%', open + 1);
    if (nameEnd == npos) break;
    const size_t titleEnd = all.find(u';', nameEnd + 1);
    if (titleEnd == npos) break;

    tag_DictEntry entry;
    entry.name = all.substr(open + 1, nameEnd - open - 1);
    entry.title = all.substr(nameEnd + 1, titleEnd - nameEnd - 1);
    size_t cursor = titleEnd + 1;
    bool closed = false;
    // A "#" right after the title's ";" would close an entry without pairs, which breaks the form.
    while (cursor < all.size() && all[cursor] != u'#') {
      const size_t keyEnd = all.find(u'%', cursor);
      if (keyEnd == npos) break;
      const size_t valueEnd = all.find(u';', keyEnd + 1);
      if (valueEnd == npos) break;
      // Braced in the struct's field order, so the text after "%" goes to value and the text
      // before it to key.
      entry.pairs.push_back(tag_DictPair{all.substr(keyEnd + 1, valueEnd - keyEnd - 1),
                                         all.substr(cursor, keyEnd - cursor)});
      cursor = valueEnd + 1;
      if (cursor < all.size() && all[cursor] == u'#') {
        closed = true;
        break;
      }
    }
    // An entry whose pairs run out before a closing "#" ends the parse, as does a "#" right after
    // the title. Entries already pushed are kept.
    if (!closed) break;
    dict->entries.push_back(std::move(entry));
    // Skips the closing "#" so it is not read as the opening of the next entry.
    from = cursor + 1;
  }
  return dict;
}

std::unique_ptr<tag_Dict> LoadDict(tstring_view file) {
  std::optional<tstring> text = ReadAnsiTextFile(file);
  if (!text) return nullptr;
  return ParseDict(std::move(*text));
}

const tag_DictEntry* FindDictEntry(tstring_view name, const tag_Dict* dict) {
  if (name.empty() || !dict) return nullptr;
  for (const tag_DictEntry& entry : dict->entries)
    if (platform::EqualsNoCaseAscii(entry.name, name)) return &entry;
  return nullptr;
}

const tag_DictPair* FindDictValue(const tag_Dict* dict, tstring_view name, tstring_view key) {
  const tag_DictEntry* entry = FindDictEntry(name, dict);
  if (!entry) return nullptr;
  for (const tag_DictPair& pair : entry->pairs)
    if (platform::EqualsNoCaseAscii(pair.key, key)) return &pair;
  return nullptr;
}

ResMgrFolders ProgramResMgrFolders() { return ResMgrFolders{DataFolder(), ResFolder(), ProgramFolder()}; }

void CResMgr::UseFolders(ResMgrFolders folders) {
  Lock lock(mutex_);
  folders_ = std::move(folders);
}

void CResMgr::SetCurrentAccountSource(CurrentAccountSource source) {
  Lock lock(mutex_);
  currentAccount_ = std::move(source);
}

// Reads folders_ without locking; every caller in this file already holds mutex_, which UseFolders
// also takes to write it.
ResMgrFolders CResMgr::Folders() const { return folders_ ? *folders_ : ProgramResMgrFolders(); }

// Asked before the lock is taken, so the manager may hold its own locks while it calls in.
tstring CResMgr::CurrentAccount() const {
  CurrentAccountSource source;
  {
    Lock lock(mutex_);
    source = currentAccount_;
  }
  return source ? source() : tstring();
}

const tag_Dict* CResMgr::GetGoodsDict() {
  Lock lock(mutex_);
  if (!dict_) {
    const tstring res = Folders().res;
    // Nothing is cached on this path or when LoadDict returns null, so a later call tries again.
    if (res.empty()) return nullptr;
    if (const std::optional<tstring> file = FormatPath(u"%s/goods.dic", res)) dict_ = LoadDict(*file);
  }
  return dict_.get();
}

std::shared_ptr<tag_CategoryTable> CResMgr::CategoriesLocked(const tstring& account) {
  // With no current account, whatever is cached is returned, even null or another account's table.
  // Example: a table for "a" is cached, the current account is now "b", so the "a" table is saved
  // if changed and then replaced.
  if (account.empty() || (categories_ && categories_->account == account)) return categories_;
  // Another account's table: it goes, with a change that could not be written yet.
  if (categories_ && categories_->changed) SaveCategoriesLocked(*categories_);
  auto table = std::make_shared<tag_CategoryTable>();
  const tstring data = Folders().data;
  if (!data.empty()) {
    // When no file path can be built, the new table stays empty but is still cached for the
    // account.
    if (const std::optional<tstring> file = UserCategoryFile(data, account)) *table = LoadCategoryTable(*file);
  }
  table->account = account;
  categories_ = table;
  return categories_;
}

bool CResMgr::SaveCategoriesLocked(const tag_CategoryTable& table) {
  if (table.fileUnreadable) return false;
  const tstring data = Folders().data;
  if (data.empty()) return false;
  const std::optional<tstring> file = UserCategoryFile(data, table.account);
  return file && SaveCategoryTable(table, *file);
}

void CResMgr::PublishCategoriesLocked(std::shared_ptr<tag_CategoryTable> table, bool save) {
  // The result is true when no save was asked or the write failed. Example: with no current
  // account, save is false, so the copy stays marked changed until SaveUserCategories writes it.
  table->changed = !save || !SaveCategoriesLocked(*table);
  categories_ = std::move(table);
}

std::shared_ptr<const tag_CategoryTable> CResMgr::GetUserCategories() {
  const tstring account = CurrentAccount();
  Lock lock(mutex_);
  return CategoriesLocked(account);
}

std::optional<tag_CategoryRow> CResMgr::FindUserCategory(int64_t id) {
  const tstring account = CurrentAccount();
  Lock lock(mutex_);
  const std::shared_ptr<tag_CategoryTable> table = CategoriesLocked(account);
  if (!table) return std::nullopt;
  for (const tag_CategoryRow& row : table->rows)
    if (row.id == id) return row;
  return std::nullopt;
}

std::optional<tag_CategoryRow> CResMgr::AddUserCategory(int64_t id, std::optional<tstring_view> name) {
  const tstring account = CurrentAccount();
  Lock lock(mutex_);
  const std::shared_ptr<tag_CategoryTable> table = CategoriesLocked(account);
  // The file keeps no id that is not above 0, so such a row would be lost at the next start.
  if (!table || id <= 0) return std::nullopt;
  for (const tag_CategoryRow& row : table->rows)
    if (row.id == id) return std::nullopt;
  tag_CategoryRow row{id, name ? std::optional<tstring>(*name) : std::nullopt};
  // Edits a copy so that snapshots from GetUserCategories never see the change.
  auto changed = std::make_shared<tag_CategoryTable>(*table);
  changed->rows.push_back(row);
  PublishCategoriesLocked(std::move(changed), !account.empty());
  return row;
}

bool CResMgr::RemoveUserCategory(int64_t id) {
  const tstring account = CurrentAccount();
  Lock lock(mutex_);
  const std::shared_ptr<tag_CategoryTable> table = CategoriesLocked(account);
  if (!table) return false;
  const auto found = std::find_if(table->rows.begin(), table->rows.end(),
                                  [id](const tag_CategoryRow& row) { return row.id == id; });
  if (found == table->rows.end()) return false;
  auto changed = std::make_shared<tag_CategoryTable>(*table);
  // The copy keeps the old row order, so the offset found in the old table names the same row in
  // the copy.
  changed->rows.erase(changed->rows.begin() + (found - table->rows.begin()));
  PublishCategoriesLocked(std::move(changed), !account.empty());
  return true;
}

bool CResMgr::ClearUserCategories() {
  const tstring account = CurrentAccount();
  Lock lock(mutex_);
  const std::shared_ptr<tag_CategoryTable> table = CategoriesLocked(account);
  if (!table) return false;
  auto changed = std::make_shared<tag_CategoryTable>(*table);
  changed->rows.clear();
  PublishCategoriesLocked(std::move(changed), !account.empty());
  return true;
}

bool CResMgr::SaveUserCategories() {
  const tstring account = CurrentAccount();
  Lock lock(mutex_);
  if (account.empty() || !categories_) return false;
  auto saved = std::make_shared<tag_CategoryTable>(*categories_);
  // Even when the write fails, the copy becomes the cached table, still marked changed.
  PublishCategoriesLocked(saved, true);
  return !saved->changed;
}

void CResMgr::FreeUserCategories() {
  Lock lock(mutex_);
  categories_.reset();
}

std::shared_ptr<tag_Postage>* CResMgr::FindPostagesLocked(tstring_view account) {
  for (std::shared_ptr<tag_Postage>& postage : postages_)
    if (platform::EqualsNoCaseAscii(postage->account, account)) return &postage;
  return nullptr;
}

std::optional<tstring> CResMgr::PostageFileLocked(tstring_view account) const {
  const tstring data = Folders().data;
  if (data.empty()) return std::nullopt;
  return UserPostageFile(data, account);
}

std::shared_ptr<tag_Postage> CResMgr::PostagesLocked(tstring_view account) {
  // A name that fails IsSafePathName gets null and nothing is cached for it.
  if (!platform::IsSafePathName(account)) return nullptr;
  // The cache keeps the spelling first loaded; file paths are built from that spelling, not from
  // the caller's.
  if (std::shared_ptr<tag_Postage>* cached = FindPostagesLocked(account)) return *cached;
  auto postage = std::make_shared<tag_Postage>();
  if (const std::optional<tstring> file = PostageFileLocked(account)) *postage = LoadPostageTable(*file);
  postage->account = tstring(account);
  postages_.push_back(postage);
  return postage;
}

std::shared_ptr<const tag_Postage> CResMgr::GetUserPostages(tstring_view account) {
  Lock lock(mutex_);
  return PostagesLocked(account);
}

std::optional<tag_PostageRow> CResMgr::FindPostageTemplate(tstring_view account, int64_t id) {
  Lock lock(mutex_);
  const std::shared_ptr<tag_Postage> postage = PostagesLocked(account);
  if (!postage) return std::nullopt;
  for (const tag_PostageRow& row : postage->rows)
    if (row.id == id) return row;
  return std::nullopt;
}

bool CResMgr::AddPostageTemplate(tstring_view account, int64_t id, std::optional<tstring_view> name,
                                 std::optional<tstring_view> memo) {
  Lock lock(mutex_);
  if (!PostagesLocked(account)) return false;
  // PostagesLocked has just cached the set, so this lookup cannot be null. Nothing is pushed into
  // postages_ before slot is used, so the reference stays valid.
  std::shared_ptr<tag_Postage>& slot = *FindPostagesLocked(account);
  auto changed = std::make_shared<tag_Postage>(*slot);
  // The row is appended without the duplicate or range check that AddUserCategory makes.
  changed->rows.push_back(tag_PostageRow{id, name ? std::optional<tstring>(*name) : std::nullopt,
                                         memo ? std::optional<tstring>(*memo) : std::nullopt});
  changed->changed = true;
  slot = std::move(changed);
  return true;
}

bool CResMgr::SaveUserPostages(tstring_view account) {
  Lock lock(mutex_);
  std::shared_ptr<tag_Postage>* slot = FindPostagesLocked(account);
  if (!slot || (*slot)->fileUnreadable) return false;
  const std::optional<tstring> file = PostageFileLocked((*slot)->account);
  // On a failed write the cached set is left as it was, still marked changed.
  if (!file || !SavePostageTable(**slot, *file)) return false;
  auto saved = std::make_shared<tag_Postage>(**slot);
  saved->changed = false;
  *slot = std::move(saved);
  return true;
}

// The account's templates are emptied even when they were not cached yet: the download that
// clears them adds the new ones to whatever the next GetUserPostages reads.
void CResMgr::ClearUserPostages(tstring_view account) {
  Lock lock(mutex_);
  // Loads the set when it is not cached, so fileUnreadable is known before the file is touched.
  const std::shared_ptr<tag_Postage> postage = PostagesLocked(account);
  if (!postage) return;
  // The set was just found or cached by PostagesLocked, so find always hits.
  postages_.erase(std::find(postages_.begin(), postages_.end(), postage));
  if (postage->fileUnreadable) return;
  // Saving an empty table removes the file, as SaveUserPostages does for an empty set.
  if (const std::optional<tstring> file = PostageFileLocked(postage->account)) SavePostageTable(tag_Postage{}, *file);
}

const std::vector<tag_Tooltip>& CResMgr::LoadTooltips() {
  Lock lock(mutex_);
  if (!tooltips_) {
    const std::optional<tstring> file = FormatPath(u"%s/VelqorTips.xml", Folders().program);
    std::optional<std::vector<tag_Tooltip>> loaded = file ? LoadTooltipFile(*file) : std::nullopt;
    // A missing or unparsable file caches an empty list, so the file is never read again in this
    // run.
    tooltips_ = loaded ? std::move(*loaded) : std::vector<tag_Tooltip>();
  }
  // tooltips_ is set once and never reset, so the returned reference stays valid until exit.
  return *tooltips_;
}

const tag_Tooltip* CResMgr::FindTooltip(int32_t commandId) { return FindTooltipIn(LoadTooltips(), commandId); }

CResMgr& ResMgr() {
  // A function-local static, built on the first call; C++ makes that first construction
  // thread-safe.
  static CResMgr manager;
  return manager;
}
