// The SKU page over the simulator's leaf category: a tab and a value list per sale property, the
// SKU list following the ticks, typed cells and aliases kept in the page's table, the colour
// value's picture strip, and a read-only page that takes no tick and no edit.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include "tests/ui/editor/editor_test_support.h"
#include "tests/ui/ui_test_app.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/editor/edit_list_ctrl.h"
#include "velqor/ui/editor/pic_viewer.h"
#include "velqor/ui/editor/sku_dlg.h"
#include "velqor/ui/qt_text.h"

namespace editortest {
namespace {

using namespace editor_ids;

// Each test gets a shown, sized, editable SKU page over the leaf category, so layout and viewport
// heights are real ones.
class SkuDlgTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    if (HasFatalFailure()) return;
    page = std::make_unique<CSkuDlg>(services);
    page->resize(600, 500);
    page->show();
    page->LoadCategory(linktest::kLeafCid);
    // Tick and the cell edits depend on editing being on; with it off their setData calls return
    // false.
    page->EnableEditing(true);
  }
  void TearDown() override {
    page.reset();
    EditorTest::TearDown();
  }

  CEditListModel& Values(int tab) { return page->ValueList(tab)->Model(); }
  // Ticks through the check-state role as a click would; the result is setData's, false when the
  // page refuses the change.
  bool Tick(int tab, int row, bool on = true) {
    return Values(tab).setData(Values(tab).index(row, 0), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
  }
  // Each SKU row as its cell texts joined by "|", empty cells included, so "白色|L|||" is colour,
  // size and three empty cells.
  std::vector<std::string> SkuRows() {
    std::vector<std::string> rows;
    CEditListModel& model = page->SkuList().Model();
    for (int row = 0; row < model.RowCount(); ++row) {
      std::string line;
      for (int column = 0; column < model.columnCount(); ++column)
        line += (column ? "|" : "") + model.CellText(row, column).toStdString();
      rows.push_back(line);
    }
    return rows;
  }
  std::vector<std::string> Headers(CEditListModel& model) {
    std::vector<std::string> headers;
    for (int column = 0; column < model.columnCount(); ++column)
      headers.push_back(model.headerData(column, Qt::Horizontal).toString().toStdString());
    return headers;
  }
  void ClickRow(CEditListCtrl& list, int row) {
    // Clicks the centre of the row's first cell in the viewport, so selection goes through real
    // mouse handling.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.Model().index(row, 0)).center());
  }

  std::unique_ptr<CSkuDlg> page;
};

TEST_F(SkuDlgTest, TheValueListShowsWholeRowsAtEveryHeight) {
  const CEditListCtrl& list = *page->ValueList(0);
  ASSERT_GT(list.model()->rowCount(), 0);
  const int rowHeight = list.sizeHintForRow(0);
  ASSERT_GT(rowHeight, 0);
  for (const int height : {260, 333, 401, 480, 557, 640}) {
    SCOPED_TRACE(height);
    page->resize(600, height);
    const int shown = list.viewport()->height();
    // The viewport must hold whole rows: with rows 20 pixels high a viewport of 240 passes and 250
    // fails.
    EXPECT_EQ(shown % rowHeight, 0) << shown << " is no whole number of rows of " << rowHeight;
    EXPECT_GE(shown, rowHeight);
    // The value list's fitting must still leave the SKU list more than a third of the page.
    EXPECT_GT(page->SkuList().height(), page->height() / 3) << "the SKU list keeps about half the page";
  }
}

TEST_F(SkuDlgTest, ACategoryWithoutSalePropertiesFreesTheHeightFittedToTheLastOnesRows) {
  QTabWidget& tabs = page->Tabs();
  // The tabs' height is fitted from a posted event, so the test pumps until a minimum is set; the
  // fitted height fixes minimum and maximum to the same value.
  ASSERT_TRUE(ui_test::PumpUntil([&] { return tabs.minimumHeight() > 0; })) << "the rows were never fitted";
  EXPECT_EQ(tabs.minimumHeight(), tabs.maximumHeight());
  // Category 0 has no sale property, so the fitted height must be released back to the full 0 to
  // QWIDGETSIZE_MAX range.
  page->LoadCategory(0);
  EXPECT_TRUE(ui_test::PumpUntil([&] { return tabs.minimumHeight() == 0 && tabs.maximumHeight() == QWIDGETSIZE_MAX; }))
      << tabs.minimumHeight() << ".." << tabs.maximumHeight();
}

TEST_F(SkuDlgTest, AValueListLaidOutWhileItsTabWasHiddenShowsWholeRowsOnceShown) {
  // As in the editor: the page is the second tab, filled and laid out before it is chosen.
  QTabWidget editorTabs;
  editorTabs.addTab(new QWidget, QStringLiteral("宝贝细节参数"));
  auto* hidden = new CSkuDlg(services);
  editorTabs.addTab(hidden, QStringLiteral("宝贝销售属性"));
  editorTabs.resize(600, 433);
  editorTabs.show();
  hidden->LoadCategory(linktest::kLeafCid);
  // Running the posted events now makes any fitting they do happen against the hidden page's
  // geometry.
  QCoreApplication::sendPostedEvents();  // what the loading posted runs while the page is hidden
  editorTabs.setCurrentIndex(1);
  const CEditListCtrl& list = *hidden->ValueList(0);
  const int rowHeight = list.sizeHintForRow(0);
  ASSERT_GT(rowHeight, 0);
  // Once the tab is chosen the list must be refitted to whole rows, which may take further events.
  EXPECT_TRUE(ui_test::PumpUntil([&] { return list.viewport()->height() % rowHeight == 0; }))
      << list.viewport()->height() << " is no whole number of rows of " << rowHeight;
}

TEST_F(SkuDlgTest, EachSalePropertyHasATabAndTheSkuListItsColumns) {
  ASSERT_EQ(page->Tabs().count(), 2);
  EXPECT_EQ(page->Tabs().objectName(), QStringLiteral("1090"));
  EXPECT_EQ(page->Tabs().tabText(0), QStringLiteral("颜色分类"));
  EXPECT_EQ(page->Tabs().tabText(1), QStringLiteral("尺码"));
  EXPECT_EQ(page->ValueList(0)->objectName(), QStringLiteral("3200"));
  EXPECT_EQ(page->ValueList(1)->objectName(), QStringLiteral("3201"));
  // Only the colour property's list has the picture column.
  EXPECT_EQ(Headers(Values(0)), (std::vector<std::string>{"名称", "自定义名称", "图片"}));
  EXPECT_EQ(Headers(Values(1)), (std::vector<std::string>{"名称", "自定义名称"}));
  EXPECT_EQ(Values(1).RowCount(), 4);
  EXPECT_EQ(Headers(page->SkuList().Model()),
            (std::vector<std::string>{"颜色分类", "尺码", "价格", "数量", "商家编码"}));
  EXPECT_EQ(page->SkuList().objectName(), QStringLiteral("1091"));
  page->LoadCategory(0);
  EXPECT_EQ(page->Tabs().count(), 0);
  EXPECT_EQ(page->SkuList().Model().columnCount(), 0);
}

TEST_F(SkuDlgTest, TicksFillTheSkuListAndTypedCellsAndAliasesReachTheRecordTexts) {
  ASSERT_TRUE(Tick(0, 0));  // 白色
  ASSERT_TRUE(Tick(0, 1));  // 黑色
  // No size is ticked yet, so no combination exists and the SKU list stays empty.
  EXPECT_TRUE(SkuRows().empty());
  ASSERT_TRUE(Tick(1, 2));  // L
  EXPECT_EQ(SkuRows(), (std::vector<std::string>{"白色|L|||", "黑色|L|||"}));
  CEditListModel& skus = page->SkuList().Model();
  ASSERT_TRUE(skus.setData(skus.index(1, 2), QStringLiteral("88.00")));
  ASSERT_TRUE(skus.setData(skus.index(1, 3), QStringLiteral("6")));
  // The alias replaces the value's name in the SKU cells and is written as "pid:vid:alias;".
  ASSERT_TRUE(Values(0).setData(Values(0).index(1, CSkuDlg::kAliasColumn), QStringLiteral("墨黑")));
  EXPECT_EQ(SkuRows(), (std::vector<std::string>{"白色|L|||", "墨黑|L|88.00|6|"}));
  EXPECT_EQ(U8(page->GetPropertyAlias()), "1627207:28341:墨黑;");
  EXPECT_NE(U8(page->GetSkus(u"")).find("88.00"), std::string::npos);
  // The page's table is what the form takes.
  EXPECT_EQ(page->Table().ActiveRows().size(), 2u);
  // A second page given only the table rebuilds its tabs, ticks and SKU rows from it.
  CSkuDlg other(services);
  other.SetTable(page->Table());
  EXPECT_EQ(other.Tabs().count(), 2);
  EXPECT_TRUE(other.ValueList(0)->Model().IsChecked(1));
  EXPECT_EQ(other.SkuList().Model().RowCount(), 2);
}

TEST_F(SkuDlgTest, AReadOnlyPageTakesNoTickAndNoEdit) {
  ASSERT_TRUE(Tick(0, 0));
  ASSERT_TRUE(Tick(1, 0));
  // With editing off, ticks and cell edits return false and the row made before stays.
  page->EnableEditing(false);
  EXPECT_FALSE(Tick(0, 1));
  CEditListModel& skus = page->SkuList().Model();
  EXPECT_FALSE(skus.setData(skus.index(0, 2), QStringLiteral("1.00")));
  EXPECT_FALSE(page->Strip().isEnabled());
  // The row left is the first colour with the first size, ticked before editing was turned off.
  EXPECT_EQ(SkuRows(), (std::vector<std::string>{"白色|S|||"}));
}

TEST_F(SkuDlgTest, TheColourValuesPictureIsShownAndChangedInTheStrip) {
  // The picture strip stays hidden until a colour value is selected.
  EXPECT_FALSE(page->Strip().isVisible());
  ClickRow(*page->ValueList(0), 3);  // 蓝色
  EXPECT_TRUE(page->Strip().isVisible());
  EXPECT_EQ(page->Strip().objectName(), QStringLiteral("1092"));
  const tstring file = JpegFile("blue.jpg", 30, 30, 0);
  // The file dialog answers with this file, so the command on slot 0 gives it to the selected
  // colour value.
  files.answers = {file};
  page->Strip().RunSlotCommand(0, kIdChooseLocalPicture);
  ASSERT_NE(page->Table().PropImageOf(kColourPid, 28338), nullptr);
  EXPECT_EQ(page->Table().PropImageOf(kColourPid, 28338)->file, file);
  // The picture column shows "有" while the value has a picture.
  EXPECT_EQ(Values(0).CellText(3, CSkuDlg::kPictureColumn), QStringLiteral("有"));

  // Another value shows its own (empty) slot; coming back shows the picture again.
  ClickRow(*page->ValueList(0), 0);
  EXPECT_TRUE(page->Strip().Slot(0).file.empty());
  ClickRow(*page->ValueList(0), 3);
  EXPECT_EQ(page->Strip().Slot(0).file, file);
  // Only the colour tab shows the strip.
  page->Tabs().setCurrentIndex(1);
  EXPECT_FALSE(page->Strip().isVisible());
  page->Tabs().setCurrentIndex(0);
  EXPECT_TRUE(page->Strip().isVisible());

  // Deleting from the strip removes the table's picture and empties the value's picture cell.
  page->Strip().RunSlotCommand(0, kIdDeletePicture);
  EXPECT_EQ(page->Table().PropImageOf(kColourPid, 28338), nullptr);
  EXPECT_TRUE(Values(0).CellText(3, CSkuDlg::kPictureColumn).isEmpty());
}

}  // namespace
}  // namespace editortest
