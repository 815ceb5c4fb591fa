#pragma once
// Shared by the marketplace-table tests: a private store root, data and res folder per test with
// a CTBResManager of its own, and a table source that hands out fixed tables and counts calls.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "test_res_support.h"
#include "velqor/store/tb_res_manager.h"

namespace tb_test {

namespace fs = std::filesystem;
using res_test::Gbk;
using res_test::ReadBytes;
using res_test::WriteBytes;

struct CategoryRow {
  int32_t id = 0;
  int32_t pid = 0;
  tstring name;
};

inline std::unique_ptr<tag_TbCategory> NewCategory(int32_t id, int32_t pid, tstring_view name) {
  auto category = std::make_unique<tag_TbCategory>();
  category->id = id;
  category->pid = pid;
  category->name = tstring(name);
  return category;
}

// What the marketplace would answer. Each call is counted; `failures` calls of a kind fail with
// 0x80000000 before the answers are given; `delay` keeps each call busy for a while, so calls of
// several threads overlap.
class FakeTableSource : public ITbTableSource {
 public:
  int GetItemCats(tag_TbCategory* root) override {
    ++categoryCalls;
    Wait();
    if (TakeFailure(categoryFailures)) return 0;
    std::lock_guard<std::mutex> lock(mutex);
    for (const CategoryRow& category : categories) {
      tag_TbCategory* parent = category.pid == 0 ? root : FindTbCategory(category.pid, root);
      if (parent) AddTbCategoryChild(NewCategory(category.id, category.pid, category.name), parent);
    }
    return categories.empty() ? 0 : 1;
  }
  int32_t GetItemProps(int32_t cid, std::vector<tag_TbProperty>& table) override {
    ++propertyCalls;
    Wait();
    if (TakeFailure(propertyFailures)) return static_cast<int32_t>(0x80000000u);
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = properties.find(cid);
    if (found != properties.end()) table.insert(table.end(), found->second.begin(), found->second.end());
    return 0;
  }
  int32_t GetItemPropValues(int32_t cid, std::vector<tag_TbValue>& table) override {
    ++valueCalls;
    Wait();
    if (TakeFailure(valueFailures)) return static_cast<int32_t>(0x80000000u);
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = values.find(cid);
    if (found != values.end()) table.insert(table.end(), found->second.begin(), found->second.end());
    return 0;
  }

  std::mutex mutex;
  std::vector<CategoryRow> categories;  // parents first
  std::map<int32_t, std::vector<tag_TbProperty>> properties;
  std::map<int32_t, std::vector<tag_TbValue>> values;
  std::atomic<int> categoryFailures{0};
  std::atomic<int> propertyFailures{0};
  std::atomic<int> valueFailures{0};
  std::chrono::milliseconds delay{0};

  std::atomic<int> categoryCalls{0};
  std::atomic<int> propertyCalls{0};
  std::atomic<int> valueCalls{0};

 private:
  void Wait() const {
    if (delay.count() > 0) std::this_thread::sleep_for(delay);
  }
  static bool TakeFailure(std::atomic<int>& failures) {
    int left = failures.load();
    while (left > 0)
      if (failures.compare_exchange_weak(left, left - 1)) return true;
    return false;
  }
};

// The ids of the tree in depth-first pre-order with their parent ids, as "id<pid" texts.
inline std::vector<std::string> TreeShape(const tag_TbCategory* root) {
  std::vector<std::string> shape;
  std::vector<const tag_TbCategory*> stack;
  for (auto child = root->children.rbegin(); child != root->children.rend(); ++child) stack.push_back(child->get());
  while (!stack.empty()) {
    const tag_TbCategory* node = stack.back();
    stack.pop_back();
    shape.push_back(std::to_string(node->id) + "<" + std::to_string(node->parent ? node->parent->id : -1));
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
      stack.push_back(child->get());
  }
  return shape;
}

// A store root with "tbsx/TbProperties" and "tbsx/TbValues", a data folder with the account
// "卖家甲" and a res folder, all below the test's own folder.
class TbTablesTest : public res_test::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    fs::create_directories(Path("store") / "tbsx" / "TbProperties");
    fs::create_directories(Path("store") / "tbsx" / "TbValues");
    fs::create_directories(Path("data") / "卖家甲");
    fs::create_directories(Path("res"));
    manager_.UseFolders(TbResFolders{WidePath("store"), WidePath("data"), WidePath("res")});
  }

  fs::path Tbsx(const std::string& name) const { return Path("store") / "tbsx" / name; }
  fs::path CategoryFile() const { return Tbsx("TbCategory.csv"); }
  fs::path PropertyFile(int cid) const { return Tbsx("TbProperties") / ("TbProperty_" + std::to_string(cid) + ".csv"); }
  fs::path ValueFile(int cid) const { return Tbsx("TbValues") / ("TbValue_" + std::to_string(cid) + ".csv"); }
  fs::path ShopDirFile(const std::string& account) const { return Path("data") / account / "tb_shopdir.csv"; }

  // Starts the log afresh, so a case of a table reads only its own lines.
  void RestartLog() {
    ProgramLog().Close();
    fs::remove(Path("test.log"));
    ASSERT_TRUE(ProgramLog().Open());
  }

  CTBResManager manager_;
  FakeTableSource source_;
};

}  // namespace tb_test
