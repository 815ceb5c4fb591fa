// The main window's dispatcher with the program's download dialogs, against the real plug-in and
// the simulator: each command opens its dialog, and what the seller chose there reaches the
// downloads. Then the road a seller takes with collected goods: five goods of another seller into
// the library, their prices raised by 10% in the batch dialog, queued, and sent to the
// marketplace by the manager thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

#include "tests/ui/batch/batch_test_support.h"
#include "velqor/foundation/folders.h"
#include "velqor/store/goods_lists.h"
#include "velqor/store/upload_states.h"
#include "velqor/ui/app/download_dialogs.h"
#include "velqor/ui/batch/batch_dialog.h"
#include "velqor/ui/batch/batch_money.h"
#include "velqor/ui/batch/collect_dialog.h"
#include "velqor/ui/batch/collect_history.h"
#include "velqor/ui/batch/collect_model.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/qt_text.h"
#include "velqor/ui/shell/command_dispatcher.h"

namespace batchtest {
namespace {

using namespace batch_ids;

// The pane area as far as the downloads use it: the local goods shown.
class LocalGoodsPane final : public QWidget, public IPaneArea {
 public:
  QWidget* Widget() override { return this; }
  void ReloadPaneTrees() override {}
  void ShowGoodsCounts(const GoodsCountTexts&) override {}
  void ReloadClassTree() override {}
  // The only hook the downloads are checked by: each call counts one showing of the local goods.
  void ShowLocalGoodsPane() override { ++shown; }
  void DownloadPostages() override {}
  void DownloadShopCategories() override {}
  int shown = 0;
};

class DispatchTest : public ManagerBatchTest {
 protected:
  void SetUp() override {
    ManagerBatchTest::SetUp();
    // Returns when the base setup has failed, so the dialogs and the dispatcher are never built on
    // a broken fixture.
    if (HasFatalFailure()) return;
    panes = std::make_unique<LocalGoodsPane>();
    dialogs = std::make_unique<CDownloadDialogs>(manager, prompt, jobs);
    // The dispatcher reaches the pane area through a lambda that reads panes when it is called.
    dispatcher = std::make_unique<CCommandDispatcher>(DispatcherSetup{
        manager, prompt, jobs, window, *dialogs, offsets, DispatcherHooks{}, BinFolder(), nullptr,
        [this]() -> IPaneArea* { return panes.get(); }});
  }

  // Lists the other seller's goods in the collect dialog, ticks those of `items` and takes them.
  static void Collect(QWidget* widget, const std::vector<marketsim::Item>& items) {
    // qobject_cast yields null when the modal dialog that opened is not the collect dialog, and
    // the assert stops the helper there.
    auto* dialog = qobject_cast<CCollectDialog*>(widget);
    ASSERT_NE(dialog, nullptr);
    Control<QComboBox>(dialog, kCollectNick)->setEditText(ToQString(T(kOtherSeller)));
    Control<QPushButton>(dialog, kCollectList)->click();
    ASSERT_TRUE(PumpUntil([&] { return !dialog->IsListing(); }));
    CCollectModel& model = dialog->Model();
    int ticked = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
      const bool wanted = std::any_of(items.begin(), items.end(), [&](const marketsim::Item& item) {
        return static_cast<uint64_t>(model.RowItem(row).numIid) == item.numIid;
      });
      // setData reports whether the tick took, so ticked counts only goods really ticked, and a
      // good that was never listed shows in the assert.
      if (wanted && model.setData(model.index(row, 0), Qt::Checked, Qt::CheckStateRole)) ++ticked;
    }
    ASSERT_EQ(ticked, static_cast<int>(items.size()));
    Control<QCheckBox>(dialog, kCollectSaleProps)->setChecked(true);
    // With goods ticked, downloading closes the dialog as accepted and hands over the ticked
    // goods.
    Control<QPushButton>(dialog, kCollectDownload)->click();
  }

  downloadtest::TestWindow window;
  DelistOffsetTables offsets;
  std::unique_ptr<LocalGoodsPane> panes;
  std::unique_ptr<CDownloadDialogs> dialogs;
  std::unique_ptr<CCommandDispatcher> dispatcher;
};

TEST_F(DispatchTest, OneItemByItsAddressIsDownloadedWithItsSaleProperties) {
  const marketsim::Item item = OtherSellerItems().back();
  // AnswerModal is armed before DispatchCommand and drives the modal dialog that the command
  // opens.
  AnswerModal([&](QWidget* dialog) {
    Control<QLineEdit>(dialog, kSampleAddress)
        ->setText(ToQString(T(HostOf("item") + "/item.htm?id=" + std::to_string(item.numIid))));
    Control<QCheckBox>(dialog, kSampleSaleProps)->setChecked(true);
    Control<QPushButton>(dialog, kOk)->click();
  });
  dispatcher->DispatchCommand(kCmdCollectOne);
  tag_TbGoods* record = Local(item.numIid);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(U8(record->title), item.title);
  EXPECT_EQ(GoodsSkus(*record).size(), item.skus.size());
  // A successful download shows the local goods pane once.
  EXPECT_EQ(panes->shown, 1);

  // An address the dialog takes but the dispatcher refuses: 34 characters.
  AnswerModal([](QWidget* dialog) {
    Control<QLineEdit>(dialog, kSampleAddress)->setText(QStringLiteral("0123456789012345678901234567890123"));
    Control<QPushButton>(dialog, kOk)->click();
  });
  dispatcher->DispatchCommand(kCmdCollectOne);
  ASSERT_FALSE(prompt.Boxes().empty());
  EXPECT_EQ(U8(prompt.Boxes().back().text), "请输入合法淘宝网址");
  // A refused address downloads nothing, so the pane is not shown again.
  EXPECT_EQ(panes->shown, 1);
}

TEST_F(DispatchTest, AnotherSellersShopByOneOfItsCategories) {
  AnswerModal([](QWidget* dialog) {
    Control<QComboBox>(dialog, kShopNick)->setEditText(ToQString(T(kOtherSeller)));
    Control<QCheckBox>(dialog, kShopByCategory)->setChecked(true);  // fetches the categories
    auto* tree = Control<QTreeWidget>(dialog, kShopCategories);
    const QList<QTreeWidgetItem*> tops =
        tree->findItems(QStringLiteral("上衣专区"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(tops.size(), 1);
    tops.front()->setCheckState(0, Qt::Checked);
    Control<QPushButton>(dialog, kOk)->click();
  });
  dispatcher->DispatchCommand(kCmdCollectWholeShop);
  size_t tops = 0;
  for (const marketsim::Item& item : OtherSellerItems()) {
    // The commas on both sides match the whole id in the comma list, never part of a longer one.
    const bool wanted = item.sellerCids.find(",2004,") != std::string::npos;
    tops += wanted ? 1 : 0;
    EXPECT_EQ(Local(item.numIid) != nullptr, wanted) << item.title;
  }
  EXPECT_GT(tops, 0u);
  // The nick typed in the shop dialog also goes first into the collect dialog's nick history.
  EXPECT_EQ(U8(LoadCollectNickHistory(*CollectHistoryFile()).front()), kOtherSeller);
}

TEST_F(DispatchTest, TheOwnShopsGoodsOnSaleAndNothingWhenADialogIsCancelled) {
  AnswerModal([](QWidget* dialog) { Control<QPushButton>(dialog, kCancel)->click(); });
  dispatcher->DispatchCommand(kCmdDownloadOnSale);
  AnswerModal([](QWidget* dialog) { Control<QPushButton>(dialog, kCancel)->click(); });
  dispatcher->DispatchCommand(kCmdCollectChosen);
  // Neither cancelled dialog sent any request to the marketplace.
  EXPECT_EQ(GatewayCalls("taobao.items.download"), 0u);
  EXPECT_EQ(GatewayCalls("taobao.items.search"), 0u);

  AnswerModal([](QWidget* dialog) { Control<QPushButton>(dialog, kOk)->click(); });
  dispatcher->DispatchCommand(kCmdDownloadOnSale);
  EXPECT_GE(GatewayCalls("taobao.items.download"), 1u);
  // With returns whatever the lambda returns, here the seller's goods that are on sale.
  const std::vector<marketsim::Item> onSale = shop().With([](marketsim::ShopData& data) {
    std::vector<marketsim::Item> items;
    for (const marketsim::Item& item : data.items)
      if (item.nick == linktest::kSeller && item.approveStatus == "onsale") items.push_back(item);
    return items;
  });
  ASSERT_FALSE(onSale.empty());
  for (const marketsim::Item& item : onSale) EXPECT_NE(Local(item.numIid), nullptr) << item.title;
}

TEST_F(DispatchTest, CollectedGoodsRaisedByTenPercentReachTheMarketplace) {
  // Five goods of the other seller into the library.
  std::vector<marketsim::Item> items = OtherSellerItems();
  ASSERT_GE(items.size(), 5u);
  // Keeps only the first five of the other seller's goods.
  items.resize(5);
  AnswerModal([&](QWidget* dialog) { Collect(dialog, items); });
  dispatcher->DispatchCommand(kCmdCollectChosen);
  std::vector<tag_TbGoods*> collected;
  for (size_t i = 0; i < 5; ++i) {
    tag_TbGoods* record = Local(items[i].numIid);
    ASSERT_NE(record, nullptr) << items[i].title;
    // Collected goods come into the library as new, not yet uploaded.
    EXPECT_EQ(record->uploadState, kUploadNew);
    collected.push_back(record);
  }
  EXPECT_EQ(panes->shown, 1);

  // Their prices raised by 10% on the batch dialog's adjustment page.
  CTbBatchDlg batch(1, collected, 3, BatchDialogHost{manager, prompt, jobs}, nullptr);
  QWidget* page = batch.Tabs()->currentWidget();
  // The batch dialog opens on its adjustment page, which every control below is looked up in.
  ASSERT_EQ(page->objectName(), IdName(kBatchUpdatePage));
  Control<QRadioButton>(page, kUpdatePriceAdd + 2)->setChecked(true);  // 乘
  Control<QLineEdit>(page, kUpdatePriceOperand)->setText(QStringLiteral("1.1"));
  Control<QPushButton>(page, kUpdatePrice)->click();
  EXPECT_EQ(U8(prompt.Boxes().back().text), "修改成功！");
  batch.reject();  // "退出" after a change
  // Leaving after a change still counts as accepted.
  EXPECT_EQ(batch.result(), QDialog::Accepted);

  // Queued, and sent by the manager thread.
  std::vector<std::string> expected;
  for (size_t i = 0; i < 5; ++i) {
    // 10% more, to the cent, half a cent rounded up.
    expected.push_back(U8(FormatPriceCents((ReadPriceCents(T(items[i].price)) * 11 + 5) / 10)));
    EXPECT_EQ(U8(collected[i]->price), expected[i]);
    // Queueing one good returns 1.
    ASSERT_EQ(manager.Queue().QueueGoodsUpload(account, collected[i]), 1);
  }
  ASSERT_TRUE(manager.StartTbProc());
  // The manager thread runs until the account's queue is worked off and is stopped before the
  // goods are checked.
  ASSERT_TRUE(PumpUntil([this] { return QueueWorkedOff(*account); }));
  manager.StopTbProc();
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(items[i].title);
    // After sending, each good is in step, and numIidNumber holds the id the marketplace gave it
    // under the own seller's nick.
    EXPECT_EQ(collected[i]->uploadState, kUploadInStep);
    const std::optional<marketsim::Item> published = ShopItem(static_cast<uint64_t>(collected[i]->numIidNumber));
    ASSERT_TRUE(published);
    EXPECT_EQ(published->nick, linktest::kSeller);
    EXPECT_EQ(published->price, expected[i]);
  }
}

}  // namespace
}  // namespace batchtest
