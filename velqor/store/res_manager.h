#pragma once
// The goods dictionary ("goods.dic": value lists with their display texts) and CResMgr, the one
// program-wide holder of the small tables Velqor reads on first use and keeps until exit: the
// dictionary, the current account's goods categories, every account's postage templates and the
// ribbon's tooltips.
//
// The tables are shared by the user-interface thread and job threads, so CResMgr keeps them
// under one lock. The dictionary and the tooltips never change once loaded, so pointers to
// them stay valid until exit; the category and postage tables change, so readers get a
// snapshot that a later change does not touch.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "shared/tstring.h"
#include "velqor/store/account_tables.h"
#include "velqor/store/tooltips.h"

// One value of a dictionary entry: the stored code and the text shown for it.
struct tag_DictPair {
  tstring_view value;
  tstring_view key;
};

struct tag_DictEntry {
  tstring_view title;
  tstring_view name;
  std::vector<tag_DictPair> pairs;  // in file order, at least one
};

// A parsed dictionary. It owns the file's text; every field of every entry points into it, so
// the object is neither copied nor moved.
struct tag_Dict {
  explicit tag_Dict(tstring fileText) : text(std::move(fileText)) {}
  tag_Dict(const tag_Dict&) = delete;
  tag_Dict& operator=(const tag_Dict&) = delete;

  const tstring text;
  std::vector<tag_DictEntry> entries;  // in file order
};

// Cuts a dictionary text into entries. Each entry is "#" name "%" title ";" followed by one or
// more pairs key "%" value ";", closed by a "#" right after its last ";"; text between entries
// is ignored, and inside an entry every character (line breaks too) belongs to its field. The
// text ends at the first entry that breaks this form: the entries before it are kept.
std::unique_ptr<tag_Dict> ParseDict(tstring text);
// The dictionary of a file in the system code page; null when the file cannot be read.
std::unique_ptr<tag_Dict> LoadDict(tstring_view file);
// The entry of that name (letter case ignored); null for an empty name or a null dictionary.
const tag_DictEntry* FindDictEntry(tstring_view name, const tag_Dict* dict);
// The pair of the named entry whose key equals `key` (letter case ignored), or null.
const tag_DictPair* FindDictValue(const tag_Dict* dict, tstring_view name, tstring_view key);

// The folders CResMgr reads its files from.
struct ResMgrFolders {
  tstring data;     // the store's data folder: "<account>/tb_Category.csv", "<account>/postage.csv"
  tstring res;      // the program's res folder: "goods.dic"
  tstring program;  // the program folder: "VelqorTips.xml"
};
// The folders InitFolders set up.
ResMgrFolders ProgramResMgrFolders();

class CResMgr {
 public:
  // The name of the current account; empty when there is none. The manager provides it.
  using CurrentAccountSource = std::function<tstring()>;

  CResMgr() = default;
  CResMgr(const CResMgr&) = delete;
  CResMgr& operator=(const CResMgr&) = delete;

  // Until UseFolders is called the program's own folders are read at each use.
  void UseFolders(ResMgrFolders folders);
  void SetCurrentAccountSource(CurrentAccountSource source);

  // "goods.dic" of the res folder, loaded at the first call that can read it and kept until
  // exit; null while it cannot be read.
  const tag_Dict* GetGoodsDict();

  // The current account's goods categories: the cached table, else the current account's file
  // (an empty table when it is missing or unreadable); with no current account whatever is
  // cached, possibly null. A cached table of another account is dropped first, so the categories
  // always belong to the account that is current.
  std::shared_ptr<const tag_CategoryTable> GetUserCategories();
  std::optional<tag_CategoryRow> FindUserCategory(int64_t id);
  // Adds the row and saves the table. Nothing, when there is no table, the id is not above 0 or
  // is already present.
  std::optional<tag_CategoryRow> AddUserCategory(int64_t id, std::optional<tstring_view> name);
  // Removes the first row of that id and saves; false when there was none or no table.
  bool RemoveUserCategory(int64_t id);
  // Removes every row and saves (the file is deleted); false when there is no table.
  bool ClearUserCategories();
  // Writes the cached table to its account's file (deleting the file for an empty table) and
  // clears its changed flag once written. False without a current account or table, when the
  // file was unreadable at loading (it is never written over), or when the write fails.
  bool SaveUserCategories();
  // Forgets the cached table without saving it.
  void FreeUserCategories();

  // The account's postage templates: cached (account names compared ignoring case), else read
  // from its "postage.csv" and cached. Null for an empty or unsafe account name.
  std::shared_ptr<const tag_Postage> GetUserPostages(tstring_view account);
  std::optional<tag_PostageRow> FindPostageTemplate(tstring_view account, int64_t id);
  // Appends a row to the account's set and marks it changed; nothing is saved.
  bool AddPostageTemplate(tstring_view account, int64_t id, std::optional<tstring_view> name,
                          std::optional<tstring_view> memo);
  // Writes the account's cached set to its "postage.csv", or deletes the file for an empty set.
  // False when the set is not cached, was loaded from an unreadable file, or the write fails.
  bool SaveUserPostages(tstring_view account);
  // Drops the account's set from the cache and deletes its file (kept when it was unreadable),
  // whether or not the set was cached, so the next GetUserPostages starts empty.
  void ClearUserPostages(tstring_view account);

  // The tooltips of "VelqorTips.xml" in the program folder, loaded at the first call; a file that
  // does not parse is logged once and leaves the list empty for the rest of the run.
  const std::vector<tag_Tooltip>& LoadTooltips();
  const tag_Tooltip* FindTooltip(int32_t commandId);

 private:
  ResMgrFolders Folders() const;
  tstring CurrentAccount() const;
  // The category table as GetUserCategories gives it; the lock is held.
  std::shared_ptr<tag_CategoryTable> CategoriesLocked(const tstring& account);
  bool SaveCategoriesLocked(const tag_CategoryTable& table);
  // Makes a changed copy the cached table; with `save` it is written first, and it stays
  // marked changed until a write succeeds.
  void PublishCategoriesLocked(std::shared_ptr<tag_CategoryTable> table, bool save);
  std::shared_ptr<tag_Postage>* FindPostagesLocked(tstring_view account);
  std::shared_ptr<tag_Postage> PostagesLocked(tstring_view account);
  std::optional<tstring> PostageFileLocked(tstring_view account) const;

  mutable std::mutex mutex_;
  std::optional<ResMgrFolders> folders_;
  CurrentAccountSource currentAccount_;
  std::unique_ptr<tag_Dict> dict_;
  // Tables are replaced by changed copies, never changed in place: snapshots stay as they were.
  std::shared_ptr<tag_CategoryTable> categories_;
  std::vector<std::shared_ptr<tag_Postage>> postages_;  // in loading order
  std::optional<std::vector<tag_Tooltip>> tooltips_;
};

// The program's one CResMgr.
CResMgr& ResMgr();
