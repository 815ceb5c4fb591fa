#pragma once
// The panes' fixture: the main window made as the program makes it, with the real pane area and
// a view area that records what the panes ask of it, over the seller's account with a fixture of
// goods classes, postage templates and shop categories in its folder.
#include <QTreeWidget>
#include <string>
#include <vector>

#include "tests/ui/shell/shell_test_support.h"
#include "velqor/ui/panes/pane_area.h"
#include "velqor/ui/panes/pane_items.h"

class CTbManagerBar;
class CTbOnLibrary;
class CTbOnSale;

namespace panestest {

using shelltest::PumpPosted;
using shelltest::PumpUntil;
using shelltest::T;
using shelltest::U8;

// The goods lists the panes asked for, and how often the editor's lists were read again.
class RecordingViews final : public CEmptyViewArea {
 public:
  using CEmptyViewArea::CEmptyViewArea;
  void ShowGoodsList(int type, const std::vector<int64_t>& shopDirs,
                     const std::vector<int64_t>& goodsClasses) override {
    lists.push_back(GoodsListChoice{type, shopDirs, goodsClasses});
  }
  void RefreshEditorLists() override { ++editorRefreshes; }

  std::vector<GoodsListChoice> lists;
  int editorRefreshes = 0;
};

// The fixture's tables of the seller's account, as its files hold them.
inline constexpr int64_t kDressClass = 101;  // "女装>>连衣裙"
inline constexpr int64_t kEarphoneClass = 102;  // "数码>>耳机"
inline constexpr int64_t kLocalPostage = 1001;  // "包邮"
inline constexpr int32_t kDressDir = 11;   // "连衣裙"
inline constexpr int32_t kCoatDir = 12;    // "外套", parent of 13 "风衣"
inline constexpr int32_t kTrenchDir = 13;

// The fixture's files written and the main window made; the tests select the account.
class PanesTest : public shelltest::ShellTest {
 protected:
  void SetUp() override;

  // Writes the account's fixture files (before the account is selected).
  void WriteFixtureTables();
  // The main window with the real panes, without the start-up job and the manager thread.
  void MakeWindow();
  // The seller's account made the current one, as the manager does it.
  void SelectSeller();

  CPaneArea& Area() const { return *area; }
  CTbOnSale& OnSale() const;
  CTbOnLibrary& Library() const;
  CTbManagerBar& Manager() const;

  CPaneArea* area = nullptr;      // owned by the main window
  RecordingViews* views = nullptr;  // owned by the main window
};

// A tree's items in depth-first order, each indented by two blanks per level.
std::vector<std::string> ItemTexts(const QTreeWidget& tree);
// The item's children's texts.
std::vector<std::string> ChildTexts(const QTreeWidgetItem& item);
// A click of the left (or right) button on the item, as the seller makes it.
void ClickItem(QTreeWidgetItem& item, Qt::MouseButton button = Qt::LeftButton);

}  // namespace panestest
