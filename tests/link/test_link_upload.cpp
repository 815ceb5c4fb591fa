// Uploading goods records through the real plug-in to the simulated marketplace: a new record
// added with its pictures and SKUs and its ids written back, a changed record updated, refused and
// cancelled uploads with their messages, the advance upload through the web publish form (with
// and without the new-item template), a step refused after the item was made (either way) and the
// item of a form whose answer was lost, each made once, a read of the item refused for any reason
// never adding it again, and pictures uploaded into the picture space.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/event.h"
#include "tests/link/link_fixture.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/my_string.h"
#include "velqor/foundation/preferences.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/link/goods_conversion.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_lists.h"

namespace linktest {
namespace {

using Lines = std::vector<std::string>;

constexpr char kWhiteS[] = "1627207:28320;20509:28314;";
constexpr char kBlackS[] = "1627207:28341;20509:28314;";
constexpr char kPublishPath[] = "/auction/publish/publish.htm";

class LinkUploadTest : public LinkTest {
 protected:
  void TearDown() override {
    SetAdvanceUpload(false);
    LinkTest::TearDown();
  }

  static void SetAdvanceUpload(bool on) {
    ChangePreferences([on](tag_Preferences& preferences) { preferences.TbAdvanceUpload = on ? 1 : 0; });
  }

  // A picture on the marketplace's picture servers; its address.
  std::string MarketPicture() {
    return shop().With([](marketsim::ShopData& data) {
      return data.ItemPictureUrl(data.StorePicture(data.PictureFolderOf(marketsim::Shop::kSellerNick),
                                                   marketsim::PlaceholderJpeg()));
    });
  }

  // The item methods the gateway received, without "taobao.item.", in order.
  Lines ItemMethods() {
    Lines methods;
    for (const marketsim::ItemCall& call : itemCalls().All()) methods.push_back(call.method.substr(12));
    return methods;
  }

  // A new record with two SKUs, a picture by address, a picture with neither address nor local
  // picture (which is not sent), a local picture, and a local property picture.
  std::unique_ptr<tag_TbGoods> NewGoodsWithLists() {
    auto goods = NewGoods();
    goods->props = u"20000:3275069";
    AddGoodsSku(*goods, u"129.00", 5, u"A-1", T(kWhiteS), 0);
    AddGoodsSku(*goods, u"119.00", 3, u"A-2", T(kBlackS), 0);
    AddGoodsItemImg(*goods, u"", 0, 0, T(MarketPicture()));
    AddGoodsItemImg(*goods, u"", 0, 1, u"");
    localPicture_ = NewLocalPicture();
    AddGoodsItemImg(*goods, localPicture_, 0, 2, u"");
    AddGoodsPropImg(*goods, u"", 0, 0, NewLocalPicture(), u"1627207:28320");
    return goods;
  }

  tstring localPicture_;
};

Lines ShopSkus(const marketsim::Item& item) {
  Lines lines;
  for (const marketsim::Sku& sku : item.skus) lines.push_back(sku.properties + " x" + std::to_string(sku.quantity));
  return lines;
}

TEST_F(LinkUploadTest, ANewRecordReachesTheMarketplaceAndTakesItsIds) {
  LogInSeller();
  auto goods = NewGoodsWithLists();
  goods->failed_reason = u"an earlier failure";
  const tstring localId = goods->num_iid;
  SetProgramClock(1330150000);

  ASSERT_EQ(Hex(link.UploadGoods(*goods, nullptr)), Hex(0)) << U8(goods->failed_reason);

  // Added with its SKUs and without its pictures, which go up once the item's id is the record's,
  // in a save of the item it made; never through the web form.
  EXPECT_EQ(ItemMethods(),
            (Lines{"add", "get", "sku.update", "sku.update", "update", "joint.img", "img.upload", "propimg.upload"}));
  EXPECT_TRUE(RequestsTo(kPublishPath).empty());
  EXPECT_TRUE(itemCalls().All().front().Param("num_iid").empty());

  ASSERT_NE(goods->num_iid, localId);
  EXPECT_EQ(goods->s_flags & kGoodsOnMarketplace, kGoodsOnMarketplace);
  EXPECT_EQ(goods->failed_reason, u"");
  EXPECT_EQ(goods->changeStamp, 1330150000);
  const auto item = ShopItem(static_cast<uint64_t>(std::stoull(U8(goods->num_iid))));
  ASSERT_TRUE(item.has_value()) << U8(goods->num_iid);
  EXPECT_EQ(item->title, U8(goods->title));
  EXPECT_EQ(item->props, "20000:3275069;1627207:28320;20509:28314;1627207:28341;");
  EXPECT_EQ(ShopSkus(*item), (Lines{"1627207:28320;20509:28314 x5", "1627207:28341;20509:28314 x3"}));
  ASSERT_EQ(item->images.size(), 2u);
  ASSERT_EQ(item->propImages.size(), 1u);

  // The pictures that went carry the marketplace's ids and addresses; the one that did not go is
  // as it was.
  const GoodsImgList& pictures = GoodsItemImgs(*goods);
  ASSERT_EQ(pictures.size(), 3u);
  auto picture = pictures.begin();
  EXPECT_EQ(picture->id, static_cast<int64_t>(item->images[0].id));
  EXPECT_EQ(U8(picture->url), item->images[0].url);
  ++picture;
  EXPECT_EQ(picture->id, 0);
  EXPECT_EQ(picture->url, u"");
  ++picture;
  EXPECT_NE(picture->id, 0);
  EXPECT_EQ(picture->id, static_cast<int64_t>(item->images[1].id));
  EXPECT_EQ(U8(picture->url), item->images[1].url);
  EXPECT_EQ(picture->localId, localPicture_);
  const tag_GoodsPropImg& propPicture = GoodsPropImgs(*goods).front();
  EXPECT_EQ(propPicture.id, static_cast<int64_t>(item->propImages[0].id));
  EXPECT_EQ(U8(propPicture.url), item->propImages[0].url);
  // The add answers no SKU ids: the record's SKUs stay as they were sent.
  EXPECT_EQ(GoodsSkus(*goods).size(), 2u);
}

TEST_F(LinkUploadTest, AChangedRecordUpdatesItsItemAndDropsWhatTheMarketplaceNoLongerNeeds) {
  LogInSeller();
  constexpr uint64_t kItem = 15200000001;
  const marketsim::Item market = *ShopItem(kItem);
  ASSERT_GE(market.skus.size(), 3u);

  // The record as a download made it, then changed: a new title and the first SKU sold out.
  auto goods = NewGoods();
  ASSERT_TRUE(SetGoodsField(kFieldNumIid, T(std::to_string(kItem)), *goods));
  goods->s_flags |= kGoodsOnMarketplace;
  goods->title = T("云裳 改过的标题 雪纺连衣裙");
  goods->props = T(market.props);
  for (size_t i = 0; i < market.skus.size(); ++i) {
    const marketsim::Sku& sku = market.skus[i];
    AddGoodsSku(*goods, T(sku.price), i == 0 ? 0 : static_cast<int32_t>(sku.quantity), T(sku.outerId),
                T(sku.properties + ";"), static_cast<int64_t>(sku.skuId));
  }
  for (const marketsim::ItemImage& image : market.images)
    AddGoodsItemImg(*goods, NewLocalPicture(), static_cast<int64_t>(image.id), static_cast<int32_t>(image.position),
                    T(image.url));
  for (const marketsim::PropImage& image : market.propImages)
    AddGoodsPropImg(*goods, T(image.url), static_cast<int64_t>(image.id), static_cast<int32_t>(image.position),
                    NewLocalPicture(), T(image.properties));

  ASSERT_EQ(Hex(link.UploadGoods(*goods, nullptr)), Hex(0)) << U8(goods->failed_reason);

  const Lines methods = ItemMethods();
  ASSERT_FALSE(methods.empty());
  EXPECT_EQ(methods.front(), "get");
  EXPECT_EQ(itemCalls().All().front().Param("num_iid"), std::to_string(kItem));
  EXPECT_EQ(std::count(methods.begin(), methods.end(), "update"), 1);
  EXPECT_EQ(std::count(methods.begin(), methods.end(), "add"), 0);
  // Unchanged pictures cause no picture request.
  EXPECT_EQ(std::count_if(methods.begin(), methods.end(), [](const std::string& m) { return m.find("img") != m.npos; }),
            0);

  const marketsim::Item updated = *ShopItem(kItem);
  EXPECT_EQ(updated.title, "云裳 改过的标题 雪纺连衣裙");
  EXPECT_EQ(updated.skus.front().quantity, 0);
  EXPECT_EQ(goods->num_iid, T(std::to_string(kItem)));
  // The sold-out SKU the marketplace knows is dropped here; the others stay.
  const GoodsSkuList& skus = GoodsSkus(*goods);
  ASSERT_EQ(skus.size(), market.skus.size() - 1);
  EXPECT_EQ(skus.front().skuId, static_cast<int64_t>(market.skus[1].skuId));
  EXPECT_EQ(GoodsItemImgs(*goods).size(), market.images.size());
}

TEST_F(LinkUploadTest, ARefusedOrCancelledUploadKeepsTheRecordAndTellsWhy) {
  LogInSeller();
  {
    SCOPED_TRACE("refused");
    faults().Add("taobao.item.add",
                 marketsim::InjectedFault::Error(marketsim::ServiceRefusal("isv.item-add-fail", "宝贝发布失败")));
    auto goods = NewGoodsWithLists();
    const tstring localId = goods->num_iid;
    goods->failed_reason = u"an earlier failure";
    EXPECT_EQ(Hex(link.UploadGoods(*goods, nullptr)), Hex(rc::kServiceError));
    EXPECT_EQ(U8(goods->failed_reason), "更新商品失败，15:Remote service error; isv.item-add-fail:宝贝发布失败");
    EXPECT_EQ(goods->num_iid, localId);
    EXPECT_EQ(goods->s_flags & kGoodsOnMarketplace, 0);
    EXPECT_EQ(GoodsItemImgs(*goods).front().id, 0);
    EXPECT_EQ(ItemMethods(), Lines{"add"});
  }
  {
    SCOPED_TRACE("cancelled");
    itemCalls().Clear();
    platform::Event stop;
    stop.Set();
    auto goods = NewGoodsWithLists();
    const tstring localId = goods->num_iid;
    EXPECT_NE(Hex(link.UploadGoods(*goods, &stop)), Hex(0));
    EXPECT_EQ(U8(goods->failed_reason), "更新商品失败，用户取消操作");
    EXPECT_EQ(goods->num_iid, localId);
    EXPECT_EQ(goods->s_flags & kGoodsOnMarketplace, 0);
  }
}

TEST_F(LinkUploadTest, TheAdvanceUploadCreatesTheItemThroughThePublishFormThenSavesIt) {
  SetAdvanceUpload(true);
  LogInSeller();
  auto goods = NewGoodsWithLists();
  const tstring localId = goods->num_iid;

  ASSERT_EQ(Hex(link.UploadGoods(*goods, nullptr)), Hex(0)) << U8(goods->failed_reason);

  // The form was posted, and the item it made was then saved as an existing one.
  const auto posts = RequestsTo(kPublishPath);
  ASSERT_FALSE(posts.empty());
  EXPECT_EQ(posts.back().method, "POST");
  ASSERT_NE(goods->num_iid, localId);
  EXPECT_EQ(goods->s_flags & kGoodsOnMarketplace, kGoodsOnMarketplace);
  const std::string id = U8(goods->num_iid);
  const Lines methods = ItemMethods();
  ASSERT_FALSE(methods.empty());
  EXPECT_EQ(methods.front(), "get");
  EXPECT_EQ(itemCalls().All().front().Param("num_iid"), id);
  EXPECT_EQ(std::count(methods.begin(), methods.end(), "add"), 0);
  EXPECT_EQ(std::count(methods.begin(), methods.end(), "update"), 1);

  const auto item = ShopItem(std::stoull(id));
  ASSERT_TRUE(item.has_value());
  EXPECT_EQ(item->title, U8(goods->title));
  EXPECT_EQ(item->num, 8);  // the SKUs' quantities, after the template's 1
  EXPECT_EQ(ShopSkus(*item), (Lines{"1627207:28320;20509:28314 x5", "1627207:28341;20509:28314 x3"}));
  ASSERT_EQ(item->images.size(), 2u);
  EXPECT_EQ(U8(GoodsItemImgs(*goods).front().url), item->images[0].url);
  EXPECT_EQ(GoodsItemImgs(*goods).back().id, static_cast<int64_t>(item->images[1].id));
  EXPECT_NE(item->images[1].id, 0u);
  EXPECT_EQ(goods->failed_reason, u"");
}

// The item was made (by the add, or by the publish form of the advance upload) and a step of the
// save after it was refused: its read of the item, its update, a SKU or a property picture. The
// record names the item and fails as a change of it; its retry saves over that item and adds or
// publishes nothing again.
TEST_F(LinkUploadTest, AnUploadRefusedAfterTheItemWasMadeNamesItAndNeverMakesItAgain) {
  struct Case {
    bool advance;
    const char* refused;
  };
  const Case cases[] = {
      {false, "taobao.item.get"},  {false, "taobao.item.update"}, {false, "taobao.item.sku.update"},
      {false, "taobao.item.propimg.upload"}, {true, "taobao.item.get"}, {true, "taobao.item.update"},
      {true, "taobao.item.sku.add"}, {true, "taobao.item.propimg.upload"},
  };
  LogInSeller();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.advance ? "advance, " : "") + c.refused);
    SetAdvanceUpload(c.advance);
    auto goods = NewGoodsWithLists();
    goods->title = T(std::string(c.advance ? "雪纺连衣裙 表单 " : "雪纺连衣裙 接口 ") + (c.refused + 12));
    const tstring localId = goods->num_iid;
    faults().Add(c.refused, marketsim::InjectedFault::Error(marketsim::ServiceRefusal("isp.refused", "服务繁忙")));
    itemCalls().Clear();
    EXPECT_EQ(Hex(link.UploadGoods(*goods, nullptr)), Hex(rc::kServiceError));
    const Lines tried = ItemMethods();
    ASSERT_GT(std::count(tried.begin(), tried.end(), std::string(c.refused + 12)), 0) << "the refused step was never made";
    EXPECT_NE(goods->num_iid, localId);
    EXPECT_TRUE(goods->s_flags & kGoodsOnMarketplace);
    EXPECT_NE(U8(goods->failed_reason).find("isp.refused"), std::string::npos) << U8(goods->failed_reason);
    const std::string id = U8(goods->num_iid);
    const size_t posts = RequestsTo(kPublishPath).size();

    ASSERT_EQ(Hex(link.UploadGoods(*goods, nullptr)), Hex(0)) << U8(goods->failed_reason);
    EXPECT_EQ(U8(goods->num_iid), id);
    EXPECT_EQ(RequestsTo(kPublishPath).size(), posts) << "the form was posted again";
    const Lines methods = ItemMethods();
    EXPECT_EQ(std::count(methods.begin(), methods.end(), "add"), c.advance ? 0 : 1);
    const size_t titled = shop().With([&](marketsim::ShopData& data) {
      return size_t(std::count_if(data.items.begin(), data.items.end(),
                                  [&](const marketsim::Item& item) { return item.title == U8(goods->title); }));
    });
    EXPECT_EQ(titled, 1u);
    const marketsim::Item item = *ShopItem(std::stoull(id));
    // A SKU refused before comes after the others.
    EXPECT_THAT(ShopSkus(item),
                ::testing::UnorderedElementsAre("1627207:28320;20509:28314 x5", "1627207:28341;20509:28314 x3"));
    EXPECT_EQ(item.images.size(), 2u);
    EXPECT_EQ(item.propImages.size(), 1u);
  }
}

// The read of the item is refused (a new item's, in the save after its add; a change's, by the
// upload or by the plug-in's save): only the marketplace's word that it has no such item is taken
// as such, and no refusal ever adds the item again. A new item, which the marketplace may not show
// yet, is never added by the save after its add: the record names the item the add made and fails
// with the reason; its retry updates that item. A change fails with the reason (the upload's own
// read, told no such item, refuses to publish the record again); its retry updates the item.
TEST_F(LinkUploadTest, AReadOfTheItemRefusedForAnyReasonNeverAddsItAgain) {
  struct Refusal {
    const char* label;
    marketsim::GatewayError error;
  };
  const Refusal refusals[] = {
      {"no such item", marketsim::ServiceRefusal("item-not-exist", "宝贝不存在")},
      {"an invalid parameter", marketsim::ServiceRefusal("isv.invalid-parameter", "参数不合法")},
      {"a service error", marketsim::ServiceRefusal("isv.internal-service-error", "服务内部错误")},
      {"a permission refused", {11, "Insufficient isv permissions", "isv.permission-ip-whitelist-limit", "无权访问"}},
      {"a platform fault", marketsim::ServiceRefusal("isp.remote-service-timeout", "服务超时")},
  };
  const auto shopItemsTitled = [&](const tstring& title) {
    return shop().With([&](marketsim::ShopData& data) {
      return std::count_if(data.items.begin(), data.items.end(),
                           [&](const marketsim::Item& item) { return item.title == U8(title); });
    });
  };
  const auto count = [&](const char* method) {
    const Lines methods = ItemMethods();
    return std::count(methods.begin(), methods.end(), method);
  };
  LogInSeller();
  int made = 0;
  for (const Refusal& r : refusals) {
    // `read`: the read refused, counted from the upload's first one. A change's second read is the
    // plug-in's; told no such item there, the item is gone since the upload's read, and adding it
    // is the save's answer to that (the shop here still holds it).
    for (const auto& [change, read] : {std::pair{false, 1}, std::pair{true, 1}, std::pair{true, 2}}) {
      const bool noSuchItem = r.error.subCode == "item-not-exist";
      if (change && read == 2 && noSuchItem) continue;
      SCOPED_TRACE(std::string(r.label) + (change ? ", a change, read " + std::to_string(read) : ", a new item"));
      auto goods = NewGoodsWithLists();
      goods->title = T("雪纺连衣裙 读取被拒 " + std::to_string(++made));
      if (change) {
        ASSERT_EQ(Hex(link.UploadGoods(*goods, nullptr)), Hex(0)) << U8(goods->failed_reason);
        goods->title += u" 改";
      }
      const tstring title = goods->title;
      itemCalls().Clear();
      faults().Clear();
      for (int before = 1; before < read; ++before) faults().Add("taobao.item.get", marketsim::InjectedFault::Delay(0));
      faults().Add("taobao.item.get", marketsim::InjectedFault::Error(r.error));

      EXPECT_NE(Hex(link.UploadGoods(*goods, nullptr)), Hex(0));
      EXPECT_EQ(count("get"), read);
      EXPECT_EQ(count("add"), change ? 0 : 1);
      EXPECT_EQ(count("update"), 0);
      const std::string reason = U8(goods->failed_reason);
      EXPECT_THAT(reason, ::testing::HasSubstr(r.error.subMsg));
      EXPECT_EQ(reason.find("没有编号为") != std::string::npos, change && noSuchItem) << reason;
      ASSERT_TRUE(goods->s_flags & kGoodsOnMarketplace);
      const std::string id = U8(goods->num_iid);
      if (!change) {
        EXPECT_EQ(id, itemCalls().All().front().numIid) << "the record does not name the add's item";
      }
      EXPECT_EQ(shopItemsTitled(title), change ? 0 : 1);

      itemCalls().Clear();
      ASSERT_EQ(Hex(link.UploadGoods(*goods, nullptr)), Hex(0)) << U8(goods->failed_reason);
      EXPECT_EQ(U8(goods->num_iid), id);
      EXPECT_EQ(count("add"), 0);
      EXPECT_EQ(count("update"), 1);
      EXPECT_EQ(ShopItem(std::stoull(id))->title, U8(title));
      EXPECT_EQ(shopItemsTitled(title), 1);
    }
  }
}

// The publish form went out and made the item, but its answer never reached the record (the
// program stopped or died first; the record carries the mark of the add): the next upload finds
// that item, which shows the template's category rather than the record's until the save after
// the form, takes it and saves the record over it; it publishes nothing a second time.
TEST_F(LinkUploadTest, AnAdvanceUploadFindsTheItemOfAFormWhoseAnswerWasLost) {
  SetAdvanceUpload(true);
  LogInSeller();
  constexpr uint32_t kOtherLeafCid = 50000671;
  auto goods = NewGoods();
  goods->title = u"纯棉T恤 发布表单无回应";
  goods->cid = kOtherLeafCid;
  ASSERT_NE(link.NewItemTemplate(), nullptr);
  CTOPItem form;
  BuildAddRequest(*link.NewItemTemplate(), form, *goods);
  std::string madeId;
  {
    tstring* answered = nullptr;
    ASSERT_EQ(Hex(link.Service()->AddItemByWeb(&form, nullptr, &answered, nullptr)), Hex(0));
    ASSERT_NE(answered, nullptr);
    madeId = U8(*answered);
    link.Service()->ReleaseObject(u"tstring", answered);
  }
  ASSERT_NE(ShopItem(std::stoull(madeId))->cid, kOtherLeafCid) << "the form does not send the template's category";
  goods->s_flags |= kGoodsAddSent;
  const size_t posts = RequestsTo(kPublishPath).size();

  ASSERT_EQ(Hex(link.UploadGoods(*goods, nullptr)), Hex(0)) << U8(goods->failed_reason);
  EXPECT_EQ(U8(goods->num_iid), madeId);
  EXPECT_TRUE(goods->s_flags & kGoodsOnMarketplace);
  EXPECT_FALSE(goods->s_flags & kGoodsAddSent);
  EXPECT_EQ(RequestsTo(kPublishPath).size(), posts) << "the form was posted again";
  const Lines methods = ItemMethods();
  EXPECT_EQ(std::count(methods.begin(), methods.end(), "add"), 0);
  const size_t titled = shop().With([&](marketsim::ShopData& data) {
    return size_t(std::count_if(data.items.begin(), data.items.end(),
                                [&](const marketsim::Item& item) { return item.title == U8(goods->title); }));
  });
  EXPECT_EQ(titled, 1u);
  EXPECT_EQ(ShopItem(std::stoull(madeId))->cid, kOtherLeafCid) << "the save after the form gave the record's category";
}

TEST_F(LinkUploadTest, AnAdvanceUploadThatCannotCreateTheItemStopsBeforeSaving) {
  SetAdvanceUpload(true);
  LogInSeller();
  {
    SCOPED_TRACE("no template");
    // A program folder with the plug-in but without res/tbnew_tmp.csv.
    char pattern[] = "/tmp/link_program_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    std::filesystem::create_directory_symlink(std::filesystem::path(VELQOR_BIN_DIR) / "Plugs", folder / "Plugs");
    CPlugTaobao bare(T(folder.string()));
    ASSERT_EQ(bare.Load(), 1);
    EXPECT_EQ(bare.NewItemTemplate(), nullptr);
    auto goods = NewGoodsWithLists();
    const tstring localId = goods->num_iid;
    EXPECT_EQ(Hex(bare.UploadGoods(*goods, nullptr)), Hex(rc::kFail));
    EXPECT_EQ(U8(goods->failed_reason), "新建商品失败，没有新建宝贝的模板（res/tbnew_tmp.csv）");
    EXPECT_EQ(goods->num_iid, localId);
    bare.Unload();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  {
    SCOPED_TRACE("the form refuses");
    // The marketplace makes nothing of a leaf category it does not have.
    shop().With([](marketsim::ShopData& data) {
      std::erase_if(data.itemCats, [](const marketsim::ItemCat& cat) { return cat.cid == kLeafCid; });
    });
    auto goods = NewGoodsWithLists();
    const tstring localId = goods->num_iid;
    const int32_t result = link.UploadGoods(*goods, nullptr);
    EXPECT_NE(Hex(result), Hex(0));
    const std::string expected = "新建商品失败，";
    const std::string reason = U8(goods->failed_reason);
    EXPECT_EQ(reason.rfind(expected, 0), 0u) << reason;
    EXPECT_GT(reason.size(), expected.size()) << "the service's error text is part of the message";
    EXPECT_EQ(goods->num_iid, localId);
  }
  EXPECT_TRUE(itemCalls().All().empty()) << "nothing was saved";
}

TEST_F(LinkUploadTest, APictureGoesIntoThePictureSpaceFromTheStoresFoldersOnly) {
  LogInSeller();
  CMyString address;
  address.Append(u"untouched");
  const tstring local = NewLocalPicture();
  ASSERT_EQ(Hex(link.UploadPicture(DataFolder() + u"/__pictures/" + local + u".jpg", address)), Hex(0));
  const std::string path = U8(address.view());
  EXPECT_FALSE(path.empty());
  EXPECT_EQ(path.find("untouched"), std::string::npos);
  const size_t pictures = shop().With([](marketsim::ShopData& data) { return data.pictures.size(); });

  // A file outside the store's picture and temporary folders is never sent.
  CMyString refused;
  refused.Append(u"untouched");
  EXPECT_NE(Hex(link.UploadPicture(u"/etc/hostname", refused)), Hex(0));
  EXPECT_EQ(refused.view(), u"untouched");
  EXPECT_EQ(shop().With([](marketsim::ShopData& data) { return data.pictures.size(); }), pictures);
}

}  // namespace
}  // namespace linktest
