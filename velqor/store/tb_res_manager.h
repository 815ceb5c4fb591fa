#pragma once
// CTBResManager, the one program-wide keeper of the marketplace's reference tables: provinces
// and cities ("zone.csv", shipped in the res folder), the category tree ("tbsx/TbCategory.csv"
// under the store root, fetched again when three days old), the properties and values of each
// category ("tbsx/TbProperties/TbProperty_<cid>.csv", "tbsx/TbValues/TbValue_<cid>.csv",
// fetched when missing) and each account's shop directories ("<data>/<account>/tb_shopdir.csv",
// changed only by the shop-category download and the clear command).
//
// The user-interface thread and download workers call in at the same time. Every cache has its
// own lock; a fetch from the marketplace runs under the lock of the one entry being filled
// (the category tree, or one category's properties and values), so a second caller of the same
// entry waits for that fetch instead of repeating it, and callers of other entries go on.
// Everything handed out keeps its address until FreeTbResCaches: a table that is replaced (a
// category's tables fetched again after a failure, a cleared shop-directory tree) is kept aside,
// unchanged, until then.
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "shared/tstring.h"
#include "velqor/store/tb_tables.h"

struct tag_CSVNode;

// The folders CTBResManager reads and writes.
struct TbResFolders {
  tstring storeRoot;  // "tbsx" with the category tree, "tbsx/TbProperties" and "tbsx/TbValues"
  tstring data;       // the data folder: "<account>/tb_shopdir.csv"
  tstring res;        // the program's res folder: "zone.csv"
};
// The folders InitFolders set up.
TbResFolders ProgramTbResFolders();

// A new zone table from a parsed "zone.csv": rows whose pid is 0 are provinces, the others are
// cities appended to the province of that id read so far (a city before its province is
// dropped). Null when the table could not be built (logged).
std::unique_ptr<tag_TBZone> TBZoneFromCSV(const tag_CSVNode& node, int idColumn, int pidColumn, int provinceColumn,
                                          int cityColumn);

// The first property with that pid, or null (also for a null table).
const tag_TbProperty* FindTbProperty(const tag_TbRes* res, int32_t pid);
// The property itself when its child template is not empty; else the first property up its
// chain of parent-property links (each looked up by pid in `res`) that has one, with *steps the
// number of links followed. Null, with *steps 0, when a link is 0, leads nowhere or runs in a
// circle. `steps` may be null.
const tag_TbProperty* FindTemplateProperty(const tag_TbProperty* property, const tag_TbRes* res, int* steps);
// FindTemplateProperty for the property with that pid.
const tag_TbProperty* FindTbPropertyTemplate(const tag_TbRes* res, int32_t pid, int* steps);

// The node with that id in the subtree of `node`, the node itself first, depth first in child
// order; null when absent or for a null node. The caller holds the table's lock.
tag_TbShopDir* FindShopDir(tag_TbShopDir* node, int32_t id);
const tag_TbShopDir* FindShopDir(const tag_TbShopDir* node, int32_t id);
// Appends a new directory: under the root when `pid` is 0 (the root is made when missing), under
// the node with id `pid` when it is in the tree, else to the table's pending list.
void AddShopDir(tstring_view name, int32_t sort, tag_TbShopDirTable* table, int32_t id, int32_t pid);
// Moves pending directories under their parents, pass after pass while a pass moves one; the
// ones that never find a parent are freed. The pending list is empty afterwards.
void AttachPendingShopDirs(tag_TbShopDirTable* table);

class CTBResManager {
 public:
  CTBResManager();
  ~CTBResManager();
  CTBResManager(const CTBResManager&) = delete;
  CTBResManager& operator=(const CTBResManager&) = delete;

  // Until UseFolders is called the program's own folders are read at each use.
  void UseFolders(TbResFolders folders);
  // The marketplace's side; null (the start) means no link: nothing is fetched, and a table that
  // needs a fetch is tried again at a later call.
  void SetTableSource(ITbTableSource* source);

  // Zones: the table of "zone.csv", loaded at the first call; never null (empty when the file is
  // missing or bad).
  const tag_TBZone* GetZoneTable();
  const tag_TBProvince* FindProvince(int32_t id);
  // The id of the province (of the province's city) whose name equals `name` ignoring case; 0
  // when there is none or the province is not known.
  int32_t FindProvinceId(tstring_view name);
  int32_t FindCityId(int32_t provinceId, tstring_view name);

  // The root of the category tree. The file is used when it is younger than three days by the
  // program clock; otherwise (or when it is missing or dated ahead of the clock) the tree is
  // fetched and written to the file first, and the file is the fallback when the fetch fails.
  // A tree with categories is kept for the rest of the run; without one an empty root is
  // returned and the next call tries again.
  const tag_TbCategory* GetTbCategories();

  // The properties and values of a category: each list from its file when the file exists,
  // else fetched once and written to its file when the marketplace gave rows. An answer without
  // rows is kept for the run; a failed fetch is tried again at the next call. Never null.
  const tag_TbRes* GetTbRes(int32_t cid);

  // The account's shop directories: cached (names compared ignoring case), else read from its
  // "tb_shopdir.csv". Null for an empty name or one that is not a safe folder name.
  tag_TbShopDirTable* GetUserShopDirs(tstring_view account);
  // Writes the account's "tb_shopdir.csv" from the tree, or deletes it when the table has no
  // root. False when the write or the deletion fails, or the file was unreadable at loading.
  bool SaveUserShopDirs(tag_TbShopDirTable* table);
  // Leaves the account's cached table without directories (its tree kept aside) and deletes
  // the file, whether or not the table was cached, so the next GetUserShopDirs starts empty.
  // False when the name is not usable or the file could not be deleted.
  bool ClearUserShopDirs(tstring_view account);

  // Frees every cache (no file is written). Nothing handed out before may be used afterwards;
  // the next calls load again.
  void FreeTbResCaches();

 private:
  // One category's properties and values. Each fill attempt publishes a new tag_TbRes (those
  // handed out earlier stay as they were); a list is settled once it came from its file or from
  // an answer of the marketplace.
  struct ResSlot {
    int32_t cid = 0;
    std::mutex fill;  // held across the file reads and fetches of this category
    std::vector<std::unique_ptr<tag_TbRes>> versions;  // the last one is the current
    bool propertiesSettled = false;
    bool valuesSettled = false;
  };

  TbResFolders Folders() const;
  ITbTableSource* Source() const;
  std::optional<tstring> TbsxFile(tstring_view relative) const;
  // The fetched or loaded tree, or null when neither gave a category.
  std::unique_ptr<tag_TbCategory> ObtainCategories();
  std::optional<tstring> ShopDirFile(tstring_view account) const;

  mutable std::mutex settingsLock_;  // the folders and the source
  std::optional<TbResFolders> folders_;
  ITbTableSource* source_ = nullptr;

  std::mutex zoneLock_;
  std::unique_ptr<tag_TBZone> zone_;

  std::mutex categoriesLock_;  // held across the category fetch
  std::unique_ptr<tag_TbCategory> categories_;
  const tag_TbCategory emptyCategories_{};  // what callers get while no tree could be had

  std::mutex resLock_;  // the slot list and each slot's current version
  std::list<std::unique_ptr<ResSlot>> res_;  // newest first

  std::mutex shopDirsLock_;  // the table list and the cleared trees; never held with a table's lock
  std::list<std::unique_ptr<tag_TbShopDirTable>> shopDirs_;  // in loading order
  std::vector<std::unique_ptr<tag_TbShopDir>> clearedShopDirs_;
};

// The program's one CTBResManager.
CTBResManager& TbResMgr();
