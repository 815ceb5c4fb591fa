// The seeded shop as the gateway serves and changes it: paging, field selection, listing and
// the shop window, adding and changing items, SKUs and pictures.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/marketsim/gateway_test_support.h"

namespace gatewaytest {
namespace {

// Item ids go into requests as decimal text.
std::string Id(uint64_t id) { return std::to_string(id); }

// total_results counts every matching item, not only those on the returned page, so it stays the
// same from page to page.
std::string Total(const XmlNode& answer) { return answer.At("total_results"); }

// An answer with no items element, such as a page past the end, gives an empty list rather than a
// null dereference.
std::vector<std::string> ItemIds(const XmlNode& answer) {
  std::vector<std::string> ids;
  if (const XmlNode* items = answer.Child("items")) {
    for (const XmlNode* item : items->Children("item")) ids.push_back(item->At("num_iid"));
  }
  return ids;
}

class ShopTest : public GatewayTest {
 protected:
  // The caller's filters and paging come first, and the fixed field list is appended after them.
  XmlNode Onsale(Params extra = {}) {
    extra.emplace_back("fields", "num_iid,approve_status,has_showcase");
    return SellerCall("taobao.items.onsale.get", std::move(extra));
  }
  XmlNode Inventory() { return SellerCall("taobao.items.inventory.get", {{"fields", "num_iid"}}); }
  XmlNode Item(uint64_t id, const std::string& fields) {
    return SellerCall("taobao.item.get", {{"fields", fields}, {"num_iid", Id(id)}});
  }
  // The number of free shop-window places. Tests read it before and after each change that should
  // take or free a place.
  std::string RemainShowcase() { return SellerCall("taobao.shop.remainshowcase.get", {}).At("shop/remain_count"); }
};

TEST_F(ShopTest, PagesThroughTheSellersItemsWithTheirTotal) {
  // A set, so an item answered on two pages would count once. A final size of 30 shows the pages
  // cover every item with no overlap.
  std::set<std::string> seen;
  // 30 items at 7 per page: four full pages hold 28, page 5 holds the remaining 2, and page 6 lies
  // past the end and holds none.
  const size_t expectedSizes[] = {7, 7, 7, 7, 2, 0};
  for (size_t page = 1; page <= std::size(expectedSizes); ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    const XmlNode answer = Onsale({{"page_no", std::to_string(page)}, {"page_size", "7"}});
    EXPECT_EQ(Total(answer), "30");
    const auto ids = ItemIds(answer);
    EXPECT_EQ(ids.size(), expectedSizes[page - 1]);
    seen.insert(ids.begin(), ids.end());
  }
  EXPECT_EQ(seen.size(), 30u);
  EXPECT_EQ(Total(Inventory()), "10");
  // A page size of 500 still fits all 30 items on one page.
  EXPECT_EQ(ItemIds(Onsale({{"page_size", "500"}})).size(), 30u);
  EXPECT_EQ(ItemIds(Onsale({{"has_showcase", "true"}})).size(), 5u);
  // Page numbers start at 1, so page 0 is refused with an error code instead of a list of items.
  EXPECT_EQ(Onsale({{"page_no", "0"}}).At("code"), "41");

  // No fields are sent, yet the test expects each off-sale item to carry exactly num_iid and
  // modified, in that order.
  const XmlNode download = SellerCall("taobao.items.download", {{"approve_status", "instock"}, {"page_size", "4"}});
  EXPECT_EQ(Total(download), "10");
  ASSERT_EQ(ItemIds(download).size(), 4u);
  EXPECT_EQ(download.Child("items")->children[0].ChildNames(), (std::vector<std::string>{"num_iid", "modified"}));
}

TEST_F(ShopTest, FiltersByKeywordAndCategory) {
  const XmlNode dresses = Onsale({{"q", "连衣裙"}});
  EXPECT_EQ(Total(dresses), "5");
  // A top category takes in the categories below it.
  const XmlNode men = Onsale({{"cid", "30"}});
  const XmlNode menTshirts = Onsale({{"cid", "50000436"}});
  EXPECT_EQ(Total(men), "12");
  EXPECT_EQ(Total(menTshirts), "4");
  // Sent without a session. Besides the first 2 of the 12 matches, the answer lists the 3
  // categories those matches fall into.
  const XmlNode search = Call("taobao.items.search", {{"fields", "num_iid,title"}, {"cid", "30"}, {"page_size", "2"}});
  EXPECT_EQ(Total(search), "12");
  EXPECT_EQ(search.Child("item_search")->Child("items")->Children("item").size(), 2u);
  EXPECT_EQ(search.Child("item_search")->Child("item_categories")->Children("item_category").size(), 3u);
}

TEST_F(ShopTest, AnswersOnlyTheFieldsAsked) {
  struct Case {
    std::string fields;
    std::vector<std::string> elements;
  };
  // Together the cases show four rules. Element order is fixed by the gateway, not by the request
  // (the first two cases). List fields answer under plural container names. A field with nothing
  // to show ("videos") gives no element. A dotted subfield ("location.city") answers as its parent
  // element.
  const Case cases[] = {
      {"num_iid,title", {"num_iid", "title"}},
      {"title,num_iid", {"num_iid", "title"}},
      {"item_img,prop_img,sku,videos", {"item_imgs", "prop_imgs", "skus"}},
      {"location.city,price", {"location", "price"}},
      {"delist_time", {"delist_time"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    const XmlNode answer = Item(kFirstItem, c.fields);
    ASSERT_TRUE(answer.Child("item"));
    EXPECT_EQ(answer.Child("item")->ChildNames(), c.elements);
  }
  const XmlNode full = Item(kFirstItem, "item_img,prop_img,sku");
  const XmlNode* images = full.Child("item")->Child("item_imgs");
  ASSERT_EQ(images->Children("item_img").size(), 3u);
  // The main picture has id 0 and position 0.
  EXPECT_EQ(images->children[0].At("id"), "0");  // the main picture
  EXPECT_EQ(images->children[0].At("position"), "0");
  // Picture addresses point back at the simulator, so fetching the path of one gives the stored
  // picture bytes.
  EXPECT_EQ(Fetch(PathOf(images->children[1].At("url"))), marketsim::PlaceholderJpeg());
  const auto skus = full.Child("item")->Child("skus")->Children("sku");
  ASSERT_EQ(skus.size(), 4u);
  // SKU properties come back without a trailing semicolon, and prices come back with two decimals.
  EXPECT_EQ(skus[0]->At("properties"), "1627207:28320;20509:28314");
  EXPECT_EQ(skus[0]->At("price"), "129.00");
}

TEST_F(ShopTest, DelistingAndListingMoveAnItemBetweenTheLists) {
  ASSERT_EQ(RemainShowcase(), "5");
  // Delisting the first item moves it from the 30 on sale to the off-sale list (10 to 11). It also
  // frees the item's window place (5 to 6).
  const XmlNode delisted = SellerCall("taobao.item.update.delisting", {{"num_iid", Id(kFirstItem)}});
  EXPECT_EQ(delisted.At("item/num_iid"), Id(kFirstItem));
  EXPECT_EQ(Total(Onsale()), "29");
  EXPECT_EQ(Total(Inventory()), "11");
  // Off sale, the item has left the shop window.
  EXPECT_EQ(RemainShowcase(), "6");
  XmlNode item = Item(kFirstItem, "approve_status,has_showcase,delist_time,num");
  EXPECT_EQ(item.At("item/approve_status"), "instock");
  EXPECT_EQ(item.At("item/has_showcase"), "false");
  EXPECT_EQ(item.At("item/delist_time"), kFixedNowText);

  ASSERT_EQ(SellerCall("taobao.item.update.listing", {{"num_iid", Id(kInStockItem)}, {"num", "3"}}).name,
            "item_update_listing_response");
  item = Item(kInStockItem, "approve_status,list_time,delist_time");
  EXPECT_EQ(item.At("item/approve_status"), "onsale");
  EXPECT_EQ(item.At("item/list_time"), kFixedNowText);
  // Listing sets list_time to the fixed now and delist_time seven days later. The counts go back
  // to 30 and 10.
  EXPECT_EQ(item.At("item/delist_time"), "2012-03-03 12:30:30");  // seven days on sale
  EXPECT_EQ(Total(Onsale()), "30");
  EXPECT_EQ(Total(Inventory()), "10");

  EXPECT_EQ(SellerCall("taobao.item.update.listing", {{"num_iid", Id(kFirstItem)}}).At("msg"),
            "Missing required arguments:num");
  // Another member's session cannot touch the seller's items.
  const XmlNode foreign = Call("taobao.item.update.delisting", {{"num_iid", Id(kPlainOnsaleItem)}},
                               gateway->shop().IssueSession("买家小王"));
  // The other member gets item-not-exist, as though the item weren't there, and the read that
  // follows shows it is still on sale.
  EXPECT_EQ(foreign.At("sub_code"), "item-not-exist");
  EXPECT_EQ(Item(kPlainOnsaleItem, "approve_status").At("item/approve_status"), "onsale");
}

TEST_F(ShopTest, TheShopWindowHasAFixedNumberOfPlaces) {
  // Six on-sale items outside the window: five to fill the free places, and one to find the window
  // full.
  const std::vector<std::string> candidates = ItemIds(Onsale({{"has_showcase", "false"}, {"page_size", "6"}}));
  ASSERT_EQ(candidates.size(), 6u);
  // Five places are free at the start, so five additions leave none.
  for (size_t i = 0; i < 5; ++i) {
    const XmlNode answer = SellerCall("taobao.item.recommend.add", {{"num_iid", candidates[i]}});
    EXPECT_EQ(answer.At("item/has_showcase"), "true") << candidates[i];
  }
  EXPECT_EQ(RemainShowcase(), "0");
  EXPECT_EQ(SellerCall("taobao.item.recommend.add", {{"num_iid", candidates[5]}}).At("sub_code"), "showcase-full");
  // Removing one item frees a place. The in-stock item is then refused with item-not-onsale, so
  // the place is still free for the sixth candidate.
  EXPECT_EQ(SellerCall("taobao.item.recommend.delete", {{"num_iid", candidates[0]}}).At("item/has_showcase"), "false");
  EXPECT_EQ(RemainShowcase(), "1");
  EXPECT_EQ(SellerCall("taobao.item.recommend.add", {{"num_iid", Id(kInStockItem)}}).At("sub_code"), "item-not-onsale");
  EXPECT_EQ(SellerCall("taobao.item.recommend.add", {{"num_iid", candidates[5]}}).At("item/has_showcase"), "true");
  // The shop looked up by the seller's nick reports the same remaining count.
  EXPECT_EQ(SellerCall("taobao.shop.get", {{"nick", "测试卖家"}}).At("shop/remain_count"), "0");
}

// A valid new item. cid comes first so a test can change it by index. The three SKU lists are
// parallel comma-separated lists with trailing commas, one entry for each property set in
// sku_properties. The empty first outer id leaves the first SKU without one.
Params NewItem() {
  return {{"cid", "50000671"},
          {"num", "1"},
          {"price", "79.9"},
          {"type", "fixed"},
          {"stuff_status", "new"},
          {"title", "新款 条纹T恤 & 短裙"},
          {"desc", "<p>舒适 <b>透气</b></p>"},
          {"location.state", "浙江"},
          {"location.city", "杭州"},
          {"approve_status", "onsale"},
          {"sku_properties", "1627207:28320;20509:28314;,1627207:28341;20509:28315;,"},
          {"sku_quantities", "3,4,"},
          {"sku_prices", "79.90,89.90,"},
          {"sku_outer_ids", ",B-2,"}};
}

TEST_F(ShopTest, AddingAnItemCreatesItWithItsSkus) {
  const XmlNode added = SellerCall("taobao.item.add", NewItem());
  ASSERT_EQ(added.name, "item_add_response");
  const std::string id = added.At("item/num_iid");
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(added.At("item/created"), kFixedNowText);
  const XmlNode item = Item(std::stoull(id), "title,desc,num,price,approve_status,sku,nick");
  EXPECT_EQ(item.At("item/title"), "新款 条纹T恤 & 短裙");
  EXPECT_EQ(item.At("item/desc"), "<p>舒适 <b>透气</b></p>");
  EXPECT_EQ(item.At("item/nick"), "测试卖家");
  // 1 was sent as num, but an item with SKUs takes the sum of sku_quantities: 3 + 4 = 7.
  EXPECT_EQ(item.At("item/num"), "7");  // the SKUs' quantities
  const auto skus = item.Child("item")->Child("skus")->Children("sku");
  ASSERT_EQ(skus.size(), 2u);
  EXPECT_EQ(skus[0]->At("properties"), "1627207:28320;20509:28314");
  EXPECT_EQ(skus[0]->At("outer_id"), "");
  EXPECT_EQ(skus[1]->At("outer_id"), "B-2");
  EXPECT_EQ(skus[1]->At("price"), "89.90");
  EXPECT_EQ(Total(Onsale()), "31");

  struct Refusal {
    const char* name;
    const char* value;  // null: left out
    const char* msg;
  };
  // Each case starts from NewItem, drops the named parameter, and adds it back with the bad value
  // unless the value is null. "3," gives one quantity for two property sets.
  const Refusal refusals[] = {
      {"title", nullptr, "Missing required arguments:title"},
      {"type", "barter", "Invalid arguments:type"},
      {"price", "1,5", "Invalid arguments:price"},
      {"sku_quantities", "3,", "Invalid arguments:sku_quantities"},
      {"stuff_status", "used", "Invalid arguments:stuff_status"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    Params params = NewItem();
    // Every pair with that name is removed, so the bad value never sits beside the good one.
    std::erase_if(params, [&](const auto& p) { return p.first == r.name; });
    if (r.value) params.emplace_back(r.name, r.value);
    EXPECT_EQ(SellerCall("taobao.item.add", params).At("msg"), r.msg);
  }
  Params parentCategory = NewItem();
  // Index 0 is cid. Category 16 has child categories, as the catalogue test shows, and an item
  // can't be placed in such a parent.
  parentCategory[0].second = "16";
  EXPECT_EQ(SellerCall("taobao.item.add", parentCategory).At("sub_code"), "category-invalid");
  // Still 31: none of the refused additions created an item.
  EXPECT_EQ(Total(Onsale()), "31");
}

TEST_F(ShopTest, UpdatingAnItemChangesOnlyWhatIsSent) {
  const XmlNode before = Item(kPlainOnsaleItem, "title,price,props,num,has_showcase,pic_url");
  // A client's local picture path is no picture address: the main picture stays.
  const XmlNode updated = SellerCall("taobao.item.update", {{"num_iid", Id(kPlainOnsaleItem)},
                                                            {"title", "改价 特惠款"},
                                                            {"price", "66.00"},
                                                            {"has_showcase", "true"},
                                                            {"pic_url", "D:\\goods\\main.jpg"}});
  EXPECT_EQ(updated.At("item/modified"), kFixedNowText);
  const XmlNode after = Item(kPlainOnsaleItem, "title,price,props,num,has_showcase,pic_url");
  EXPECT_EQ(after.At("item/pic_url"), before.At("item/pic_url"));
  EXPECT_EQ(after.At("item/title"), "改价 特惠款");
  EXPECT_EQ(after.At("item/price"), "66.00");
  // props and num weren't sent, so they keep their values from before.
  EXPECT_EQ(after.At("item/props"), before.At("item/props"));
  EXPECT_EQ(after.At("item/num"), before.At("item/num"));
  EXPECT_EQ(after.At("item/has_showcase"), "true");
  // has_showcase sent as true puts the item in the window, which takes one of the 5 free places.
  EXPECT_EQ(RemainShowcase(), "4");
  // A refused value leaves the item as it was.
  EXPECT_EQ(
      SellerCall("taobao.item.update", {{"num_iid", Id(kPlainOnsaleItem)}, {"title", "不会保存"}, {"valid_thru", "9"}})
          .At("msg"),
      "Invalid arguments:valid_thru");
  // The title was sent together with the bad valid_thru. The earlier title remains, so no field of
  // a refused update is written.
  EXPECT_EQ(Item(kPlainOnsaleItem, "title").At("item/title"), "改价 特惠款");
}

TEST_F(ShopTest, SkusAreNamedByTheirPropertiesAndMakeTheQuantity) {
  const std::string item = Id(kFirstItem);
  // Reads the item's num again on each call, so each check sees the effect of the SKU call before
  // it.
  const auto quantity = [&] { return std::stoll(Item(kFirstItem, "num").At("item/num")); };
  const int64_t before = quantity();

  ASSERT_EQ(SellerCall("taobao.item.sku.add", {{"num_iid", item},
                                               {"properties", "1627207:28338;20509:28316;"},
                                               {"quantity", "10"},
                                               {"price", "139.00"},
                                               {"outer_id", "NEW-1"}})
                .name,
            "item_sku_add_response");
  EXPECT_EQ(quantity(), before + 10);
  // The same properties without the trailing semicolon name the same SKU, so this second addition
  // is refused.
  EXPECT_EQ(
      SellerCall("taobao.item.sku.add",
                 {{"num_iid", item}, {"properties", "1627207:28338;20509:28316"}, {"quantity", "1"}, {"price", "1.00"}})
          .At("sub_code"),
      "sku-exist");

  const XmlNode updated = SellerCall(
      "taobao.item.sku.update", {{"num_iid", item}, {"properties", "1627207:28338;20509:28316"}, {"quantity", "2"}});
  ASSERT_EQ(updated.name, "item_sku_update_response");
  // Changing the new SKU's quantity from 10 to 2 moves the item's num to before + 2.
  EXPECT_EQ(quantity(), before + 2);

  ASSERT_EQ(
      SellerCall("taobao.item.sku.delete", {{"num_iid", item}, {"properties", "1627207:28338;20509:28316;"}}).name,
      "item_sku_delete_response");
  // Deleting the SKU, named again with a trailing semicolon, takes its quantity back off the item.
  EXPECT_EQ(quantity(), before);
  EXPECT_EQ(SellerCall("taobao.item.sku.delete", {{"num_iid", item}, {"properties", "1627207:28338;20509:28316"}})
                .At("sub_code"),
            "sku-not-exist");

  const XmlNode skus = Call("taobao.item.skus.get", {{"fields", "sku_id,properties"}, {"num_iids", item}});
  // Asked without a session, the item has its 4 seeded SKUs again.
  EXPECT_EQ(skus.Child("skus")->Children("sku").size(), 4u);
}

TEST_F(ShopTest, UploadedAndJointPicturesBecomeTheItemsPictures) {
  const std::string item = Id(kPlainOnsaleItem);
  const std::string bytes = "\xFF\xD8 item picture";
  const XmlNode added = ParseXml(PostMultipart(
      "taobao.item.img.upload", {{"num_iid", item}, {"position", "3"}, {"is_major", "false"}}, SellerSession(), bytes));
  ASSERT_EQ(added.name, "item_img_upload_response");
  // Position 3 with is_major false adds a new picture.
  EXPECT_EQ(added.At("item_img/position"), "3");
  EXPECT_EQ(Fetch(PathOf(added.At("item_img/url"))), bytes);

  const XmlNode major = ParseXml(
      PostMultipart("taobao.item.img.upload", {{"num_iid", item}, {"id", "0"}, {"position", "0"}, {"is_major", "true"}},
                    SellerSession(), "\xFF\xD8 main"));
  // id 0 with is_major true replaces the main picture in place: the id stays 0, and the item's
  // pic_url now names the upload.
  EXPECT_EQ(major.At("item_img/id"), "0");
  EXPECT_EQ(Item(kPlainOnsaleItem, "pic_url").At("item/pic_url"), major.At("item_img/url"));

  const XmlNode prop =
      ParseXml(PostMultipart("taobao.item.propimg.upload", {{"num_iid", item}, {"properties", "1627207:28335"}},
                             SellerSession(), "\xFF\xD8 green"));
  ASSERT_EQ(prop.name, "item_propimg_upload_response");
  EXPECT_EQ(Fetch(PathOf(prop.At("prop_img/url"))), "\xFF\xD8 green");

  // A picture of the picture space, named by its path after "/imgextra/".
  const XmlNode space = SellerCall("taobao.picture.get", {{"picture_category_id", "10001"}, {"page_size", "1"}});
  const std::string spaceUrl = space.At("pictures/picture/picture_path");
  // 10 is the length of "/imgextra/", so spacePath is everything after it.
  const std::string spacePath = spaceUrl.substr(spaceUrl.find("/imgextra/") + 10);
  const XmlNode joint =
      SellerCall("taobao.item.joint.img", {{"num_iid", item}, {"pic_path", spacePath}, {"position", "4"}});
  // Joining a picture-space picture gives the item a picture that fetches as the placeholder.
  EXPECT_EQ(Fetch(PathOf(joint.At("item_img/url"))), marketsim::PlaceholderJpeg());
  EXPECT_EQ(SellerCall("taobao.item.joint.img", {{"num_iid", item}, {"pic_path", "i9/nowhere.jpg"}}).At("sub_code"),
            "picture-not-exist");

  const XmlNode pictures = Item(kPlainOnsaleItem, "item_img,prop_img");
  std::set<std::string> positions;
  for (const XmlNode* image : pictures.Child("item")->Child("item_imgs")->Children("item_img")) {
    positions.insert(image->At("position"));
  }
  // Positions 0 and 1 belong to the item's seeded pictures, with 0 replaced above. Position 3 is
  // the upload and 4 the joined picture. A set is used so the order doesn't matter.
  EXPECT_EQ(positions, (std::set<std::string>{"0", "1", "3", "4"}));
  const auto propImages = pictures.Child("item")->Child("prop_imgs")->Children("prop_img");
  ASSERT_EQ(propImages.size(), 3u);
  // The new property picture comes last, after the item's two seeded ones.
  EXPECT_EQ(propImages[2]->At("properties"), "1627207:28335");

  ASSERT_EQ(SellerCall("taobao.item.img.delete", {{"num_iid", item}, {"id", added.At("item_img/id")}}).name,
            "item_img_delete_response");
  // Deleting the upload by its id leaves 3 pictures.
  EXPECT_EQ(Item(kPlainOnsaleItem, "item_img").Child("item")->Child("item_imgs")->Children("item_img").size(), 3u);
}

TEST_F(ShopTest, TheCatalogueHasTheKindsOfPropertyAnEditorNeeds) {
  const XmlNode cats = Call("taobao.itemcats.get", {{"parent_cid", "16"}});
  ASSERT_EQ(cats.Child("item_cats")->Children("item_cat").size(), 4u);
  // At reads the first item_cat. All four children are leaves.
  EXPECT_EQ(cats.At("item_cats/item_cat/parent_cid"), "16");
  EXPECT_EQ(cats.At("item_cats/item_cat/is_parent"), "false");

  const XmlNode props = Call("taobao.itemprops.get", {{"cid", "50010850"}});
  std::map<std::string, const XmlNode*> byName;
  // Keyed by name so the checks don't depend on answer order. A later property with the same name
  // would replace an earlier one.
  for (const XmlNode* prop : props.Child("item_props")->Children("item_prop")) byName[prop->At("name")] = prop;
  ASSERT_TRUE(byName.count("品牌") && byName.count("系列") && byName.count("颜色分类") && byName.count("风格"));
  EXPECT_EQ(byName["品牌"]->At("is_key_prop"), "true");
  EXPECT_EQ(byName["品牌"]->At("must"), "true");
  EXPECT_EQ(byName["颜色分类"]->At("is_sale_prop"), "true");
  EXPECT_EQ(byName["颜色分类"]->At("is_color_prop"), "true");
  EXPECT_EQ(byName["风格"]->At("multi"), "true");
  // One property hangs under another: its parent_pid is the other's pid, and parent_vid names one
  // value of that parent.
  EXPECT_EQ(byName["系列"]->At("parent_pid"), byName["品牌"]->At("pid"));
  EXPECT_EQ(byName["系列"]->At("parent_vid"), "3275069");
  EXPECT_EQ(byName["颜色分类"]->Child("prop_values")->Children("prop_value").size(), 5u);

  const XmlNode sale = Call("taobao.itemprops.get", {{"cid", "50010850"}, {"is_sale_prop", "true"}});
  // With the is_sale_prop filter, only 2 of the category's properties are answered.
  EXPECT_EQ(sale.Child("item_props")->Children("item_prop").size(), 2u);
  const XmlNode values = Call("taobao.itempropvalues.get",
                              {{"fields", "pid,vid,name"}, {"cid", "50010850"}, {"pvs", "1627207:28320;20509:28314"}});
  const auto named = values.Child("prop_values")->Children("prop_value");
  // Each property:value pair in pvs comes back as one named value, in the order given, with the
  // property's own name under prop_name.
  ASSERT_EQ(named.size(), 2u);
  EXPECT_EQ(named[0]->At("name"), "白色");
  EXPECT_EQ(named[1]->At("prop_name"), "尺码");
}

TEST_F(ShopTest, AnswersTheMarketplaceTimeInShanghai) {
  // Asked without a session, the answer is the fixed clock's time as local text.
  EXPECT_EQ(Call("taobao.time.get", {}).At("time"), kFixedNowText);
}

}  // namespace
}  // namespace gatewaytest
