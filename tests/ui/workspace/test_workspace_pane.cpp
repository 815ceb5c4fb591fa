// The view container: the caption bar switches the three views, the strips follow them and post
// their commands to the container, the editor is asked before it is left, and the list's type
// names the views. The description page shows a record that uploads as it is.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QApplication>
#include <QTimer>
#include <QToolButton>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/codepage.h"
#include "tests/ui/workspace/workspace_test_support.h"
#include "velqor/link/upload_step.h"
#include "velqor/store/goods_record.h"
#include "velqor/ui/widgets/report_view.h"
#include "velqor/ui/workspace/caption_bar.h"
#include "velqor/ui/workspace/mini_button_bar.h"
#include "velqor/ui/workspace/mini_desc_bar.h"
#include "velqor/ui/workspace/mini_search_bar.h"
#include "velqor/ui/workspace/tb_list.h"
#include "velqor/ui/workspace/tb_pane.h"
#include "velqor/ui/workspace/view_pages.h"
#include "velqor/ui/command_ids.h"

namespace workspacetest {
namespace {

using namespace workspace_ids;

// Stands in for the editor page and records each call it gets in calls, so tests can compare the
// order in which the pane drives it. Setting acceptEdit or leaveAllowed to false makes it refuse
// to begin editing or to be left.
class FakeEditor final : public CEditorPage {
 public:
  // Editing starts only when acceptEdit is set, and that same flag is returned, so the pane sees a
  // refusal. With acceptEdit false, a new-goods command leaves the list shown.
  bool BeginEdit(EditMode mode, CTbMiniBtnBar*) override {
    calls.push_back(mode == EditMode::kNew ? "begin new" : "begin edit");
    if (acceptEdit) editing = true;
    return acceptEdit;
  }
  // Saving ends editing and sets the id to 4242. A test can then check that the description page
  // takes the saved goods' id.
  bool SaveRecord() override {
    calls.push_back("save");
    editing = false;
    id = 4242;
    return true;
  }
  void UpdateButtons(CTbMiniBtnBar*) override { calls.push_back("buttons"); }
  void CancelEdit() override {
    calls.push_back("cancel");
    editing = false;
  }
  // A refusal happens only while editing and with leaveAllowed false; outside editing, leaving
  // always succeeds.
  bool LeaveEditMode() override {
    calls.push_back("leave");
    return !editing || leaveAllowed;
  }
  bool IsEditing() const override { return editing; }
  int64_t GoodsId() const override { return id; }
  // Takes on the id it is shown, so GoodsId afterwards reports the goods the list handed over.
  void ShowGoods(int64_t shown) override {
    calls.push_back("show " + std::to_string(shown));
    id = shown;
  }
  bool HoldsGoods(int64_t) const override { return false; }
  void RefreshLists() override {}

  std::vector<std::string> calls;
  bool acceptEdit = true;
  bool leaveAllowed = true;
  bool editing = false;
  int64_t id = 0;
};

// Keeps what ShowDescription received, with the html turned to UTF-8 so tests can compare it with
// literals. longest is the longest description the page claims to show, 1000 by default; tests
// lower it to see the list send only a length.
class FakeDescription final : public CDescriptionPage {
 public:
  int64_t GoodsId() const override { return id; }
  void SetGoodsId(int64_t goods) override { id = goods; }
  void ShowDescription(const DescriptionToShow& shown) override {
    id = shown.id;
    html = platform::Utf16ToUtf8(shown.html);
    length = shown.length;
  }
  size_t LongestShownDescription() const override { return longest; }
  void SaveDescription() override { calls.push_back("save"); }
  void OpenWebEditor() override { calls.push_back("web editor"); }
  void MoveHotlinkedImages() override { calls.push_back("move images"); }

  int64_t id = 0;
  std::string html;
  size_t length = 0;
  size_t longest = 1000;
  std::vector<std::string> calls;
};

// The pane is built lazily on the first Pane() call, so a test can add goods or log in first and
// the list starts with them.
class PaneTest : public WorkspaceTest {
 protected:
  CTbPane& Pane() {
    if (!pane) {
      // The fixture keeps only raw pointers to the two fake pages and deletes neither itself.
      editor = new FakeEditor;
      description = new FakeDescription;
      window = std::make_unique<QWidget>();
      // The pane is a child of window, so destroying window through its unique_ptr also destroys
      // the pane.
      pane = new CTbPane(Host(), editor, description, window.get());
      page = pane->List();
      pane->resize(1000, 600);
      window->resize(1000, 600);
      window->show();
    }
    return *pane;
  }
  // Clicks the centre of the caption button's rectangle, then pumps events so the view switch has
  // taken effect before the test checks it.
  void ClickCaption(int id) {
    QTest::mouseClick(Pane().CaptionBar(), Qt::LeftButton, {}, Pane().CaptionBar()->ButtonRect(id).center());
    Pump();
  }
  // The selected state is read from the bar's theme part for that button, not from a widget.
  bool Selected(int id) { return Pane().CaptionBar()->Theme().Part(id)->Has(CCaptionBarThemePart::kSelected); }
  // Strip buttons are found by an object name equal to their command id in decimal. A failed
  // ASSERT here only returns from this helper, and the test goes on after it.
  void Click(QWidget* strip, int id) {
    QToolButton* button = strip->findChild<QToolButton*>(QString::number(id));
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton);
    Pump();
  }

  CTbPane* pane = nullptr;
  FakeEditor* editor = nullptr;
  FakeDescription* description = nullptr;
};

TEST_F(PaneTest, TheCaptionBarSwitchesTheViewsAndTheirStrips) {
  tag_TbGoods* goods = AddGoods({.title = "甲"});
  Pane();
  EXPECT_EQ(Pane().VisibleView(), Pane().List());
  EXPECT_TRUE(Selected(kShowList));
  EXPECT_TRUE(Pane().SearchBar()->isVisible());
  EXPECT_FALSE(Pane().ButtonBar()->isVisible());

  // The list's selected row goes to the editor.
  CReportView* report = Pane().List()->VisibleReport();
  // Row 0 must be selected before switching to the editor; the selected row is what the editor is
  // asked to show.
  report->selectionModel()->select(report->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  ClickCaption(kShowDetail);
  EXPECT_EQ(Pane().VisibleView(), editor);
  EXPECT_TRUE(Selected(kShowDetail));
  EXPECT_FALSE(Selected(kShowList));
  // The editor is first shown the goods and only then asked to update the strip's buttons.
  EXPECT_EQ(editor->calls, (std::vector<std::string>{"show " + std::to_string(goods->numIidNumber), "buttons"}));
  EXPECT_TRUE(Pane().ButtonBar()->isVisible());
  EXPECT_FALSE(Pane().SearchBar()->isVisible());

  // The description page gets the goods and its description.
  ClickCaption(kShowHtml);
  EXPECT_EQ(Pane().VisibleView(), description);
  EXPECT_EQ(description->id, goods->numIidNumber);
  EXPECT_EQ(description->html, "<p>雪纺面料，轻盈飘逸，春夏皆宜。</p>");
  EXPECT_TRUE(Pane().DescriptionBar()->isVisible());
  // Each click posts its command to the container, which passes them on to the description page in
  // click order.
  Click(Pane().DescriptionBar(), kSaveDescription);
  Click(Pane().DescriptionBar(), kOpenWebEditor);
  Click(Pane().DescriptionBar(), kMoveDescImages);
  EXPECT_EQ(description->calls, (std::vector<std::string>{"save", "web editor", "move images"}));

  // A double-click on a row opens the editor.
  ClickCaption(kShowList);
  report = Pane().List()->VisibleReport();
  const QRect cell = report->visualRect(report->model()->index(0, 2));
  // A double-click follows a press on the same row.
  QTest::mouseClick(report->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(report->viewport(), Qt::LeftButton, {}, cell.center());
  Pump();
  EXPECT_EQ(Pane().VisibleView(), editor);
}

// While a new item uploads, once its add answered (the record's files moved to the item's id),
// the description page shows the record's description, not an empty one.
TEST_F(PaneTest, TheDescriptionPageShowsTheDescriptionWhileANewItemUploads) {
  // Checks the description page while an upload of new goods is held between its add and the read
  // that follows.
  LogInThroughManager();
  tag_TbGoods* record = QueueNewGoods();
  ASSERT_NE(record, nullptr);
  // As the store loads it: the description stays in its file until it is read.
  manager.Goods().WaitForWrites();
  record->desc.clear();
  record->flags &= ~kGoodsDescLoaded;
  Pane();
  std::mutex lock;
  std::condition_variable changed;
  bool arrived = false, released = false;
  // The marketplace holds its answer to the read that follows the add until the page was shown.
  itemCalls().SetHook([&](const marketsim::ItemCall& call) {
    if (call.method != "taobao.item.get") return;
    std::unique_lock<std::mutex> held(lock);
    arrived = true;
    changed.notify_all();
    // The wait is bounded to 60 seconds, so a test that never releases the hook cannot hang the
    // upload thread forever.
    changed.wait_for(held, std::chrono::seconds(60), [&] { return released; });
  });
  // The upload runs on its own thread because the hook blocks it, and the main thread must stay
  // free to drive the widgets.
  std::thread uploading(
      [&] { manager.UploadStep()->UploadNext(SellerAccount(), manager.LoggedInAccount(), nullptr); });
  {
    std::unique_lock<std::mutex> held(lock);
    // The predicate covers a notify that comes before this wait starts. Once arrived is true, the
    // add has answered and the record's files have moved.
    changed.wait(held, [&] { return arrived; });
  }
  CReportView* report = Pane().List()->VisibleReport();
  report->selectionModel()->select(report->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  ClickCaption(kShowHtml);
  // Copied while the upload is still held, so the checks see what the page got in the middle of
  // the upload.
  const std::string shown = description->html;
  const int64_t shownId = description->id;
  {
    std::lock_guard<std::mutex> held(lock);
    // The flag is set under the lock so the hook's predicate cannot miss it.
    released = true;
    changed.notify_all();
  }
  // Joined before the hook is cleared, because the hook refers to this test's locals by reference.
  uploading.join();
  itemCalls().SetHook({});
  EXPECT_EQ(shown, "<p>雪纺面料，轻盈飘逸，春夏皆宜。</p>");
  EXPECT_EQ(shownId, record->numIidNumber) << "the page names the item the upload made";
}

// The list hands the description page no longer a description than the page shows: a longer one
// only by its length.
TEST_F(PaneTest, TheDescriptionPageGetsOnlyADescriptionItShows) {
  tag_TbGoods* goods = AddGoods({.title = "甲"});
  const size_t length = GetGoodsDesc(*goods).size();
  ASSERT_GT(length, 1u);
  Pane();
  // One unit shorter than the description, so the page is handed an empty html and only the full
  // length.
  description->longest = length - 1;
  CReportView* report = Pane().List()->VisibleReport();
  report->selectionModel()->select(report->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  ClickCaption(kShowHtml);
  EXPECT_EQ(description->id, goods->numIidNumber);
  EXPECT_EQ(description->html, "");
  EXPECT_EQ(description->length, length);

  description->longest = length;
  // Switching away and back makes the list hand the description over again, now with longest equal
  // to the length.
  ClickCaption(kShowList);
  ClickCaption(kShowHtml);
  EXPECT_EQ(description->html, platform::Utf16ToUtf8(GetGoodsDesc(*goods)));
  EXPECT_EQ(description->length, 0u);
}

TEST_F(PaneTest, LeavingAnEditorThatRefusesKeepsItShown) {
  Pane();
  ClickCaption(kShowDetail);
  // With the editor's id still 0 there is no goods, so no edit begins and only a buttons update is
  // recorded.
  Click(Pane().ButtonBar(), kEdit);
  EXPECT_EQ(editor->calls.back(), "buttons") << "nothing to edit without goods";
  editor->id = 7;
  Click(Pane().ButtonBar(), kEdit);
  EXPECT_EQ(editor->calls.back(), "begin edit");
  // While editing, LeaveEditMode now returns false, so the switch is refused and the detail
  // caption stays selected.
  editor->leaveAllowed = false;
  ClickCaption(kShowList);
  EXPECT_EQ(Pane().VisibleView(), editor);
  EXPECT_TRUE(Selected(kShowDetail));
  EXPECT_FALSE(Selected(kShowList));

  // Saved, the editor is left freely; the description page takes the saved goods.
  Click(Pane().ButtonBar(), kSave);
  EXPECT_EQ(description->id, 4242);
  ClickCaption(kShowList);
  EXPECT_EQ(Pane().VisibleView(), Pane().List());
}

TEST_F(PaneTest, NewGoodsOpensTheEditorOrComesBackWhenItRefuses) {
  Pane();
  editor->acceptEdit = false;
  Pane().List()->OnCommand(kNewGoods);
  Pump();
  EXPECT_EQ(Pane().VisibleView(), Pane().List());
  // The editor is asked to begin even when it refuses; the pane then stays on the list.
  EXPECT_NE(std::find(editor->calls.begin(), editor->calls.end(), "begin new"), editor->calls.end());
  editor->acceptEdit = true;
  editor->calls.clear();
  Pane().List()->OnCommand(kNewGoods);
  Pump();
  EXPECT_EQ(Pane().VisibleView(), editor);
  EXPECT_EQ(editor->calls, (std::vector<std::string>{"buttons", "begin new"})) << "no goods loaded for a new one";
  // Cancel is routed from the button strip to the editor's CancelEdit.
  Click(Pane().ButtonBar(), kCancel);
  EXPECT_EQ(editor->calls.back(), "cancel");
}

TEST_F(PaneTest, TheListTypeNamesTheViewsAndTheTaskViewNarrowsTheBar) {
  Pane();
  CCaptionBar* bar = Pane().CaptionBar();
  QToolButton* newButton = Pane().ButtonBar()->Button(kNew);
  EXPECT_FALSE(newButton->isHidden());
  // The on-sale list type renames all three captions and hides the New button.
  Pane().ShowGoodsList(kListOnSale, {}, {});
  EXPECT_EQ(U8(bar->Theme().Part(kShowList)->Caption()), "出售中的宝贝列表");
  EXPECT_EQ(U8(bar->Theme().Part(kShowDetail)->Caption()), "宝贝明细");
  EXPECT_EQ(U8(bar->Theme().Part(kShowHtml)->Caption()), "宝贝描述");
  EXPECT_TRUE(newButton->isHidden()) << "only the list of all goods offers new goods in the editor";

  // The task list narrows the list button, disables the detail button and hides the search strip.
  Pane().ShowGoodsList(kListTasks, {}, {});
  EXPECT_EQ(bar->ButtonRect(kShowList).width(), CCaptionBarTheme::kTaskListWidth);
  QApplication::processEvents();  // the layout follows the hidden strip
  EXPECT_EQ(bar->geometry().left(), 0) << "the bar stays at the left edge with no strip beside it";
  EXPECT_FALSE(bar->Theme().Part(kShowDetail)->Enabled());
  EXPECT_FALSE(Pane().SearchBar()->isVisible());
  ClickCaption(kShowDetail);
  EXPECT_EQ(Pane().VisibleView(), Pane().List()) << "a disabled button switches nothing";

  Pane().ShowGoodsList(kListAll, {}, {});
  EXPECT_EQ(bar->ButtonRect(kShowList).width(), CCaptionBarTheme::kListWidth);
  EXPECT_TRUE(bar->Theme().Part(kShowDetail)->Enabled());
  EXPECT_TRUE(Pane().SearchBar()->isVisible());
  QApplication::processEvents();
  // Back on the list of all goods, the strip starts right after the bar and reaches the pane's
  // last pixel.
  EXPECT_EQ(Pane().SearchBar()->geometry().left(), CCaptionBar::kWidth);
  EXPECT_EQ(Pane().SearchBar()->geometry().right(), Pane().width() - 1) << "the strip takes the rest of the row";
  EXPECT_FALSE(newButton->isHidden());
}

TEST_F(PaneTest, TheSearchStripSearchesTheListAndKeepsItsHistory) {
  AddGoods({.title = "雪纺连衣裙"});
  AddGoods({.title = "牛仔裤"});
  Pane();
  CMiniSearchBar* strip = Pane().SearchBar();
  strip->Box()->lineEdit()->setText(Q("雪纺"));
  Click(strip, kSearchGo);
  EXPECT_EQ(ShownTitles(), std::vector<std::string>{"雪纺连衣裙"});
  // Searching the same text again adds no second history entry.
  Click(strip, kSearchGo);
  EXPECT_EQ(strip->Box()->count(), 1) << "the same text is remembered once";

  // In the second mode the descriptions are searched too.
  QMenu menu;
  strip->BuildOptionsMenu(menu);
  // The options menu has two mode actions, and the first is checked by default.
  ASSERT_EQ(menu.actions().size(), 2);
  EXPECT_TRUE(menu.actions()[0]->isChecked());
  strip->ChooseMode(kSearchContentsAndDescription);
  strip->Box()->lineEdit()->setText(Q("春夏皆宜"));
  Click(strip, kSearchGo);
  EXPECT_EQ(ShownTitles().size(), 2u);
  strip->Box()->lineEdit()->clear();
  // An empty text leaves both goods shown.
  Click(strip, kSearchGo);
  EXPECT_EQ(ShownTitles().size(), 2u) << "an empty text searches nothing";
}

TEST_F(PaneTest, TheSearchScopeMenuOpensUnderItsButton) {
  Pane().resize(640, 480);  // inside the offscreen screen, so the menu need not be moved onto it
  CMiniSearchBar* strip = Pane().SearchBar();
  auto* button = strip->findChild<QToolButton*>(QString::number(kSearchOptions));
  ASSERT_NE(button, nullptr);
  // Starts far off screen, so if no menu ever opens the position checks fail.
  QPoint openedAt(-10000, -10000);
  // The zero-delay timer fires inside the menu's own event loop while the click is still blocked
  // in it. It records where the menu opened and closes it so the click can return.
  QTimer::singleShot(0, strip, [&] {
    if (QWidget* menu = QApplication::activePopupWidget()) {
      openedAt = menu->pos();
      menu->close();
    }
  });
  Click(strip, kSearchOptions);
  // The button's bottom-left corner in screen coordinates is where the menu is expected to open.
  const QPoint under = button->mapToGlobal(button->rect().bottomLeft());
  // The menu may be nudged to stay on the screen, never by more than the button's width.
  EXPECT_LE(std::abs(openedAt.x() - under.x()), button->width()) << openedAt.x() << " for " << under.x();
  EXPECT_LE(std::abs(openedAt.y() - under.y()), button->height());
}

}  // namespace
}  // namespace workspacetest
