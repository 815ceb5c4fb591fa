// Every open-platform read of the service object, and the listing and shop-window changes, end to
// end against the simulator's gateway with its seeded shop: each record that comes back is
// compared field by field with what the shop itself holds, and each count with the shop's own
// count. The last group has the gateway misbehave on purpose and checks the result codes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pelmora/last_error.h"
#include "pelmora/service.h"
#include "pelmora/settings.h"
#include "platform/codepage.h"
#include "test_answer_support.h"
#include "tests/test_text.h"
#include "tools/marketsim/gateway.h"
#include "tools/marketsim/server.h"

namespace {

using marketsim::ShopData;
using pelmora::answer_test::Wrap;

constexpr int64_t kMarketNow = 1330144230;  // 2012-02-25 12:30:30 in the shop's zone
// The time text that list and delist times are compared with while the gateway's clock returns
// kMarketNow.
constexpr char kMarketNowText[] = "2012-02-25 12:30:30";
// A value no operation writes as the thread's last code, to see whether one was written.
constexpr ResultCode kUntouchedGatewayCode = 0x12345678;

using test_text::T;
// Number overload beside test_text::T: the number goes through std::to_string first, so 1234
// becomes u"1234".
tstring T(uint64_t number) { return T(std::to_string(number)); }
// Turns the service's UTF-16 texts back into UTF-8, so they print in failure messages and compare
// with std::string literals.
std::string U(const tstring& text) { return platform::Utf16ToUtf8(text); }
// The text form the address record uses for its default flag, so a bool from the shop can be
// compared with it.
tstring Flag(bool value) { return value ? u"true" : u"false"; }

using test_text::Hex;

// What an operation hands out, given back to the service's release when the test is done.
template <class Record>
class Handed {
 public:
  // Keeps the service and the type name that ReleaseObject receives along with the pointer; the
  // name must be the one the record was handed out under, e.g. u"list_CTOPItem" for a list of
  // CTOPItem.
  Handed(CTBService& service, const char16_t* typeName) : service_(service), typeName_(typeName) {}
  // Releasing on scope exit returns the record even when an ASSERT ends the test early.
  ~Handed() { Reset(); }
  // No copies, so one record is never released twice.
  Handed(const Handed&) = delete;
  Handed& operator=(const Handed&) = delete;

  // Gives the service a place to write its pointer; any earlier record is released first, so one
  // holder can serve several calls in a row, as the id-list and search tests do.
  Record** out() {
    Reset();
    return &record_;
  }
  Record* get() const { return record_; }
  Record* operator->() const { return record_; }
  Record& operator*() const { return *record_; }
  // Gives the record, if there is one, back to the service and leaves the holder empty, so a
  // second Reset or the destructor does nothing.
  void Reset() {
    if (record_) service_.ReleaseObject(typeName_, record_);
    record_ = nullptr;
  }

 private:
  CTBService& service_;
  const char16_t* typeName_;
  Record* record_ = nullptr;
};

// Copies a list into a vector so that records can be compared by index.
template <class Record>
std::vector<Record> AsVector(const std::list<Record>& list) {
  return {list.begin(), list.end()};
}

// The description as the item reader gives it back: the seeded ones hold "&amp;" as their only
// entity, which the reader decodes.
std::string DecodedDescription(std::string desc) {
  // Replaces each "&amp;" with "&" in one pass; after a replacement the search resumes one past
  // the new "&", so "&amp;amp;" becomes "&amp;" rather than "&", which is exactly one level of
  // decoding.
  for (size_t at = 0; (at = desc.find("&amp;", at)) != std::string::npos; ++at) desc.replace(at, 5, "&");
  return desc;
}

// Every item field the gateway can be asked for.
constexpr char16_t kAllItemFields[] =
    u"detail_url,num_iid,title,nick,type,cid,seller_cids,props,input_pids,input_str,desc,pic_url,num,"
    u"valid_thru,list_time,delist_time,stuff_status,location,price,post_fee,express_fee,ems_fee,"
    u"has_discount,freight_payer,has_invoice,has_warranty,has_showcase,modified,increment,auto_repost,"
    u"approve_status,postage_id,product_id,auction_point,property_alias,item_img,prop_img,sku,outer_id,"
    u"score,volume";

// Compares one item field by field with its shop record: the shop's numbers are cast to the
// record's uint32_t fields, the description is compared in decoded form, and the shop's location
// is checked as separate state and city.
void ExpectSameItem(const CTOPItem& got, const marketsim::Item& want) {
  SCOPED_TRACE("item " + std::to_string(want.numIid));
  EXPECT_EQ(got.detail_url, T(want.detailUrl));
  EXPECT_EQ(got.num_iid, T(want.numIid));
  EXPECT_EQ(got.title, T(want.title));
  EXPECT_EQ(got.nick, T(want.nick));
  EXPECT_EQ(got.type, T(want.type));
  EXPECT_EQ(got.cid, want.cid);
  EXPECT_EQ(got.seller_cids, T(want.sellerCids));
  EXPECT_EQ(got.props, T(want.props));
  EXPECT_EQ(got.input_pids, T(want.inputPids));
  EXPECT_EQ(got.input_str, T(want.inputStr));
  EXPECT_EQ(got.desc, T(DecodedDescription(want.desc)));
  EXPECT_EQ(got.pic_url, T(want.picUrl));
  EXPECT_EQ(got.num, static_cast<uint32_t>(want.num));
  EXPECT_EQ(got.valid_thru, static_cast<uint32_t>(want.validThru));
  EXPECT_EQ(got.list_time, T(want.listTime));
  EXPECT_EQ(got.delist_time, T(want.delistTime));
  EXPECT_EQ(got.stuff_status, T(want.stuffStatus));
  EXPECT_EQ(got.location_state, T(want.state));
  EXPECT_EQ(got.location_city, T(want.city));
  EXPECT_EQ(got.price, T(want.price));
  EXPECT_EQ(got.post_fee, T(want.postFee));
  EXPECT_EQ(got.express_fee, T(want.expressFee));
  EXPECT_EQ(got.ems_fee, T(want.emsFee));
  EXPECT_EQ(got.has_discount, want.hasDiscount);
  EXPECT_EQ(got.freight_payer, T(want.freightPayer));
  EXPECT_EQ(got.has_invoice, want.hasInvoice);
  EXPECT_EQ(got.has_warranty, want.hasWarranty);
  EXPECT_EQ(got.has_showcase, want.hasShowcase);
  EXPECT_EQ(got.modified, T(want.modified));
  EXPECT_EQ(got.increment, T(want.increment));
  EXPECT_EQ(got.auto_repost, want.autoRepost);
  EXPECT_EQ(got.approve_status, T(want.approveStatus));
  EXPECT_EQ(got.postage_id, want.postageId);
  EXPECT_EQ(got.product_id, want.productId);
  EXPECT_EQ(got.auction_point, static_cast<uint32_t>(want.auctionPoint));
  EXPECT_EQ(got.property_alias, T(want.propertyAlias));
  EXPECT_EQ(got.outer_id, T(want.outerId));
  EXPECT_EQ(got.score, static_cast<uint32_t>(want.score));
  EXPECT_EQ(got.volume, static_cast<uint32_t>(want.volume));

  // Pictures, property pictures and SKUs are compared position by position, so the reader must
  // keep the shop's order.
  const auto images = AsVector(got.item_imgs);
  ASSERT_EQ(images.size(), want.images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    EXPECT_EQ(images[i].id, want.images[i].id) << "picture " << i;
    EXPECT_EQ(images[i].url, T(want.images[i].url)) << "picture " << i;
    EXPECT_EQ(images[i].position, static_cast<uint32_t>(want.images[i].position)) << "picture " << i;
  }
  const auto propImages = AsVector(got.prop_imgs);
  ASSERT_EQ(propImages.size(), want.propImages.size());
  for (size_t i = 0; i < propImages.size(); ++i) {
    EXPECT_EQ(propImages[i].id, want.propImages[i].id) << "property picture " << i;
    EXPECT_EQ(propImages[i].url, T(want.propImages[i].url)) << "property picture " << i;
    EXPECT_EQ(propImages[i].properties, T(want.propImages[i].properties)) << "property picture " << i;
    EXPECT_EQ(propImages[i].position, static_cast<uint32_t>(want.propImages[i].position)) << "property picture " << i;
  }
  const auto skus = AsVector(got.skus);
  ASSERT_EQ(skus.size(), want.skus.size());
  for (size_t i = 0; i < skus.size(); ++i) {
    EXPECT_EQ(skus[i].sku_id, T(want.skus[i].skuId)) << "sku " << i;
    EXPECT_EQ(skus[i].properties, T(want.skus[i].properties)) << "sku " << i;
    // The record keeps the SKU quantity as text, so the shop's number is turned into text before
    // the comparison.
    EXPECT_EQ(skus[i].quantity, T(std::to_string(want.skus[i].quantity))) << "sku " << i;
    EXPECT_EQ(skus[i].price, T(want.skus[i].price)) << "sku " << i;
    EXPECT_EQ(skus[i].outer_id, T(want.skus[i].outerId)) << "sku " << i;
  }
  // None of the items read in these tests is expected to come back with videos.
  EXPECT_TRUE(got.videos.empty());
}

// Order matters: the i-th record is compared with the i-th expected item, after the sizes are
// checked to agree.
void ExpectSameItems(const std::list<CTOPItem>& got, const std::vector<marketsim::Item>& want) {
  ASSERT_EQ(got.size(), want.size());
  size_t i = 0;
  for (const CTOPItem& item : got) ExpectSameItem(item, want[i++]);
}

// Each test gets a freshly started simulator and a service logged in as the shop's seller, so
// changes made by one test are not seen by another.
class GatewayOperations : public ::testing::Test {
 protected:
  void SetUp() override {
    // The zone is set before anything else runs, so that local-time conversions in this process
    // use the shop's zone; tzset makes the new TZ take effect.
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    // An ASSERT in SetUp keeps the test body from running against a server that did not start.
    ASSERT_TRUE(sim.Start());
    marketsim::GatewayOptions options;
    // A fixed clock, so the times the gateway writes and the clock offset the service derives are
    // known in advance.
    options.clock = [] { return kMarketNow; };
    gateway = std::make_unique<marketsim::Gateway>(sim, options);
    // The service reaches the simulator over plain HTTP at the host and port the server reports.
    settings.gateway = T("http://" + sim.HostAndPort());
    // The service sends the gateway's own app key and secret, taken from its options.
    settings.appKey = T(gateway->options().appKey);
    settings.appSecret = T(gateway->options().appSecret);
    // The service keeps a pointer to settings; settings is declared before service, so it is
    // destroyed after it.
    service.SetSettings(&settings);
    // Every request goes out under the seller's session key and nick.
    service.SetSessionKey(T(marketsim::Shop::kSellerSessionKey));
    service.SetNick(T(marketsim::Shop::kSellerNick));
  }

  // Runs f over the shop's data under its lock and returns what f returns.
  template <class F>
  auto Seeded(F&& f) {
    // Callers return copies, so the comparisons that follow run on data taken while the lock was
    // held and not on the live shop.
    return gateway->shop().With([&](const ShopData& data) { return f(data); });
  }

  // The seller's items that pass the filter, in the shop's order.
  std::vector<marketsim::Item> SellerItems(const std::function<bool(const marketsim::Item&)>& filter) {
    // Only the logged-in seller's items can reach the expectation; the filter then narrows them,
    // keeping the shop's order.
    return Seeded([&](const ShopData& data) {
      std::vector<marketsim::Item> items;
      for (const marketsim::Item& item : data.items)
        if (item.nick == marketsim::Shop::kSellerNick && filter(item)) items.push_back(item);
      return items;
    });
  }

  marketsim::Item SeededItem(size_t index) {
    // at() throws on an index past the seeded items instead of reading beyond them.
    return Seeded([&](const ShopData& data) { return data.items.at(index); });
  }

  // Declared before gateway, which SetUp builds from it; members are destroyed in reverse order,
  // so the gateway goes before the server.
  marketsim::Server sim;
  std::unique_ptr<marketsim::Gateway> gateway;
  // Must outlive service, which holds its address.
  PelmoraSettings settings;
  CTBService service;
};

// ---- Items ------------------------------------------------------------------------------------

// One item with each kind of content: the product-bound one with three pictures and a property
// alias, the one whose title holds "&" and "<", and one that is off sale.
TEST_F(GatewayOperations, AnItemWithEveryFieldMatchesTheShopsRecord) {
  // The three seeded items whose kinds the comment above describes, each read with every field.
  for (const size_t index : {0u, 8u, 33u}) {
    const marketsim::Item seeded = SeededItem(index);
    tag_ItemGetQuery query;
    query.fields = kAllItemFields;
    query.num_iid = T(seeded.numIid);
    Handed<CTOPItem> item(service, u"CTOPItem");
    // Hex prints a failed code in hexadecimal, and the thread's last error text is added to the
    // failure message.
    ASSERT_EQ(Hex(service.GetItem(&query, item.out(), nullptr)), Hex(rc::kOk)) << U(ThreadLastErrorText());
    ASSERT_NE(item.get(), nullptr);
    ExpectSameItem(*item, seeded);
  }
}

TEST_F(GatewayOperations, ItemsByIdComeInTheOrderAskedAndUnknownIdsAreLeftOut) {
  // Asked in an order that differs from the shop's, to show that the answer follows the request.
  const std::vector<marketsim::Item> wanted = {SeededItem(8), SeededItem(33), SeededItem(0)};
  // Four ids, the third unknown to the shop; the three known ones must come back in the order they
  // were asked.
  const tstring ids = T(wanted[0].numIid) + u"," + T(wanted[1].numIid) + u",15299999999," + T(wanted[2].numIid);
  Handed<std::list<CTOPItem>> items(service, u"list_CTOPItem");
  ASSERT_EQ(Hex(service.GetItemsList(kAllItemFields, ids.c_str(), items.out(), nullptr)), Hex(rc::kOk));
  ASSERT_NE(items.get(), nullptr);
  ExpectSameItems(*items, wanted);

  // The holder is reused, so out() releases the first list before this call writes. An id list
  // with no known id still hands out a list, only an empty one.
  ASSERT_EQ(service.GetItemsList(u"num_iid,title", u"15299999999", items.out(), nullptr), rc::kOk);
  ASSERT_NE(items.get(), nullptr);
  EXPECT_TRUE(items->empty());
}

// The seller's on-sale and in-stock lists with the filters the gateway applies, whole records each.
TEST_F(GatewayOperations, TheSellersListsHoldTheMatchingItemsWhole) {
  // inventory picks the query type; only the matching function is set and the other is nullptr.
  struct Case {
    const char* label;
    bool inventory;
    std::function<void(tag_ItemsOnsaleQuery&)> onsale;
    std::function<void(tag_ItemsInventoryQuery&)> instock;
    std::function<bool(const marketsim::Item&)> matches;
  };
  const Case cases[] = {
      {"everything in stock", true, nullptr, [](tag_ItemsInventoryQuery&) {},
       [](const marketsim::Item& i) { return i.approveStatus == "instock"; }},
      {"in stock, men's wear", true, nullptr, [](tag_ItemsInventoryQuery& q) { q.cid = u"30"; },
       [](const marketsim::Item& i) {
         // Category 30 is matched through the three seeded leaf categories this filter lists.
         return i.approveStatus == "instock" && (i.cid == 50000436 || i.cid == 50010158 || i.cid == 3035);
       }},
      {"on sale in the shop window", false, [](tag_ItemsOnsaleQuery& q) { q.has_showcase = 1; }, nullptr,
       [](const marketsim::Item& i) { return i.approveStatus == "onsale" && i.hasShowcase; }},
      {"on sale in the seller's category 1003", false, [](tag_ItemsOnsaleQuery& q) { q.seller_cids = u"1003"; },
       nullptr,
       [](const marketsim::Item& i) {
         // Searching for ",1003," finds the id only as a whole entry between commas, so an entry
         // such as 11003 does not match.
         return i.approveStatus == "onsale" && i.sellerCids.find(",1003,") != std::string::npos;
       }},
      {"on sale with a title word", false, [](tag_ItemsOnsaleQuery& q) { q.q = T("连衣裙"); }, nullptr,
       [](const marketsim::Item& i) {
         return i.approveStatus == "onsale" && i.title.find("连衣裙") != std::string::npos;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The expectation is read from the shop just before the call, in the shop's order.
    const std::vector<marketsim::Item> expected = SellerItems(c.matches);
    // A case with no expected items would pass without checking anything, so it is refused.
    ASSERT_FALSE(expected.empty());
    // Starting at -1 shows whether the operation wrote the count at all.
    int32_t total = -1;
    Handed<std::list<CTOPItem>> items(service, u"list_CTOPItem");
    ResultCode code;
    if (c.inventory) {
      tag_ItemsInventoryQuery query;
      query.fields = kAllItemFields;
      // One page of 100 must hold every match, or the list comparison below could not agree.
      query.page_size = 100;
      // Only inventory cases carry an instock function, and only the others an onsale one; a call
      // to the nullptr one would throw std::bad_function_call, so the flag and the functions must
      // agree.
      c.instock(query);
      code = service.GetItemsInventory(&query, &total, items.out(), nullptr);
    } else {
      tag_ItemsOnsaleQuery query;
      query.fields = kAllItemFields;
      query.page_size = 100;
      c.onsale(query);
      code = service.GetItemsOnsale(&query, &total, items.out(), nullptr);
    }
    ASSERT_EQ(Hex(code), Hex(rc::kOk)) << U(ThreadLastErrorText());
    // The count must equal the number of matching items in the shop.
    EXPECT_EQ(total, static_cast<int32_t>(expected.size()));
    ASSERT_NE(items.get(), nullptr);
    ExpectSameItems(*items, expected);
  }

  // Nothing found: a count of 0 and no list.
  tag_ItemsOnsaleQuery none;
  // Only the id is asked for, and the title word matches no seeded item.
  none.fields = u"num_iid";
  none.q = T("不存在的宝贝");
  int32_t total = -1;
  Handed<std::list<CTOPItem>> items(service, u"list_CTOPItem");
  ASSERT_EQ(service.GetItemsOnsale(&none, &total, items.out(), nullptr), rc::kOk);
  EXPECT_EQ(total, 0);
  // With nothing found the count is 0 and no list is handed out at all, unlike the id list above,
  // which hands out an empty one.
  EXPECT_EQ(items.get(), nullptr);
}

// The download list carries each item's id and its change time, nothing else.
TEST_F(GatewayOperations, DownloadListsGiveIdsWithTheirChangeTimes) {
  struct Case {
    const char* label;
    const char* approveStatus;
    const char* sellerCids;
    const char* startDate;
    std::function<bool(const marketsim::Item&)> matches;
  };
  const Case cases[] = {
      {"on sale", "onsale", "", "", [](const marketsim::Item& i) { return i.approveStatus == "onsale"; }},
      {"in stock", "instock", "", "", [](const marketsim::Item& i) { return i.approveStatus == "instock"; }},
      {"new arrivals on sale", "onsale", "1001", "",
       [](const marketsim::Item& i) {
         return i.approveStatus == "onsale" && i.sellerCids.find(",1001,") != std::string::npos;
       }},
      {"changed since March 15th", "onsale", "", "2012-03-15 00:00:00",
       [](const marketsim::Item& i) { return i.approveStatus == "onsale" && i.modified >= "2012-03-15 00:00:00"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<marketsim::Item> expected = SellerItems(c.matches);
    ASSERT_FALSE(expected.empty());
    tag_ItemsDownloadQuery query;
    // Empty texts in the case table leave that filter out of the request.
    query.approve_status = T(c.approveStatus);
    query.seller_cids = T(c.sellerCids);
    query.start_date = T(c.startDate);
    query.page_size = 100;
    int32_t total = -1;
    Handed<std::list<CTOPItemReference>> items(service, u"list_CTOPItemReference");
    ASSERT_EQ(Hex(service.DownloadItems(&query, &total, items.out(), nullptr)), Hex(rc::kOk))
        << U(ThreadLastErrorText());
    EXPECT_EQ(total, static_cast<int32_t>(expected.size()));
    ASSERT_NE(items.get(), nullptr);
    const auto got = AsVector(*items);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].num_iid, T(expected[i].numIid));
      // In these lists the reference's delist_time field carries the item's change time.
      EXPECT_EQ(got[i].delist_time, T(expected[i].modified));
      // Only the id and the change time are filled; the other fields stay at their defaults.
      EXPECT_TRUE(got[i].title.empty());
      EXPECT_TRUE(got[i].price.empty());
      EXPECT_EQ(got[i].cid, 0u);
    }
  }
}

// The marketplace's item list and search over every seller's goods on sale.
TEST_F(GatewayOperations, ItemListAndSearchFindWhatTheShopHoldsOnSale) {
  struct Case {
    const char* label;
    std::function<void(tag_ItemsQuery&)> fill;
    std::function<bool(const marketsim::Item&)> matches;
  };
  const Case cases[] = {
      {"a title word", [](tag_ItemsQuery& q) { q.q = T("T恤"); },
       [](const marketsim::Item& i) { return i.title.find("T恤") != std::string::npos; }},
      {"a parent category", [](tag_ItemsQuery& q) { q.cid = 16; },
       [](const marketsim::Item& i) {
         // Parent category 16 is matched through the seeded leaf categories listed here.
         return i.cid == 50010850 || i.cid == 50000671 || i.cid == 162104 || i.cid == 50000697;
       }},
      {"a price range", [](tag_ItemsQuery& q) { q.start_price = u"90"; q.end_price = u"160.00"; },
       [](const marketsim::Item& i) { return std::stod(i.price) >= 90 && std::stod(i.price) <= 160; }},
      {"the seller by nick", [](tag_ItemsQuery& q) { q.nicks = T(marketsim::Shop::kSellerNick); q.q = T("夹克"); },
       [](const marketsim::Item& i) { return i.title.find("夹克") != std::string::npos; }},
      {"another seller", [](tag_ItemsQuery& q) { q.nicks = T("优品数码旗舰店"); },
       [](const marketsim::Item&) { return false; }},
  };
  // The fields the reference records are compared on below.
  const tstring fields = u"num_iid,title,nick,pic_url,cid,price,type,delist_time,post_fee,score,volume,location";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<marketsim::Item> expected =
        SellerItems([&](const marketsim::Item& i) { return i.approveStatus == "onsale" && c.matches(i); });
    std::map<uint32_t, uint32_t> perCategory;
    // Counts the expected items per category, e.g. three items in one cid and one in another give
    // two entries, 3 and 1; SearchItems must report the same counts.
    for (const marketsim::Item& item : expected) ++perCategory[static_cast<uint32_t>(item.cid)];
    tag_ItemsQuery query;
    query.fields = fields;
    query.page_size = 200;
    c.fill(query);

    // Compares the references with the expected items in order; an ASSERT inside it returns from
    // this lambda only.
    const auto expectReferences = [&](const std::list<CTOPItemReference>& list) {
      const auto got = AsVector(list);
      ASSERT_EQ(got.size(), expected.size());
      for (size_t i = 0; i < got.size(); ++i) {
        const marketsim::Item& want = expected[i];
        SCOPED_TRACE(want.numIid);
        EXPECT_EQ(got[i].num_iid, T(want.numIid));
        EXPECT_EQ(got[i].title, T(want.title));
        EXPECT_EQ(got[i].nick, T(want.nick));
        EXPECT_EQ(got[i].pic_url, T(want.picUrl));
        EXPECT_EQ(got[i].cid, want.cid);
        EXPECT_EQ(got[i].price, T(want.price));
        EXPECT_EQ(got[i].type, T(want.type));
        EXPECT_EQ(got[i].delist_time, T(want.delistTime));
        EXPECT_EQ(got[i].post_fee, T(want.postFee));
        EXPECT_EQ(got[i].score, static_cast<uint32_t>(want.score));
        EXPECT_EQ(got[i].volume, static_cast<uint32_t>(want.volume));
        EXPECT_EQ(got[i].location_state, T(want.state));
        EXPECT_EQ(got[i].location_city, T(want.city));
      }
    };

    int32_t total = -1;
    Handed<std::list<CTOPItemReference>> items(service, u"list_CTOPItemReference");
    ASSERT_EQ(Hex(service.GetItems(&query, &total, items.out(), nullptr)), Hex(rc::kOk)) << U(ThreadLastErrorText());
    EXPECT_EQ(total, static_cast<int32_t>(expected.size()));
    // An empty result hands out no list.
    if (expected.empty()) {
      EXPECT_EQ(items.get(), nullptr);
    } else {
      ASSERT_NE(items.get(), nullptr);
      expectReferences(*items);
    }

    total = -1;
    // SearchItems fills both the category counts and the items; items is reused, so out() releases
    // the list from GetItems first.
    Handed<std::list<CResultCategorySearchItems>> categories(service, u"list_CResultCategorySearchItems");
    ASSERT_EQ(Hex(service.SearchItems(&query, &total, categories.out(), items.out(), nullptr)), Hex(rc::kOk));
    // The search must give the same count as the plain list.
    EXPECT_EQ(total, static_cast<int32_t>(expected.size()));
    if (expected.empty()) {
      EXPECT_EQ(categories.get(), nullptr);
      EXPECT_EQ(items.get(), nullptr);
      // An empty result leaves nothing more to compare.
      continue;
    }
    ASSERT_NE(items.get(), nullptr);
    expectReferences(*items);
    ASSERT_NE(categories.get(), nullptr);
    std::map<uint32_t, uint32_t> counted;
    // Keyed by category id, so the categories may come back in any order.
    for (const CResultCategorySearchItems& category : *categories) counted[category.category_id] = category.count;
    EXPECT_EQ(counted, perCategory);
  }
}

// ---- Catalogue --------------------------------------------------------------------------------

TEST_F(GatewayOperations, ItemCategoriesByParentByIdAndWhole) {
  struct Case {
    const char* label;
    const char* parentCid;
    const char* cids;
    std::function<bool(const marketsim::ItemCat&)> matches;
  };
  const Case cases[] = {
      {"the children of women's wear", "16", "", [](const marketsim::ItemCat& c) { return c.parentCid == 16; }},
      {"two by id", "", "3035,50010850",
       [](const marketsim::ItemCat& c) { return c.cid == 3035 || c.cid == 50010850; }},
      {"the whole tree", "", "", [](const marketsim::ItemCat&) { return true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<marketsim::ItemCat> expected = Seeded([&](const ShopData& data) {
      std::vector<marketsim::ItemCat> cats;
      for (const marketsim::ItemCat& cat : data.itemCats)
        if (c.matches(cat)) cats.push_back(cat);
      return cats;
    });
    tag_ItemCatsQuery query;
    query.fields = u"cid,parent_cid,name,is_parent,status,sort_order";
    query.parent_cid = T(c.parentCid);
    query.cids = T(c.cids);
    // Preset to 9, because the category list is expected to overwrite the count with 0.
    int32_t total = 9;
    Handed<std::list<CTOPItemCat>> cats(service, u"list_CTOPItemCat");
    ASSERT_EQ(Hex(service.GetItemCats(&query, &total, cats.out(), nullptr)), Hex(rc::kOk));
    EXPECT_EQ(total, 0);
    ASSERT_NE(cats.get(), nullptr);
    const auto got = AsVector(*cats);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].cid, expected[i].cid);
      EXPECT_EQ(got[i].parent_cid, expected[i].parentCid);
      EXPECT_EQ(got[i].name, T(expected[i].name));
      EXPECT_EQ(got[i].is_parent, expected[i].isParent);
      EXPECT_EQ(got[i].status, T(expected[i].status));
      EXPECT_EQ(got[i].sort_order, static_cast<uint32_t>(expected[i].sortOrder));
    }
  }
}

// The properties of the men's jackets, with the flag filters the request carries.
TEST_F(GatewayOperations, PropertiesWithTheirFlagsAndValues) {
  constexpr uint64_t kJackets = 50010158;
  struct Case {
    const char* label;
    std::function<void(tag_ItemPropsQuery&)> fill;
    std::function<bool(const marketsim::ItemProp&)> matches;
  };
  const Case cases[] = {
      {"every property", [](tag_ItemPropsQuery&) {}, [](const marketsim::ItemProp&) { return true; }},
      {"sale properties", [](tag_ItemPropsQuery& q) { q.is_sale_prop = 1; },
       [](const marketsim::ItemProp& p) { return p.isSaleProp; }},
      {"no sale properties", [](tag_ItemPropsQuery& q) { q.is_sale_prop = 2; },
       [](const marketsim::ItemProp& p) { return !p.isSaleProp; }},
      {"key properties", [](tag_ItemPropsQuery& q) { q.is_key_prop = 1; },
       [](const marketsim::ItemProp& p) { return p.isKeyProp; }},
      {"one by id", [](tag_ItemPropsQuery& q) { q.pid = 20663; },
       [](const marketsim::ItemProp& p) { return p.pid == 20663; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<marketsim::ItemProp> expected = Seeded([&](const ShopData& data) {
      std::vector<marketsim::ItemProp> props;
      // at() throws if the seeded data holds no properties for the jackets category.
      for (const marketsim::ItemProp& prop : data.propsByCid.at(kJackets))
        if (c.matches(prop)) props.push_back(prop);
      return props;
    });
    ASSERT_FALSE(expected.empty());
    tag_ItemPropsQuery query;
    query.fields = u"pid,parent_pid,parent_vid,name,is_key_prop,is_sale_prop,is_color_prop,is_enum_prop,"
                   u"is_input_prop,is_item_prop,must,multi,is_allow_alias,child_template,status,sort_order,"
                   u"prop_values";
    // The query's cid is a signed 32-bit field, so the category id is cast to fit.
    query.cid = static_cast<int32_t>(kJackets);
    c.fill(query);
    int32_t total = 9;
    Handed<std::list<CTOPItemProp>> props(service, u"list_CTOPItemProp");
    ASSERT_EQ(Hex(service.GetItemProps(&query, &total, props.out(), nullptr)), Hex(rc::kOk))
        << U(ThreadLastErrorText());
    // As with categories, the count is expected to be written as 0.
    EXPECT_EQ(total, 0);
    ASSERT_NE(props.get(), nullptr);
    const auto got = AsVector(*props);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      const marketsim::ItemProp& want = expected[i];
      SCOPED_TRACE(want.name);
      EXPECT_EQ(got[i].pid, want.pid);
      EXPECT_EQ(got[i].parent_pid, want.parentPid);
      EXPECT_EQ(got[i].parent_vid, want.parentVid);
      EXPECT_EQ(got[i].name, T(want.name));
      EXPECT_EQ(got[i].is_key_prop, want.isKeyProp);
      EXPECT_EQ(got[i].is_sale_prop, want.isSaleProp);
      EXPECT_EQ(got[i].is_color_prop, want.isColorProp);
      EXPECT_EQ(got[i].is_enum_prop, want.isEnumProp);
      EXPECT_EQ(got[i].is_input_prop, want.isInputProp);
      EXPECT_EQ(got[i].is_item_prop, want.isItemProp);
      EXPECT_EQ(got[i].must, want.must);
      EXPECT_EQ(got[i].multi, want.multi);
      EXPECT_EQ(got[i].is_allow_alias, want.isAllowAlias);
      EXPECT_EQ(got[i].child_template, T(want.childTemplate));
      // Every property is expected with the status "normal", whatever the shop holds.
      EXPECT_EQ(got[i].status, u"normal");
      EXPECT_EQ(got[i].sort_order, static_cast<uint32_t>(want.sortOrder));
      // Inside a property a value carries its name and id only.
      const auto values = AsVector(got[i].prop_values);
      ASSERT_EQ(values.size(), want.values.size());
      for (size_t v = 0; v < values.size(); ++v) {
        EXPECT_EQ(values[v].vid, want.values[v].vid);
        EXPECT_EQ(values[v].name, T(want.values[v].name));
        // The fields a value carries only in the stand-alone value list stay at zero here.
        EXPECT_EQ(values[v].is_parent, 0);
        EXPECT_EQ(values[v].pid, 0u);
        EXPECT_EQ(values[v].sort_order, 0u);
      }
    }
  }
}

TEST_F(GatewayOperations, PropertyValuesOfACategoryWhole) {
  constexpr uint64_t kDresses = 50010850;
  struct Expected {
    uint64_t pid;
    std::string propName;
    marketsim::PropValue value;
  };
  struct Case {
    const char* label;
    const char* pvs;
  };
  // Pairs of "pid:vid" joined by ";"; an empty text asks for every value of the category.
  const Case cases[] = {{"every value", ""}, {"two named values", "1627207:28326;20509:28316"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string pvs = c.pvs;
    const std::vector<Expected> expected = Seeded([&](const ShopData& data) {
      std::vector<Expected> values;
      for (const marketsim::ItemProp& prop : data.propsByCid.at(kDresses))
        for (const marketsim::PropValue& value : prop.values) {
          const std::string pv = std::to_string(prop.pid) + ":" + std::to_string(value.vid);
          // Both sides are wrapped in ";" so that only whole pairs match:
          // ";1627207:28326;20509:28316;" contains ";20509:28316;", but a pair whose vid is a
          // prefix of another's would not be found inside the longer one.
          if (pvs.empty() || (";" + pvs + ";").find(";" + pv + ";") != std::string::npos)
            values.push_back({prop.pid, prop.name, value});
        }
      return values;
    });
    ASSERT_FALSE(expected.empty());
    tag_PropValuesQuery query;
    query.fields = u"cid,pid,prop_name,vid,name,name_alias,is_parent,status,sort_order";
    query.cid = static_cast<int32_t>(kDresses);
    query.pvs = T(c.pvs);
    int32_t total = 9;
    Handed<std::list<CTOPItemPropValue>> values(service, u"list_CTOPItemPropValue");
    ASSERT_EQ(Hex(service.GetItemPropValues(&query, &total, values.out(), nullptr)), Hex(rc::kOk))
        << U(ThreadLastErrorText());
    EXPECT_EQ(total, 0);
    ASSERT_NE(values.get(), nullptr);
    const auto got = AsVector(*values);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(expected[i].value.name);
      // The shop's value record has no cid; it is expected to repeat the category asked.
      EXPECT_EQ(got[i].cid, kDresses);
      EXPECT_EQ(got[i].pid, expected[i].pid);
      EXPECT_EQ(got[i].prop_name, T(expected[i].propName));
      EXPECT_EQ(got[i].vid, expected[i].value.vid);
      EXPECT_EQ(got[i].name, T(expected[i].value.name));
      EXPECT_EQ(got[i].name_alias, T(expected[i].value.nameAlias));
      EXPECT_EQ(got[i].is_parent, expected[i].value.isParent);
      EXPECT_EQ(got[i].status, u"normal");
      EXPECT_EQ(got[i].sort_order, static_cast<uint32_t>(expected[i].value.sortOrder));
    }
  }
}

// By its id or by category and key properties; the description keeps its text as sent.
TEST_F(GatewayOperations, AProductByIdOrByCategoryAndProperties) {
  // The first seeded product, reached once by its id and once by category and properties.
  const marketsim::Product seeded = Seeded([](const ShopData& data) { return data.products.front(); });
  struct Case {
    const char* label;
    tstring productId;
    tstring cid;
    tstring props;
  };
  const Case cases[] = {
      {"by id", T(seeded.productId), u"", u""},
      {"by category and properties", u"", T(seeded.cid), T(seeded.props)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    tag_ProductQuery query;
    query.fields = u"product_id,outer_id,tsc,cid,cat_name,props,props_str,name,binds,binds_str,sale_props,"
                   u"sale_props_str,price,desc,pic_url,product_imgs,product_prop_imgs,created,modified";
    // Only one way of finding the product is filled per case; the other fields stay empty.
    query.product_id = c.productId;
    query.cid = c.cid;
    query.props = c.props;
    Handed<ProductItem> product(service, u"ProductItem");
    ASSERT_EQ(Hex(service.GetProduct(&query, product.out(), nullptr)), Hex(rc::kOk)) << U(ThreadLastErrorText());
    ASSERT_NE(product.get(), nullptr);
    EXPECT_EQ(product->product_id, T(seeded.productId));
    EXPECT_EQ(product->outer_id, T(seeded.outerId));
    EXPECT_EQ(product->tsc, T(seeded.tsc));
    EXPECT_EQ(product->cid, T(seeded.cid));
    EXPECT_EQ(product->cat_name, T(seeded.catName));
    EXPECT_EQ(product->props, T(seeded.props));
    EXPECT_EQ(product->props_str, T(seeded.propsStr));
    EXPECT_EQ(product->name, T(seeded.name));
    EXPECT_EQ(product->binds, T(seeded.binds));
    EXPECT_EQ(product->binds_str, T(seeded.bindsStr));
    EXPECT_EQ(product->sale_props, T(seeded.saleProps));
    EXPECT_EQ(product->sale_props_str, T(seeded.salePropsStr));
    EXPECT_EQ(product->price, T(seeded.price));
    EXPECT_EQ(product->desc, T(seeded.desc));
    EXPECT_EQ(product->pic_url, T(seeded.picUrl));
    EXPECT_EQ(product->created, T(seeded.created));
    EXPECT_EQ(product->modified, T(seeded.modified));
    const auto images = AsVector(product->product_imgs);
    ASSERT_EQ(images.size(), seeded.images.size());
    for (size_t i = 0; i < images.size(); ++i) {
      EXPECT_EQ(images[i].id, T(seeded.images[i].id));
      EXPECT_EQ(images[i].url, T(seeded.images[i].url));
      // The product's picture positions come back as text, so the shop's number is turned into
      // text.
      EXPECT_EQ(images[i].position, T(std::to_string(seeded.images[i].position)));
    }
    const auto propImages = AsVector(product->product_prop_imgs);
    ASSERT_EQ(propImages.size(), seeded.propImages.size());
    for (size_t i = 0; i < propImages.size(); ++i) {
      EXPECT_EQ(propImages[i].id, T(seeded.propImages[i].id));
      EXPECT_EQ(propImages[i].props, T(seeded.propImages[i].props));
      EXPECT_EQ(propImages[i].url, T(seeded.propImages[i].url));
      EXPECT_EQ(propImages[i].position, T(std::to_string(seeded.propImages[i].position)));
    }
  }

  tag_ProductQuery unknown;
  unknown.fields = u"product_id,name";
  // An id that no seeded product has.
  unknown.product_id = u"99999";
  Handed<ProductItem> product(service, u"ProductItem");
  EXPECT_EQ(Hex(service.GetProduct(&unknown, product.out(), nullptr)), Hex(rc::kServiceError));
  EXPECT_EQ(product.get(), nullptr);
  // The error text holds the code, the message, the sub-code and the sub-message, in the form
  // "code:message; subcode:submessage".
  EXPECT_EQ(U(ThreadLastErrorText()), "15:Remote service error; product-not-exist:产品不存在");
}

TEST_F(GatewayOperations, TheMarketplacesShopCategories) {
  const std::vector<marketsim::ShopCat> expected = Seeded([](const ShopData& data) { return data.shopCats; });
  Handed<std::list<CTOPItemCat>> cats(service, u"list_CTOPItemCat");
  ASSERT_EQ(Hex(service.GetShopCats(cats.out(), nullptr)), Hex(rc::kOk));
  ASSERT_NE(cats.get(), nullptr);
  const auto got = AsVector(*cats);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].cid, expected[i].cid);
    EXPECT_EQ(got[i].parent_cid, expected[i].parentCid);
    EXPECT_EQ(got[i].name, T(expected[i].name));
    EXPECT_EQ(got[i].is_parent, expected[i].isParent);
    // The marketplace's shop categories are expected with no status and no sort order in the
    // record.
    EXPECT_TRUE(got[i].status.empty());
    EXPECT_EQ(got[i].sort_order, 0u);
  }
}

// The seller's own categories; a member without any gets an empty list.
TEST_F(GatewayOperations, ASellersOwnCategories) {
  // The seller, who has categories, and another member, who has none.
  for (const std::string& nick : {std::string(marketsim::Shop::kSellerNick), std::string("买家小王")}) {
    SCOPED_TRACE(nick);
    const std::vector<marketsim::SellerCat> expected = Seeded([&](const ShopData& data) {
      std::vector<marketsim::SellerCat> cats;
      for (const marketsim::SellerCat& cat : data.sellerCats)
        if (cat.nick == nick) cats.push_back(cat);
      return cats;
    });
    Handed<std::list<TOPSellerCat>> cats(service, u"list_TOPSellerCat");
    ASSERT_EQ(Hex(service.GetSellerCats(T(nick).c_str(), cats.out(), nullptr)), Hex(rc::kOk));
    // An empty answer still hands out a list here.
    ASSERT_NE(cats.get(), nullptr);
    const auto got = AsVector(*cats);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].cid, expected[i].cid);
      EXPECT_EQ(got[i].parent_cid, expected[i].parentCid);
      EXPECT_EQ(got[i].name, T(expected[i].name));
      EXPECT_EQ(got[i].pic_url, T(expected[i].picUrl));
      EXPECT_EQ(got[i].sort_order, static_cast<uint32_t>(expected[i].sortOrder));
    }
  }
}

// ---- Shop and members -------------------------------------------------------------------------

// Description and bulletin hold "&", "<" and ">", which come back as the plain signs.
TEST_F(GatewayOperations, TheShopWholeWithItsScoresAndFreeWindowPlaces) {
  // The shop record and the free window places are taken together under one lock.
  const auto [info, remain] =
      Seeded([](const ShopData& data) { return std::make_pair(data.shop, data.RemainShowcase()); });
  Handed<TaobaoShop> shop(service, u"TaobaoShop");
  ASSERT_EQ(Hex(service.GetShop(T(marketsim::Shop::kSellerNick).c_str(), shop.out(), nullptr)), Hex(rc::kOk));
  ASSERT_NE(shop.get(), nullptr);
  EXPECT_EQ(shop->sid, T(info.sid));
  EXPECT_EQ(shop->cid, T(info.cid));
  EXPECT_EQ(shop->nick, T(info.nick));
  EXPECT_EQ(shop->title, T(info.title));
  EXPECT_EQ(shop->desc, T(info.desc));
  EXPECT_EQ(shop->bulletin, T(info.bulletin));
  EXPECT_EQ(shop->pic_path, T(info.picPath));
  EXPECT_EQ(shop->created, T(info.created));
  EXPECT_EQ(shop->modified, T(info.modified));
  EXPECT_EQ(shop->item_score, static_cast<uint32_t>(info.itemScore));
  EXPECT_EQ(shop->service_score, static_cast<uint32_t>(info.serviceScore));
  EXPECT_EQ(shop->delivery_score, static_cast<uint32_t>(info.deliveryScore));
  EXPECT_EQ(shop->remain_count, static_cast<uint32_t>(remain));

  // Another member's shop is refused by the marketplace.
  EXPECT_EQ(Hex(service.GetShop(u"买家小王", shop.out(), nullptr)), Hex(rc::kServiceError));
  // The refused call leaves the output null.
  EXPECT_EQ(shop.get(), nullptr);
  EXPECT_EQ(U(ThreadLastErrorText()), "15:Remote service error; shop-not-exist:店铺不存在");
}

TEST_F(GatewayOperations, TheLoggedInMemberWithEveryField) {
  // FindMember is dereferenced directly, so the seeded seller must exist.
  const marketsim::Member seller =
      Seeded([](const ShopData& data) { return *data.FindMember(marketsim::Shop::kSellerNick); });
  Handed<TOPUserSelf> user(service, u"TOPUserSelf");
  ASSERT_EQ(Hex(service.GetUserSelf(user.out(), nullptr)), Hex(rc::kOk)) << U(ThreadLastErrorText());
  ASSERT_NE(user.get(), nullptr);
  EXPECT_EQ(user->user_id, T(seller.userId));
  EXPECT_EQ(user->nick, T(seller.nick));
  EXPECT_EQ(user->sex, T(seller.sex));
  EXPECT_EQ(user->buyer_credit_good_num, static_cast<uint32_t>(seller.buyerCredit.goodNum));
  EXPECT_EQ(user->buyer_credit_level, static_cast<uint32_t>(seller.buyerCredit.level));
  EXPECT_EQ(user->buyer_credit_score, static_cast<uint32_t>(seller.buyerCredit.score));
  EXPECT_EQ(user->buyer_credit_total_num, static_cast<uint32_t>(seller.buyerCredit.totalNum));
  EXPECT_EQ(user->seller_credit_good_num, static_cast<uint32_t>(seller.sellerCredit.goodNum));
  EXPECT_EQ(user->seller_credit_level, static_cast<uint32_t>(seller.sellerCredit.level));
  EXPECT_EQ(user->seller_credit_score, static_cast<uint32_t>(seller.sellerCredit.score));
  EXPECT_EQ(user->seller_credit_total_num, static_cast<uint32_t>(seller.sellerCredit.totalNum));
  EXPECT_EQ(user->created, T(seller.created));
  EXPECT_EQ(user->last_visit, T(seller.lastVisit));
  EXPECT_EQ(user->location_city, T(seller.city));
  EXPECT_EQ(user->location_state, T(seller.state));
  EXPECT_EQ(user->birthday, T(seller.birthday));
  EXPECT_EQ(user->type, T(seller.type));
  EXPECT_EQ(user->has_more_pic, seller.hasMorePic);
  EXPECT_EQ(user->item_img_num, static_cast<uint32_t>(seller.itemImgNum));
  EXPECT_EQ(user->item_img_size, static_cast<uint32_t>(seller.itemImgSize));
  EXPECT_EQ(user->prop_img_num, static_cast<uint32_t>(seller.propImgNum));
  EXPECT_EQ(user->prop_img_size, static_cast<uint32_t>(seller.propImgSize));
  EXPECT_EQ(user->auto_repost, T(seller.autoRepost));
  EXPECT_EQ(user->promoted_type, T(seller.promotedType));
  EXPECT_EQ(user->status, T(seller.status));
  EXPECT_EQ(user->alipay_bind, T(seller.alipayBind));
  EXPECT_EQ(user->consumer_protection, seller.consumerProtection);
  EXPECT_EQ(user->alipay_account, T(seller.alipayAccount));
  EXPECT_EQ(user->alipay_no, T(seller.alipayNo));
}

TEST_F(GatewayOperations, OtherMembersInTheOrderAskedWithoutUnknownNicks) {
  const std::vector<marketsim::Member> expected = Seeded([](const ShopData& data) {
    return std::vector<marketsim::Member>{*data.FindMember("优品数码旗舰店"), *data.FindMember("买家小王")};
  });
  Handed<std::list<TOPUserInfo>> users(service, u"list_TOPUserInfo");
  // The middle nick is unknown and must simply be left out; the other two keep the order asked.
  const tstring nicks = T("优品数码旗舰店,没有这个人,买家小王");
  ASSERT_EQ(Hex(service.GetUsers(nicks.c_str(), users.out(), nullptr)), Hex(rc::kOk));
  ASSERT_NE(users.get(), nullptr);
  const auto got = AsVector(*users);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    const marketsim::Member& want = expected[i];
    SCOPED_TRACE(want.nick);
    EXPECT_EQ(got[i].user_id, T(want.userId));
    EXPECT_EQ(got[i].nick, T(want.nick));
    EXPECT_EQ(got[i].buyer_credit_good_num, static_cast<uint32_t>(want.buyerCredit.goodNum));
    EXPECT_EQ(got[i].buyer_credit_level, static_cast<uint32_t>(want.buyerCredit.level));
    EXPECT_EQ(got[i].buyer_credit_score, static_cast<uint32_t>(want.buyerCredit.score));
    EXPECT_EQ(got[i].buyer_credit_total_num, static_cast<uint32_t>(want.buyerCredit.totalNum));
    EXPECT_EQ(got[i].seller_credit_good_num, static_cast<uint32_t>(want.sellerCredit.goodNum));
    EXPECT_EQ(got[i].seller_credit_level, static_cast<uint32_t>(want.sellerCredit.level));
    EXPECT_EQ(got[i].seller_credit_score, static_cast<uint32_t>(want.sellerCredit.score));
    EXPECT_EQ(got[i].seller_credit_total_num, static_cast<uint32_t>(want.sellerCredit.totalNum));
    EXPECT_EQ(got[i].created, T(want.created));
    EXPECT_EQ(got[i].last_visit, T(want.lastVisit));
    EXPECT_EQ(got[i].location_city, T(want.city));
    EXPECT_EQ(got[i].location_state, T(want.state));
  }
}

// ---- Listing and the shop window ---------------------------------------------------------------

TEST_F(GatewayOperations, ListingDelistingAndTheShopWindowChangeTheShopsItem) {
  const marketsim::Item seeded = SeededItem(30);  // in stock, sold by SKU
  // Preconditions for the steps below: listing needs an item in stock, and the SKU check needs
  // SKUs.
  ASSERT_EQ(seeded.approveStatus, "instock");
  ASSERT_FALSE(seeded.skus.empty());
  const tstring id = T(seeded.numIid);
  // Reads the item afresh from the shop after each change; a default Item comes back if its id is
  // gone.
  const auto now = [&] {
    return Seeded([&](const ShopData& data) {
      for (const marketsim::Item& item : data.items)
        if (item.numIid == seeded.numIid) return item;
      return marketsim::Item();
    });
  };
  // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions that
  // return void.
  const auto remain = [&] {
    int32_t count = -1;
    EXPECT_EQ(Hex(service.GetRemainShowcase(&count, nullptr)), Hex(rc::kOk));
    return count;
  };
  const int32_t freePlaces = remain();
  // The service's count must agree with the shop's own before anything changes.
  EXPECT_EQ(freePlaces, Seeded([](const ShopData& data) { return static_cast<int32_t>(data.RemainShowcase()); }));

  ASSERT_EQ(Hex(service.ListItem(id.c_str(), 3, nullptr)), Hex(rc::kOk)) << U(ThreadLastErrorText());
  marketsim::Item item = now();
  EXPECT_EQ(item.approveStatus, "onsale");
  // The list time is the gateway's fixed clock.
  EXPECT_EQ(item.listTime, kMarketNowText);
  // Seven days after kMarketNowText.
  EXPECT_EQ(item.delistTime, "2012-03-03 12:30:30");
  EXPECT_EQ(item.num, seeded.num);  // an item sold by SKU keeps the sum of its SKUs

  ASSERT_EQ(Hex(service.RecommendItem(id.c_str(), nullptr)), Hex(rc::kOk)) << U(ThreadLastErrorText());
  EXPECT_TRUE(now().hasShowcase);
  // Putting the item in the window takes one free place.
  EXPECT_EQ(remain(), freePlaces - 1);

  ASSERT_EQ(Hex(service.UnrecommendItem(id.c_str(), nullptr)), Hex(rc::kOk)) << U(ThreadLastErrorText());
  EXPECT_FALSE(now().hasShowcase);
  // Taking it out gives the place back.
  EXPECT_EQ(remain(), freePlaces);

  // Back in the window before delisting, so the delist has to take it out.
  ASSERT_EQ(service.RecommendItem(id.c_str(), nullptr), rc::kOk);
  ASSERT_EQ(Hex(service.DelistItem(id.c_str(), nullptr)), Hex(rc::kOk)) << U(ThreadLastErrorText());
  item = now();
  EXPECT_EQ(item.approveStatus, "instock");
  EXPECT_EQ(item.delistTime, kMarketNowText);
  EXPECT_FALSE(item.hasShowcase);  // off sale, an item leaves the window
  // Delisting gives the window place back as well.
  EXPECT_EQ(remain(), freePlaces);
}

// What the marketplace refuses comes back as a service error with its code and reasons.
TEST_F(GatewayOperations, RefusedListingAndWindowRequestsCarryTheMarketplacesReason) {
  // The test relies on the seeded item at index 35 being in stock and the one at index 20 being on
  // sale.
  const tstring instock = T(SeededItem(35).numIid);
  const tstring onsale = T(SeededItem(20).numIid);
  struct Case {
    const char* label;
    std::function<ResultCode()> run;
    const char* text;
  };
  const Case cases[] = {
      {"window for an item off sale", [&] { return service.RecommendItem(instock.c_str(), nullptr); },
       "15:Remote service error; item-not-onsale:宝贝不在出售中，不能推荐"},
      {"delisting an unknown item", [&] { return service.DelistItem(u"15299999999", nullptr); },
       "15:Remote service error; item-not-exist:宝贝不存在"},
      {"listing no pieces", [&] { return service.ListItem(onsale.c_str(), 0, nullptr); },
       "41:Invalid arguments:num; :"},
      {"out of the window, unknown item", [&] { return service.UnrecommendItem(u"15299999999", nullptr); },
       "15:Remote service error; item-not-exist:宝贝不存在"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Cleared so that a text left by an earlier case cannot pass for this one's.
    SetThreadLastErrorText(u"");
    EXPECT_EQ(Hex(c.run()), Hex(rc::kServiceError));
    // The thread's last code agrees with the returned one.
    EXPECT_EQ(Hex(ThreadLastCode()), Hex(rc::kServiceError));
    EXPECT_EQ(U(ThreadLastErrorText()), c.text);
  }

  // A full window: the places left are taken, then one more is refused.
  const std::vector<marketsim::Item> candidates =
      SellerItems([](const marketsim::Item& i) { return i.approveStatus == "onsale" && !i.hasShowcase; });
  int32_t left = -1;
  ASSERT_EQ(service.GetRemainShowcase(&left, nullptr), rc::kOk);
  // There must be more candidates than free places, so one is left over for the refused request.
  ASSERT_LT(static_cast<size_t>(left), candidates.size());
  // Fills each free place with a different candidate.
  for (int32_t i = 0; i < left; ++i)
    ASSERT_EQ(service.RecommendItem(T(candidates[static_cast<size_t>(i)].numIid).c_str(), nullptr), rc::kOk);
  ASSERT_EQ(service.GetRemainShowcase(&left, nullptr), rc::kOk);
  EXPECT_EQ(left, 0);
  // The last candidate's index is at least left, so it was not among those just placed.
  EXPECT_EQ(Hex(service.RecommendItem(T(candidates.back().numIid).c_str(), nullptr)), Hex(rc::kServiceError));
  EXPECT_EQ(U(ThreadLastErrorText()), "15:Remote service error; showcase-full:橱窗位已用完");
}

// ---- Time and places --------------------------------------------------------------------------

TEST_F(GatewayOperations, TheMarketplaceClockSetsTheOffset) {
  int64_t seconds = 0;
  // The call is bracketed by two readings of the local clock; the offset is market time minus
  // local time, so it lies between kMarketNow - after and kMarketNow - before, e.g. before 1000
  // and after 1001 allow kMarketNow - 1001 up to kMarketNow - 1000.
  const int64_t before = std::time(nullptr);
  ASSERT_EQ(Hex(service.GetServerTime(&seconds, nullptr)), Hex(rc::kOk));
  const int64_t after = std::time(nullptr);
  // The gateway's fixed clock comes back unchanged.
  EXPECT_EQ(seconds, kMarketNow);
  EXPECT_LE(service.ClockOffset(), kMarketNow - before);
  EXPECT_GE(service.ClockOffset(), kMarketNow - after);
}

TEST_F(GatewayOperations, TheAreaTableWhole) {
  const std::vector<marketsim::Area> expected = Seeded([](const ShopData& data) { return data.areas; });
  Handed<std::list<TOPArea>> areas(service, u"list_TOPArea");
  ASSERT_EQ(Hex(service.GetAreas(areas.out(), nullptr)), Hex(rc::kOk));
  ASSERT_NE(areas.get(), nullptr);
  const auto got = AsVector(*areas);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(got[i].id, T(expected[i].id));
    // The area type is a number in the shop and text in the record.
    EXPECT_EQ(got[i].type, T(std::to_string(expected[i].type)));
    EXPECT_EQ(got[i].name, T(expected[i].name));
    EXPECT_EQ(got[i].parent_id, T(expected[i].parentId));
    EXPECT_EQ(got[i].zip, T(expected[i].zip));
  }
}

// Only the seller's own addresses; the phone is not part of the record.
TEST_F(GatewayOperations, TheSellersDeliveryAddresses) {
  const std::vector<marketsim::ShippingAddress> expected = Seeded([](const ShopData& data) {
    std::vector<marketsim::ShippingAddress> addresses;
    for (const marketsim::ShippingAddress& address : data.addresses)
      if (address.nick == marketsim::Shop::kSellerNick) addresses.push_back(address);
    return addresses;
  });
  // At least one address is needed, or the comparison below would check nothing.
  ASSERT_FALSE(expected.empty());
  Handed<std::list<TOPShippingAddress>> addresses(service, u"list_TOPShippingAddress");
  ASSERT_EQ(Hex(service.GetShippingAddresses(addresses.out(), nullptr)), Hex(rc::kOk)) << U(ThreadLastErrorText());
  ASSERT_NE(addresses.get(), nullptr);
  const auto got = AsVector(*addresses);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(expected[i].addressId);
    EXPECT_EQ(got[i].address_id, T(expected[i].addressId));
    EXPECT_EQ(got[i].receiver_name, T(expected[i].receiverName));
    EXPECT_EQ(got[i].mobile, T(expected[i].mobile));
    EXPECT_EQ(got[i].location_city, T(expected[i].city));
    EXPECT_EQ(got[i].location_district, T(expected[i].district));
    EXPECT_EQ(got[i].location_zip, T(expected[i].zip));
    EXPECT_EQ(got[i].location_address, T(expected[i].address));
    // The default flag comes back as the text "true" or "false".
    EXPECT_EQ(got[i].is_default, Flag(expected[i].isDefault));
    EXPECT_TRUE(got[i].reserved4.empty());
    EXPECT_TRUE(got[i].reserved5.empty());
  }
}

// ---- Trades and logistics -----------------------------------------------------------------------

using TradeMember = std::pair<const char*, tstring TOPTrades::*>;

// The trade fields both list readers and the full reader fill.
const std::vector<TradeMember>& ListedTradeFields() {
  // Built once, on first use, and shared by every test that compares trades.
  static const std::vector<TradeMember> kFields = {
      {"seller_nick", &TOPTrades::seller_nick},
      {"buyer_nick", &TOPTrades::buyer_nick},
      {"title", &TOPTrades::title},
      {"type", &TOPTrades::type},
      {"created", &TOPTrades::created},
      {"tid", &TOPTrades::tid},
      {"shipping_type", &TOPTrades::shipping_type},
      {"payment", &TOPTrades::payment},
      {"discount_fee", &TOPTrades::discount_fee},
      {"adjust_fee", &TOPTrades::adjust_fee},
      {"status", &TOPTrades::status},
      {"seller_rate", &TOPTrades::seller_rate},
      {"buyer_rate", &TOPTrades::buyer_rate},
      {"pay_time", &TOPTrades::pay_time},
      {"end_time", &TOPTrades::end_time},
      {"modified", &TOPTrades::modified},
      {"buyer_obtain_point_fee", &TOPTrades::buyer_obtain_point_fee},
      {"point_fee", &TOPTrades::point_fee},
      {"real_point_fee", &TOPTrades::real_point_fee},
      {"total_fee", &TOPTrades::total_fee},
      {"post_fee", &TOPTrades::post_fee},
      {"receiver_name", &TOPTrades::receiver_name},
      {"receiver_state", &TOPTrades::receiver_state},
      {"receiver_city", &TOPTrades::receiver_city},
      {"receiver_district", &TOPTrades::receiver_district},
      {"receiver_address", &TOPTrades::receiver_address},
      {"receiver_zip", &TOPTrades::receiver_zip},
      {"receiver_mobile", &TOPTrades::receiver_mobile},
      {"consign_time", &TOPTrades::consign_time},
      {"received_payment", &TOPTrades::received_payment},
      {"cod_fee", &TOPTrades::cod_fee},
      {"cod_status", &TOPTrades::cod_status},
  };
  return kFields;
}

// The fields only the full reader fills.
const std::vector<TradeMember>& FullOnlyTradeFields() {
  static const std::vector<TradeMember> kFields = {
      {"alipay_no", &TOPTrades::alipay_no},
      {"trade_memo", &TOPTrades::trade_memo},
      {"buyer_alipay_no", &TOPTrades::buyer_alipay_no},
      {"receiver_phone", &TOPTrades::receiver_phone},
      {"buyer_email", &TOPTrades::buyer_email},
      {"seller_alipay_no", &TOPTrades::seller_alipay_no},
      {"seller_mobile", &TOPTrades::seller_mobile},
      {"seller_phone", &TOPTrades::seller_phone},
      {"seller_name", &TOPTrades::seller_name},
      {"seller_email", &TOPTrades::seller_email},
      {"available_confirm_fee", &TOPTrades::available_confirm_fee},
      {"has_post_fee", &TOPTrades::has_post_fee},
      {"timeout_action_time", &TOPTrades::timeout_action_time},
      {"is_3D", &TOPTrades::is_3D},
  };
  return kFields;
}

// With full true the full reader's extra fields must match too; with false they must be empty, as
// the list readers leave them.
void ExpectSameTrade(const TOPTrades& got, const marketsim::Trade& want, bool full) {
  SCOPED_TRACE("trade " + want.fields.Get("tid"));
  // Every listed field must equal the shop's text under the same name.
  for (const auto& [name, field] : ListedTradeFields()) EXPECT_EQ(got.*field, T(want.fields.Get(name))) << name;
  for (const auto& [name, field] : FullOnlyTradeFields()) {
    EXPECT_EQ(got.*field, full ? T(want.fields.Get(name)) : tstring()) << name;
  }
  using OrderField = std::pair<const char*, tstring TOPTrades::order::*>;
  // The order members share their names with the fields of the shop's order record.
  static const OrderField kOrderFields[] = {
      {"num_iid", &TOPTrades::order::num_iid},
      {"num", &TOPTrades::order::num},
      {"title", &TOPTrades::order::title},
      {"price", &TOPTrades::order::price},
      {"pic_path", &TOPTrades::order::pic_path},
      {"refund_status", &TOPTrades::order::refund_status},
      {"oid", &TOPTrades::order::oid},
      {"total_fee", &TOPTrades::order::total_fee},
      {"payment", &TOPTrades::order::payment},
      {"discount_fee", &TOPTrades::order::discount_fee},
      {"adjust_fee", &TOPTrades::order::adjust_fee},
      {"status", &TOPTrades::order::status},
      {"buyer_rate", &TOPTrades::order::buyer_rate},
      {"seller_rate", &TOPTrades::order::seller_rate},
      {"seller_type", &TOPTrades::order::seller_type},
  };
  const auto orders = AsVector(got.orders);
  // Orders are compared in the shop's order.
  ASSERT_EQ(orders.size(), want.orders.size());
  for (size_t i = 0; i < orders.size(); ++i) {
    for (const auto& [name, field] : kOrderFields)
      EXPECT_EQ(orders[i].*field, T(want.orders[i].Get(name))) << "order " << i << " " << name;
  }
}

// The fields named in each trade list request.
constexpr char16_t kTradeFieldsText[] =
    u"seller_nick,buyer_nick,title,type,created,tid,status,payment,total_fee,post_fee,orders";

// The seller's sales and purchases, each whole with its orders, with the filters sent.
TEST_F(GatewayOperations, TradesSoldAndBoughtWithTheirOrders) {
  struct Case {
    const char* label;
    bool sold;
    const char* status;
    const char* otherNick;  // the buyer of a sale, the seller of a purchase
    const char* startCreated;
  };
  const Case cases[] = {
      {"every sale", true, "", "", ""},
      {"finished sales", true, "TRADE_FINISHED", "", ""},
      {"sales to one buyer", true, "", "买家小王", ""},
      {"sales since March 14th", true, "", "", "2012-03-14 00:00:00"},
      {"every purchase", false, "", "", ""},
      {"purchases waiting for the goods", false, "WAIT_SELLER_SEND_GOODS", "优品数码旗舰店", ""},
      {"purchases from nobody known", false, "", "没有这个卖家", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string own(marketsim::Shop::kSellerNick);
    const std::vector<marketsim::Trade> expected = Seeded([&](const ShopData& data) {
      std::vector<marketsim::Trade> trades;
      for (const marketsim::Trade& trade : data.trades) {
        const auto& f = trade.fields;
        // Sales are matched on the seller side, purchases on the buyer side.
        if (f.Get(c.sold ? "seller_nick" : "buyer_nick") != own) continue;
        // An empty filter text means the filter is not applied.
        if (*c.status && f.Get("status") != c.status) continue;
        if (*c.otherNick && f.Get(c.sold ? "buyer_nick" : "seller_nick") != c.otherNick) continue;
        // A string comparison is enough here because the fixed time text sorts in time order.
        if (*c.startCreated && f.Get("created") < c.startCreated) continue;
        trades.push_back(trade);
      }
      return trades;
    });
    int32_t total = -1;
    Handed<std::list<TOPTrades>> trades(service, u"list_TOPTrades");
    ResultCode code;
    if (c.sold) {
      tag_TradesSoldQuery query;
      query.fields = kTradeFieldsText;
      query.status = T(c.status);
      query.buyer_nick = T(c.otherNick);
      query.start_created = T(c.startCreated);
      code = service.GetTradesSold(&query, &total, trades.out(), nullptr);
    } else {
      tag_TradesBoughtQuery query;
      query.fields = kTradeFieldsText;
      query.status = T(c.status);
      query.seller_nick = T(c.otherNick);
      query.start_created = T(c.startCreated);
      code = service.GetTradesBought(&query, &total, trades.out(), nullptr);
    }
    ASSERT_EQ(Hex(code), Hex(rc::kOk)) << U(ThreadLastErrorText());
    EXPECT_EQ(total, static_cast<int32_t>(expected.size()));
    ASSERT_NE(trades.get(), nullptr);
    const auto got = AsVector(*trades);
    ASSERT_EQ(got.size(), expected.size());
    // false: list reads leave the full-only fields empty.
    for (size_t i = 0; i < got.size(); ++i) ExpectSameTrade(got[i], expected[i], false);
  }
}

// A sale with two orders, a purchase, and a trade of strangers the marketplace does not show.
TEST_F(GatewayOperations, AFullTradeForEitherSide) {
  // Returns a default Trade when the tid is not seeded; its empty orders then fail the assertion
  // below.
  const auto tradeOf = [&](const std::string& tid) {
    return Seeded([&](const ShopData& data) {
      for (const marketsim::Trade& trade : data.trades)
        if (trade.fields.Get("tid") == tid) return trade;
      return marketsim::Trade();
    });
  };
  for (const char* tid : {"196850001002", "196850001005"}) {
    const marketsim::Trade seeded = tradeOf(tid);
    ASSERT_FALSE(seeded.orders.empty()) << tid;
    Handed<TOPTrades> trade(service, u"TOPTrades");
    ASSERT_EQ(Hex(service.GetTradeFullInfo(T(tid).c_str(), trade.out(), nullptr)), Hex(rc::kOk))
        << U(ThreadLastErrorText());
    ASSERT_NE(trade.get(), nullptr);
    ExpectSameTrade(*trade, seeded, true);
    EXPECT_TRUE(trade->reserved7.empty());  // the shop id is not read
  }

  Handed<TOPTrades> trade(service, u"TOPTrades");
  // A tid the marketplace does not show to this seller.
  EXPECT_EQ(Hex(service.GetTradeFullInfo(u"196850009999", trade.out(), nullptr)), Hex(rc::kServiceError));
  EXPECT_EQ(trade.get(), nullptr);
  EXPECT_EQ(U(ThreadLastErrorText()), "15:Remote service error; trade-not-exist:交易不存在");
}

TEST_F(GatewayOperations, LogisticsOrdersByTradeAndByFilter) {
  using ShippingField = std::pair<const char*, tstring Shipping::*>;
  static const ShippingField kFields[] = {
      {"tid", &Shipping::tid},
      {"seller_nick", &Shipping::seller_nick},
      {"buyer_nick", &Shipping::buyer_nick},
      {"delivery_start", &Shipping::delivery_start},
      {"delivery_end", &Shipping::delivery_end},
      {"out_sid", &Shipping::out_sid},
      {"item_title", &Shipping::item_title},
      {"receiver_name", &Shipping::receiver_name},
      {"status", &Shipping::status},
      {"type", &Shipping::type},
      {"freight_payer", &Shipping::freight_payer},
      {"seller_confirm", &Shipping::seller_confirm},
      {"company_name", &Shipping::company_name},
      {"created", &Shipping::created},
      {"modified", &Shipping::modified},
  };
  struct Case {
    const char* label;
    const char* tid;
    const char* status;
    const char* buyerNick;
  };
  const Case cases[] = {
      {"every one", "", "", ""},
      {"one trade", "196850001004", "", ""},
      {"signed for", "", "SIGNED", ""},
      {"one buyer", "", "", "买家小王"},
      {"a trade not sent yet", "196850001001", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<marketsim::TextFields> expected = Seeded([&](const ShopData& data) {
      std::vector<marketsim::TextFields> found;
      for (const marketsim::TextFields& shipping : data.shippings) {
        // Only the seller's own shippings count.
        if (shipping.Get("seller_nick") != marketsim::Shop::kSellerNick) continue;
        if (*c.tid && shipping.Get("tid") != c.tid) continue;
        if (*c.status && shipping.Get("status") != c.status) continue;
        if (*c.buyerNick && shipping.Get("buyer_nick") != c.buyerNick) continue;
        found.push_back(shipping);
      }
      return found;
    });
    tag_LogisticsQuery query;
    query.fields = u"tid,seller_nick,buyer_nick,delivery_start,delivery_end,out_sid,item_title,receiver_name,"
                   u"status,type,freight_payer,seller_confirm,company_name,created,modified";
    query.tid = T(c.tid);
    query.status = T(c.status);
    query.buyer_nick = T(c.buyerNick);
    int32_t total = -1;
    Handed<std::list<Shipping>> orders(service, u"list_Shipping");
    ASSERT_EQ(Hex(service.GetLogisticsOrders(&query, &total, orders.out(), nullptr)), Hex(rc::kOk))
        << U(ThreadLastErrorText());
    EXPECT_EQ(total, static_cast<int32_t>(expected.size()));
    // None of these cases requires a non-empty expectation; the list must be handed out even when
    // no shipping matches.
    ASSERT_NE(orders.get(), nullptr);
    const auto got = AsVector(*orders);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
      for (const auto& [name, field] : kFields) EXPECT_EQ(got[i].*field, T(expected[i].Get(name))) << name;
  }
}

// ---- Postage ------------------------------------------------------------------------------------

void ExpectSamePostage(const TOPPostage& got, const marketsim::Postage& want) {
  SCOPED_TRACE(want.name);
  EXPECT_EQ(got.postage_id, T(want.postageId));
  EXPECT_EQ(got.name, T(want.name));
  EXPECT_EQ(got.memo, T(want.memo));
  EXPECT_EQ(got.post_price, T(want.postPrice));
  EXPECT_EQ(got.post_increase, T(want.postIncrease));
  EXPECT_EQ(got.express_price, T(want.expressPrice));
  EXPECT_EQ(got.express_increase, T(want.expressIncrease));
  EXPECT_EQ(got.ems_price, T(want.emsPrice));
  EXPECT_EQ(got.ems_increase, T(want.emsIncrease));
  // Modes are compared in order.
  const auto modes = AsVector(got.postage_modes);
  ASSERT_EQ(modes.size(), want.modes.size());
  for (size_t i = 0; i < modes.size(); ++i) {
    EXPECT_EQ(modes[i].id, T(want.modes[i].id));
    EXPECT_EQ(modes[i].type, T(want.modes[i].type));
    EXPECT_EQ(modes[i].dests, T(want.modes[i].dests));
    EXPECT_EQ(modes[i].price, T(want.modes[i].price));
    EXPECT_EQ(modes[i].increase, T(want.modes[i].increase));
  }
}

// The memos hold "&", "<" and ">", which come back as the plain signs.
TEST_F(GatewayOperations, PostageTemplatesOneByOneAndAll) {
  const std::vector<marketsim::Postage> seeded = Seeded([](const ShopData& data) {
    std::vector<marketsim::Postage> postages;
    for (const marketsim::Postage& postage : data.postages)
      if (postage.nick == marketsim::Shop::kSellerNick) postages.push_back(postage);
    return postages;
  });
  // The seeded data gives the seller exactly two templates.
  ASSERT_EQ(seeded.size(), 2u);
  for (const marketsim::Postage& want : seeded) {
    Handed<TOPPostage> postage(service, u"TOPPostage");
    // Each template by its own id together with the seller's nick.
    ASSERT_EQ(Hex(service.GetPostage(T(want.postageId).c_str(), T(marketsim::Shop::kSellerNick).c_str(), postage.out(),
                                     nullptr)),
              Hex(rc::kOk))
        << U(ThreadLastErrorText());
    ASSERT_NE(postage.get(), nullptr);
    ExpectSamePostage(*postage, want);
  }

  Handed<std::list<TOPPostage>> postages(service, u"list_TOPPostage");
  ASSERT_EQ(Hex(service.GetPostages(postages.out(), nullptr)), Hex(rc::kOk));
  ASSERT_NE(postages.get(), nullptr);
  const auto got = AsVector(*postages);
  ASSERT_EQ(got.size(), seeded.size());
  // The full list must follow the shop's order.
  for (size_t i = 0; i < got.size(); ++i) ExpectSamePostage(got[i], seeded[i]);

  // A template of another seller is unknown under this nick.
  Handed<TOPPostage> postage(service, u"TOPPostage");
  // The seller's first template, asked for under another member's nick.
  EXPECT_EQ(Hex(service.GetPostage(T(seeded[0].postageId).c_str(), u"买家小王", postage.out(), nullptr)),
            Hex(rc::kServiceError));
  EXPECT_EQ(postage.get(), nullptr);
  EXPECT_EQ(U(ThreadLastErrorText()), "15:Remote service error; postage-not-exist:运费模板不存在");
}

// ---- Picture space ------------------------------------------------------------------------------

TEST_F(GatewayOperations, PicturesOfTheSpaceWithTheirFilters) {
  struct Case {
    const char* label;
    const char* categoryId;
    const char* title;
    const char* startDate;
    std::function<bool(const marketsim::Picture&)> matches;
  };
  const Case cases[] = {
      {"every picture", "", "", "", [](const marketsim::Picture&) { return true; }},
      {"one category", "10002", "", "", [](const marketsim::Picture& p) { return p.categoryId == 10002; }},
      {"a title word", "", "主图", "",
       [](const marketsim::Picture& p) { return p.title.find("主图") != std::string::npos; }},
      {"created from March 5th", "", "", "2012-03-05 00:00:00",
       [](const marketsim::Picture& p) { return p.created >= "2012-03-05 00:00:00"; }},
  };
  struct Expected {
    marketsim::Picture picture;
    std::string path;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<Expected> expected = Seeded([&](const ShopData& data) {
      std::vector<Expected> found;
      for (const marketsim::Picture& picture : data.pictures)
        if (picture.nick == marketsim::Shop::kSellerNick && c.matches(picture))
          found.push_back({picture, data.SpacePictureUrl(picture.key)});
      return found;
    });
    ASSERT_FALSE(expected.empty());
    tag_PictureQuery query;
    // Empty texts leave that filter out of the request.
    query.picture_category_id = T(c.categoryId);
    query.title = T(c.title);
    query.start_date = T(c.startDate);
    int32_t total = -1;
    Handed<std::list<TaobaoPicture>> pictures(service, u"list_TaobaoPicture");
    ASSERT_EQ(Hex(service.GetPictures(&query, &total, pictures.out(), nullptr)), Hex(rc::kOk))
        << U(ThreadLastErrorText());
    EXPECT_EQ(total, static_cast<int32_t>(expected.size()));
    ASSERT_NE(pictures.get(), nullptr);
    const auto got = AsVector(*pictures);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      const marketsim::Picture& want = expected[i].picture;
      SCOPED_TRACE(want.title);
      EXPECT_EQ(got[i].picture_id, T(want.pictureId));
      EXPECT_EQ(got[i].picture_category_id, T(want.categoryId));
      EXPECT_EQ(got[i].picture_path, T(expected[i].path));
      EXPECT_EQ(got[i].title, T(want.title));
      EXPECT_EQ(got[i].sizes, static_cast<uint32_t>(want.sizes));
      EXPECT_EQ(got[i].pixel, T(want.pixel));
      EXPECT_EQ(got[i].status, T(want.status));
      EXPECT_EQ(got[i].created, T(want.created));
      EXPECT_EQ(got[i].modified, T(want.modified));
      // A picture marked deleted is reported as not in use, every other one as in use.
      EXPECT_EQ(got[i].in_use, want.deleted ? 0 : 1);
    }
  }
}

// Each category with the number of its pictures still in use.
TEST_F(GatewayOperations, PictureCategoriesWholeAndByOneId) {
  // An empty id asks for every category, "10002" for that one only.
  for (const char* id : {"", "10002"}) {
    SCOPED_TRACE(id);
    const std::vector<std::pair<marketsim::PictureCategory, uint32_t>> expected = Seeded([&](const ShopData& data) {
      std::vector<std::pair<marketsim::PictureCategory, uint32_t>> found;
      for (const marketsim::PictureCategory& category : data.pictureCategories) {
        // A non-empty id keeps only the category whose id text equals it.
        if (category.nick != marketsim::Shop::kSellerNick || (*id && std::to_string(category.id) != id)) continue;
        uint32_t inUse = 0;
        for (const marketsim::Picture& picture : data.pictures)
          inUse += picture.categoryId == category.id && !picture.deleted;
        found.emplace_back(category, inUse);
      }
      return found;
    });
    ASSERT_FALSE(expected.empty());
    Handed<std::list<TaobaoPictureCategory>> categories(service, u"list_TaobaoPictureCategory");
    ASSERT_EQ(Hex(service.GetPictureCategories(T(id).c_str(), categories.out(), nullptr)), Hex(rc::kOk));
    ASSERT_NE(categories.get(), nullptr);
    const auto got = AsVector(*categories);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      const auto& [want, inUse] = expected[i];
      EXPECT_EQ(got[i].picture_category_id, T(want.id));
      EXPECT_EQ(got[i].picture_category_name, T(want.name));
      EXPECT_EQ(got[i].position, static_cast<uint32_t>(want.position));
      EXPECT_EQ(got[i].type, T(want.type));
      // The count covers only pictures still in use.
      EXPECT_EQ(got[i].total, inUse);
      EXPECT_EQ(got[i].created, T(want.created));
      EXPECT_EQ(got[i].modified, T(want.modified));
    }
  }
}

// ---- Misbehaving gateway ------------------------------------------------------------------------

// One operation as the fault table runs it: its gateway method, and a run that tells whether the
// operation wrote any of its outputs.
struct FaultedOperation {
  // The gateway method name the fault is registered under.
  const char* method;
  // Sets wroteOutput when any output differs from what it held before the call.
  std::function<ResultCode(CTBService&, bool& wroteOutput)> run;
};

// Each injected answer against several operations: the code returned, the thread's last code and
// error text, and no output written. The fault is used up by that one request, so the next call
// of the same operation succeeds.
TEST_F(GatewayOperations, InjectedAnswersGiveTheirResultCodesAndNoOutputs) {
  // A body with no XML at all.
  const std::string nonXml = "503 Service Temporarily Unavailable";
  const std::string notAnAnswer = Wrap("html", "<body>busy</body>");
  // A well-formed answer, but one meant for a different method.
  const std::string otherRoot = Wrap("time_get_response", "<time>2012-02-25 12:30:30</time>");
  struct FaultCase {
    const char* label;
    marketsim::InjectedFault fault;
    ResultCode code;
    ResultCode lastCode;
    std::string text;  // the thread's last error text; not looked at when empty
  };
  // Error code 27 gives kSessionInvalid, while 270, although it begins with 27, is an ordinary
  // service error. For the answer of another method the returned code is kBadAnswer but the
  // thread's last code is expected as kOk and its text is left unchecked; in every other case both
  // codes agree.
  const FaultCase faults[] = {
      {"session expired", marketsim::InjectedFault::Error({27, "Invalid session", "", ""}), rc::kSessionInvalid,
       rc::kSessionInvalid, "27:Invalid session; :"},
      {"refused with a reason",
       marketsim::InjectedFault::Error({15, "Remote service error", "isp.remote-service-timeout", "服务超时"}),
       rc::kServiceError, rc::kServiceError, "15:Remote service error; isp.remote-service-timeout:服务超时"},
      {"a code that merely starts with 27", marketsim::InjectedFault::Error({270, "App call limited", "", ""}),
       rc::kServiceError, rc::kServiceError, "270:App call limited; :"},
      {"not XML", marketsim::InjectedFault::Raw(nonXml), rc::kBadAnswer, rc::kBadAnswer, nonXml},
      {"another method's answer", marketsim::InjectedFault::Raw(otherRoot), rc::kBadAnswer, rc::kOk, ""},
      {"a page in place of an answer", marketsim::InjectedFault::Raw(notAnAnswer), rc::kNotAResponse,
       rc::kNotAResponse, notAnAnswer},
  };
  const tstring seller = T(marketsim::Shop::kSellerNick);
  const FaultedOperation operations[] = {
      {"taobao.shop.get",
       [&](CTBService& s, bool& wrote) {
         // Each operation starts its outputs at a sentinel (nullptr, or -7 for counts), reports
         // wrote when any of them changed, and releases whatever was handed out before returning.
         TaobaoShop* shop = nullptr;
         const ResultCode code = s.GetShop(seller.c_str(), &shop, nullptr);
         wrote = shop != nullptr;
         if (shop) s.ReleaseObject(u"TaobaoShop", shop);
         return code;
       }},
      {"taobao.user.get",
       [](CTBService& s, bool& wrote) {
         TOPUserSelf* user = nullptr;
         const ResultCode code = s.GetUserSelf(&user, nullptr);
         wrote = user != nullptr;
         if (user) s.ReleaseObject(u"TOPUserSelf", user);
         return code;
       }},
      {"taobao.shop.remainshowcase.get",
       [](CTBService& s, bool& wrote) {
         int32_t count = -7;
         const ResultCode code = s.GetRemainShowcase(&count, nullptr);
         // Any write replaces -7.
         wrote = count != -7;
         return code;
       }},
      {"taobao.trades.sold.get",
       [](CTBService& s, bool& wrote) {
         tag_TradesSoldQuery query;
         query.fields = kTradeFieldsText;
         int32_t total = -7;
         std::list<TOPTrades>* trades = nullptr;
         const ResultCode code = s.GetTradesSold(&query, &total, &trades, nullptr);
         wrote = trades != nullptr || total != -7;
         if (trades) s.ReleaseObject(u"list_TOPTrades", trades);
         return code;
       }},
      {"taobao.picture.get",
       [](CTBService& s, bool& wrote) {
         tag_PictureQuery query;
         int32_t total = -7;
         std::list<TaobaoPicture>* pictures = nullptr;
         const ResultCode code = s.GetPictures(&query, &total, &pictures, nullptr);
         wrote = pictures != nullptr || total != -7;
         if (pictures) s.ReleaseObject(u"list_TaobaoPicture", pictures);
         return code;
       }},
      {"taobao.postage.get",
       [&](CTBService& s, bool& wrote) {
         TOPPostage* postage = nullptr;
         // The second, unfaulted run needs this id to name one of the seller's templates.
         const ResultCode code = s.GetPostage(u"5200002", seller.c_str(), &postage, nullptr);
         wrote = postage != nullptr;
         if (postage) s.ReleaseObject(u"TOPPostage", postage);
         return code;
       }},
      {"taobao.areas.get",
       [](CTBService& s, bool& wrote) {
         std::list<TOPArea>* areas = nullptr;
         const ResultCode code = s.GetAreas(&areas, nullptr);
         wrote = areas != nullptr;
         if (areas) s.ReleaseObject(u"list_TOPArea", areas);
         return code;
       }},
  };
  // Each of the seven operations against each of the six faults, 42 faulted calls, each followed
  // by a clean call.
  for (const FaultedOperation& operation : operations) {
    for (const FaultCase& f : faults) {
      SCOPED_TRACE(std::string(operation.method) + ", " + f.label);
      // Registers the fault for this method, to be used by the very next request.
      gateway->faults().Add(operation.method, f.fault);
      // Preset, so a last code the operation never wrote shows up as this value.
      SetThreadLastCode(kUntouchedGatewayCode);
      SetThreadLastErrorText(u"");
      // Starts true, so the check below needs the run to clear it.
      bool wrote = true;
      EXPECT_EQ(Hex(operation.run(service, wrote)), Hex(f.code));
      EXPECT_FALSE(wrote);
      EXPECT_EQ(Hex(ThreadLastCode()), Hex(f.lastCode));
      if (!f.text.empty()) {
        EXPECT_EQ(U(ThreadLastErrorText()), f.text);
      }

      // Starts false, so the clean run has to set it by writing an output.
      wrote = false;
      EXPECT_EQ(Hex(operation.run(service, wrote)), Hex(rc::kOk)) << U(ThreadLastErrorText());
      EXPECT_TRUE(wrote);
      // A successful call writes kOk as the thread's last code.
      EXPECT_EQ(Hex(ThreadLastCode()), Hex(rc::kOk));
    }
  }
}

}  // namespace
