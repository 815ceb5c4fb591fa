// An account's shop directories: the tree operations, "tb_shopdir.csv" and the cached tables.
#include "platform/format.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "velqor/foundation/csv.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/log.h"
#include "velqor/store/tb_res_manager.h"
#include "velqor/store/tb_table_files.h"
#include "velqor/store/tb_tree.h"

namespace {

using Lock = std::lock_guard<std::mutex>;

constexpr int kShopDirWriterGrowStep = 1024;
constexpr int kShopDirWriterCapacity = 0x80000;

void AppendChild(tag_TbShopDir& parent, std::unique_ptr<tag_TbShopDir> child) {
  parent.children.push_back(std::move(child));
}

// The root is made on demand; it is the unnamed parent of every directory whose pid is 0 and is
// never written to the file.
tag_TbShopDir& EnsureRoot(tag_TbShopDirTable& table) {
  if (!table.root) table.root = std::make_unique<tag_TbShopDir>();
  return *table.root;
}

// The first node of that id in the subtrees of the pending top nodes, in order.
tag_TbShopDir* FindPending(const std::vector<std::unique_ptr<tag_TbShopDir>>& tops, int32_t id) {
  for (const auto& top : tops)
    if (tag_TbShopDir* found = FindShopDir(top.get(), id)) return found;
  return nullptr;
}

}  // namespace

tag_TbShopDir* FindShopDir(tag_TbShopDir* node, int32_t id) { return FindTreeNode(node, id); }

const tag_TbShopDir* FindShopDir(const tag_TbShopDir* node, int32_t id) { return FindTreeNode(node, id); }

// The node is built before the table's lock is taken. The pending list is not searched, so a
// directory whose parent is itself pending stays a separate pending entry until
// AttachPendingShopDirs.
void AddShopDir(tstring_view name, int32_t sort, tag_TbShopDirTable* table, int32_t id, int32_t pid) {
  if (!table) return;
  auto node = std::make_unique<tag_TbShopDir>();
  node->name = tstring(name);
  node->id = id;
  node->pid = pid;
  node->sort = sort;
  Lock lock(table->lock);
  if (pid == 0) {
    AppendChild(EnsureRoot(*table), std::move(node));
  } else if (tag_TbShopDir* parent = FindShopDir(table->root.get(), pid)) {
    AppendChild(*parent, std::move(node));
  } else {
    table->pending.push_back(std::move(node));
  }
}

void AttachPendingShopDirs(tag_TbShopDirTable* table) {
  if (!table) return;
  Lock lock(table->lock);
  auto& pending = table->pending;
  bool moved = true;
  // Passes repeat while one moves something. With A in the tree and pending [C (pid B), B (pid
  // A)], pass 1 skips C and moves B, pass 2 moves C, and the list is empty.
  while (moved && !pending.empty()) {
    moved = false;
    for (auto entry = pending.begin(); entry != pending.end();) {
      if (!*entry) {
        entry = pending.erase(entry);
        continue;
      }
      tag_TbShopDir* parent = FindShopDir(table->root.get(), (*entry)->pid);
      if (!parent) {
        ++entry;
        continue;
      }
      AppendChild(*parent, std::move(*entry));
      entry = pending.erase(entry);
      moved = true;
    }
  }
  // What is left has no parent in the tree, and clearing frees those nodes along with their
  // subtrees.
  pending.clear();
}

void LoadShopDirTable(tstring_view file, tag_TbShopDirTable& table) {
  const std::unique_ptr<tag_CSVNode> csv = OpenCsvFile(file);
  if (!csv) {
    // Only a file that exists but cannot be read is marked; SaveUserShopDirs then refuses to write
    // over it.
    table.fileUnreadable = TbFileUnreadable(file);
    return;
  }
  const int rows = csv->parser->RowCount() - 1;
  // A header alone gives no directories, and the columns are not checked.
  if (rows <= 0) return;
  const int idColumn = FindCsvColumn(*csv, u"id");
  const int pidColumn = FindCsvColumn(*csv, u"pid");
  const int nameColumn = FindCsvColumn(*csv, u"name");
  const int sortColumn = FindCsvColumn(*csv, u"sort");
  if (idColumn < 0) WriteLog(u"tbShopDir损坏，缺少id列");
  if (pidColumn < 0) WriteLog(u"tbShopDir损坏，缺少pid列");
  if (nameColumn < 0) WriteLog(u"tbShopDir损坏，缺少name列");
  if (sortColumn < 0) WriteLog(u"tbShopDir损坏，缺少sort列");
  // Every missing column is logged before giving up, so one load reports them all.
  if (idColumn < 0 || pidColumn < 0 || nameColumn < 0 || sortColumn < 0) return;

  std::vector<std::unique_ptr<tag_TbShopDir>> pendingTops;
  for (int row = 0; row < rows; ++row) {
    const int32_t pid = GetCsvCellInt(*csv, row, pidColumn);
    // Rows with a negative pid are skipped.
    if (pid < 0) continue;
    auto node = std::make_unique<tag_TbShopDir>();
    node->id = GetCsvCellInt(*csv, row, idColumn);
    node->pid = pid;
    node->sort = GetCsvCellInt(*csv, row, sortColumn);
    node->name = CopyCsvCell(*csv, row, nameColumn).value_or(tstring());
    if (pid == 0) {
      AppendChild(EnsureRoot(table), std::move(node));
    } else if (tag_TbShopDir* parent = FindShopDir(table.root.get(), pid)) {
      AppendChild(*parent, std::move(node));
    } else if (tag_TbShopDir* pendingParent = FindPending(pendingTops, pid)) {
      AppendChild(*pendingParent, std::move(node));
    } else {
      pendingTops.push_back(std::move(node));
    }
  }
  // One pass in file order; a directory whose parent is still missing goes with its subtree.
  for (auto& top : pendingTops) {
    // A top whose parent is another pending top that comes later is still dropped. For rows X (pid
    // 5), Y (id 5, pid 7), Z (id 7, pid 0), X is logged and freed when this loop reaches it, and
    // then Y attaches under Z.
    if (tag_TbShopDir* parent = FindShopDir(table.root.get(), top->pid)) {
      AppendChild(*parent, std::move(top));
    } else {
      WriteLog(u"Warning：tbShopDir %s(%d)未找到父节点%d", top->name, top->id, top->pid);
    }
  }
}

bool SaveShopDirTable(const tag_TbShopDirTable& table, tstring_view file) {
  if (!table.root) return DeleteTbFile(file);
  CCsvBuilder builder(4, kShopDirWriterGrowStep, kShopDirWriterCapacity);
  builder.SetHeader(0, u"id", true);
  builder.SetHeader(1, u"pid", true);
  builder.SetHeader(2, u"name", true);
  builder.SetHeader(3, u"sort", true);
  // A stack gives pre-order: children are pushed in reverse so they pop in child order. For a root
  // with A (children A1, A2) and B, the rows are A, A1, A2, B.
  std::vector<const tag_TbShopDir*> stack;
  for (auto child = table.root->children.rbegin(); child != table.root->children.rend(); ++child)
    stack.push_back(child->get());
  while (!stack.empty()) {
    const tag_TbShopDir* node = stack.back();
    stack.pop_back();
    CCsvBuilder::Row& row = builder.AddRow();
    row[0] = builder.StoreText(platform::Format(u"%d", node->id));
    row[1] = builder.StoreText(platform::Format(u"%d", node->pid));
    row[2] = builder.StoreText(node->name);
    row[3] = builder.StoreText(platform::Format(u"%d", node->sort));
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
      stack.push_back(child->get());
  }
  return builder.SaveToFile(file);
}

std::optional<tstring> CTBResManager::ShopDirFile(tstring_view account) const {
  const tstring data = Folders().data;
  // An empty data folder, or an account that cannot be joined to it, gives no file.
  if (data.empty()) return std::nullopt;
  const std::optional<tstring> folder = platform::JoinPath(data, account);
  if (!folder) return std::nullopt;
  return FormatPath(u"%s/tb_shopdir.csv", *folder);
}

tag_TbShopDirTable* CTBResManager::GetUserShopDirs(tstring_view account) {
  // The name is checked before the lock is taken. A first call loads the file while holding
  // shopDirsLock_, so lookups for other accounts wait during that read. A returned table stays in
  // the list until FreeTbResCaches.
  if (!platform::IsSafePathName(account)) return nullptr;
  Lock lock(shopDirsLock_);
  for (const auto& table : shopDirs_)
    if (platform::EqualsNoCaseAscii(table->account, account)) return table.get();
  auto table = std::make_unique<tag_TbShopDirTable>();
  table->account = tstring(account);
  if (const std::optional<tstring> file = ShopDirFile(account)) LoadShopDirTable(*file, *table);
  shopDirs_.push_back(std::move(table));
  return shopDirs_.back().get();
}

bool CTBResManager::SaveUserShopDirs(tag_TbShopDirTable* table) {
  if (!table) return false;
  // The path is resolved before the table's lock is taken, so only the check and the write run
  // under it. fileUnreadable keeps a file that could not be read from being overwritten with an
  // empty tree.
  const std::optional<tstring> file = ShopDirFile(table->account);
  Lock lock(table->lock);
  if (!file || table->fileUnreadable) return false;
  return SaveShopDirTable(*table, *file);
}

bool CTBResManager::ClearUserShopDirs(tstring_view account) {
  // This loads the file when the account is not cached yet, so there is a table to empty.
  tag_TbShopDirTable* table = GetUserShopDirs(account);
  if (!table) return false;
  std::unique_ptr<tag_TbShopDir> old;
  {
    Lock tableLock(table->lock);
    old = std::move(table->root);
    table->pending.clear();
  }
  // The old tree stays aside until the caches are freed: a reader may still hold its nodes.
  if (old) {
    // The table's lock is released before shopDirsLock_ is taken, so the two are never held
    // together.
    Lock lock(shopDirsLock_);
    clearedShopDirs_.push_back(std::move(old));
  }
  // With the root gone, this deletes the file. A table marked unreadable returns false and leaves
  // the file in place.
  return SaveUserShopDirs(table);
}
