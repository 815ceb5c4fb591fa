// The panes' rules without a window: the caption folding, what a click on each kind of item
// shows, and the addresses of the management pages.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <map>
#include <optional>
#include <string>

#include "tests/link/link_fixture.h"
#include "velqor/link/goods_downloader_entry.h"
#include "velqor/ui/panes/manager_pages.h"
#include "velqor/ui/panes/pane_items.h"
#include "velqor/ui/panes/shortcut_bar_pane.h"

namespace {

using linktest::U8;

// Each row gives the folded state of every tree before a caption click, the clicked caption's
// index, and the state FoldAfterCaptionClick must return. Traced on row four: before {true, true,
// false}, clicked 1; tree 1 was unfolded, so it flips to folded, and the others fold too, giving
// {false, false, false}. Row five's index 5 lies past the two-entry vector, and the input comes
// back unchanged.
TEST(CaptionFolding, EveryOtherTreeFoldsAndTheClickedOneToggles) {
  const struct {
    std::vector<bool> before;
    int clicked;
    std::vector<bool> after;
    const char* what;
  } table[] = {
      {{true, false, false}, 0, {false, false, false}, "the only unfolded tree folds: all end folded"},
      {{false, false, false}, 0, {true, false, false}, "clicked again it unfolds and folds nothing else"},
      {{true, false, false}, 2, {false, false, true}, "another tree unfolds, the unfolded one folds"},
      {{true, true, false}, 1, {false, false, false}, "an unfolded tree clicked folds with the others"},
      {{false, true}, 5, {false, true}, "a caption that is not there changes nothing"},
  };
  for (const auto& row : table) EXPECT_EQ(FoldAfterCaptionClick(row.before, row.clicked), row.after) << row.what;
}

// Each row pairs a pane item's role and its row id with the list a click on it shows. A
// shop-category id goes into the second field of GoodsListChoice, and a goods-class id into the
// third. Roles that show nothing return nullopt even when they carry an id, as kClass 101 or
// kPostage 1001 do.
TEST(PaneClicks, EachItemShowsItsListTypeWithItsFilter) {
  const struct {
    PaneItem role;
    int64_t id;
    std::optional<GoodsListChoice> list;
  } table[] = {
      {PaneItem::kOnSaleAll, 0, GoodsListChoice{kListTypeOnSale, {}, {}}},
      {PaneItem::kOnSaleClass, 101, GoodsListChoice{kListTypeOnSale, {}, {101}}},
      {PaneItem::kShopDir, 13, GoodsListChoice{kListTypeOnSale, {13}, {}}},
      {PaneItem::kTasks, 0, GoodsListChoice{kListTypeTasks, {}, {}}},
      {PaneItem::kInStockAll, 0, GoodsListChoice{kListTypeInStock, {}, {}}},
      {PaneItem::kInStockClass, 102, GoodsListChoice{kListTypeInStock, {}, {102}}},
      {PaneItem::kLocalAll, 0, GoodsListChoice{kListTypeLocal, {}, {}}},
      {PaneItem::kLocalClass, 101, GoodsListChoice{kListTypeLocal, {}, {101}}},
      {PaneItem::kWaiting, 0, GoodsListChoice{kListTypeWaiting, {}, {}}},
      {PaneItem::kFailed, 0, GoodsListChoice{kListTypeFailed, {}, {}}},
      // Items that do something else, or nothing.
      {PaneItem::kShopDirRoot, 0, std::nullopt},
      {PaneItem::kOnSaleDownload, 0, std::nullopt},
      {PaneItem::kCancelAll, 0, std::nullopt},
      {PaneItem::kClass, 101, std::nullopt},
      {PaneItem::kManagedShopDir, 13, std::nullopt},
      {PaneItem::kPostage, 1001, std::nullopt},
      {PaneItem::kNone, 0, std::nullopt},
  };
  // The role is streamed as its integer so that a failing row can be told apart.
  for (const auto& row : table) EXPECT_EQ(GoodsListOf(row.role, row.id), row.list) << static_cast<int>(row.role);
}

// Sets environment variables for one test and puts the old values back.
class ScopedEnvironment {
 public:
  // Puts back every variable that Set touched: one that had a value gets it again, and one that
  // did not exist is unset.
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }
  // Only the first Set of a name records the old value. The test sets PELMORA_MYTAOBAO twice, and
  // the destructor still restores the value from before the object existed, not the one from the
  // first Set.
  void Set(const char* name, const char* value) {
    if (!saved_.count(name)) {
      const char* old = getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    setenv(name, value, 1);
  }

 private:
  // The value each name had before its first Set; nullopt marks a variable that was not set.
  std::map<std::string, std::optional<std::string>> saved_;
};

// ManagerPageAddress takes each page's host from these variables. The seller host keeps its port,
// and its trailing slash is not doubled when the page path is joined on.
TEST(ManagerPages, AddressesComeFromThePluginsHostSettings) {
  ScopedEnvironment environment;
  environment.Set("PELMORA_SELLER", "http://seller.example.test:81/");
  environment.Set("PELMORA_MYTAOBAO", "http://i.example.test");
  EXPECT_EQ(U8(*ManagerPageAddress(ManagerPage::kPostages, u"")),
            "http://seller.example.test:81/mytaobao/postage/list_postages.htm");
  EXPECT_EQ(U8(*ManagerPageAddress(ManagerPage::kShopCategories, u"")),
            "http://i.example.test/seller_admin-404.htm?full=true");
  // An empty value gives no address at all (an empty optional), the same as a missing host.
  environment.Set("PELMORA_MYTAOBAO", "");  // set but empty: not configured
  EXPECT_FALSE(ManagerPageAddress(ManagerPage::kShopCategories, u""));
}

}  // namespace
