#pragma once
// The marketplace's reference tables as Velqor keeps them: provinces and cities, the tree of item
// categories, the properties and property values of a category, and an account's shop
// directories. CTBResManager (tb_res_manager.h) caches and stores them; the service link fills
// categories, properties and values from the marketplace through ITbTableSource.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "shared/tstring.h"

struct tag_TBCity {
  int32_t id = 0;
  tstring name;
};

struct tag_TBProvince {
  int32_t id = 0;
  tstring name;
  std::vector<tag_TBCity> cities;
};

struct tag_TBZone {
  std::vector<tag_TBProvince> provinces;
};

// A node of the category tree. The tree hangs from a root whose fields are all 0; a node owns its
// children. An empty name stands for a missing one.
struct tag_TbCategory {
  int32_t id = 0;
  int32_t pid = 0;
  tstring name;
  int32_t status = 0;
  int32_t sort = 0;
  tag_TbCategory* parent = nullptr;
  std::vector<std::unique_ptr<tag_TbCategory>> children;
};

// Appends the child to the parent's children and sets its parent pointer; the attached node.
tag_TbCategory* AddTbCategoryChild(std::unique_ptr<tag_TbCategory> child, tag_TbCategory* parent);
// The node with that id in the subtree of `node`, the node itself first, depth-first in child
// order; null when absent or for a null node.
tag_TbCategory* FindTbCategory(int32_t id, tag_TbCategory* node);
const tag_TbCategory* FindTbCategory(int32_t id, const tag_TbCategory* node);

// An item property of a category. Empty texts stand for missing ones.
struct tag_TbProperty {
  int32_t pid = 0;
  tstring name;
  tstring child_template;
  int32_t must = 0;
  int32_t multi = 0;
  int32_t key = 0;
  int32_t sale = 0;
  int32_t color = 0;
  int32_t enumerated = 0;  // the file's "enum" column
  int32_t input = 0;
  int32_t ppid = 0;        // parent property id
  int32_t pvid = 0;        // parent value id
  int32_t status = 0;
  int32_t sort = 0;
};

struct tag_TbValue {
  int32_t pid = 0;
  int32_t vid = 0;
  tstring name;
  int32_t status = 0;
  int32_t sort = 0;
};

// The properties and values of one category.
struct tag_TbRes {
  int32_t cid = 0;
  std::vector<tag_TbValue> values;
  std::vector<tag_TbProperty> properties;
};

// A shop directory (the seller's own category of the shop); a node owns its children.
struct tag_TbShopDir {
  tstring name;
  int32_t id = 0;
  int32_t pid = 0;
  int32_t sort = 0;
  std::vector<std::unique_ptr<tag_TbShopDir>> children;
};

// One account's shop directories: the root (every field 0; null when the account has none) and
// the nodes whose parent is not in the tree yet.
//
// The shop-category download rebuilds a cached table while other threads (the manager thread,
// the user-interface thread) read it: whoever reads `root` or walks the tree of a table that
// CTBResManager handed out holds `lock` meanwhile. The functions of tb_res_manager.h that change
// or write a table take it themselves.
struct tag_TbShopDirTable {
  std::unique_ptr<tag_TbShopDir> root;
  tstring account;
  std::vector<std::unique_ptr<tag_TbShopDir>> pending;
  // The account's file exists but could not be read: it is neither written over nor deleted.
  bool fileUnreadable = false;
  mutable std::mutex lock;
};

// Where categories, properties and values come from when their files are missing or old: the
// service link. Each call may run on any thread and may take long (a marketplace request).
class ITbTableSource {
 public:
  // Builds the marketplace's category tree under `root`; 1 when the marketplace gave a non-empty
  // list, else 0.
  virtual int GetItemCats(tag_TbCategory* root) = 0;
  // Appends the category's properties (values) to the table; the service's result code, 0 when
  // the marketplace answered (also with an empty list).
  virtual int32_t GetItemProps(int32_t cid, std::vector<tag_TbProperty>& table) = 0;
  virtual int32_t GetItemPropValues(int32_t cid, std::vector<tag_TbValue>& table) = 0;

 protected:
  ~ITbTableSource() = default;
};
