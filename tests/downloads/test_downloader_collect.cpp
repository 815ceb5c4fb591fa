// Goods of other sellers collected into the current account: single items and lists of
// references, a seller's shop filtered by shop category, and how many workers a download starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/format.h"
#include "tests/downloads/test_downloader_support.h"
#include "velqor/link/goods_downloader.h"
#include "velqor/store/goods_file.h"
#include "velqor/store/goods_lists.h"

namespace downloadtest {
namespace {

class CollectDownloadTest : public DownloaderTest {
 protected:
  // Empties the account by removing its front record until none is left. The loop ends only
  // because each RemoveGoods call takes that record out of seller->goods.
  void RemoveAllGoods() {
    while (!seller->goods.empty()) goods.RemoveGoods(seller, seller->goods.front().get(), false);
  }
};

// A collected item becomes local goods: upload state 1 and no kGoodsOnMarketplace flag. Everything
// that ties it to the marketplace is dropped: picture ids and addresses, SKU ids, shop categories
// and the postage id. Only the local picture files stay.
TEST_F(CollectDownloadTest, ACollectedItemBecomesLocalGoodsWithoutTheMarketplacesIds) {
  // The first seeded item has SKUs, property pictures, a property alias and shop categories.
  const marketsim::Item item = ShopItems("onsale").front();
  // Without an alias and shop categories on the seeded item, the checks that the alias follows the
  // flag and that seller_cids is emptied would prove nothing.
  ASSERT_FALSE(item.propertyAlias.empty());
  ASSERT_FALSE(item.sellerCids.empty());
  // The location is set on the account, so the expected 上海/上海市 below can only come from the
  // seller, not from the item.
  seller->province = T("上海");
  seller->city = T("上海市");
  // The window shows the in-stock list, which single items fill, so every download refills it; the
  // count is checked after the loop.
  window.shownListType = kListTypeInStock;

  // Each pass starts from an empty account, so the size of 1 below counts only this pass's
  // download.
  for (const bool saleProperties : {false, true}) {
    SCOPED_TRACE(saleProperties ? "with sale properties" : "without sale properties");
    RemoveAllGoods();
    // The last argument decides whether SKUs, property pictures and the property alias are copied,
    // as the two branches below check.
    ASSERT_EQ(DownloadOneItem(Host(), T(std::to_string(item.numIid)), false, saleProperties), 1);

    tag_TbGoods* record = Local(item.numIid);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(seller->goods.size(), 1u);
    EXPECT_EQ(record->uploadState, 1);
    EXPECT_FALSE(record->s_flags & kGoodsOnMarketplace);
    EXPECT_EQ(U8(record->title), item.title);
    EXPECT_EQ(U8(record->price), item.price);
    EXPECT_TRUE(GetGoodsDesc(*record).starts_with(T("<p>" + item.title + "</p>")));
    EXPECT_EQ(record->post_fee, u"20");
    EXPECT_EQ(record->express_fee, u"10");
    EXPECT_EQ(record->ems_fee, u"30");
    EXPECT_EQ(record->approve_status, u"instock");
    EXPECT_EQ(U8(record->location_0_state), "上海");
    EXPECT_EQ(U8(record->location_0_city), "上海市");
    EXPECT_TRUE(record->seller_cids.empty());
    EXPECT_EQ(record->postage_id, 0);

    // Pictures are kept locally only: no marketplace id, no address.
    const GoodsImgList& images = GoodsItemImgs(*record);
    EXPECT_EQ(images.size(), item.images.size());
    for (const tag_GoodsImg& image : images) {
      EXPECT_EQ(image.id, 0);
      EXPECT_TRUE(image.url.empty());
      EXPECT_FALSE(PictureFile(image.localId).empty());
    }
    ASSERT_EQ(GoodsMainPics(*record).size(), 1u);
    EXPECT_TRUE(GoodsMainPics(*record).front().url.empty());
    EXPECT_FALSE(PictureFile(GoodsMainPics(*record).front().localId).empty());

    const GoodsSkuList& skus = GoodsSkus(*record);
    const GoodsPropImgList& propertyPictures = GoodsPropImgs(*record);
    if (saleProperties) {
      EXPECT_EQ(skus.size(), item.skus.size());
      // SKUs are copied, but each with skuId 0, since the marketplace ids belong to the other
      // seller.
      EXPECT_TRUE(std::all_of(skus.begin(), skus.end(), [](const tag_GoodsSku& sku) { return sku.skuId == 0; }));
      EXPECT_EQ(propertyPictures.size(), item.propImages.size());
      for (const tag_GoodsPropImg& picture : propertyPictures) {
        EXPECT_EQ(picture.id, 0);
        EXPECT_TRUE(picture.url.empty());
        EXPECT_FALSE(picture.properties.empty());
        EXPECT_FALSE(PictureFile(picture.localId).empty());
      }
      EXPECT_EQ(U8(record->property_alias), item.propertyAlias);
    } else {
      EXPECT_TRUE(skus.empty());
      EXPECT_TRUE(propertyPictures.empty());
      EXPECT_TRUE(record->property_alias.empty());
    }
  }
  // Single items fill the in-stock list, which the window shows: refilled after each download.
  EXPECT_EQ(view.ListRefills(), 2);
}

// The number of workers grows with the references but is capped: 2 references start 1 worker,
// while 16 and 100 both start 5. Every reference is asked for, but only the two real items are
// stored.
TEST_F(CollectDownloadTest, WorkersFollowTheNumberOfReferences) {
  const std::vector<marketsim::Item> onSale = ShopItems("onsale");
  struct Case {
    int references;
    int workers;
  };
  for (const Case& c : {Case{2, 1}, Case{16, 5}, Case{100, 5}}) {
    SCOPED_TRACE(c.references);
    sim().ClearRequests();
    // Two items of the shop; the others are ids the marketplace does not know.
    std::vector<tag_GoodsItem> list(static_cast<size_t>(c.references));
    for (int k = 0; k < c.references; ++k) {
      list[static_cast<size_t>(k)].numIid = k < 2 ? static_cast<int64_t>(onSale[static_cast<size_t>(k)].numIid)
                                                  : 15299990000 + k;
      list[static_cast<size_t>(k)].numIidText = T(std::to_string(list[static_cast<size_t>(k)].numIid));
    }
    // The job takes the caller's vector; the list is empty right after construction.
    CGoodsGetItem job(Store(), list, ExistingGoods::kReplace, false);
    EXPECT_TRUE(list.empty()) << "the job took the caller's list";

    ASSERT_EQ(RunDownloader(Host(), job), 1);
    EXPECT_EQ(job.WorkersStarted(), c.workers);
    EXPECT_EQ(static_cast<int>(FetchedIds().size()), c.references);
    EXPECT_EQ(job.Stored(), 2);
  }
}

// Only on-sale items whose seller_cids contain ",1001," are kept. The copy added below has no shop
// categories, so it must be dropped even though it is listed and fetched.
TEST_F(CollectDownloadTest, ASellersShopFilteredByShopCategoryKeepsOnlyMatchingGoods) {
  // An item on sale without shop categories, which the filter drops.
  shop().With([](marketsim::ShopData& data) {
    marketsim::Item item = data.items.front();
    item.numIid = 15200002001;
    item.sellerCids.clear();
    data.items.push_back(item);
  });
  std::vector<marketsim::Item> matching;
  for (const marketsim::Item& item : ShopItems("onsale"))
    if (item.sellerCids.find(",1001,") != std::string::npos) matching.push_back(item);
  ASSERT_FALSE(matching.empty());
  const int listed = static_cast<int>(ShopItems("onsale").size());

  // Two nicks are given, but each search page checked below carries only the seller's nick.
  ASSERT_EQ(DownloadSellersGoods(Host(), T(std::string(linktest::kSeller) + ",另一位卖家"), false, u",1001,", false), 1);

  const auto searches = Sent("taobao.items.search");
  ASSERT_EQ(searches.size(), 2u) << listed << " items in pages of 20";
  for (const auto& search : searches) EXPECT_EQ(search.at("nicks"), linktest::kSeller);
  // Every listed item is fetched, including those the filter then drops. So the category is
  // checked on the fetched records, not in the search.
  EXPECT_EQ(static_cast<int>(FetchedIds().size()), listed);
  EXPECT_EQ(seller->goods.size(), matching.size());
  for (const marketsim::Item& item : matching) EXPECT_NE(Local(item.numIid), nullptr) << item.numIid;
  EXPECT_EQ(Local(15200002001), nullptr);
  const int stored = static_cast<int>(matching.size());
  EXPECT_EQ(jobs.Texts().back(), platform::Format(u"　共找到%d件宝贝，已经下载到符合条件的%d件", listed, stored));
  EXPECT_EQ(view.StatusTexts().back(), platform::Format(u"%d件符合条件的宝贝下载成功！", stored));
}

// MatchesCategoryFilter compares whole numbers, not prefixes. For example, filter "12" does not
// match "120,1". A filter of "12,0,34x" reads the pieces 12, 0 and 34, so it matches "34". With no
// filter set ("" or only zeros), the result is 0.
TEST_F(CollectDownloadTest, TheCategoryFilterReadsTheNumberAtTheStartOfEachPiece) {
  std::vector<tag_GoodsItem> none;
  CGoodsGetItem job(Store(), none, ExistingGoods::kReplace, false);
  struct Case {
    const char16_t* filter;
    const char16_t* sellerCids;
    int matches;
  };
  const Case cases[] = {
      {u",1001,", u",1002,1001,", 1},
      {u"12,0,34x", u"34", 1},  // a piece counts up to its first character that is no digit
      {u"12", u"120,1", 0},
      {u"12", u"", 0},
      {u"0,", u"0", 0},  // zeros are no category: no filter at all
      {u"", u"12", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.filter) + " / " + U8(c.sellerCids));
    job.SetCategoryFilter(c.filter);
    EXPECT_EQ(job.MatchesCategoryFilter(c.sellerCids), c.matches);
  }
  // A filter made only of zeros leaves the job with no filter.
  job.SetCategoryFilter(u"0,");
  EXPECT_FALSE(job.HasCategoryFilter());
}

}  // namespace
}  // namespace downloadtest
