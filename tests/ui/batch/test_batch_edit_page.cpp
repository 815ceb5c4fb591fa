// The batch dialog's field form driven by its controls over records of the manager's store: how
// it opens (nothing filled, boxes undetermined, no listing chosen), how its controls follow each other,
// and what "保存" writes into every record while what was left empty stays each record's own.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>

#include "tests/ui/batch/batch_test_support.h"
#include "velqor/foundation/dates.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_lists.h"
#include "velqor/store/goods_store.h"
#include "velqor/store/upload_states.h"
#include "velqor/store/res_manager.h"
#include "velqor/store/tb_res_manager.h"
#include "velqor/ui/batch/batch_dialog.h"
#include "velqor/ui/batch/batch_edit_page.h"
#include "velqor/ui/batch/batch_jobs.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/editor/property_grid.h"
#include "velqor/ui/editor/property_page.h"
#include "velqor/ui/pickers/shop_dir_select.h"
#include "velqor/ui/pickers/shop_dir_tree_widget.h"
#include "velqor/ui/qt_text.h"
#include "velqor/ui/workspace/goods_list_model.h"

namespace batchtest {
using namespace editor_ids;

namespace {

constexpr int32_t kDressClass = 50000671;

class BatchEditPageTest : public ManagerBatchTest {
 protected:
  // Three records of the seller that differ in what the form may leave alone: the first of
  // category 16 with a SKU, a property picture and an alias, a fixed price and member discount;
  // the second an auction of the dress class; the third without category.
  void SetUp() override {
    ManagerBatchTest::SetUp();
    if (HasFatalFailure()) return;
    const tstring res = BinFolder() + u"/res";
    ResMgr().UseFolders(ResMgrFolders{DataFolder(), res, BinFolder()});
    TbResMgr().UseFolders(TbResFolders{StoreRoot(), DataFolder(), res});
    // Tables an earlier test of this process loaded came from its own folders.
    TbResMgr().FreeTbResCaches();
    SetProgramClock(ProgramClockNow() + 100);
    const char* titles[] = {"雪纺连衣裙", "纯棉T恤", "牛仔短裤"};
    const char* prices[] = {"10.00", "20.00", "99.90"};
    const char* types[] = {"fixed", "auction", "fixed"};
    const int32_t cids[] = {16, kDressClass, 0};
    for (size_t i = 0; i < 3; ++i) {
      std::unique_ptr<tag_TbGoods> goods = NewGoods();
      goods->title = T(titles[i]);
      goods->price = T(prices[i]);
      goods->num = static_cast<int32_t>(3 + i);
      goods->type = T(types[i]);
      goods->cid = cids[i];
      goods->has_discount = i == 0;
      goods->has_warranty = i != 1;
      goods->has_invoice = true;
      goods->post_fee = u"5.00";
      goods->freight_payer = u"seller";
      goods->postage_id = 5200001;
      goods->valid_thru = 7;
      goods->stuff_status = u"new";
      goods->seller_cids = u",1001,";
      goods->location_0_state = T("上海");
      goods->location_0_city = T("上海");
      goods->approve_status = u"instock";
      goods->property_alias = u"1627207:28320:米白";
      // A SKU without a quantity yet: "数量" is the goods' own to set (goods whose SKUs carry
      // quantities keep them to their SKUs, as the batch jobs' table of quantities shows).
      AddGoodsSku(*goods, u"10.00", 0, u"", u"1627207:28320;", 0);
      AddGoodsPropImg(*goods, u"", 0, 0, u"", u"1627207:28320");
      goods->changeStamp = 0;
      tag_TbGoods* record = manager.Goods().AddUserGoods(account, std::move(goods), true);
      ASSERT_NE(record, nullptr);
      records.push_back(record);
    }
  }
  void TearDown() override {
    dialog.reset();
    ManagerBatchTest::TearDown();
    TbResMgr().FreeTbResCaches();
    ResMgr().FreeUserCategories();
  }

  // The dress category among the seller's goods classes.
  void AddDressClass() {
    ResMgr().AddUserCategory(kDressClass, T("女装/女士精品>>T恤"));
    ASSERT_TRUE(ResMgr().FindUserCategory(kDressClass).has_value());
  }

  // The dialog on its field form, the lists filled unless `fill` is false (their fill then waits
  // for the page's timer, which no test waits for, or for what needs the lists).
  CTbBatchEdit& Open(bool fill = true) {
    dialog = std::make_unique<CTbBatchDlg>(0, records, 3, BatchDialogHost{manager, prompt, batchJobs}, nullptr);
    dialog->show();
    EXPECT_EQ(dialog->Tabs()->currentIndex(), CTbBatchDlg::kEditPage);
    CTbBatchEdit* page = dialog->EditPage();
    EXPECT_EQ(dialog->Tabs()->currentWidget(), page);
    if (fill) page->Fill();
    return *page;
  }
  template <typename Widget>
  Widget* Find(int id) {
    return Control<Widget>(dialog->EditPage(), id);
  }
  void Type(int id, const char* text) {
    auto* edit = Find<QLineEdit>(id);
    ASSERT_TRUE(edit->isVisible()) << id;
    ASSERT_FALSE(edit->isReadOnly()) << id;
    edit->setText(QString::fromUtf8(text));
  }
  void Choose(int id, const char* shown) {
    auto* combo = Find<QComboBox>(id);
    ASSERT_TRUE(combo->isEnabled()) << id;
    const int index = combo->findText(QString::fromUtf8(shown));
    ASSERT_GE(index, 0) << id << " " << shown;
    combo->setCurrentIndex(index);
  }
  // Clicks the three-state box until it shows `state`, as the user cycles it.
  void Tick(int id, Qt::CheckState state) {
    auto* box = Find<QCheckBox>(id);
    ASSERT_TRUE(box->isEnabled()) << id;
    for (int clicks = 0; clicks < 3 && box->checkState() != state; ++clicks) box->click();
    ASSERT_EQ(box->checkState(), state) << id;
  }
  void Save() { Control<QPushButton>(dialog.get(), batch_ids::kOk)->click(); }

  std::vector<tag_TbGoods*> records;
  CHeadlessWait batchJobs;
  std::unique_ptr<CTbBatchDlg> dialog;
};

TEST_F(BatchEditPageTest, TheFormOpensWithNothingFilledEveryBoxUndeterminedAndNoListingChosen) {
  AddDressClass();
  Open();
  for (int id : {kIdTitle, kIdPrice, kIdNum, kIdPostFee, kIdExpressFee, kIdEmsFee, kIdIncrement, kIdShopDirNames})
    EXPECT_TRUE(Find<QLineEdit>(id)->text().isEmpty()) << id;
  for (int id : {kIdCategory, kIdProvince, kIdCity, kIdStuffStatus, kIdAuctionType, kIdFreightPayer, kIdValidThru,
                 kIdPostage})
    EXPECT_EQ(Find<QComboBox>(id)->currentIndex(), 0) << id;
  // Undetermined boxes, which the form says leave each record as it is.
  for (int id : {kIdWarranty, kIdInvoice, kIdDiscount, kIdShowcase, kIdUsePostage, kIdCustomIncrement, kIdAutoRepost}) {
    auto* box = Find<QCheckBox>(id);
    EXPECT_EQ(box->checkState(), Qt::PartiallyChecked) << id;
    EXPECT_EQ(box->toolTip().toStdString(), "不更改：每个宝贝的“" + box->text().toStdString() + "”保持原样") << id;
  }
  auto* hint = dialog->findChild<QLabel*>(QStringLiteral("batchTickHint"));
  ASSERT_NE(hint, nullptr);
  EXPECT_TRUE(hint->isVisible());
  EXPECT_NE(hint->text().toStdString().find("不更改"), std::string::npos);
  // Cycled, a box's tooltip follows its state.
  Tick(kIdWarranty, Qt::Checked);
  EXPECT_EQ(Find<QCheckBox>(kIdWarranty)->toolTip().toStdString(), "所有宝贝都设为“有保修”");
  Tick(kIdWarranty, Qt::Unchecked);
  EXPECT_EQ(Find<QCheckBox>(kIdWarranty)->toolTip().toStdString(), "所有宝贝都取消“有保修”");
  Tick(kIdWarranty, Qt::PartiallyChecked);
  for (int id : {kIdPublishNow, kIdPublishInStore, kIdPublishTimed})
    EXPECT_FALSE(Find<QRadioButton>(id)->isChecked()) << id;
  EXPECT_FALSE(Find<QDateEdit>(kIdListDate)->isEnabled());
  EXPECT_FALSE(Find<QTimeEdit>(kIdListTime)->isEnabled());

  // The lists: the batch form's condition list, zones, the account's classes.
  auto* condition = Find<QComboBox>(kIdStuffStatus);
  ASSERT_EQ(condition->count(), 4);
  EXPECT_EQ(condition->itemText(2).toStdString(), "二手");
  EXPECT_EQ(condition->itemData(2).toString().toStdString(), "1");
  EXPECT_GE(Find<QComboBox>(kIdProvince)->findText(QStringLiteral("浙江")), 1);
  EXPECT_EQ(Find<QComboBox>(kIdCity)->count(), 1);
  EXPECT_GE(Find<QComboBox>(kIdCategory)->findText(QStringLiteral("女装/女士精品>>T恤")), 1);

  // No auction type chosen: price and quantity can be set, the increment belongs to auctions.
  EXPECT_TRUE(Find<QLineEdit>(kIdPrice)->isVisible());
  EXPECT_TRUE(Find<QLineEdit>(kIdNum)->isVisible());
  EXPECT_FALSE(Find<QCheckBox>(kIdCustomIncrement)->isVisible());
  // Nobody pays postage yet: no template, and the fees cannot be typed.
  EXPECT_FALSE(Find<QCheckBox>(kIdUsePostage)->isEnabled());
  EXPECT_FALSE(Find<QComboBox>(kIdPostage)->isEnabled());
  EXPECT_TRUE(Find<QLineEdit>(kIdPostFee)->isReadOnly());
  // Each record's own: the outer id and the pictures are not offered.
  EXPECT_FALSE(Find<QLineEdit>(kIdOuterId)->isVisible());
  EXPECT_FALSE(Find<QWidget>(kIdItemPictureStrip)->isVisible());
  auto* tabs = Find<QTabWidget>(kIdGoodsTabs);
  ASSERT_EQ(tabs->count(), 1);
  EXPECT_EQ(tabs->tabText(0).toStdString(), "宝贝细节参数");
}

TEST_F(BatchEditPageTest, ControlsFollowEachOther) {
  AddDressClass();
  CTbBatchEdit& page = Open();
  // The buyer pays: the template tick and list are on, the fees typed while the tick is not set.
  Choose(kIdFreightPayer, "买家承担运费");
  EXPECT_TRUE(Find<QCheckBox>(kIdUsePostage)->isEnabled());
  EXPECT_TRUE(Find<QComboBox>(kIdPostage)->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>(kIdPostFee)->isReadOnly()) << "an undetermined tick is not set";
  Tick(kIdUsePostage, Qt::Checked);
  EXPECT_TRUE(Find<QLineEdit>(kIdEmsFee)->isReadOnly());
  EXPECT_TRUE(Find<QLineEdit>(kIdEmsFee)->isVisible());
  Tick(kIdUsePostage, Qt::Unchecked);
  EXPECT_FALSE(Find<QLineEdit>(kIdEmsFee)->isReadOnly());
  Choose(kIdFreightPayer, "卖家承担运费");
  EXPECT_FALSE(Find<QCheckBox>(kIdUsePostage)->isEnabled());
  EXPECT_FALSE(Find<QComboBox>(kIdPostage)->isEnabled());
  EXPECT_TRUE(Find<QLineEdit>(kIdPostFee)->isReadOnly());

  // An auction shows its increment, typed exactly while its tick is set.
  Choose(kIdAuctionType, "拍卖");
  EXPECT_EQ(Find<QLabel>(kIdPriceLabel)->text().toStdString(), "起拍价");
  EXPECT_TRUE(Find<QCheckBox>(kIdCustomIncrement)->isVisible());
  EXPECT_TRUE(Find<QLineEdit>(kIdIncrement)->isReadOnly());
  Tick(kIdCustomIncrement, Qt::Checked);
  EXPECT_FALSE(Find<QLineEdit>(kIdIncrement)->isReadOnly());
  Tick(kIdCustomIncrement, Qt::Unchecked);
  EXPECT_TRUE(Find<QLineEdit>(kIdIncrement)->isReadOnly());

  // A province brings its cities; a category its properties; "定时发布" its pickers.
  Choose(kIdProvince, "浙江");
  EXPECT_GE(Find<QComboBox>(kIdCity)->findText(QStringLiteral("杭州")), 1);
  Choose(kIdCategory, "女装/女士精品>>T恤");
  EXPECT_EQ(page.PropertyPage().Grid().Cid(), kDressClass);
  Find<QRadioButton>(kIdPublishTimed)->click();
  EXPECT_TRUE(Find<QDateEdit>(kIdListDate)->isEnabled());
  EXPECT_TRUE(Find<QTimeEdit>(kIdListTime)->isEnabled());
  Find<QRadioButton>(kIdPublishInStore)->click();
  EXPECT_FALSE(Find<QTimeEdit>(kIdListTime)->isEnabled());
}

TEST_F(BatchEditPageTest, SaveWritesWhatWasFilledIntoEveryRecordAndLeavesTheRest) {
  AddDressClass();
  Open();
  Type(kIdTitle, "春季新款");
  Type(kIdNum, "9");
  Tick(kIdWarranty, Qt::Checked);
  Tick(kIdInvoice, Qt::Unchecked);
  Choose(kIdStuffStatus, "二手");
  Choose(kIdFreightPayer, "买家承担运费");
  Tick(kIdUsePostage, Qt::Unchecked);  // no template: the fees are the postage
  Type(kIdEmsFee, "20.00");
  Choose(kIdCategory, "女装/女士精品>>T恤");
  Choose(kIdProvince, "浙江");
  Choose(kIdCity, "杭州");
  Tick(kIdShowcase, Qt::Checked);
  Choose(kIdValidThru, "14天");
  Find<QRadioButton>(kIdPublishInStore)->click();
  // Left alone: price, express and post fees, auction type, discount, increment, auto repost,
  // shop directories.
  Save();
  const std::vector<CHeadlessWait::Call> calls = batchJobs.Calls();
  const auto range = std::find_if(calls.begin(), calls.end(),
                                  [](const auto& call) { return call.kind == CHeadlessWait::Call::Kind::kSetRange; });
  ASSERT_NE(range, calls.end());
  EXPECT_EQ(range->high, 24 * 3);

  const char* prices[] = {"10.00", "20.00", "99.90"};
  const char* types[] = {"fixed", "auction", "fixed"};
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    const tag_TbGoods& r = *records[i];
    // Filled.
    EXPECT_EQ(U8(r.title), "春季新款");
    EXPECT_EQ(r.num, 9);
    EXPECT_TRUE(r.has_warranty);
    EXPECT_FALSE(r.has_invoice);
    EXPECT_EQ(r.stuff_status, u"second");
    EXPECT_EQ(r.freight_payer, u"buyer");
    EXPECT_EQ(r.postage_id, 0);
    EXPECT_EQ(r.ems_fee, u"20.00");
    EXPECT_EQ(r.cid, kDressClass);
    EXPECT_EQ(U8(r.location_0_state), "浙江");
    EXPECT_EQ(U8(r.location_0_city), "杭州");
    EXPECT_TRUE(r.has_showcase);
    EXPECT_EQ(r.valid_thru, 14);
    EXPECT_EQ(r.approve_status, u"instock");
    EXPECT_TRUE(r.list_time.empty());
    // Another category takes the SKUs, aliases and property pictures with it; the same keeps them.
    const bool sameCategory = i == 1;
    EXPECT_EQ(GoodsSkus(const_cast<tag_TbGoods&>(r)).size(), sameCategory ? 1u : 0u);
    EXPECT_EQ(r.property_alias.empty(), !sameCategory);
    // Left alone.
    EXPECT_EQ(U8(r.price), prices[i]);
    EXPECT_EQ(U8(r.type), types[i]);
    EXPECT_EQ(r.has_discount, i == 0);
    EXPECT_EQ(r.post_fee, u"5.00");
    EXPECT_TRUE(r.express_fee.empty());
    EXPECT_EQ(r.seller_cids, u",1001,");
    EXPECT_TRUE(r.props.empty());
    EXPECT_EQ(r.changeStamp, ProgramClockNow());
  }
  EXPECT_EQ(dialog->Records().ModificationStamp(), ProgramClockNow());
  EXPECT_EQ(dialog->RecordsModel()->RowAt(2).data.Title().toString().toStdString(), "春季新款") << "the report shows the change";
}

TEST_F(BatchEditPageTest, OnlyTheQuantityFilledSetsItAndLeavesTheListingAlone) {
  SetGoodsField(kFieldListTime, u"2012-01-01 00:00:00", *records[0]);
  Open();
  Type(kIdNum, "5");
  Save();
  const char* titles[] = {"雪纺连衣裙", "纯棉T恤", "牛仔短裤"};
  const char* types[] = {"fixed", "auction", "fixed"};
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(records[i]->num, 5);
    EXPECT_EQ(U8(records[i]->title), titles[i]);
    EXPECT_EQ(U8(records[i]->type), types[i]) << "no auction type chosen";
    EXPECT_EQ(records[i]->has_warranty, i != 1);
    EXPECT_EQ(records[i]->postage_id, 5200001);
    EXPECT_EQ(records[i]->valid_thru, 7);
    // No listing chosen: the goods in the stock stay there, with their own list time.
    EXPECT_EQ(records[i]->approve_status, u"instock");
    EXPECT_EQ(U8(records[i]->list_time), i == 0 ? "2012-01-01 00:00:00" : "");
  }

  // Chosen, "立刻发布" puts every record on sale now.
  Find<QRadioButton>(kIdPublishNow)->click();
  Save();
  const std::string now = U8(FormatTime(ProgramClockNow()));
  for (const tag_TbGoods* record : records) {
    EXPECT_EQ(record->approve_status, u"onsale");
    EXPECT_EQ(U8(record->list_time), now);
  }
}

// The lists are filled a moment after the form shows. Until then the form is already as it
// opens, and whatever the seller ticks, chooses or types meanwhile is what "保存" writes, whether
// the lists' fill comes before the save or the save brings it about.
TEST_F(BatchEditPageTest, WhatTheSellerDidBeforeTheListsWereFilledIsWhatIsSaved) {
  for (const bool fillFirst : {true, false}) {
    SCOPED_TRACE(fillFirst ? "the lists' fill, then 保存" : "保存 before the lists' fill");
    for (tag_TbGoods* record : records) {
      record->title = T("旧标题");
      record->has_warranty = false;
      record->has_invoice = true;
      record->approve_status = u"instock";
      SetGoodsField(kFieldListTime, u"", *record);
    }
    records[0]->has_discount = true;
    CTbBatchEdit& page = Open(false);
    auto* fillTimer = page.findChild<QTimer*>(QString::number(kIdFillTimer));
    ASSERT_NE(fillTimer, nullptr);
    ASSERT_TRUE(fillTimer->isActive()) << "the lists are not filled yet";

    // Not a default that "保存" would write: every box undetermined, the pickers off and at the
    // present, the fees closed as nobody pays postage yet.
    for (int id : {kIdWarranty, kIdInvoice, kIdDiscount, kIdShowcase, kIdUsePostage, kIdCustomIncrement, kIdAutoRepost})
      EXPECT_EQ(Find<QCheckBox>(id)->checkState(), Qt::PartiallyChecked) << id;
    EXPECT_FALSE(Find<QDateEdit>(kIdListDate)->isEnabled());
    EXPECT_EQ(U8(FormatSystemTime(PickersTime(Find<QDateEdit>(kIdListDate), Find<QTimeEdit>(kIdListTime)))),
              U8(FormatTime(ProgramClockNow())));
    EXPECT_TRUE(Find<QLineEdit>(kIdPostFee)->isReadOnly());
    EXPECT_FALSE(Find<QCheckBox>(kIdUsePostage)->isEnabled());

    Type(kIdTitle, "早到的修改");
    Tick(kIdWarranty, Qt::Checked);
    Tick(kIdInvoice, Qt::Unchecked);
    Find<QRadioButton>(kIdPublishTimed)->click();
    Find<QDateEdit>(kIdListDate)->setDate(QDate(2012, 4, 2));
    Find<QTimeEdit>(kIdListTime)->setTime(QTime(8, 15, 0));
    if (fillFirst) {
      // What the timer runs when it fires.
      page.Fill();
      EXPECT_FALSE(fillTimer->isActive());
      EXPECT_GE(Find<QComboBox>(kIdProvince)->findText(QStringLiteral("浙江")), 1) << "the lists are filled";
      EXPECT_EQ(Find<QCheckBox>(kIdWarranty)->checkState(), Qt::Checked);
      EXPECT_EQ(Find<QCheckBox>(kIdInvoice)->checkState(), Qt::Unchecked);
      EXPECT_EQ(Find<QCheckBox>(kIdAutoRepost)->checkState(), Qt::PartiallyChecked);
      EXPECT_TRUE(Find<QRadioButton>(kIdPublishTimed)->isChecked());
      EXPECT_TRUE(Find<QTimeEdit>(kIdListTime)->isEnabled());
    }
    Save();
    for (size_t i = 0; i < records.size(); ++i) {
      SCOPED_TRACE(i);
      const tag_TbGoods& r = *records[i];
      EXPECT_EQ(U8(r.title), "早到的修改");
      EXPECT_TRUE(r.has_warranty);
      EXPECT_FALSE(r.has_invoice);
      EXPECT_EQ(r.approve_status, u"onsale");
      EXPECT_EQ(r.list_time, u"2012-04-02 08:15:00");
      EXPECT_EQ(r.has_discount, i == 0) << "left undetermined";
    }
    dialog.reset();
  }
}

// Goods of the shop that a batch puts on sale or in stock move between the counts the panes show
// beside the on-sale and in-stock lists, whatever their upload state (one that moves, one queued,
// one changed): each count stays the number of records its list holds.
TEST_F(BatchEditPageTest, GoodsPutOnSaleOrInStockMoveBetweenTheCountsOfTheirLists) {
  const auto expectCountsOfTheLists = [&] {
    int onSale = 0, inStock = 0;
    {
      std::lock_guard<std::mutex> lock(account->goodsLock);
      for (const std::unique_ptr<tag_TbGoods>& goods : account->goods) {
        if (!(goods->s_flags & kGoodsOnMarketplace)) continue;
        onSale += goods->approve_status == u"onsale";
        inStock += goods->approve_status == u"instock";
      }
    }
    EXPECT_EQ(account->onSaleCount.load(), onSale);
    EXPECT_EQ(account->inStockCount.load(), inStock);
  };
  // The shop's goods in the state and listing given, counted as the store counts them.
  const auto onTheShop = [&](const char16_t* listing) {
    const int32_t states[] = {kUploadInStep, kUploadChangedQueued, kUploadChanged};
    for (size_t i = 0; i < records.size(); ++i) {
      CountGoodsOut(*records[i], *account);
      records[i]->s_flags |= kGoodsOnMarketplace;
      records[i]->uploadState = states[i];
      records[i]->approve_status = listing;
      CountGoodsIn(*records[i], *account);
    }
    expectCountsOfTheLists();
  };
  const auto expectListed = [&](const char16_t* listing) {
    for (const tag_TbGoods* record : records) EXPECT_EQ(record->approve_status, listing);
    expectCountsOfTheLists();
  };

  struct Case {
    const char* name;
    int radio;
    const char16_t* from;
    const char16_t* to;
  };
  for (const Case& c : {Case{"立刻发布", kIdPublishNow, u"instock", u"onsale"},
                        Case{"定时发布", kIdPublishTimed, u"instock", u"onsale"},
                        Case{"放入仓库", kIdPublishInStore, u"onsale", u"instock"}}) {
    SCOPED_TRACE(c.name);
    onTheShop(c.from);
    Open();
    Find<QRadioButton>(c.radio)->click();
    Save();
    expectListed(c.to);
    dialog.reset();
  }

  SCOPED_TRACE("the adjustment page's timed listing, one interval apart");
  onTheShop(u"instock");
  CHeadlessWait wait;
  CBatchRecords batch(records, account, &manager.Goods(), &manager.Queue());
  CBatchJob job = AutoTimeJob(batch, ProgramClockNow(), 60);
  ASSERT_EQ(wait.Run(job), 1);
  expectListed(u"onsale");
}

TEST_F(BatchEditPageTest, ShopDirectoriesFromThePickerAndATimedListing) {
  tag_TbShopDirTable* table = TbResMgr().GetUserShopDirs(account->name);
  ASSERT_NE(table, nullptr);
  AddShopDir(T("新品上架"), 1, table, 1001, 0);
  AddShopDir(T("女装专区"), 2, table, 1002, 0);
  Open();
  // The picker with the dresses' directory ticked.
  AnswerModal([](QWidget* modal) {
    auto* picker = qobject_cast<CTbShopDirSelect*>(modal);
    ASSERT_NE(picker, nullptr);
    picker->Fill();
    QTreeWidget* tree = picker->Tree();
    const QList<QTreeWidgetItem*> found = tree->findItems(QStringLiteral("女装专区"), Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    found.front()->setCheckState(0, Qt::Checked);
    picker->accept();
  });
  Find<QToolButton>(kIdChooseShopDirs)->click();
  EXPECT_EQ(Find<QLineEdit>(kIdShopDirNames)->text().toStdString(), "女装专区,");
  Find<QRadioButton>(kIdPublishTimed)->click();
  Find<QDateEdit>(kIdListDate)->setDate(QDate(2012, 4, 2));
  Find<QTimeEdit>(kIdListTime)->setTime(QTime(8, 15, 0));
  Save();
  for (const tag_TbGoods* record : records) {
    EXPECT_EQ(record->seller_cids, u",1002,");
    EXPECT_EQ(record->approve_status, u"onsale");
    EXPECT_EQ(record->list_time, u"2012-04-02 08:15:00");
  }

  // The picker left with nothing ticked is no choice: the records keep their directories.
  AnswerModal([](QWidget* modal) {
    auto* picker = qobject_cast<CTbShopDirSelect*>(modal);
    ASSERT_NE(picker, nullptr);
    picker->Fill();
    for (QTreeWidgetItem* item : picker->Tree()->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive))
      item->setCheckState(0, Qt::Unchecked);
    picker->accept();
  });
  Find<QToolButton>(kIdChooseShopDirs)->click();
  EXPECT_FALSE(dialog->EditPage()->ChosenShopDirs().has_value());
  EXPECT_TRUE(Find<QLineEdit>(kIdShopDirNames)->text().isEmpty());
  Type(kIdTitle, "只改标题");
  Save();
  for (const tag_TbGoods* record : records) EXPECT_EQ(record->seller_cids, u",1002,");
}

}  // namespace
}  // namespace batchtest
