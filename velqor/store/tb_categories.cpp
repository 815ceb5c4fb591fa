// The marketplace's category tree: the tree operations, "TbCategory.csv" and the cached tree.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>

#include "platform/atomic_file.h"
#include "platform/format.h"
#include "velqor/foundation/csv.h"
#include "velqor/foundation/csv_whole.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/log.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/store/tb_res_manager.h"
#include "velqor/store/tb_table_files.h"
#include "velqor/store/tb_tree.h"

namespace {

using Lock = std::lock_guard<std::mutex>;
using Ids = std::unordered_map<int32_t, tag_TbCategory*>;

// A tree file this old (by the program clock) is fetched again.
constexpr uint64_t kCategoryMaxAge = 259200;  // three days in seconds

// Sizes of the writer's text store: the whole marketplace tree fits without many growths.
constexpr int kCategoryWriterGrowStep = 10240;
constexpr int kCategoryWriterCapacity = 0x40000;

// Remembers the ids of a subtree that joined the tree; the first node of an id wins.
void AddIds(tag_TbCategory* subtree, Ids& ids) {
  std::vector<tag_TbCategory*> stack{subtree};
  while (!stack.empty()) {
    tag_TbCategory* node = stack.back();
    stack.pop_back();
    ids.emplace(node->id, node);
    for (const auto& child : node->children) stack.push_back(child.get());
  }
}

// Seconds from the file's last write to the program clock, unsigned: a file dated ahead of the
// clock and a missing file both count as far too old.
uint64_t FileAge(const std::optional<tstring>& file) {
  struct stat st {};
  if (!file || ::stat(NativePath(*file).c_str(), &st) != 0) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(ProgramClockNow() - static_cast<int64_t>(st.st_mtim.tv_sec));
}

}  // namespace

tag_TbCategory* AddTbCategoryChild(std::unique_ptr<tag_TbCategory> child, tag_TbCategory* parent) {
  if (!child || !parent) return nullptr;
  child->parent = parent;
  parent->children.push_back(std::move(child));
  return parent->children.back().get();
}

tag_TbCategory* FindTbCategory(int32_t id, tag_TbCategory* node) { return FindTreeNode(node, id); }

const tag_TbCategory* FindTbCategory(int32_t id, const tag_TbCategory* node) { return FindTreeNode(node, id); }

bool LoadTbCategories(tstring_view file, tag_TbCategory& root) {
  const std::optional<std::string> bytes = platform::ReadWholeFile(NativePath(file));
  if (!bytes) return false;
  const std::unique_ptr<tag_CSVNode> table = ParseCsvBytes(*bytes, file);
  if (!table) return false;
  const int idColumn = FindCsvColumn(*table, u"id");
  const int pidColumn = FindCsvColumn(*table, u"pid");
  const int nameColumn = FindCsvColumn(*table, u"name");
  const int sortColumn = FindCsvColumn(*table, u"sort");
  const int statusColumn = FindCsvColumn(*table, u"status");
  if (idColumn < 0) WriteLog(u"rm:gc no id column");
  if (pidColumn < 0) WriteLog(u"rm:gc no pid column");
  if (nameColumn < 0) WriteLog(u"rm:gc no name column");
  if (idColumn < 0 || pidColumn < 0 || nameColumn < 0) return false;
  // The writer fills every cell of the last row and adds no line break: a cut tree would lose
  // its later branches without a word.
  if (!IsWholeCsvFile(*bytes, CsvEnding::kFilledCell)) {
    WriteLog(u"rm:gc %s 不完整", file);
    return false;
  }

  // Look-up tables in place of a search of the whole tree for every row.
  Ids inTree;
  Ids inPending;
  std::vector<std::unique_ptr<tag_TbCategory>> pendingTops;
  const int rows = table->parser->RowCount() - 1;
  for (int row = 0; row < rows; ++row) {
    auto node = std::make_unique<tag_TbCategory>();
    node->id = GetCsvCellInt(*table, row, idColumn);
    if (node->id == 0) continue;
    node->pid = GetCsvCellInt(*table, row, pidColumn);
    node->name = CopyCsvCell(*table, row, nameColumn).value_or(tstring());
    node->sort = sortColumn < 0 ? 0 : GetCsvCellInt(*table, row, sortColumn);
    node->status = statusColumn < 0 ? 0 : GetCsvCellInt(*table, row, statusColumn);

    const int32_t id = node->id;
    if (node->pid == 0) {
      inTree.emplace(id, AddTbCategoryChild(std::move(node), &root));
    } else if (const auto parent = inTree.find(node->pid); parent != inTree.end()) {
      inTree.emplace(id, AddTbCategoryChild(std::move(node), parent->second));
    } else if (const auto pendingParent = inPending.find(node->pid); pendingParent != inPending.end()) {
      inPending.emplace(id, AddTbCategoryChild(std::move(node), pendingParent->second));
    } else {
      inPending.emplace(id, node.get());
      pendingTops.push_back(std::move(node));
    }
  }

  // Parents that came later in the file: attach pass after pass while a pass attaches one.
  bool attached = true;
  while (attached && !pendingTops.empty()) {
    attached = false;
    for (auto top = pendingTops.begin(); top != pendingTops.end();) {
      const auto parent = inTree.find((*top)->pid);
      if (parent == inTree.end()) {
        ++top;
        continue;
      }
      AddIds(AddTbCategoryChild(std::move(*top), parent->second), inTree);
      top = pendingTops.erase(top);
      attached = true;
    }
  }
  return true;
}

bool SaveTbCategories(const tag_TbCategory& root, tstring_view file) {
  CCsvBuilder builder(5, kCategoryWriterGrowStep, kCategoryWriterCapacity);
  builder.SetHeader(0, u"id", false);
  builder.SetHeader(1, u"pid", false);
  builder.SetHeader(2, u"name", true);
  builder.SetHeader(3, u"sort", false);
  builder.SetHeader(4, u"status", false);

  bool wroteRow = false;
  std::vector<const tag_TbCategory*> stack{&root};
  while (!stack.empty()) {
    const tag_TbCategory* node = stack.back();
    stack.pop_back();
    if (node != &root) {
      CCsvBuilder::Row& row = builder.AddRow();
      row[0] = builder.StoreText(platform::Format(u"%d", node->id));
      row[1] = builder.StoreText(platform::Format(u"%d", node->pid));
      row[2] = builder.StoreText(node->name);
      row[3] = builder.StoreText(platform::Format(u"%d", node->sort));
      row[4] = builder.StoreText(platform::Format(u"%d", node->status));
      wroteRow = true;
    }
    // Children by ascending id (equal ids in list order); pushed in reverse so the first pops first.
    std::vector<const tag_TbCategory*> children;
    children.reserve(node->children.size());
    for (const auto& child : node->children) children.push_back(child.get());
    std::stable_sort(children.begin(), children.end(),
                     [](const tag_TbCategory* a, const tag_TbCategory* b) { return a->id < b->id; });
    stack.insert(stack.end(), children.rbegin(), children.rend());
  }
  if (!wroteRow) return DeleteTbFile(file);
  return builder.SaveToFile(file);
}

const tag_TbCategory* CTBResManager::GetTbCategories() {
  // Held across the fetch: a second caller waits for that tree instead of fetching its own.
  Lock lock(categoriesLock_);
  if (!categories_) categories_ = ObtainCategories();
  return categories_ ? categories_.get() : &emptyCategories_;
}

std::unique_ptr<tag_TbCategory> CTBResManager::ObtainCategories() {
  const std::optional<tstring> file = TbsxFile(u"TbCategory.csv");
  ITbTableSource* source = Source();
  const bool stale = FileAge(file) >= kCategoryMaxAge;
  // Without a link even an old tree serves; a file that does not read whole counts as missing.
  if (file && (!stale || !source)) {
    auto root = std::make_unique<tag_TbCategory>();
    if (LoadTbCategories(*file, *root) && !root->children.empty()) return root;
  }
  if (!source) return nullptr;
  auto root = std::make_unique<tag_TbCategory>();
  if (source->GetItemCats(root.get()) == 1) {
    // An answer without a usable category must not replace the file that is there.
    if (file && !root->children.empty() && !TbFileUnreadable(*file) && CreateParentFolder(Folders().storeRoot, *file))
      SaveTbCategories(*root, *file);
  } else {
    root->children.clear();
  }
  if (!root->children.empty()) return root;
  // A failed fetch: an old tree that reads whole serves until the next try.
  if (file && stale) {
    root = std::make_unique<tag_TbCategory>();
    if (LoadTbCategories(*file, *root) && !root->children.empty()) return root;
  }
  return nullptr;
}
