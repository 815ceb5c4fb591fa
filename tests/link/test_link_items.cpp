// The link's item reading, listings and searches against the seeded shop: the full item copied,
// every failure of GetItem reported as 0x80000000 with the caller's item untouched, item ids
// beyond 32 bits, the requests' pages and filters as sent, and the listing operations.
#include <gtest/gtest.h>

#include <functional>

#include <map>
#include <string>
#include <vector>

#include "tests/link/link_fixture.h"
#include "velqor/foundation/dates.h"
#include "velqor/store/goods_fields.h"

namespace linktest {
namespace {

// The seeded shop: its first item (on sale) and its counts.
constexpr uint64_t kFirstItem = 15200000001;
// The first item's id as text, for the calls that take an id as text.
constexpr char kFirstItemText[] = "15200000001";
// With pages of 20, the 30 items on sale come as a page of 20 and a page of 10; the 10 in stock
// fit on one page.
constexpr int32_t kOnsaleCount = 30;
constexpr int32_t kInstockCount = 10;

// Decodes a form value: "%" and two hex digits become one byte, "+" a space, and a "%" with fewer
// than two characters after it is kept as it is. Bytes are copied as they are, so UTF-8 text
// compares with UTF-8 literals.
std::string PercentDecode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(text[i] == '+' ? ' ' : text[i]);
    }
  }
  return out;
}

// The parameters of the gateway requests of one method, in order of arrival.
class LinkItemsTest : public LinkTest {
 protected:
  // Splits each gateway request's body into key=value pairs on "&". A piece without "=" gets an
  // empty value, and a key seen twice keeps its last value. Only requests whose method parameter
  // equals method are returned, in the order RequestsTo gives.
  std::vector<std::map<std::string, std::string>> Sent(const std::string& method) const {
    std::vector<std::map<std::string, std::string>> found;
    for (const marketsim::RecordedRequest& request : RequestsTo("/router/rest")) {
      std::map<std::string, std::string> params;
      std::string_view body = request.body;
      while (!body.empty()) {
        // With no "&" left, find gives npos and min turns it into the rest of the body.
        const size_t end = std::min(body.find('&'), body.size());
        const std::string_view piece = body.substr(0, end);
        const size_t eq = piece.find('=');
        params[std::string(piece.substr(0, eq))] =
            eq == std::string_view::npos ? std::string() : PercentDecode(piece.substr(eq + 1));
        // Skips the piece and its "&"; at the last piece end equals the size, so the body empties
        // and the loop ends.
        body.remove_prefix(std::min(end + 1, body.size()));
      }
      if (params["method"] == method) found.push_back(std::move(params));
    }
    return found;
  }
};

TEST_F(LinkItemsTest, GetItemCopiesTheWholeItemWithItsLists) {
  LogInSeller();
  // The shop's own copy of the item is taken before the call, to compare the members against.
  const marketsim::Item expected = *ShopItem(kFirstItem);
  CTOPItem item;
  ASSERT_EQ(Hex(link.GetItem(nullptr, u"", T(kFirstItemText), item)), Hex(0));
  EXPECT_EQ(U8(item.num_iid), kFirstItemText);
  EXPECT_EQ(U8(item.title), expected.title);
  EXPECT_EQ(U8(item.nick), expected.nick);
  EXPECT_EQ(item.cid, expected.cid);
  EXPECT_EQ(U8(item.props), expected.props);
  EXPECT_EQ(U8(item.delist_time), expected.delistTime);
  // Only the start of the description is checked: the title in a paragraph.
  EXPECT_EQ(U8(item.desc).rfind("<p>" + expected.title + "</p>", 0), 0u) << U8(item.desc);
  ASSERT_EQ(item.skus.size(), expected.skus.size());
  EXPECT_EQ(U8(item.skus.front().sku_id), std::to_string(expected.skus.front().skuId));
  EXPECT_EQ(U8(item.skus.front().properties), expected.skus.front().properties);
  ASSERT_EQ(item.item_imgs.size(), expected.images.size());
  EXPECT_EQ(U8(item.item_imgs.back().url), expected.images.back().url);
  EXPECT_EQ(item.item_imgs.back().id, expected.images.back().id);
  ASSERT_EQ(item.prop_imgs.size(), expected.propImages.size());
  EXPECT_EQ(U8(item.prop_imgs.front().properties), expected.propImages.front().properties);

  const auto sent = Sent("taobao.item.get");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].at("num_iid"), kFirstItemText);
  // One request only, and its fields list must begin with these names.
  EXPECT_EQ(sent[0].at("fields").rfind("num_iid,title,nick,type,cid,", 0), 0u) << sent[0].at("fields");
}

TEST_F(LinkItemsTest, GetItemReportsTheServicesCodeAndLeavesTheItemAlone) {
  struct Case {
    const char* label;
    const char* numIid;
    std::optional<marketsim::InjectedFault> fault;
    ResultCode code;
  };
  // Each case: an injected answer for taobao.item.get or none, and the code expected back. The
  // unknown id needs none: the shop itself refuses it.
  const Case cases[] = {
      {"the service refuses", kFirstItemText,
       marketsim::InjectedFault::Error(marketsim::ServiceRefusal("isp.remote-service-error", "服务暂不可用")),
       rc::kServiceError},
      {"no such item", "15299999999", std::nullopt, rc::kServiceError},
      {"an answer without the item", kFirstItemText,
       marketsim::InjectedFault::Raw("<?xml version=\"1.0\" encoding=\"utf-8\"?><item_get_response></item_get_response>"),
       rc::kServiceError},
      // The downloads tell a refused session apart: the seller must log in again.
      {"the session is refused", kFirstItemText, marketsim::InjectedFault::Error({27, "Invalid session", "", ""}),
       rc::kSessionInvalid},
  };
  LogInSeller();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.fault) faults().Add("taobao.item.get", *c.fault);
    CTOPItem item;
    // The caller's item holds a title and a SKU, so any partial copy into it would show.
    item.title = u"the caller's";
    item.skus.push_back({u"1", u"1:2", u"1", u"1.00", u""});
    EXPECT_EQ(Hex(link.GetItem(nullptr, u"", T(c.numIid), item)), Hex(c.code));
    EXPECT_EQ(item.title, u"the caller's");
    EXPECT_EQ(item.skus.size(), 1u);
  }
}

TEST_F(LinkItemsTest, ListAndDelistTimesComeFromTheMarketplace) {
  LogInSeller();
  const marketsim::Item expected = *ShopItem(kFirstItem);
  const std::optional<CPlugTaobao::ListTimes> times = link.GetListTimes(static_cast<int64_t>(kFirstItem));
  ASSERT_TRUE(times.has_value());
  EXPECT_EQ(U8(times->listTime), expected.listTime);
  EXPECT_EQ(U8(times->delistTime), expected.delistTime);
  EXPECT_FALSE(expected.delistTime.empty());
  // An id the shop does not hold gives no times.
  EXPECT_FALSE(link.GetListTimes(15299999999).has_value());
  // Both reads ask only for the two times.
  EXPECT_EQ(Sent("taobao.item.get").back().at("fields"), "list_time,delist_time");

  auto goods = NewGoods();
  // The record is named by the first item's id; RefreshListTimes returns 1 and fills both texts
  // and the parsed delist time.
  ASSERT_TRUE(SetGoodsField(kFieldNumIid, T(kFirstItemText), *goods));
  ASSERT_EQ(link.RefreshListTimes(*goods), 1);
  EXPECT_EQ(U8(goods->list_time), expected.listTime);
  EXPECT_EQ(U8(goods->delist_time), expected.delistTime);
  EXPECT_EQ(goods->delistTime, ParseDateTime(T(expected.delistTime)));
  EXPECT_EQ(Sent("taobao.item.get").back().at("fields"), "list_time,delist_time");

  auto unknown = NewGoods();
  unknown->list_time = u"2012-01-01 00:00:00";
  // For this record nothing is found: 0 comes back and the list time stays as set.
  EXPECT_EQ(link.RefreshListTimes(*unknown), 0);
  EXPECT_EQ(unknown->list_time, u"2012-01-01 00:00:00");
}

TEST_F(LinkItemsTest, ShopListingsGivePagesOfReferencesWithIdsBeyondThirtyTwoBits) {
  LogInSeller();
  struct Case {
    int32_t stateIndex;
    int32_t page;
    const char* sentState;
    int32_t total;
    size_t count;
    int32_t onSale;
  };
  // State indexes 0, 1 and 2 are sent as onsale, instock and irregular.
  const Case cases[] = {
      {0, 1, "onsale", kOnsaleCount, 20, 1},
      {0, 2, "onsale", kOnsaleCount, kOnsaleCount - 20, 1},
      {1, 1, "instock", kInstockCount, kInstockCount, 0},
      // The marketplace answers the irregular listing also while it holds none.
      {2, 1, "irregular", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sentState + std::string(" page ") + std::to_string(c.page));
    int32_t total = -1;
    // The list starts with one entry that must stay: the size checked is count + 1, and the loop
    // starts past it.
    std::vector<tag_GoodsItem> list(1);  // references are appended
    ASSERT_EQ(link.DownloadItems(total, c.page, c.stateIndex, nullptr, list), 1);
    EXPECT_EQ(total, c.total);
    ASSERT_EQ(list.size(), c.count + 1);
    for (size_t i = 1; i < list.size(); ++i) {
      const tag_GoodsItem& reference = list[i];
      // Every seeded id is above 0xffffffff, so an id cut to 32 bits would fail here and in the
      // ShopItem lookup.
      EXPECT_GT(reference.numIid, int64_t{0xffffffff});
      EXPECT_EQ(U8(reference.numIidText), std::to_string(reference.numIid));
      EXPECT_EQ(reference.onSale, c.onSale);
      const auto item = ShopItem(static_cast<uint64_t>(reference.numIid));
      ASSERT_TRUE(item.has_value());
      EXPECT_EQ(item->approveStatus, c.sentState);
    }
    const auto sent = Sent("taobao.items.download").back();
    EXPECT_EQ(sent.at("approve_status"), c.sentState);
    EXPECT_EQ(sent.at("page_no"), std::to_string(c.page));
    EXPECT_EQ(sent.at("page_size"), "20");
  }

  // A listing the marketplace refuses: nothing of the caller's changes, and the refusal's code
  // comes back.
  faults().Add("taobao.items.download", marketsim::InjectedFault::Error({27, "Invalid session", "", ""}));
  int32_t total = -1;
  std::vector<tag_GoodsItem> list;
  ResultCode failure = 0;
  // The sixth argument receives the refusal's code; the call returns 0.
  EXPECT_EQ(link.DownloadItems(total, 1, 2, nullptr, list, &failure), 0);
  EXPECT_EQ(Sent("taobao.items.download").back().at("approve_status"), "irregular");
  EXPECT_EQ(Hex(failure), Hex(rc::kSessionInvalid));
  EXPECT_EQ(total, -1);
  EXPECT_TRUE(list.empty());
  // A state index the link does not know is not sent.
  const size_t calls = Sent("taobao.items.download").size();
  // State index 3 returns 0 and sends nothing, so the count of requests stays the same.
  EXPECT_EQ(link.DownloadItems(total, 1, 3, nullptr, list), 0);
  EXPECT_EQ(Sent("taobao.items.download").size(), calls);
}

TEST_F(LinkItemsTest, OnSaleItemsComeInDelistOrderWithTheirQuantities) {
  LogInSeller();
  int32_t total = 0;
  std::vector<tag_GoodsItem> list;
  ASSERT_EQ(link.GetItemsOnsale(total, 1, nullptr, list), 1);
  EXPECT_EQ(total, kOnsaleCount);
  ASSERT_EQ(list.size(), 20u);
  for (size_t i = 0; i < list.size(); ++i) {
    const auto item = ShopItem(static_cast<uint64_t>(list[i].numIid));
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(list[i].num, item->num);
    EXPECT_EQ(U8(list[i].title), item->title);
    EXPECT_EQ(U8(list[i].delistTime), item->delistTime);
    EXPECT_EQ(list[i].onSale, 1);
    if (i > 0) {
      // Delist times are compared as text, ascending as the order_by sent asks.
      EXPECT_LE(list[i - 1].delistTime, list[i].delistTime);
    }
  }
  const auto sent = Sent("taobao.items.onsale.get").back();
  EXPECT_EQ(sent.at("order_by"), "delist_time:asc");
  EXPECT_EQ(sent.at("fields"), "num_iid,title,delist_time,num");
  EXPECT_EQ(sent.at("page_size"), "20");
}

TEST_F(LinkItemsTest, SearchSendsOnlyTheFiltersGivenAndReadsPriceAndVolume) {
  int32_t total = 0;
  std::vector<tag_GoodsItem> list;
  // No LogInSeller here. Cid 0, an empty order and start volume 0 are left out of the request; the
  // nick and the query go.
  ASSERT_EQ(link.SearchItems(total, nullptr, T(kSeller), T("连衣裙"), 0, 1, u"", 0, list), 1);
  ASSERT_FALSE(list.empty());
  // The total equals the list's size: every match fits on one page.
  EXPECT_EQ(total, static_cast<int32_t>(list.size()));
  for (const tag_GoodsItem& reference : list) {
    const auto item = ShopItem(static_cast<uint64_t>(reference.numIid));
    ASSERT_TRUE(item.has_value());
    EXPECT_NE(item->title.find("连衣裙"), std::string::npos);
    EXPECT_EQ(U8(reference.price), item->price);
    EXPECT_EQ(reference.volume, item->volume);
    EXPECT_EQ(U8(reference.nick), kSeller);
  }
  auto sent = Sent("taobao.items.search").back();
  EXPECT_EQ(sent.at("nicks"), kSeller);
  EXPECT_EQ(sent.at("q"), "连衣裙");
  EXPECT_EQ(sent.at("fields"), "num_iid,nick,delist_time,title,price,post_fee,volume");
  EXPECT_EQ(sent.at("page_size"), "20");
  EXPECT_EQ(sent.count("order_by"), 0u);
  EXPECT_EQ(sent.count("start_volume"), 0u);

  list.clear();
  // No nick or query this time; cid 16, page 2, order and start volume 5 are all sent.
  ASSERT_EQ(link.SearchItems(total, nullptr, u"", u"", 16, 2, u"volume:desc", 5, list), 1);
  sent = Sent("taobao.items.search").back();
  EXPECT_EQ(sent.at("cid"), "16");
  EXPECT_EQ(sent.at("page_no"), "2");
  EXPECT_EQ(sent.at("order_by"), "volume:desc");
  EXPECT_EQ(sent.at("start_volume"), "5");
  EXPECT_EQ(sent.count("nicks"), 0u);
}

TEST_F(LinkItemsTest, ListingAndShopWindowOperationsReachTheItem) {
  LogInSeller();
  const int64_t id = static_cast<int64_t>(kFirstItem) + 10;  // on sale, not in the shop window
  // Each operation is checked on the shop's item right after it: shop window on, then off,
  // delisted, then listed again with quantity 3.
  EXPECT_EQ(Hex(link.RecommendItem(id, nullptr)), Hex(0));
  EXPECT_TRUE(ShopItem(kFirstItem + 10)->hasShowcase);
  EXPECT_EQ(Hex(link.UnrecommendItem(id, nullptr)), Hex(0));
  EXPECT_FALSE(ShopItem(kFirstItem + 10)->hasShowcase);
  EXPECT_EQ(Hex(link.DelistItem(id, nullptr)), Hex(0));
  EXPECT_EQ(ShopItem(kFirstItem + 10)->approveStatus, "instock");
  EXPECT_EQ(Hex(link.ListItem(id, 3, nullptr)), Hex(0));
  EXPECT_EQ(ShopItem(kFirstItem + 10)->approveStatus, "onsale");
  EXPECT_EQ(Sent("taobao.item.update.listing").back().at("num"), "3");
  // An item of no one: the service's refusal comes back as it is.
  EXPECT_EQ(Hex(link.DelistItem(15299999999, nullptr)), Hex(rc::kServiceError));
}

// The manager thread checks the session as soon as any item call's answer refused it, so each of
// them counts the refusal once.
TEST_F(LinkItemsTest, EachItemCallCountsARefusedSession) {
  struct Case {
    const char* method;
    std::function<void()> call;
  };
  // The id for the calls that take one; the record for RefreshListTimes is named by the first
  // item.
  const int64_t id = static_cast<int64_t>(kFirstItem) + 10;
  auto goods = NewGoods();
  ASSERT_TRUE(SetGoodsField(kFieldNumIid, T(kFirstItemText), *goods));
  // taobao.item.get appears twice, once through GetListTimes and once through RefreshListTimes.
  const Case cases[] = {
      {"taobao.item.get", [&] { EXPECT_FALSE(link.GetListTimes(id).has_value()); }},
      {"taobao.item.get", [&] { EXPECT_EQ(link.RefreshListTimes(*goods), 0); }},
      {"taobao.items.onsale.get",
       [&] {
         int32_t total = 0;
         std::vector<tag_GoodsItem> list;
         EXPECT_EQ(link.GetItemsOnsale(total, 1, nullptr, list), 0);
       }},
      {"taobao.item.update.listing", [&] { EXPECT_EQ(Hex(link.ListItem(id, 3, nullptr)), Hex(rc::kSessionInvalid)); }},
      {"taobao.item.update.delisting",
       [&] { EXPECT_EQ(Hex(link.DelistItem(id, nullptr)), Hex(rc::kSessionInvalid)); }},
      {"taobao.item.recommend.add",
       [&] { EXPECT_EQ(Hex(link.RecommendItem(id, nullptr)), Hex(rc::kSessionInvalid)); }},
      {"taobao.item.recommend.delete",
       [&] { EXPECT_EQ(Hex(link.UnrecommendItem(id, nullptr)), Hex(rc::kSessionInvalid)); }},
  };
  LogInSeller();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    // Each case injects a refused session on its own method; the counter must rise by exactly one
    // across the call.
    faults().Add(c.method, marketsim::InjectedFault::Error({27, "Invalid session", "", ""}));
    const uint64_t before = link.SessionRefusals();
    c.call();
    EXPECT_EQ(link.SessionRefusals(), before + 1);
  }
}

}  // namespace
}  // namespace linktest
