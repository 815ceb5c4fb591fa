// The editor's form without widgets, over records the own-shop download makes from the
// simulator: what the form shows and what a save makes of it, new records, the upload states and
// publish radios, the rules of the controls, and the mends: nothing the form does not carry is
// lost, showing a record never changes it, shop directories are pruned only when the seller chose
// them and only against a table, the store's record is only read. Last, a changed record goes up to the
// marketplace with the change and the untouched fields.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/format.h"
#include "tests/ui/editor/editor_test_support.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/foundation/typed_value.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_list_text.h"
#include "velqor/store/goods_lists.h"
#include "velqor/store/picture_store.h"
#include "velqor/ui/editor/picture_files.h"

namespace editortest {
namespace {

constexpr int32_t kZhejiang = 330000;
constexpr int32_t kHangzhou = 330100;

class GoodsFormTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    if (HasFatalFailure()) return;
    seller->province = T("浙江");
    seller->city = T("杭州");
  }

  // Load, then Save over a private copy: what saving an unchanged form makes of the record.
  std::unique_ptr<tag_TbGoods> Resave(const tag_TbGoods& record) {
    CGoodsForm form = Form();
    return form.Save(form.Load(record), CopyGoods(record));
  }
};

TEST_F(GoodsFormTest, ANewRecordStartsWithItsDefaults) {
  CGoodsForm form = Form();
  const GoodsFormValues values = form.NewRecord();
  EXPECT_EQ(values.publish, PublishChoice::kTimed);
  EXPECT_EQ(values.validThru, u"14");
  EXPECT_EQ(values.auctionType, u"fixed");
  EXPECT_EQ(values.freightPayer, u"seller");
  EXPECT_EQ(values.stuffStatus, u"new");
  EXPECT_FALSE(values.hasWarranty);
  EXPECT_FALSE(values.hasInvoice);
  EXPECT_TRUE(values.autoRepost);
  EXPECT_FALSE(values.hasDiscount);
  EXPECT_EQ(values.provinceId, kZhejiang);
  EXPECT_EQ(values.cityId, kHangzhou);
  EXPECT_EQ(FormatSystemTime(values.listTime), u"2012-02-25 12:30:30");

  const std::unique_ptr<tag_TbGoods> record = form.Save(values, nullptr);
  EXPECT_EQ(record->num_iid, u"1330144230");
  EXPECT_EQ(record->numIidNumber, 1330144230);
  EXPECT_EQ(record->uploadState, 1);
  EXPECT_EQ(record->s_flags, 0);
  EXPECT_EQ(record->changeStamp, ProgramClockNow());
  EXPECT_EQ(record->valid_thru, 14);
  EXPECT_EQ(record->type, u"fixed");
  EXPECT_EQ(record->approve_status, u"onsale");
  EXPECT_EQ(record->list_time, u"2012-02-25 12:30:30");
  EXPECT_EQ(U8(record->location_0_state), "浙江");
  EXPECT_EQ(U8(record->location_0_city), "杭州");
  EXPECT_TRUE(record->auto_repost);

  // Nothing chosen at all: 14 days and a fixed price still.
  const std::unique_ptr<tag_TbGoods> bare = form.Save(form.Cleared(), nullptr);
  EXPECT_EQ(bare->valid_thru, 14);
  EXPECT_EQ(bare->type, u"fixed");
  EXPECT_NE(bare->num_iid, record->num_iid);
}

TEST_F(GoodsFormTest, ADownloadedItemShowsItsFieldsAndAnUnchangedSaveKeepsThem) {
  const std::unique_ptr<tag_TbGoods> item = DownloadedItem(kFirstItem);
  const GoodsFormValues values = Form().Load(*item);
  EXPECT_EQ(values.title, item->title);
  EXPECT_EQ(values.cid, linktest::kLeafCid);
  EXPECT_EQ(values.provinceId, kZhejiang);
  EXPECT_EQ(values.cityId, kHangzhou);
  EXPECT_EQ(values.stuffStatus, u"new");
  EXPECT_EQ(values.freightPayer, u"buyer");
  EXPECT_EQ(values.validThru, u"7");
  EXPECT_EQ(values.auctionType, u"fixed");
  EXPECT_EQ(values.num, platform::Format(u"%d", item->num));
  EXPECT_FALSE(values.usePostage);
  EXPECT_EQ(values.publish, PublishChoice::kTimed);  // listed 2012-03-01, after the clock
  EXPECT_EQ(FormatSystemTime(values.listTime), item->list_time);
  EXPECT_EQ(values.sellerCids, u",1001,1002,1003,");
  EXPECT_EQ(values.sku.ActiveRows().size(), 4u);
  for (size_t slot = 0; slot < 3; ++slot) EXPECT_TRUE(IsExistingFile(values.pictures[slot].file)) << slot;
  EXPECT_TRUE(values.pictures[3].file.empty());

  const std::unique_ptr<tag_TbGoods> saved = Resave(*item);
  std::map<std::string, std::string> before = Fields(*item);
  std::map<std::string, std::string> after = Fields(*saved);
  // An untouched save writes only that the record changed: the SKUs, the alias and the value
  // pictures are given back as the record holds them, the pictures' list names the same pictures.
  EXPECT_EQ(after.at("146"), "6");
  EXPECT_EQ(Pictures(saved->item_imgs), Pictures(T(before.at("143"))));
  for (const char* changed : {"146", "143"}) {
    before.erase(changed);
    after.erase(changed);
  }
  EXPECT_EQ(after, before);
}

TEST_F(GoodsFormTest, FieldsTheFormDoesNotCarrySurviveASave) {
  std::unique_ptr<tag_TbGoods> item = DownloadedItem(kSecondItem);
  item->iid = u"legacy-iid";
  item->product_id = 12345678;
  item->auction_point = 5;
  item->is_virtual = item->is_taobao = item->is_ex = item->is_3d = item->one_station = true;
  SetGoodsField(kFieldModified, u"2012-02-20 08:00:00", *item);
  item->s_flags = 0x1 | 0x4 | 0x100;
  SetGoodsMainPic(*item, NewLocalPicture(), u"http://img/main.jpg");
  AddGoodsVideo(*item, NewLocalPicture(), 31, 41, u"http://img/video.jpg");
  FlushPicUrl(*item);
  FlushVideos(*item);

  const std::unique_ptr<tag_TbGoods> saved = Resave(*item);
  EXPECT_EQ(saved->iid, u"legacy-iid");
  EXPECT_EQ(saved->product_id, 12345678);
  EXPECT_EQ(saved->auction_point, 5);
  EXPECT_TRUE(saved->is_virtual && saved->is_taobao && saved->is_ex && saved->is_3d && saved->one_station);
  EXPECT_EQ(saved->modified, u"2012-02-20 08:00:00");
  EXPECT_EQ(saved->s_flags, 0x1 | 0x4 | 0x100);
  EXPECT_EQ(saved->pic_url, item->pic_url);
  EXPECT_EQ(saved->videos, item->videos);
  EXPECT_EQ(saved->num_iid, item->num_iid);
  EXPECT_EQ(saved->delist_time, item->delist_time);
}

TEST_F(GoodsFormTest, ShowingARecordChangesNothingAndUnknownShopDirectoriesGoOnlyWithTheSellersChoice) {
  tag_TbGoods* stored = Store(DownloadedItem(kFirstItem));
  ASSERT_NE(stored, nullptr);
  const std::map<std::string, std::string> fields = Fields(*stored);
  const int64_t stamp = stored->changeStamp;
  const uint32_t flags = stored->flags;

  // No shop directories at all: nothing can be told apart, every id stays.
  EXPECT_EQ(Resave(*stored)->seller_cids, u",1001,1002,1003,");

  AddShopDirs(/*withoutDresses=*/true);
  CGoodsForm form = Form();
  GoodsFormValues values = form.Load(*stored);
  EXPECT_EQ(values.sellerCids, u",1001,1002,1003,");
  EXPECT_EQ(U8(values.shopDirNames), "新品上架,女装专区,");
  EXPECT_EQ(Fields(*stored), fields);
  EXPECT_EQ(stored->changeStamp, stamp);
  EXPECT_EQ(stored->flags, flags);
  // Left alone, the directories are saved as the record holds them; chosen, only known ones.
  EXPECT_EQ(form.Save(values, CopyGoods(*stored))->seller_cids, u",1001,1002,1003,");
  values.sellerCids = u"1001,1003,";
  EXPECT_EQ(form.Save(values, CopyGoods(*stored))->seller_cids, u"1001,");
  EXPECT_EQ(stored->seller_cids, u",1001,1002,1003,");
}

TEST_F(GoodsFormTest, KnownShopDirectoriesAreKeptAsTheyStand) {
  AddShopDirs(/*withoutDresses=*/false);
  const std::unique_ptr<tag_TbGoods> item = DownloadedItem(kFirstItem);
  EXPECT_EQ(U8(Form().Load(*item).shopDirNames), "新品上架,女装专区,连衣裙,");
  EXPECT_EQ(Resave(*item)->seller_cids, u",1001,1002,1003,");
}

TEST_F(GoodsFormTest, TheStoresRecordIsOnlyReadEvenWithListsChangedInItsChains) {
  tag_TbGoods* stored = Store(DownloadedItem(kFirstItem));
  ASSERT_NE(stored, nullptr);
  // The manager thread may hold parsed and changed chains of the record it uploads.
  GoodsSkus(*stored).front().price = u"111.00";
  stored->flags |= kGoodsSkusChanged;
  AddGoodsItemImg(*stored, NewLocalPicture(), 0, 3, u"http://img/fourth.jpg");
  const tstring skusText = stored->skus;
  const tstring imagesText = stored->item_imgs;
  ASSERT_NE(stored->chains.Find(), nullptr);
  const tag_GoodsChains chains = *stored->chains.Find();
  const uint32_t flags = stored->flags;

  CGoodsForm form = Form();
  const GoodsFormValues values = form.Load(*stored);
  // The form shows the chains' changes...
  EXPECT_EQ(values.sku.Rows().front().price, u"111.00");
  EXPECT_FALSE(values.pictures[3].file.empty());
  const std::unique_ptr<tag_TbGoods> saved = form.Save(values, CopyGoods(*stored));
  EXPECT_EQ(ParseSkus(saved->skus).front().price, u"111.00");
  EXPECT_EQ(ParseItemImgs(saved->item_imgs).size(), 4u);
  // ...and the record is as it was: nothing parsed, flushed or taken out.
  EXPECT_EQ(stored->flags, flags);
  EXPECT_EQ(stored->skus, skusText);
  EXPECT_EQ(stored->item_imgs, imagesText);
  ASSERT_NE(stored->chains.Find(), nullptr);
  EXPECT_EQ(*stored->chains.Find(), chains);
}

TEST_F(GoodsFormTest, SixPicturesShowAsFiveAndAChangedSlotKeepsItsMarketplaceId) {
  std::unique_ptr<tag_TbGoods> item = DownloadedItem(kFirstItem);  // three pictures
  for (int32_t position = 3; position < 6; ++position)
    AddGoodsItemImg(*item, NewLocalPicture(), 700 + position, position, T("http://img/" + std::to_string(position)));
  FlushItemImgs(*item);
  const std::vector<std::string> all = Pictures(item->item_imgs);
  ASSERT_EQ(all.size(), 6u);

  CGoodsForm form = Form();
  GoodsFormValues values = form.Load(*item);
  EXPECT_EQ(values.pictures[4].pictureId, std::next(ParseItemImgs(item->item_imgs).begin(), 4)->localId);
  const std::unique_ptr<tag_TbGoods> saved = form.Save(values, CopyGoods(*item));
  EXPECT_EQ(Pictures(saved->item_imgs), std::vector<std::string>(all.begin(), all.begin() + 5));

  // A new picture in the second slot takes that position's marketplace id and its own address.
  const tstring file = JpegFile("second.jpg", 16, 16, 8);
  const tstring id = *PictureIdOfFile(file);
  values.pictures[1] = PictureSlotValue{file, id, u"http://img/space.jpg"};
  const std::unique_ptr<tag_TbGoods> changed = form.Save(values, CopyGoods(*item));
  const GoodsImgList before = ParseItemImgs(item->item_imgs);
  const GoodsImgList after = ParseItemImgs(changed->item_imgs);
  ASSERT_EQ(after.size(), 5u);
  const tag_GoodsImg& second = *std::next(after.begin());
  EXPECT_EQ(second, (tag_GoodsImg{std::next(before.begin())->id, 1, id, u"http://img/space.jpg"}));
  EXPECT_TRUE(IsExistingFile(*PictureFilePath(id)));
  bool indexed = false;
  for (const tag_PicGoods& entry : pictures.CopyIndex())
    indexed = indexed || (entry.key == item->num_iid && std::count(entry.ids.begin(), entry.ids.end(), id) == 1);
  EXPECT_TRUE(indexed);
}

TEST_F(GoodsFormTest, ASaveMovesTheUploadStateOn) {
  const std::unique_ptr<tag_TbGoods> item = DownloadedItem(kSecondItem);
  CGoodsForm form = Form();
  const GoodsFormValues values = form.Load(*item);
  const std::vector<std::pair<int32_t, int32_t>> states = {{0, 1}, {1, 1}, {2, 2}, {3, 1}, {4, 6},
                                                            {5, 6}, {6, 6}, {7, 7}, {8, 6}};
  for (const auto& [before, after] : states) {
    std::unique_ptr<tag_TbGoods> base = CopyGoods(*item);
    base->uploadState = before;
    EXPECT_EQ(form.Save(values, std::move(base))->uploadState, after) << "from " << before;
    EXPECT_EQ(CGoodsForm::UploadStateAfterSave(before), after) << "from " << before;
  }
  EXPECT_EQ(CGoodsForm::UploadStateAfterSave(std::nullopt), 1);
}

TEST_F(GoodsFormTest, ThePublishRadiosFollowStateStatusAndListTime) {
  struct Case {
    int32_t state;
    const char16_t* status;
    const char16_t* listTime;
    PublishChoice shown;
  };
  const Case cases[] = {
      {1, u"instock", u"2012-03-01 09:00:00", PublishChoice::kTimed},  // not on the marketplace: never the store
      {1, u"instock", u"2012-02-01 09:00:00", PublishChoice::kNow},
      {4, u"INSTOCK", u"2012-03-01 09:00:00", PublishChoice::kInStore},
      {5, u"instock", u"", PublishChoice::kInStore},
      {4, u"onsale", u"", PublishChoice::kNow},
      {6, u"onsale", u"2012-02-25 12:30:30", PublishChoice::kTimed},  // the very second counts as ahead
  };
  CGoodsForm form = Form();
  for (const Case& c : cases) {
    tag_TbGoods record;
    record.uploadState = c.state;
    record.approve_status = c.status;
    SetGoodsField(kFieldListTime, c.listTime, record);
    EXPECT_EQ(form.Load(record).publish, c.shown) << c.state << " " << U8(c.status) << " " << U8(c.listTime);
  }

  const std::unique_ptr<tag_TbGoods> item = DownloadedItem(kSecondItem);
  GoodsFormValues values = form.Load(*item);
  values.listTime = ParseDateTime(u"2012-04-01 10:00:00");
  struct Saved {
    PublishChoice choice;
    const char16_t* status;
    const char16_t* listTime;
  };
  for (const Saved& s : {Saved{PublishChoice::kNow, u"onsale", u""}, Saved{PublishChoice::kInStore, u"instock", u""},
                         Saved{PublishChoice::kTimed, u"onsale", u"2012-04-01 10:00:00"},
                         Saved{PublishChoice::kNone, u"onsale", u"2012-04-01 10:00:00"}}) {
    values.publish = s.choice;
    const std::unique_ptr<tag_TbGoods> saved = form.Save(values, CopyGoods(*item));
    EXPECT_EQ(saved->approve_status, s.status);
    EXPECT_EQ(saved->list_time, s.listTime);
    EXPECT_EQ(FormatSystemTime(saved->listTime), s.listTime);
  }
}

// The form filled from a record that changed before the save (its upload ended meanwhile): what
// the seller left as the form showed it keeps the record's own value as it is at the save; what
// the seller chose is written.
TEST_F(GoodsFormTest, ChoicesLeftAloneFollowTheRecordAsItIsAtTheSave) {
  struct Case {
    const char* name;
    std::function<void(GoodsFormValues&)> choose;  // the seller's choices; none: left alone
    const char16_t* status;
    const char16_t* listTime;
  };
  const Case cases[] = {
      {"left alone", [](GoodsFormValues&) {}, u"instock", u"2012-02-25 12:30:00"},
      {"定时发布 chosen", [](GoodsFormValues& v) {
         v.publish = PublishChoice::kTimed;
         v.listTime = ParseDateTime(u"2012-04-01 10:00:00");
       }, u"onsale", u"2012-04-01 10:00:00"},
      {"放入仓库 chosen", [](GoodsFormValues& v) { v.publish = PublishChoice::kInStore; }, u"instock", u""},
  };
  CGoodsForm form = Form();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new item saved for the stock: not on the marketplace, so the form shows "立刻发布".
    const std::unique_ptr<tag_TbGoods> item = DownloadedItem(kSecondItem);
    item->uploadState = 2;
    item->approve_status = u"instock";
    SetGoodsField(kFieldListTime, u"", *item);
    item->postage_id = 5200009;  // a template the account's list lacks
    const GoodsFormValues shown = form.Load(*item);
    ASSERT_EQ(shown.publish, PublishChoice::kNow);
    GoodsFormValues values = shown;
    c.choose(values);
    // The upload ended: in step with the shop, its list time from the shop, the unknown template
    // dropped.
    item->uploadState = 4;
    SetGoodsField(kFieldListTime, u"2012-02-25 12:30:00", *item);
    item->postage_id = 0;

    const std::unique_ptr<tag_TbGoods> saved = form.Save(values, CopyGoods(*item), nullptr, &shown);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->approve_status, c.status);
    EXPECT_EQ(saved->list_time, c.listTime);
    EXPECT_EQ(saved->postage_id, 0);
    EXPECT_EQ(saved->uploadState, 6);
  }
}

TEST_F(GoodsFormTest, PostageFreightAndAuctionTypeRules) {
  const std::unique_ptr<tag_TbGoods> item = DownloadedItem(kSecondItem);  // template 5200001
  CGoodsForm form = Form();
  // The account has not downloaded its templates: nothing tells the record's template from one
  // not downloaded yet, so a save keeps it.
  GoodsFormValues values = form.Load(*item);
  EXPECT_TRUE(values.usePostage);
  EXPECT_EQ(values.postageId, 5200001);
  EXPECT_EQ(form.Save(values, CopyGoods(*item))->postage_id, 5200001);
  // Templates without it: the list shows none, and a save that leaves the controls alone keeps it.
  ASSERT_TRUE(resources.AddPostageTemplate(seller->name, 5200002, T("江浙沪包邮"), std::nullopt));
  values = form.Load(*item);
  EXPECT_EQ(values.postageId, 0);
  EXPECT_EQ(form.Save(values, CopyGoods(*item))->postage_id, 5200001);
  ASSERT_TRUE(resources.AddPostageTemplate(seller->name, 5200001, T("全国包邮"), std::nullopt));
  values = form.Load(*item);
  EXPECT_EQ(values.postageId, 5200001);
  EXPECT_EQ(form.Save(values, CopyGoods(*item))->postage_id, 5200001);
  values.usePostage = false;
  EXPECT_EQ(form.Save(values, CopyGoods(*item))->postage_id, 0);
  values.customIncrement = false;
  values.increment = u"5";
  EXPECT_EQ(form.Save(values, CopyGoods(*item))->increment, u"");
  values.customIncrement = true;
  EXPECT_EQ(form.Save(values, CopyGoods(*item))->increment, u"5");

  struct Freight {
    const char16_t* payer;
    bool usePostage;
    std::optional<bool> checkEnabled;
    bool listEnabled;
    bool feesReadOnly;
    std::optional<bool> feesShown;
  };
  for (const Freight& f : {Freight{u"seller", false, false, false, true, std::nullopt},
                           Freight{u"SELLER", true, false, false, true, std::nullopt},
                           Freight{u"", true, false, false, true, std::nullopt},
                           Freight{u"buyer", false, true, false, false, true},
                           Freight{u"buyer", true, true, true, true, false}}) {
    const FreightControls controls = CGoodsForm::FreightRules(f.payer, f.usePostage);
    EXPECT_EQ(controls.postageCheckEnabled, f.checkEnabled) << U8(f.payer) << f.usePostage;
    EXPECT_EQ(controls.postageListEnabled, f.listEnabled) << U8(f.payer) << f.usePostage;
    EXPECT_EQ(controls.feesReadOnly, f.feesReadOnly) << U8(f.payer) << f.usePostage;
    EXPECT_EQ(controls.feesShown, f.feesShown) << U8(f.payer) << f.usePostage;
  }
  const FreightControls ticked = CGoodsForm::PostageRules(true);
  EXPECT_TRUE(ticked.postageListEnabled && ticked.feesReadOnly && ticked.feesShown == false);
  const FreightControls unticked = CGoodsForm::PostageRules(false);
  EXPECT_TRUE(!unticked.postageListEnabled && !unticked.feesReadOnly && unticked.feesShown == true);

  EXPECT_EQ(CGoodsForm::AuctionTypeViewOf(u"fixed").priceLabel, std::optional<tstring>(u"一口价"));
  EXPECT_FALSE(CGoodsForm::AuctionTypeViewOf(u"fixed").incrementShown);
  EXPECT_EQ(CGoodsForm::AuctionTypeViewOf(u"auction").priceLabel, std::optional<tstring>(u"起拍价"));
  EXPECT_TRUE(CGoodsForm::AuctionTypeViewOf(u"auction").incrementShown);
  EXPECT_FALSE(CGoodsForm::AuctionTypeViewOf(u"").priceShown);
  EXPECT_EQ(CGoodsForm::AuctionTypeViewOf(u"").priceLabel, std::nullopt);
  EXPECT_EQ(CGoodsForm::PickersEnabled(PublishChoice::kNow), false);
  EXPECT_EQ(CGoodsForm::PickersEnabled(PublishChoice::kInStore), false);
  EXPECT_EQ(CGoodsForm::PickersEnabled(PublishChoice::kTimed), true);
  EXPECT_EQ(CGoodsForm::PickersEnabled(PublishChoice::kNone), std::nullopt);
}

TEST_F(GoodsFormTest, AChangedTitleAndSkuPriceGoUpWithTheUntouchedFields) {
  tag_TbGoods* stored = Store(DownloadedItem(kFirstItem));
  ASSERT_NE(stored, nullptr);
  const marketsim::Item before = *ShopItem(kFirstItem);
  CGoodsForm form = Form();
  GoodsFormValues values = form.Load(*stored);
  values.title = T("云裳 2012春装新款 雪纺连衣裙 改");
  values.sku.SetSkuCell(values.sku.ActiveRows()[1], CSkuTable::kPrice, u"139.00");
  tag_TbGoods* saved = goods.StoreGoods(stored, form.Save(values, CopyGoods(*stored)));
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->uploadState, 6);

  ASSERT_EQ(linktest::Hex(link.UploadGoods(*saved, nullptr)), linktest::Hex(0)) << U8(saved->failed_reason);
  const marketsim::Item after = *ShopItem(kFirstItem);
  EXPECT_EQ(after.title, "云裳 2012春装新款 雪纺连衣裙 改");
  ASSERT_EQ(after.skus.size(), before.skus.size());
  for (size_t i = 0; i < after.skus.size(); ++i) {
    EXPECT_EQ(after.skus[i].skuId, before.skus[i].skuId);
    EXPECT_EQ(after.skus[i].price, i == 1 ? "139.00" : before.skus[i].price) << i;
    EXPECT_EQ(after.skus[i].quantity, before.skus[i].quantity) << i;
  }
  ExpectUntouchedItemFields(before, after);
}

}  // namespace
}  // namespace editortest
