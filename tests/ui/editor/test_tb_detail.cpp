// The editor page over the manager's store: a downloaded record shown in every control and saved
// back, the pictures, upload states and publish radios a save leaves, the freight, postage and
// auction-type rules of the controls, the pickers, a new record with its defaults, and the
// question before an edit ends.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/format.h"
#include "tests/ui/editor/detail_test_support.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/foundation/system_reason.h"
#include "velqor/link/tb_manager.h"
#include "velqor/link/upload_step.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_file.h"
#include "velqor/store/goods_list_text.h"
#include "velqor/store/goods_lists.h"
#include "velqor/store/res_manager.h"
#include "velqor/store/tb_res_manager.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/editor/edit_list_ctrl.h"
#include "velqor/ui/editor/pic_viewer.h"
#include "velqor/ui/editor/picture_files.h"
#include "velqor/ui/editor/property_grid.h"
#include "velqor/ui/editor/property_page.h"
#include "velqor/ui/editor/sku_dlg.h"
#include "velqor/ui/pickers/category_select.h"
#include "velqor/ui/pickers/shop_dir_select.h"
#include "velqor/ui/pickers/shop_dir_tree_widget.h"

namespace editortest {
namespace {

using namespace editor_ids;

class TbDetailTest : public DetailTest {
 protected:
  // Shows the record and starts editing it.
  void Edit(const tag_TbGoods* record) {
    Show(record->numIidNumber);
    ASSERT_TRUE(Page().BeginEdit(CEditorPage::EditMode::kEdit, nullptr));
  }
  // Saves; the stored record of the page's goods afterwards.
  tag_TbGoods* Save() {
    EXPECT_TRUE(Page().SaveRecord());
    EXPECT_FALSE(Page().IsEditing());
    return Stored(Page().GoodsId());
  }
  bool Checked(int id) { return Find<QAbstractButton>(id)->isChecked(); }
  bool Enabled(int id) { return Find<QWidget>(id)->isEnabled(); }
  bool Shown(int id) { return Find<QWidget>(id)->isVisibleTo(&Page()); }
  bool ReadOnly(int id) { return Find<QLineEdit>(id)->isReadOnly(); }
  std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    for (const linktest::Box& box : prompt.Boxes()) texts.push_back(U8(box.text));
    return texts;
  }
  // The text of the last box shown; empty when none was.
  std::string LastBox() {
    const std::vector<std::string> texts = Boxes();
    return texts.empty() ? std::string() : texts.back();
  }
};

TEST_F(TbDetailTest, ADownloadedItemFillsTheFormAndAnUnchangedSaveKeepsIt) {
  tag_TbGoods* stored = StoreDownloaded(kFirstItem);
  ASSERT_NE(stored, nullptr);
  const std::map<std::string, std::string> before = Fields(*stored);
  const tstring title = stored->title;
  Show(stored->numIidNumber);

  EXPECT_EQ(Text(kIdTitle), U8(title));
  // The category joined the goods classes, named by its path, and the trees were told.
  ASSERT_TRUE(ResMgr().FindUserCategory(linktest::kLeafCid).has_value());
  EXPECT_EQ(ComboText(kIdCategory), U8(*ResMgr().FindUserCategory(linktest::kLeafCid)->name));
  EXPECT_NE(ComboText(kIdCategory).find(">>"), std::string::npos);
  EXPECT_EQ(classTreeReloads, 1);
  EXPECT_EQ(ComboText(kIdProvince), "浙江");
  EXPECT_EQ(ComboText(kIdCity), "杭州");
  EXPECT_EQ(Find<QComboBox>(kIdFreightPayer)->currentData().toString(), QStringLiteral("buyer"));
  EXPECT_EQ(Find<QComboBox>(kIdAuctionType)->currentData().toString(), QStringLiteral("fixed"));
  EXPECT_EQ(Find<QComboBox>(kIdValidThru)->currentData().toString(), QStringLiteral("7"));
  EXPECT_EQ(Text(kIdPrice), "129.00");
  EXPECT_EQ(Text(kIdNum), std::to_string(stored->num));
  EXPECT_EQ(Text(kIdPostFee), "10.00");
  EXPECT_EQ(Text(kIdOuterId), U8(stored->outer_id));
  EXPECT_TRUE(Checked(kIdWarranty));
  EXPECT_TRUE(Checked(kIdDiscount));
  EXPECT_TRUE(Checked(kIdAutoRepost));
  EXPECT_FALSE(Checked(kIdUsePostage));
  EXPECT_TRUE(Shown(kIdPostFee));
  // Listed on 2012-03-01, after the program clock: a timed listing at that time.
  EXPECT_TRUE(Checked(kIdPublishTimed));
  EXPECT_EQ(Find<QDateEdit>(kIdListDate)->date(), QDate(2012, 3, 1));
  EXPECT_EQ(Text(kIdFailedReason), "");
  EXPECT_EQ(Page().Tabs().tabText(0), QStringLiteral("宝贝细节参数"));
  EXPECT_EQ(Page().Tabs().tabText(1), QStringLiteral("宝贝销售属性"));
  EXPECT_EQ(Page().PropertyPage().Grid().Cid(), linktest::kLeafCid);
  EXPECT_NE(U8(Page().PropertyPage().Grid().GetProps()).find(std::to_string(kBrandPid) + ":" + std::to_string(kCloudBrand)),
            std::string::npos);
  EXPECT_EQ(Page().SkuPage().SkuList().Model().RowCount(), 4);
  for (int slot = 0; slot < 3; ++slot) EXPECT_FALSE(Page().Strip().Slot(slot).bitmap.isNull()) << slot;
  EXPECT_TRUE(Page().Strip().Slot(3).file.empty());

  // Read-only while only shown.
  EXPECT_FALSE(Enabled(kIdCategory));
  EXPECT_TRUE(ReadOnly(kIdTitle));
  EXPECT_TRUE(ReadOnly(kIdShopDirNames));
  EXPECT_FALSE(Page().Strip().isEnabled());
  EXPECT_FALSE(Enabled(kIdListDate));

  ASSERT_TRUE(Page().BeginEdit(CEditorPage::EditMode::kEdit, nullptr));
  EXPECT_TRUE(Enabled(kIdCategory));
  EXPECT_FALSE(ReadOnly(kIdTitle));
  EXPECT_TRUE(ReadOnly(kIdShopDirNames));
  EXPECT_TRUE(Page().Strip().isEnabled());
  EXPECT_TRUE(Enabled(kIdListDate));  // a timed listing's pickers
  tag_TbGoods* saved = Save();
  ASSERT_NE(saved, nullptr);
  EXPECT_NE(saved, stored);  // the store replaced the record
  EXPECT_EQ(saved->numIidNumber, static_cast<int64_t>(kFirstItem));
  EXPECT_TRUE(prompt.Boxes().empty());

  // What a save writes differently: a changed record, nothing else.
  std::map<std::string, std::string> expected = before;
  expected["146"] = "6";
  EXPECT_EQ(Fields(*saved), expected);
  EXPECT_EQ(ParseSkus(saved->skus).size(), 4u);
}

TEST_F(TbDetailTest, SixPicturesShowAsFiveAndASaveKeepsThoseFive) {
  tag_TbGoods* stored = StoreDownloaded(kFirstItem, [this](tag_TbGoods& record) {
    for (int32_t position = 3; position < 6; ++position)
      AddGoodsItemImg(record, NewLocalPicture(), 700 + position, position, T("http://img/" + std::to_string(position)));
    FlushItemImgs(record);
  });
  const std::vector<std::string> all = Pictures(stored->item_imgs);
  ASSERT_EQ(all.size(), 6u);
  Edit(stored);
  for (int slot = 0; slot < 5; ++slot) EXPECT_FALSE(Page().Strip().Slot(slot).file.empty()) << slot;
  EXPECT_EQ(Pictures(Save()->item_imgs), std::vector<std::string>(all.begin(), all.begin() + 5));

  // A slot emptied by the user closes the gap: the fifth picture moves up into the fourth place,
  // with its own address and the marketplace id of that place.
  Edit(Stored(static_cast<int64_t>(kFirstItem)));
  Page().Strip().RunSlotCommand(3, kIdDeletePicture);
  const GoodsImgList four = ParseItemImgs(Save()->item_imgs);
  ASSERT_EQ(four.size(), 4u);
  EXPECT_EQ(four.back().url, u"http://img/4");
  EXPECT_EQ(four.back().id, 703);
  EXPECT_EQ(four.back().position, 3);
  // A local file chosen for the empty slot joins them.
  Edit(Stored(static_cast<int64_t>(kFirstItem)));
  EXPECT_TRUE(Page().Strip().Slot(4).file.empty());
  const tstring file = JpegFile("new.jpg", 20, 20, 10);
  files.answers = {file};
  Page().Strip().RunSlotCommand(4, kIdChooseLocalPicture);
  const GoodsImgList five = ParseItemImgs(Save()->item_imgs);
  ASSERT_EQ(five.size(), 5u);
  EXPECT_EQ(five.back().localId, *PictureIdOfFile(file));
  EXPECT_EQ(five.back().position, 4);
}

TEST_F(TbDetailTest, ASaveMovesTheUploadStateOn) {
  for (const auto& [before, after] : std::vector<std::pair<int32_t, int32_t>>{{3, 1}, {4, 6}, {5, 6}, {8, 6}, {2, 2}, {0, 1}}) {
    tag_TbGoods* stored = StoreDownloaded(kSecondItem, [before = before](tag_TbGoods& record) {
      record.uploadState = before;
      if (before == 2 || before == 3) record.s_flags = 0;
      record.failed_reason = u"类目不存在";
    });
    Edit(stored);
    EXPECT_EQ(Text(kIdFailedReason), "上传失败原因：类目不存在");
    tag_TbGoods* saved = Save();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->uploadState, after) << "from " << before;
    EXPECT_TRUE(saved->failed_reason.empty());
    EXPECT_EQ(Text(kIdFailedReason), "");
    // No box for a changed record: the status line says it is saved.
    EXPECT_EQ(U8(storeView.Status()), "宝贝“" + U8(saved->title) + "”的修改已保存");
    ASSERT_EQ(manager.Goods().RemoveGoods(seller, saved, false), 1);
  }
}

TEST_F(TbDetailTest, ThePublishRadiosFollowTheRecordAndWriteItBack) {
  struct Case {
    int32_t state;
    const char16_t* status;
    const char16_t* listTime;
    int radio;
  };
  // The program clock stands at 2012-02-25 12:30:30.
  for (const Case& c : {Case{1, u"instock", u"2012-03-01 09:00:00", kIdPublishTimed},
                        Case{1, u"instock", u"2012-02-01 09:00:00", kIdPublishNow},
                        Case{5, u"instock", u"2012-03-01 09:00:00", kIdPublishInStore},
                        Case{4, u"onsale", u"", kIdPublishNow}}) {
    tag_TbGoods* stored = StoreDownloaded(kSecondItem, [&c](tag_TbGoods& record) {
      record.uploadState = c.state;
      record.approve_status = c.status;
      SetGoodsField(kFieldListTime, c.listTime, record);
    });
    Show(stored->numIidNumber);
    for (int radio : {kIdPublishNow, kIdPublishTimed, kIdPublishInStore})
      EXPECT_EQ(Checked(radio), radio == c.radio) << U8(c.listTime) << " " << radio;
    // A listing time shows only beside "定时发布": an item put on sale at once, or into the
    // stock, shows none (its record may still hold the time of an earlier listing).
    for (int picker : {kIdListDate, kIdListTime})
      EXPECT_EQ(Shown(picker), c.radio == kIdPublishTimed) << U8(c.listTime) << " " << picker;
    ASSERT_EQ(manager.Goods().RemoveGoods(seller, stored, false), 1);
  }

  tag_TbGoods* stored = StoreDownloaded(kSecondItem);
  Edit(stored);
  Click(kIdPublishInStore);
  EXPECT_FALSE(Enabled(kIdListDate));
  EXPECT_FALSE(Enabled(kIdListTime));
  EXPECT_FALSE(Shown(kIdListDate));
  tag_TbGoods* saved = Save();
  EXPECT_EQ(saved->approve_status, u"instock");
  EXPECT_EQ(saved->list_time, u"");
  EXPECT_TRUE(Checked(kIdPublishInStore));

  Edit(saved);
  Click(kIdPublishTimed);
  EXPECT_TRUE(Enabled(kIdListDate));
  EXPECT_TRUE(Shown(kIdListDate) && Shown(kIdListTime));
  Find<QDateEdit>(kIdListDate)->setDate(QDate(2012, 4, 2));
  Find<QTimeEdit>(kIdListTime)->setTime(QTime(8, 15, 0));
  saved = Save();
  EXPECT_EQ(saved->approve_status, u"onsale");
  EXPECT_EQ(saved->list_time, u"2012-04-02 08:15:00");

  Edit(saved);
  Click(kIdPublishNow);
  EXPECT_FALSE(Enabled(kIdListTime));
  EXPECT_FALSE(Shown(kIdListTime));
  EXPECT_EQ(Save()->list_time, u"");
}

TEST_F(TbDetailTest, FreightAndPostageControlsFollowThePayerAndTheTemplateTick) {
  ASSERT_TRUE(ResMgr().AddPostageTemplate(seller->name, 5200001, T("全国包邮"), std::nullopt));
  ASSERT_TRUE(ResMgr().AddPostageTemplate(seller->name, 5200002, T("江浙沪包邮"), std::nullopt));
  tag_TbGoods* stored = StoreDownloaded(kSecondItem);  // buyer pays, template 5200001
  Page().RefreshLists();
  Show(stored->numIidNumber);
  EXPECT_TRUE(Checked(kIdUsePostage));
  EXPECT_EQ(ComboText(kIdPostage), "全国包邮");
  EXPECT_FALSE(Shown(kIdPostFee));
  EXPECT_FALSE(Shown(kIdFeeLabels[0]));
  EXPECT_FALSE(Enabled(kIdUsePostage));
  EXPECT_FALSE(Enabled(kIdPostage));

  ASSERT_TRUE(Page().BeginEdit(CEditorPage::EditMode::kEdit, nullptr));
  EXPECT_TRUE(Enabled(kIdUsePostage));
  EXPECT_TRUE(Enabled(kIdPostage));
  Choose(kIdPostage, "江浙沪包邮");
  Click(kIdUsePostage);  // off: the fees are the postage
  EXPECT_TRUE(Shown(kIdPostFee));
  EXPECT_FALSE(ReadOnly(kIdPostFee));
  EXPECT_FALSE(Enabled(kIdPostage));
  Click(kIdUsePostage);  // on again
  EXPECT_FALSE(Shown(kIdExpressFee));
  EXPECT_TRUE(ReadOnly(kIdExpressFee));
  EXPECT_TRUE(Enabled(kIdPostage));
  tag_TbGoods* saved = Save();
  EXPECT_EQ(saved->postage_id, 5200002);

  // The seller pays: no template, and the fees cannot be typed.
  ASSERT_TRUE(Page().BeginEdit(CEditorPage::EditMode::kEdit, nullptr));
  Choose(kIdFreightPayer, "卖家承担运费");
  EXPECT_FALSE(Enabled(kIdUsePostage));
  EXPECT_FALSE(Enabled(kIdPostage));
  EXPECT_TRUE(ReadOnly(kIdPostFee));
  Choose(kIdFreightPayer, "买家承担运费");
  EXPECT_TRUE(Enabled(kIdUsePostage));
  Click(kIdUsePostage);
  Type(kIdEmsFee, "30.00");
  saved = Save();
  EXPECT_EQ(saved->freight_payer, u"buyer");
  EXPECT_EQ(saved->postage_id, 0);
  EXPECT_EQ(saved->ems_fee, u"30.00");
}

TEST_F(TbDetailTest, TheAuctionTypeSetsThePriceControls) {
  tag_TbGoods* stored = StoreDownloaded(kSecondItem);
  Edit(stored);
  EXPECT_EQ(Find<QLabel>(kIdPriceLabel)->text(), QStringLiteral("一口价"));
  EXPECT_TRUE(Shown(kIdPrice));
  EXPECT_FALSE(Shown(kIdCustomIncrement));
  Choose(kIdAuctionType, "拍卖");
  EXPECT_EQ(Find<QLabel>(kIdPriceLabel)->text(), QStringLiteral("起拍价"));
  EXPECT_TRUE(Shown(kIdCustomIncrement));
  EXPECT_TRUE(Shown(kIdIncrement));
  EXPECT_TRUE(ReadOnly(kIdIncrement));
  Click(kIdCustomIncrement);
  EXPECT_FALSE(ReadOnly(kIdIncrement));
  Type(kIdIncrement, "5");
  tag_TbGoods* saved = Save();
  EXPECT_EQ(saved->type, u"auction");
  EXPECT_EQ(saved->increment, u"5");
  // Read-only, the increment takes no typing even with its tick set.
  EXPECT_TRUE(Checked(kIdCustomIncrement));
  EXPECT_TRUE(ReadOnly(kIdIncrement));

  ASSERT_TRUE(Page().BeginEdit(CEditorPage::EditMode::kEdit, nullptr));
  Choose(kIdAuctionType, "");
  EXPECT_FALSE(Shown(kIdPrice));
  EXPECT_FALSE(Shown(kIdNum));
  EXPECT_FALSE(Shown(kIdIncrement));
  EXPECT_EQ(Save()->type, u"fixed");
}

TEST_F(TbDetailTest, ANewRecordStartsWithItsDefaultsAndIsAdded) {
  Page();
  ASSERT_TRUE(Page().BeginEdit(CEditorPage::EditMode::kNew, nullptr));
  EXPECT_EQ(Page().GoodsId(), 0);
  EXPECT_TRUE(Checked(kIdPublishTimed));
  EXPECT_FALSE(Checked(kIdPublishNow));
  EXPECT_EQ(Find<QComboBox>(kIdValidThru)->currentData().toString(), QStringLiteral("14"));
  EXPECT_EQ(Find<QComboBox>(kIdAuctionType)->currentData().toString(), QStringLiteral("fixed"));
  EXPECT_EQ(Find<QComboBox>(kIdFreightPayer)->currentIndex(), 1);
  EXPECT_EQ(Find<QComboBox>(kIdStuffStatus)->currentIndex(), 1);
  EXPECT_FALSE(Checked(kIdWarranty));
  EXPECT_FALSE(Checked(kIdInvoice));
  EXPECT_TRUE(Checked(kIdAutoRepost));
  EXPECT_EQ(ComboText(kIdProvince), "浙江");
  EXPECT_EQ(ComboText(kIdCity), "杭州");
  EXPECT_EQ(Find<QDateEdit>(kIdListDate)->date(), QDate(2012, 2, 25));
  EXPECT_TRUE(Shown(kIdPostFee));
  EXPECT_TRUE(Page().Strip().isEnabled());

  Type(kIdTitle, "新建的宝贝");
  Type(kIdPrice, "18.50");
  // A province chosen brings its cities.
  Choose(kIdProvince, "上海");
  EXPECT_EQ(ComboText(kIdCity), "");
  EXPECT_GT(Find<QComboBox>(kIdCity)->count(), 1);
  QComboBox* city = Find<QComboBox>(kIdCity);
  city->setCurrentIndex(1);
  const std::string cityName = city->currentText().toStdString();
  tag_TbGoods* saved = Save();
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"记录添加成功！"});
  EXPECT_EQ(U8(prompt.Boxes().front().caption), "提示");
  EXPECT_EQ(U8(saved->title), "新建的宝贝");
  EXPECT_EQ(saved->uploadState, 1);
  EXPECT_EQ(saved->valid_thru, 14);
  EXPECT_EQ(saved->type, u"fixed");
  EXPECT_EQ(saved->price, u"18.50");
  EXPECT_EQ(U8(saved->location_0_state), "上海");
  EXPECT_EQ(U8(saved->location_0_city), cityName);
  EXPECT_EQ(saved->list_time, u"2012-02-25 12:30:30");
  EXPECT_EQ(saved->s_flags, 0);
  EXPECT_EQ(Page().GoodsId(), saved->numIidNumber);
  EXPECT_EQ(Text(kIdTitle), "新建的宝贝");
}

TEST_F(TbDetailTest, ThePickersChooseTheCategoryAndTheShopDirectories) {
  AddSellerShopDirs(TbResMgr(), seller->name, /*withoutDresses=*/false);
  tag_TbGoods* stored = StoreDownloaded(kFirstItem);
  Edit(stored);
  EXPECT_EQ(Text(kIdShopDirNames), "新品上架,女装专区,连衣裙,");

  // The category picker, leaf only, opened on the form's category.
  QTimer::singleShot(0, [] {
    auto* picker = qobject_cast<CCategorySelect*>(QApplication::activeModalWidget());
    ASSERT_NE(picker, nullptr);
    picker->Fill();
    const QList<QTreeWidgetItem*> found =
        picker->Tree()->findItems(QStringLiteral("衬衫"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    picker->Tree()->setCurrentItem(found.front());
    picker->accept();
  });
  const int reloads = classTreeReloads;
  Click(kIdChooseCategory);
  ASSERT_TRUE(ResMgr().FindUserCategory(162104).has_value());
  EXPECT_EQ(U8(*ResMgr().FindUserCategory(162104)->name), "女装/女士精品>>衬衫");
  EXPECT_EQ(classTreeReloads, reloads + 1);
  EXPECT_EQ(ComboText(kIdCategory), "女装/女士精品>>衬衫");
  EXPECT_EQ(Page().PropertyPage().Grid().Cid(), 162104);
  EXPECT_EQ(Page().SkuPage().Table().Cid(), 162104);

  // The shop-directory picker: 新品上架 unticked leaves the dresses.
  QTimer::singleShot(0, [] {
    auto* picker = qobject_cast<CTbShopDirSelect*>(QApplication::activeModalWidget());
    ASSERT_NE(picker, nullptr);
    picker->Fill();
    QTreeWidgetItem* first = picker->Tree()->ItemOf(0);
    ASSERT_EQ(first->text(0), QStringLiteral("新品上架"));
    first->setCheckState(0, Qt::Unchecked);
    picker->accept();
  });
  Click(kIdChooseShopDirs);
  EXPECT_EQ(Text(kIdShopDirNames), "连衣裙,");
  tag_TbGoods* saved = Save();
  EXPECT_EQ(saved->cid, 162104);
  EXPECT_EQ(saved->seller_cids, u",1003,");
}

TEST_F(TbDetailTest, ShowingARecordChangesNothingAndAnUntouchedSaveKeepsWhatTheListsLack) {
  // Its template and one of its shop directories are not in the account's tables (any more), and
  // it went on sale at a past time.
  AddSellerShopDirs(TbResMgr(), seller->name, /*withoutDresses=*/true);
  ASSERT_TRUE(ResMgr().AddPostageTemplate(seller->name, 5200002, T("江浙沪包邮"), std::nullopt));
  tag_TbGoods* stored = StoreDownloaded(kFirstItem, [](tag_TbGoods& record) {
    record.postage_id = 5299999;
    record.approve_status = u"onsale";
    SetGoodsField(kFieldListTime, u"2012-02-01 09:00:00", record);
  });
  Page().RefreshLists();
  const std::map<std::string, std::string> fields = Fields(*stored);
  const int64_t stamp = stored->changeStamp;
  const uint32_t flags = stored->flags;
  SetProgramClock(ProgramClockNow() + 60);
  Show(stored->numIidNumber);
  EXPECT_EQ(Text(kIdShopDirNames), "新品上架,女装专区,");
  EXPECT_EQ(Stored(stored->numIidNumber), stored);
  EXPECT_EQ(Fields(*stored), fields);
  EXPECT_EQ(stored->changeStamp, stamp);
  EXPECT_EQ(stored->flags, flags);

  ASSERT_TRUE(Page().BeginEdit(CEditorPage::EditMode::kEdit, nullptr));
  EXPECT_EQ(Fields(*stored), fields);
  EXPECT_TRUE(Checked(kIdPublishNow));
  EXPECT_EQ(ComboText(kIdPostage), "");
  const tag_TbGoods* saved = Save();
  EXPECT_EQ(saved->seller_cids, u",1001,1002,1003,");
  EXPECT_EQ(saved->postage_id, 5299999);
  EXPECT_EQ(saved->list_time, u"2012-02-01 09:00:00");
  EXPECT_EQ(saved->approve_status, u"onsale");
}

TEST_F(TbDetailTest, WhatTheControlsCannotShowSurvivesASaveThatLeavesThemAlone) {
  // A category neither the goods classes nor the marketplace's tree know, with props the
  // property grid cannot show; its postage template is not downloaded yet.
  tag_TbGoods* stored = StoreDownloaded(kSecondItem, [](tag_TbGoods& record) {
    record.cid = 99999999;
    record.props = u"20000:3275070;99:98;";
  });
  // Its sale properties cannot be had either: the SKU page is empty.
  const tstring skus = CurrentGoodsListText(*stored, kFieldSkus);
  const tstring alias = stored->property_alias;
  ASSERT_FALSE(skus.empty());
  Edit(stored);
  EXPECT_EQ(ComboText(kIdCategory), "");
  EXPECT_TRUE(Page().SkuPage().Table().Tabs().empty());
  Type(kIdTitle, "只改了标题");
  tag_TbGoods* saved = Save();
  EXPECT_EQ(U8(saved->title), "只改了标题");
  EXPECT_EQ(saved->cid, 99999999);
  EXPECT_EQ(saved->props, u"20000:3275070;99:98;");
  EXPECT_EQ(saved->postage_id, 5200001);
  EXPECT_EQ(CurrentGoodsListText(*saved, kFieldSkus), skus);
  EXPECT_EQ(saved->property_alias, alias);
  EXPECT_FALSE(ResMgr().FindUserCategory(99999999).has_value());

  // A category the user chose replaces it, and the grid's props follow the new category.
  ASSERT_TRUE(ResMgr().AddUserCategory(50000671, T("女装/女士精品>>T恤")).has_value());
  Page().RefreshLists();
  ASSERT_TRUE(Page().BeginEdit(CEditorPage::EditMode::kEdit, nullptr));
  Choose(kIdCategory, "女装/女士精品>>T恤");
  EXPECT_EQ(Page().PropertyPage().Grid().Cid(), 50000671);
  saved = Save();
  EXPECT_EQ(saved->cid, 50000671);
  EXPECT_EQ(saved->props, u"");
}

TEST_F(TbDetailTest, ListsRefilledWhileEditingKeepTheValuesTheSellerLeftAlone) {
  ASSERT_TRUE(ResMgr().AddPostageTemplate(seller->name, 5200001, T("全国包邮"), std::nullopt));
  tag_TbGoods* stored = StoreDownloaded(kSecondItem);  // T-shirts, template 5200001
  Page().RefreshLists();
  Edit(stored);
  const std::string category = ComboText(kIdCategory);
  EXPECT_FALSE(category.empty());
  EXPECT_EQ(ComboText(kIdPostage), "全国包邮");
  // The management pane deletes the class and clears the templates meanwhile.
  ASSERT_TRUE(ResMgr().RemoveUserCategory(stored->cid));
  ResMgr().ClearUserPostages(seller->name);
  Page().RefreshLists();
  EXPECT_EQ(ComboText(kIdCategory), "");
  EXPECT_EQ(ComboText(kIdPostage), "");
  Type(kIdTitle, "只改了标题");
  tag_TbGoods* saved = Save();
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->cid, 50000671);
  EXPECT_EQ(saved->postage_id, 5200001);

  // A class the seller chose after a refill is written.
  ASSERT_TRUE(ResMgr().AddUserCategory(162104, T("女装/女士精品>>衬衫")).has_value());
  Page().RefreshLists();
  ASSERT_TRUE(Page().BeginEdit(CEditorPage::EditMode::kEdit, nullptr));
  Choose(kIdCategory, "女装/女士精品>>衬衫");
  EXPECT_EQ(Save()->cid, 162104);
}

TEST_F(TbDetailTest, TheCategoryButtonWorksOnlyWhileEditing) {
  tag_TbGoods* stored = StoreDownloaded(kFirstItem);
  const tstring skus = CurrentGoodsListText(*stored, kFieldSkus);
  Show(stored->numIidNumber);
  EXPECT_FALSE(Enabled(kIdChooseCategory));
  // Asked for all the same, a read-only page opens no picker and keeps its pages.
  auto pickerOpened = std::make_shared<bool>(false);
  QTimer::singleShot(0, &Page(), [pickerOpened] {
    if (QWidget* picker = QApplication::activeModalWidget()) {
      *pickerOpened = true;
      picker->close();
    }
  });
  Page().ChooseCategory();
  Pump();
  EXPECT_FALSE(*pickerOpened);
  EXPECT_EQ(Page().SkuPage().Table().Cid(), linktest::kLeafCid);
  EXPECT_EQ(Page().SkuPage().SkuList().Model().RowCount(), 4);

  ASSERT_TRUE(Page().BeginEdit(CEditorPage::EditMode::kEdit, nullptr));
  EXPECT_TRUE(Enabled(kIdChooseCategory));
  tag_TbGoods* saved = Save();
  EXPECT_EQ(CurrentGoodsListText(*saved, kFieldSkus), skus);
  EXPECT_FALSE(Enabled(kIdChooseCategory));
}

TEST_F(TbDetailTest, TextTheRecordCannotHoldIsRefusedAndTheFormKeptAsTyped) {
  tag_TbGoods* stored = StoreDownloaded(kFirstItem);
  const int64_t id = stored->numIidNumber;
  const tstring title = stored->title;
  Edit(stored);
  // A pasted title is taken whole, and refused whole.
  const QString longTitle(40000, QChar(u'长'));
  Find<QLineEdit>(kIdTitle)->setText(longTitle);
  EXPECT_EQ(Find<QLineEdit>(kIdTitle)->text(), longTitle);
  EXPECT_FALSE(Page().SaveRecord());
  EXPECT_TRUE(Page().IsEditing());
  EXPECT_EQ(Boxes(), std::vector<std::string>{"宝贝名称有40000个字符，最多只能保存32767个字符，请删减后再保存。"});
  EXPECT_EQ(Find<QLineEdit>(kIdTitle)->text(), longTitle);
  EXPECT_EQ(Stored(id)->title, title);

  Find<QLineEdit>(kIdTitle)->setText(QStringLiteral("短标题") + QChar(0) + QStringLiteral("尾"));
  EXPECT_FALSE(Page().SaveRecord());
  EXPECT_EQ(LastBox(), "宝贝名称含有空字符（NUL），无法保存，请删除后再保存。");
  Type(kIdTitle, "短标题");

  // A SKU price typed with a separator of the SKU list.
  CEditListModel& skus = Page().SkuPage().SkuList().Model();
  ASSERT_TRUE(skus.setData(skus.index(0, 2), QStringLiteral("129:00")));
  EXPECT_FALSE(Page().SaveRecord());
  EXPECT_TRUE(Page().IsEditing());
  EXPECT_EQ(LastBox(), "销售属性“米白色/S”的价格不能含有字符“:”，请修改后再保存。");
  EXPECT_EQ(skus.CellText(0, 2), QStringLiteral("129:00"));
  EXPECT_EQ(Stored(id)->title, title);

  ASSERT_TRUE(skus.setData(skus.index(0, 2), QStringLiteral("128.00")));

  // The article number, a free text of the property page, typed with a separator of its list.
  CCustomPropertyGridItem* article = FindPropertyItemByPid(Page().PropertyPage().Grid().Items().Items(), kArticlePid);
  ASSERT_NE(article, nullptr);
  ASSERT_TRUE(article->IsInput());
  article->SetValueText(u"YS,2012");
  // A save that went through would show the record anew, and the item with it.
  ASSERT_FALSE(Page().SaveRecord());
  EXPECT_EQ(LastBox(), "宝贝属性“货号”不能含有字符“,”，请修改后再保存。");
  EXPECT_EQ(article->GetValueText(), std::optional<tstring>(u"YS,2012"));
  article->SetValueText(u"YS-2012");

  tag_TbGoods* saved = Save();
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(U8(saved->title), "短标题");
  EXPECT_EQ(ParseSkus(saved->skus).front().price, u"128.00");
  EXPECT_EQ(saved->input_str, u"YS-2012");
}

// A save the disk refuses (here a folder stands where the goods file belongs) is told at every
// save with the system's reason, the record stays marked unsaved, and the next save that can write
// writes it.
TEST_F(TbDetailTest, ASaveTheDiskRefusesIsToldEachTimeAndWrittenByALaterSave) {
  tag_TbGoods* stored = StoreDownloaded(kFirstItem);
  const int64_t id = stored->numIidNumber;
  const std::optional<tstring> path = GoodsFilePath(*stored);
  ASSERT_TRUE(path);
  const std::filesystem::path file(NativePath(*path));
  std::filesystem::remove(file);
  ASSERT_TRUE(std::filesystem::create_directory(file));
  const size_t before = prompt.Boxes().size();

  for (const char* title : {"第一次保存的标题", "第二次保存的标题"}) {
    Edit(Stored(id));
    Type(kIdTitle, title);
    ASSERT_NE(Save(), nullptr);
    const std::string told = LastBox();
    EXPECT_EQ(told.rfind("宝贝“", 0), 0u) << told;
    EXPECT_NE(told.find("无法写入磁盘：" + U8(GetSystemErrorText(EISDIR))), std::string::npos) << told;
    EXPECT_TRUE(Stored(id)->unsaved);
    EXPECT_EQ(U8(Stored(id)->title), title);
  }
  EXPECT_EQ(prompt.Boxes().size(), before + 2) << "every failed save is told";

  std::filesystem::remove(file);
  Edit(Stored(id));
  Type(kIdTitle, "写得下的标题");
  ASSERT_NE(Save(), nullptr);
  EXPECT_EQ(prompt.Boxes().size(), before + 2);
  EXPECT_FALSE(Stored(id)->unsaved);
  const std::unique_ptr<tag_TbGoods> onDisk = LoadGoodsCsv(*path);
  ASSERT_TRUE(onDisk);
  EXPECT_EQ(onDisk->title, u"写得下的标题");
}

TEST_F(TbDetailTest, LeavingOrStartingAnotherEditAsksFirst) {
  tag_TbGoods* stored = StoreDownloaded(kSecondItem);
  const int64_t id = stored->numIidNumber;
  const tstring title = stored->title;
  Edit(stored);
  Type(kIdTitle, "改过的标题");
  prompt.answer = kIdCancel;
  EXPECT_FALSE(Page().LeaveEditMode());
  EXPECT_TRUE(Page().IsEditing());
  ASSERT_EQ(prompt.Boxes().size(), 1u);
  EXPECT_EQ(U8(prompt.Boxes().back().text), "当前正在修改记录，要保存吗？");
  EXPECT_EQ(U8(prompt.Boxes().back().caption), "提示");
  EXPECT_EQ(prompt.Boxes().back().type & 0xf, kMbYesNoCancel);
  // A new record is not started either.
  EXPECT_FALSE(Page().BeginEdit(CEditorPage::EditMode::kNew, nullptr));
  EXPECT_EQ(Text(kIdTitle), "改过的标题");

  prompt.answer = kIdNo;
  EXPECT_TRUE(Page().LeaveEditMode());
  EXPECT_FALSE(Page().IsEditing());
  EXPECT_TRUE(ReadOnly(kIdTitle));
  EXPECT_EQ(Stored(id)->title, title);

  Edit(Stored(id));
  Type(kIdTitle, "改过的标题");
  prompt.answer = kIdYes;
  EXPECT_TRUE(Page().LeaveEditMode());
  EXPECT_FALSE(Page().IsEditing());
  EXPECT_EQ(U8(Stored(id)->title), "改过的标题");

  ASSERT_TRUE(Page().BeginEdit(CEditorPage::EditMode::kNew, nullptr));
  prompt.answer = kIdCancel;
  EXPECT_FALSE(Page().LeaveEditMode());
  EXPECT_EQ(U8(prompt.Boxes().back().text), "当前正在添加记录，要保存吗？");
}

TEST_F(TbDetailTest, SavingARecordThatWasDeletedMeanwhileAsksBeforeAddingItAnew) {
  tag_TbGoods* stored = StoreDownloaded(kSecondItem);
  const int64_t id = stored->numIidNumber;
  Edit(stored);
  Type(kIdTitle, "被删除后再保存");
  // Removed without the editor being told.
  storeView.editor.store(nullptr);
  ASSERT_EQ(manager.Goods().RemoveGoods(seller, stored, true), 1);
  storeView.editor.store(page);

  prompt.answer = kIdNo;
  EXPECT_FALSE(Page().SaveRecord());
  EXPECT_TRUE(Page().IsEditing());
  EXPECT_EQ(Boxes(), std::vector<std::string>{"所选商品已经被删除，要继续保存吗？"});
  EXPECT_EQ(prompt.Boxes().back().caption, u"");

  // The record went with its pictures: the strip's pictures cannot reach the store, so nothing
  // is saved and the form stays as typed.
  prompt.answer = kIdYes;
  const size_t goodsCount = seller->goods.size();
  EXPECT_FALSE(Page().SaveRecord());
  EXPECT_TRUE(Page().IsEditing());
  EXPECT_EQ(seller->goods.size(), goodsCount);
  ASSERT_EQ(prompt.Boxes().size(), 3u);
  EXPECT_NE(LastBox().find("无法存入图片库，宝贝没有保存。"), std::string::npos) << LastBox();
  EXPECT_NE(LastBox().find("文件或文件夹不存在"), std::string::npos) << LastBox();
  EXPECT_EQ(Text(kIdTitle), "被删除后再保存");
  // Saved once the seller took the pictures out: the strip's, and the colours' on the SKU page.
  for (int slot = 0; slot < Page().Strip().SlotCount(); ++slot) Page().Strip().RunSlotCommand(slot, kIdDeletePicture);
  Page().Tabs().setCurrentIndex(1);
  CSkuDlg& sku = Page().SkuPage();
  ASSERT_FALSE(sku.Table().PropImages().empty());
  CEditListCtrl* colours = sku.ValueList(sku.Table().ColourTab());
  ASSERT_NE(colours, nullptr);
  for (int row = 0; row < colours->Model().RowCount(); ++row) {
    const QModelIndex value = colours->Model().index(row, 0);
    colours->scrollTo(value);
    QTest::mouseClick(colours->viewport(), Qt::LeftButton, {}, colours->visualRect(value).center());
    sku.Strip().RunSlotCommand(0, kIdDeletePicture);
  }
  EXPECT_TRUE(sku.Table().PropImages().empty());
  tag_TbGoods* saved = Save();
  ASSERT_NE(saved, nullptr) << LastBox();
  EXPECT_NE(saved->numIidNumber, id);
  EXPECT_EQ(U8(saved->title), "被删除后再保存");
  EXPECT_EQ(saved->uploadState, 1);
  EXPECT_EQ(Boxes().back(), "记录添加成功！");
}

// The page was opened on a new item before its upload. Saved after the upload ended, it finds the
// record under the marketplace's id; saved while the upload runs, the window does not wait and
// the edit takes the record's place. Either way the edit lands on the item the upload created:
// one record, never a second add, also after a restart.
TEST_F(TbDetailTest, AnEditOfANewItemLandsOnTheItemItsUploadCreated) {
  const struct {
    const char* name;
    bool duringUpload;
    int state;  // the record's upload state after the save
  } cases[] = {{"saved after the upload", false, 6}, {"saved during the upload", true, 7}};
  LogInThroughManager();
  tag_TbUser& account = SellerAccount();
  CUploadStep& step = *manager.UploadStep();
  size_t adds = GatewayCalls("taobao.item.add");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tag_TbGoods* record = QueueNewGoods();
    ASSERT_NE(record, nullptr);
    const int64_t localId = record->numIidNumber;
    const size_t records = account.goods.size();
    Edit(record);
    Type(kIdTitle, c.name);
    const size_t boxes = prompt.Boxes().size();
    if (!c.duringUpload) {
      ASSERT_TRUE(step.UploadNext(account, manager.LoggedInAccount(), nullptr));
      EXPECT_TRUE(Page().SaveRecord());
    } else {
      std::mutex lock;
      std::condition_variable changed;
      bool arrived = false, released = false;
      itemCalls().SetHook([&](const marketsim::ItemCall& call) {
        if (call.method != "taobao.item.add") return;
        std::unique_lock<std::mutex> held(lock);
        arrived = true;
        changed.notify_all();
        // Only a window that waits for the upload lets this run out.
        changed.wait_for(held, std::chrono::milliseconds(ui_test::kPatienceMs), [&] { return released; });
      });
      std::thread uploading([&] { step.UploadNext(account, manager.LoggedInAccount(), nullptr); });
      {
        std::unique_lock<std::mutex> held(lock);
        changed.wait(held, [&] { return arrived; });
      }
      EXPECT_TRUE(Page().SaveRecord());
      bool cameBack = false;
      {
        std::lock_guard<std::mutex> held(lock);
        cameBack = !released;
        released = true;
        changed.notify_all();
      }
      uploading.join();
      itemCalls().SetHook({});
      EXPECT_TRUE(cameBack) << "the window waited for the upload";
    }
    EXPECT_EQ(prompt.Boxes().size(), boxes) << LastBox();
    EXPECT_FALSE(Page().IsEditing());
    EXPECT_EQ(account.goods.size(), records) << "the edit was stored as another record";
    tag_TbGoods* stored = nullptr;
    for (const std::unique_ptr<tag_TbGoods>& goods : account.goods)
      if (U8(goods->title) == c.name) stored = goods.get();
    ASSERT_NE(stored, nullptr);
    EXPECT_NE(stored->numIidNumber, localId);
    EXPECT_EQ(Stored(localId), nullptr);
    EXPECT_TRUE(stored->s_flags & kGoodsOnMarketplace);
    EXPECT_EQ(U8(stored->title), c.name);
    EXPECT_EQ(stored->uploadState, c.state);
    EXPECT_EQ(GatewayCalls("taobao.item.add"), ++adds);
    if (stored->uploadState == 6) {
      ASSERT_EQ(manager.Queue().QueueGoodsUpload(&account, stored), 1);
    }
    ASSERT_TRUE(step.UploadNext(account, manager.LoggedInAccount(), nullptr));
    EXPECT_EQ(stored->uploadState, 4) << U8(stored->failed_reason);
    EXPECT_EQ(GatewayCalls("taobao.item.add"), adds) << "the change was added as another item";
    EXPECT_EQ(ShopItem(uint64_t(stored->numIidNumber))->title, c.name);
  }
}

// The page is opened on a new item while its upload runs, after the add answered (the record's
// files moved to the item's id meanwhile): it shows the record as it is, and a price saved there is
// on disk at once and goes up after the upload, as a change of the item the upload made.
TEST_F(TbDetailTest, ANewItemShowsAsItIsWhileItUploadsAndAnEditSavedThenGoesUpAfter) {
  LogInThroughManager();
  tag_TbUser& account = SellerAccount();
  CUploadStep& step = *manager.UploadStep();
  tag_TbGoods* record = QueueNewGoods();
  ASSERT_NE(record, nullptr);
  const int64_t localId = record->numIidNumber;
  const std::string title = U8(record->title);
  const size_t adds = GatewayCalls("taobao.item.add");
  const size_t boxes = prompt.Boxes().size();
  std::mutex lock;
  std::condition_variable changed;
  bool arrived = false, released = false;
  // The marketplace holds its answer to the read that follows the add until the page saved.
  itemCalls().SetHook([&](const marketsim::ItemCall& call) {
    if (call.method != "taobao.item.get") return;
    std::unique_lock<std::mutex> held(lock);
    arrived = true;
    changed.notify_all();
    // Generous: only a window that waits for the upload lets this run out.
    changed.wait_for(held, std::chrono::seconds(60), [&] { return released; });
  });
  std::thread uploading([&] { step.UploadNext(account, manager.LoggedInAccount(), nullptr); });
  {
    std::unique_lock<std::mutex> held(lock);
    changed.wait(held, [&] { return arrived; });
  }
  // The list names the record by the id it had when it was drawn.
  Show(localId);
  EXPECT_EQ(Text(kIdTitle), title);
  EXPECT_EQ(Text(kIdPrice), U8(NewGoods()->price));
  const int64_t itemId = Page().GoodsId();
  EXPECT_NE(itemId, localId) << "the page does not name the item the upload made";
  ASSERT_TRUE(Page().BeginEdit(CEditorPage::EditMode::kEdit, nullptr));
  Type(kIdPrice, "88.00");
  EXPECT_TRUE(Page().SaveRecord());
  const std::unique_ptr<tag_TbGoods> onDisk = LoadGoodsCsv(*GoodsFilePath(*Stored(itemId)));
  bool cameBack = false;
  {
    std::lock_guard<std::mutex> held(lock);
    cameBack = !released;
    released = true;
    changed.notify_all();
  }
  uploading.join();
  itemCalls().SetHook({});
  EXPECT_TRUE(cameBack) << "the window waited for the upload";
  EXPECT_EQ(prompt.Boxes().size(), boxes) << LastBox();
  ASSERT_NE(onDisk, nullptr);
  EXPECT_EQ(onDisk->price, u"88.00") << "the edit was not on disk at once";
  tag_TbGoods* stored = Stored(itemId);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->price, u"88.00");
  EXPECT_EQ(stored->uploadState, 7) << "queued again as a change of the item";
  ASSERT_TRUE(step.UploadNext(account, manager.LoggedInAccount(), nullptr));
  EXPECT_EQ(stored->uploadState, 4) << U8(stored->failed_reason);
  EXPECT_EQ(GatewayCalls("taobao.item.add"), adds + 1);
  EXPECT_EQ(ShopItem(uint64_t(itemId))->price, "88.00");
}

// A new item saved for the stock ("放入仓库") shows "立刻发布" until the marketplace holds it; once
// its upload ended, an edit starts from the record as it is then ("放入仓库"), and an edit begun
// before the upload ended does not take the radio it showed then for the seller's choice. Either
// way the item stays in the stock, on the shop as well.
TEST_F(TbDetailTest, AnInStockItemEditedAroundItsUploadStaysInStock) {
  const struct {
    const char* name;
    bool editBegunBeforeTheUploadEnded;
  } cases[] = {{"edited after its upload", false}, {"edit begun during its upload", true}};
  LogInThroughManager();
  tag_TbUser& account = SellerAccount();
  CUploadStep& step = *manager.UploadStep();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<tag_TbGoods> goods = NewGoods();
    goods->approve_status = u"instock";
    tag_TbGoods* record = manager.Goods().AddUserGoods(&account, std::move(goods), true);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(manager.Queue().QueueGoodsUpload(&account, record), 1);
    Show(record->numIidNumber);
    EXPECT_TRUE(Checked(kIdPublishNow)) << "not on the marketplace yet: never the stock";
    if (c.editBegunBeforeTheUploadEnded) {
      ASSERT_TRUE(Page().BeginEdit(CEditorPage::EditMode::kEdit, nullptr));
    }

    const int64_t localId = record->numIidNumber;
    ASSERT_TRUE(step.UploadNext(account, manager.LoggedInAccount(), nullptr));
    // The record took the marketplace's id.
    tag_TbGoods* uploaded = nullptr;
    manager.Goods().CopyUserGoods(&account, localId, &uploaded);
    ASSERT_NE(uploaded, nullptr);
    ASSERT_NE(uploaded->numIidNumber, localId);
    ASSERT_EQ(uploaded->uploadState, 4) << U8(uploaded->failed_reason);
    const tstring listTime = uploaded->list_time;

    if (!c.editBegunBeforeTheUploadEnded) {
      ASSERT_TRUE(Page().BeginEdit(CEditorPage::EditMode::kEdit, nullptr));
      EXPECT_TRUE(Checked(kIdPublishInStore)) << "the form follows the record as it is when the edit begins";
      EXPECT_FALSE(Checked(kIdPublishNow));
    }
    Type(kIdTitle, c.name);
    tag_TbGoods* saved = Save();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(U8(saved->title), c.name);
    EXPECT_EQ(saved->approve_status, u"instock");
    EXPECT_EQ(saved->list_time, listTime);
    EXPECT_EQ(saved->uploadState, 6);

    ASSERT_EQ(manager.Queue().QueueGoodsUpload(&account, saved), 1);
    ASSERT_TRUE(step.UploadNext(account, manager.LoggedInAccount(), nullptr));
    EXPECT_EQ(saved->uploadState, 4) << U8(saved->failed_reason);
    const std::optional<marketsim::Item> item = ShopItem(uint64_t(saved->numIidNumber));
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->title, c.name);
    EXPECT_EQ(item->approveStatus, "instock");
  }
}

}  // namespace
}  // namespace editortest
