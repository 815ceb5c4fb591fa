// The reading operations of the service object against the simulator's gateway with its seeded
// shop: what comes back is compared with what the shop holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "pelmora/last_error.h"
#include "pelmora/service.h"
#include "pelmora/settings.h"
#include "platform/codepage.h"
#include "tests/test_text.h"
#include "tools/marketsim/gateway.h"
#include "tools/marketsim/server.h"

namespace {

using test_text::T;

// The request's form fields, as the gateway got them.
std::string FieldOf(const marketsim::RecordedRequest& request, const std::string& name) {
  // The field is matched only at the start of the body or right after '&', so "xpage_size=" is not
  // taken for "page_size". For "a=1&page_size=200" the match is at 4, from is 14, and find gives
  // npos. substr clamps the huge length, so "200" is returned. A missing field gives an empty
  // text, and values are returned without URL-decoding.
  const std::string marker = name + "=";
  size_t at = 0;
  while ((at = request.body.find(marker, at)) != std::string::npos) {
    if (at == 0 || request.body[at - 1] == '&') {
      const size_t from = at + marker.size();
      return request.body.substr(from, request.body.find('&', from) - from);
    }
    // A match inside another field's name is skipped by moving past the marker.
    at += marker.size();
  }
  return {};
}

// SetUp runs in a fixed order: the time zone, then the server, then the gateway with a fixed
// clock, and finally settings that point the service at the server as the seeded seller. The
// server must be started before HostAndPort is read, and the gateway must exist before its keys
// are copied.
class SeededShop : public ::testing::Test {
 protected:
  void SetUp() override {
    // Setting TZ and calling tzset makes the process's local-time conversions use the shop's zone.
    // The server-time check relies on this to get back exactly the clock's value.
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    // ASSERT in SetUp stops the test when the server cannot start, before any member uses it.
    ASSERT_TRUE(sim.Start());
    marketsim::GatewayOptions options;
    // A fixed clock makes the server time and any time-dependent answer the same on every run.
    options.clock = [] { return int64_t{1330144230}; };  // 2012-02-25 12:30:30 in the shop's zone
    gateway = std::make_unique<marketsim::Gateway>(sim, options);
    settings.gateway = T("http://" + sim.HostAndPort());
    settings.appKey = T(gateway->options().appKey);
    settings.appSecret = T(gateway->options().appSecret);
    service.SetSettings(&settings);
    service.SetSessionKey(T(marketsim::Shop::kSellerSessionKey));
    service.SetNick(T(marketsim::Shop::kSellerNick));
  }

  // The server is declared before the gateway built from it. Members are destroyed in reverse
  // order, so the gateway goes first.
  marketsim::Server sim;
  std::unique_ptr<marketsim::Gateway> gateway;
  PelmoraSettings settings;
  CTBService service;
};

// The expected set is every onsale item in the shop's data. Pages of 7 are read until a page comes
// back short, and each id must appear once. When the count is a multiple of 7, the last page is
// empty, which still ends the loop.
TEST_F(SeededShop, PagingThroughTheOnsaleItemsGivesEveryOnsaleItemOnce) {
  const std::set<std::string> expected = gateway->shop().With([](const marketsim::ShopData& data) {
    std::set<std::string> ids;
    for (const marketsim::Item& item : data.items)
      if (item.approveStatus == "onsale") ids.insert(std::to_string(item.numIid));
    return ids;
  });
  ASSERT_FALSE(expected.empty());

  std::set<std::string> seen;
  tag_ItemsOnsaleQuery query;
  query.fields = u"num_iid,title,price";
  query.page_size = 7;
  for (query.page_no = 1;; ++query.page_no) {
    // -1 and nullptr make an output that was never written fail the checks.
    int32_t total = -1;
    std::list<CTOPItem>* items = nullptr;
    ASSERT_EQ(service.GetItemsOnsale(&query, &total, &items, nullptr), rc::kOk) << "page " << query.page_no;
    EXPECT_EQ(total, static_cast<int32_t>(expected.size()));
    ASSERT_NE(items, nullptr);
    const size_t got = items->size();
    for (const CTOPItem& item : *items) {
      // insert's second member is false for an id already seen on an earlier page.
      EXPECT_TRUE(seen.insert(platform::Utf16ToUtf8(item.num_iid)).second) << "twice: " << platform::Utf16ToUtf8(item.num_iid);
      EXPECT_FALSE(item.title.empty());
      EXPECT_FALSE(item.price.empty());
    }
    // Each page's list is released through the service under its type name before the loop may
    // break.
    service.ReleaseObject(u"list_CTOPItem", items);
    if (got < 7) break;
    // The limit of 20 pages stops the test if paging never gives a short page.
    ASSERT_LT(query.page_no, 20) << "paging does not end";
  }
  EXPECT_EQ(seen, expected);
}

// Picks the first item with SKUs and more than one picture, and falls back to the shop's first
// item otherwise.
marketsim::Item SeededItemWithSkusAndPictures(marketsim::Gateway& gateway) {
  return gateway.shop().With([](const marketsim::ShopData& data) {
    for (const marketsim::Item& item : data.items)
      if (!item.skus.empty() && item.images.size() > 1) return item;
    return data.items.front();
  });
}

TEST_F(SeededShop, AFullItemMatchesTheShopsRecord) {
  const marketsim::Item seeded = SeededItemWithSkusAndPictures(*gateway);
  tag_ItemGetQuery query;
  query.fields = u"num_iid,title,nick,cid,price,num,location,approve_status,sku,desc";
  query.num_iid = T(std::to_string(seeded.numIid));
  CTOPItem* item = nullptr;
  // On failure the thread's last error text is shown next to the code.
  ASSERT_EQ(service.GetItem(&query, &item, nullptr), rc::kOk) << platform::Utf16ToUtf8(ThreadLastErrorText());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->num_iid, query.num_iid);
  EXPECT_EQ(item->title, T(seeded.title));
  EXPECT_EQ(item->nick, T(seeded.nick));
  EXPECT_EQ(item->cid, seeded.cid);
  EXPECT_EQ(item->price, T(seeded.price));
  EXPECT_EQ(item->num, static_cast<uint32_t>(seeded.num));
  EXPECT_EQ(item->location_state, T(seeded.state));
  EXPECT_EQ(item->location_city, T(seeded.city));
  EXPECT_EQ(item->approve_status, T(seeded.approveStatus));
  // The description's HTML entities are decoded; the seeded ones are all "&amp;".
  std::string desc = seeded.desc;
  // Each "&amp;" is replaced by "&", and at then moves past the new '&'. So "&amp;amp;" becomes
  // "&amp;", matching a single decoding step.
  for (size_t at = 0; (at = desc.find("&amp;", at)) != std::string::npos; ++at) desc.replace(at, 5, "&");
  EXPECT_EQ(item->desc, T(desc));
  ASSERT_EQ(item->skus.size(), seeded.skus.size());
  EXPECT_EQ(item->skus.front().properties, T(seeded.skus.front().properties));
  EXPECT_EQ(item->skus.front().sku_id, T(std::to_string(seeded.skus.front().skuId)));
  service.ReleaseObject(u"CTOPItem", item);
}

// The seeded item's pictures come through the item reader with their ids whole.
TEST_F(SeededShop, ItemPicturesComeWithTheirIds) {
  const marketsim::Item seeded = SeededItemWithSkusAndPictures(*gateway);
  tag_ItemGetQuery query;
  query.fields = u"num_iid,item_img";
  query.num_iid = T(std::to_string(seeded.numIid));
  CTOPItem* item = nullptr;
  const ResultCode code = service.GetItem(&query, &item, nullptr);
  ASSERT_EQ(code, rc::kOk);
  ASSERT_EQ(item->item_imgs.size(), seeded.images.size());
  // Comparing the last picture's id checks that the ids of pictures past the first are read in
  // full.
  EXPECT_EQ(item->item_imgs.back().id, seeded.images.back().id);
  service.ReleaseObject(u"CTOPItem", item);
}

TEST_F(SeededShop, ShopUserAndServerTimeComeFromTheShop) {
  const marketsim::ShopInfo info = gateway->shop().With([](const marketsim::ShopData& data) { return data.shop; });
  // The shop's own count of free shop-window places is what GetRemainShowcase must report.
  const int64_t remain = gateway->shop().With([](const marketsim::ShopData& data) { return data.RemainShowcase(); });

  TaobaoShop* shop = nullptr;
  // The temporary from T lives until the end of the full expression, so c_str stays valid for the
  // call.
  ASSERT_EQ(service.GetShop(T(marketsim::Shop::kSellerNick).c_str(), &shop, nullptr), rc::kOk);
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->sid, T(std::to_string(info.sid)));
  EXPECT_EQ(shop->title, T(info.title));
  EXPECT_EQ(shop->item_score, static_cast<uint32_t>(info.itemScore));
  service.ReleaseObject(u"TaobaoShop", shop);

  int32_t count = -1;
  ASSERT_EQ(service.GetRemainShowcase(&count, nullptr), rc::kOk);
  EXPECT_EQ(count, remain);

  TOPUserSelf* user = nullptr;
  ASSERT_EQ(service.GetUserSelf(&user, nullptr), rc::kOk);
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->nick, T(marketsim::Shop::kSellerNick));
  service.ReleaseObject(u"TOPUserSelf", user);

  int64_t seconds = 0;
  ASSERT_EQ(service.GetServerTime(&seconds, nullptr), rc::kOk);
  // The gateway's fixed clock value comes back unchanged through the shop's zone.
  EXPECT_EQ(seconds, 1330144230);
}

TEST_F(SeededShop, DelistingAndTheShopWindowChangeWhatTheReadsSee) {
  // An onsale item outside the shop window is needed, so recommending it takes one free place.
  const std::string numIid = gateway->shop().With([](const marketsim::ShopData& data) {
    for (const marketsim::Item& item : data.items)
      if (item.approveStatus == "onsale" && !item.hasShowcase) return std::to_string(item.numIid);
    return std::string();
  });
  ASSERT_FALSE(numIid.empty());
  int32_t before = -1;
  ASSERT_EQ(service.GetRemainShowcase(&before, nullptr), rc::kOk);
  // At least one free place is needed for the recommendation to succeed.
  ASSERT_GT(before, 0);
  ASSERT_EQ(service.RecommendItem(T(numIid).c_str(), nullptr), rc::kOk);
  int32_t after = -1;
  ASSERT_EQ(service.GetRemainShowcase(&after, nullptr), rc::kOk);
  EXPECT_EQ(after, before - 1);
  // The item leaves the window again before it is delisted.
  ASSERT_EQ(service.UnrecommendItem(T(numIid).c_str(), nullptr), rc::kOk);

  ASSERT_EQ(service.DelistItem(T(numIid).c_str(), nullptr), rc::kOk);
  tag_ItemsInventoryQuery query;
  query.fields = u"num_iid,approve_status";
  query.page_size = 100;
  int32_t total = 0;
  std::list<CTOPItem>* items = nullptr;
  // Only the first page of up to 100 inventory items is searched for the delisted item.
  ASSERT_EQ(service.GetItemsInventory(&query, &total, &items, nullptr), rc::kOk);
  ASSERT_NE(items, nullptr);
  bool found = false;
  for (const CTOPItem& item : *items) found = found || item.num_iid == T(numIid);
  EXPECT_TRUE(found);
  service.ReleaseObject(u"list_CTOPItem", items);
}

TEST_F(SeededShop, CatalogueReadsFollowTheShopsTables) {
  const size_t roots = gateway->shop().With([](const marketsim::ShopData& data) {
    size_t n = 0;
    for (const marketsim::ItemCat& cat : data.itemCats) n += cat.parentCid == 0;
    return n;
  });
  tag_ItemCatsQuery cats;
  cats.fields = u"cid,parent_cid,name,is_parent";
  cats.parent_cid = u"0";
  // total starts at 9, so the later check for 0 shows that the call wrote it.
  int32_t total = 9;
  std::list<CTOPItemCat>* list = nullptr;
  ASSERT_EQ(service.GetItemCats(&cats, &total, &list, nullptr), rc::kOk);
  EXPECT_EQ(total, 0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->size(), roots);
  for (const CTOPItemCat& cat : *list) {
    EXPECT_EQ(cat.parent_cid, 0u);
    EXPECT_EQ(cat.is_parent, 1);
  }
  service.ReleaseObject(u"list_CTOPItemCat", list);

  const auto [cid, propCount, valueCount] = gateway->shop().With([](const marketsim::ShopData& data) {
    // The first entry of propsByCid gives a leaf category id with its properties. Their value
    // counts are summed for the comparison.
    const auto& [leaf, props] = *data.propsByCid.begin();
    size_t values = 0;
    for (const marketsim::ItemProp& p : props) values += p.values.size();
    return std::tuple<uint64_t, size_t, size_t>(leaf, props.size(), values);
  });
  tag_ItemPropsQuery props;
  props.fields = u"pid,name,must,multi,prop_values,is_sale_prop,is_color_prop";
  // The category id is narrowed to the query's 32-bit field.
  props.cid = static_cast<int32_t>(cid);
  std::list<CTOPItemProp>* propList = nullptr;
  ASSERT_EQ(service.GetItemProps(&props, &total, &propList, nullptr), rc::kOk);
  ASSERT_NE(propList, nullptr);
  EXPECT_EQ(propList->size(), propCount);
  size_t values = 0;
  for (const CTOPItemProp& p : *propList) values += p.prop_values.size();
  EXPECT_EQ(values, valueCount);
  service.ReleaseObject(u"list_CTOPItemProp", propList);

  // Each of the seller's postage templates with as many modes as the shop keeps for it.
  const std::vector<size_t> modes = gateway->shop().With([](const marketsim::ShopData& data) {
    std::vector<size_t> counts;
    for (const marketsim::Postage& postage : data.postages)
      if (postage.nick == marketsim::Shop::kSellerNick) counts.push_back(postage.modes.size());
    return counts;
  });
  std::list<TOPPostage>* postages = nullptr;
  ASSERT_EQ(service.GetPostages(&postages, nullptr), rc::kOk);
  ASSERT_NE(postages, nullptr);
  std::vector<size_t> read;
  for (const TOPPostage& postage : *postages) read.push_back(postage.postage_modes.size());
  // Comparing vectors checks the order as well: the templates come back in the shop's order.
  EXPECT_EQ(read, modes);
  service.ReleaseObject(u"list_TOPPostage", postages);
}

// Both calls ask for 1000 per page. The bodies recorded by the server show that 200 was sent for
// the item search and 100 for pictures.
TEST_F(SeededShop, PageSizesAreClampedBeforeSending) {
  tag_ItemsQuery query;
  query.fields = u"num_iid,title";
  query.q = T("连衣裙");
  query.page_size = 1000;
  int32_t total = 0;
  std::list<CTOPItemReference>* items = nullptr;
  ASSERT_EQ(service.GetItems(&query, &total, &items, nullptr), rc::kOk);
  service.ReleaseObject(u"list_CTOPItemReference", items);

  tag_PictureQuery pictures;
  pictures.page_size = 1000;
  std::list<TaobaoPicture>* list = nullptr;
  ASSERT_EQ(service.GetPictures(&pictures, &total, &list, nullptr), rc::kOk);
  ASSERT_NE(list, nullptr);
  EXPECT_GT(total, 0);
  EXPECT_LE(list->size(), 100u);
  service.ReleaseObject(u"list_TaobaoPicture", list);

  const auto requests = sim.Requests();
  // Exactly two requests means neither call sent more than one, so the fields below belong to
  // these two calls.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(FieldOf(requests[0], "page_size"), "200");
  EXPECT_EQ(FieldOf(requests[1], "page_size"), "100");
}

// After the seller's session expires, the call returns kSessionInvalid, leaves the list null, and
// records the same code as the thread's last code.
TEST_F(SeededShop, AnExpiredSessionIsReportedAsSuch) {
  gateway->shop().ExpireSession(marketsim::Shop::kSellerSessionKey);
  std::list<TaobaoPicture>* pictures = nullptr;
  tag_PictureQuery query;
  int32_t total = 0;
  EXPECT_EQ(service.GetPictures(&query, &total, &pictures, nullptr), rc::kSessionInvalid);
  EXPECT_EQ(pictures, nullptr);
  EXPECT_EQ(ThreadLastCode(), rc::kSessionInvalid);
}

}  // namespace
