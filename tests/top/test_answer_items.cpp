// The item answers: the item reader shared by every answer of full items, the references of the
// list and search answers, the items download, and when each answer creates its list.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "pelmora/answer_items.h"
#include "test_answer_support.h"

namespace pelmora {
namespace {

using answer_test::Tree;
using answer_test::Wrap;

// An item with every kind of field. The texts hold entities as the answer carries them after XML
// parsing ("&amp;amp;" in the XML is "&amp;" in the text), so only HTML decoding removes them.
const char kFullItem[] =
    "<item>"
    "<detail_url>http://item.example/1</detail_url><num_iid>16280093715</num_iid>"
    "<title>春装&amp;amp;夏装 &amp;lt;新款&amp;gt; &amp;#x4e2d;</title>"
    "<nick>测试卖家</nick><type>fixed</type><cid>50010850</cid><seller_cids>,1,2,</seller_cids>"
    "<props>20000:3275069&amp;amp;1</props><input_pids>20000</input_pids><input_str>自有品牌</input_str>"
    "<desc>&amp;lt;p&amp;gt;好&amp;nbsp;看&amp;lt;/p&amp;gt;</desc><pic_url>http://img.example/a.jpg</pic_url>"
    "<num>30</num><valid_thru>7</valid_thru><list_time>2012-02-20 10:00:00</list_time>"
    "<delist_time>2012-02-27 10:00:00</delist_time><stuff_status>new</stuff_status>"
    "<location><state>浙江</state><city>杭州</city></location>"
    "<price>129.00</price><post_fee>10.00</post_fee><express_fee>15.00</express_fee><ems_fee>25.00</ems_fee>"
    "<has_discount>true</has_discount><freight_payer>buyer</freight_payer><has_invoice>false</has_invoice>"
    "<has_warranty>true</has_warranty><has_showcase>TRUE</has_showcase><modified>2012-02-21 11:00:00</modified>"
    "<increment>1.00</increment><auto_repost>true</auto_repost><approve_status>onsale</approve_status>"
    "<postage_id>701</postage_id><product_id>0</product_id><auction_point>5</auction_point>"
    "<property_alias>1627207:28320:红&amp;amp;白</property_alias>"
    "<item_imgs><item_img><id>11</id><url>http://img.example/1.jpg</url><position>1</position></item_img>"
    "<item_img><id>12</id><url>http://img.example/2.jpg</url></item_img></item_imgs>"
    "<prop_imgs><prop_img><id>21</id><url>http://img.example/p.jpg</url>"
    "<properties>1627207:28320</properties><position>2</position></prop_img></prop_imgs>"
    "<skus><sku><sku_id>31</sku_id><properties>1627207:28320;20509:28314</properties><quantity>5</quantity>"
    "<price>129.00</price><outer_id>A-1</outer_id></sku><sku><sku_id>32</sku_id></sku></skus>"
    "<outer_id>KX-01</outer_id><is_virtual>false</is_virtual><is_taobao>true</is_taobao><is_ex>true</is_ex>"
    "<videos><video><id>41</id><video_id>42</video_id><url>http://v.example/1</url></video></videos>"
    "<is_3D>true</is_3D><score>4</score><volume>120</volume><one_station>True</one_station>"
    "<Title>ignored: names are case-sensitive</Title><unknown_field>skipped</unknown_field>"
    "</item>";

TEST(ItemReader, FillsEveryFieldByName) {
  const auto tree = Tree(kFullItem);
  // ReadItem takes the item node and returns the record by value. It fills each field from the
  // child of the exact same name, so Title and unknown_field change nothing.
  const CTOPItem item = ReadItem(*tree);
  EXPECT_EQ(item.detail_url, u"http://item.example/1");
  // num_iid is kept as text. Its value 16280093715 would not fit the 4294967295 limit of the
  // numeric fields.
  EXPECT_EQ(item.num_iid, u"16280093715");
  EXPECT_EQ(item.nick, u"测试卖家");
  EXPECT_EQ(item.type, u"fixed");
  // cid, num, valid_thru and the other count fields are read as uint32 values, while prices and
  // times stay texts.
  EXPECT_EQ(item.cid, 50010850u);
  EXPECT_EQ(item.seller_cids, u",1,2,");
  EXPECT_EQ(item.input_pids, u"20000");
  EXPECT_EQ(item.input_str, u"自有品牌");
  EXPECT_EQ(item.pic_url, u"http://img.example/a.jpg");
  EXPECT_EQ(item.num, 30u);
  EXPECT_EQ(item.valid_thru, 7u);
  EXPECT_EQ(item.list_time, u"2012-02-20 10:00:00");
  EXPECT_EQ(item.delist_time, u"2012-02-27 10:00:00");
  EXPECT_EQ(item.stuff_status, u"new");
  // The state and city children of location fill two flat fields of the item.
  EXPECT_EQ(item.location_state, u"浙江");
  EXPECT_EQ(item.location_city, u"杭州");
  EXPECT_EQ(item.price, u"129.00");
  EXPECT_EQ(item.post_fee, u"10.00");
  EXPECT_EQ(item.express_fee, u"15.00");
  EXPECT_EQ(item.ems_fee, u"25.00");
  EXPECT_EQ(item.freight_payer, u"buyer");
  EXPECT_EQ(item.modified, u"2012-02-21 11:00:00");
  EXPECT_EQ(item.increment, u"1.00");
  EXPECT_EQ(item.approve_status, u"onsale");
  EXPECT_EQ(item.postage_id, 701u);
  EXPECT_EQ(item.product_id, 0u);
  EXPECT_EQ(item.auction_point, 5u);
  EXPECT_EQ(item.outer_id, u"KX-01");
  EXPECT_EQ(item.score, 4u);
  EXPECT_EQ(item.volume, 120u);
}

TEST(ItemReader, FlagsAreOneOnlyForTheExactTextTrue) {
  const auto tree = Tree(kFullItem);
  const CTOPItem item = ReadItem(*tree);
  // Only the exact lowercase text true gives 1. TRUE and True give 0, as the comparison against
  // true in the tree tests implies.
  EXPECT_EQ(item.has_discount, 1);
  EXPECT_EQ(item.has_invoice, 0);   // "false"
  EXPECT_EQ(item.has_warranty, 1);
  EXPECT_EQ(item.has_showcase, 0);  // "TRUE"
  EXPECT_EQ(item.auto_repost, 1);
  EXPECT_EQ(item.is_virtual, 0);
  EXPECT_EQ(item.is_taobao, 1);
  EXPECT_EQ(item.is_ex, 1);
  EXPECT_EQ(item.is_3D, 1);
  EXPECT_EQ(item.one_station, 0);   // "True"
}

TEST(ItemReader, DecodesEntitiesOnlyInTitleDescriptionAndPropertyAlias) {
  const auto tree = Tree(kFullItem);
  const CTOPItem item = ReadItem(*tree);
  // title, desc and property_alias are HTML-decoded after XML parsing. &amp; becomes &, &lt; and
  // &gt; become angle brackets, and &#x4e2d; becomes 中.
  EXPECT_EQ(item.title, u"春装&夏装 <新款> 中");
  EXPECT_EQ(item.desc, u"<p>好 看</p>");
  EXPECT_EQ(item.property_alias, u"1627207:28320:红&白");
  EXPECT_EQ(item.props, u"20000:3275069&amp;1");  // the same entity stays in props
}

TEST(ItemReader, ReadsPictureSkuAndVideoListsWithoutCarryingFieldsOver) {
  const auto tree = Tree(kFullItem);
  const CTOPItem item = ReadItem(*tree);

  // Each list entry starts from a fresh record, so a field missing in one entry is empty or 0.
  ASSERT_EQ(item.item_imgs.size(), 2u);
  EXPECT_EQ(item.item_imgs.front().id, 11u);
  EXPECT_EQ(item.item_imgs.front().position, 1u);
  EXPECT_EQ(item.item_imgs.back().id, 12u);
  EXPECT_EQ(item.item_imgs.back().url, u"http://img.example/2.jpg");
  EXPECT_EQ(item.item_imgs.back().position, 0u);  // missing position: 0, not the previous 1

  ASSERT_EQ(item.prop_imgs.size(), 1u);
  EXPECT_EQ(item.prop_imgs.front().id, 21u);
  EXPECT_EQ(item.prop_imgs.front().url, u"http://img.example/p.jpg");
  EXPECT_EQ(item.prop_imgs.front().properties, u"1627207:28320");
  EXPECT_EQ(item.prop_imgs.front().position, 2u);

  ASSERT_EQ(item.skus.size(), 2u);
  const CTOPItem::item_sku& first = item.skus.front();
  // Every SKU field is a text, even quantity and sku_id.
  EXPECT_EQ(first.sku_id, u"31");
  EXPECT_EQ(first.properties, u"1627207:28320;20509:28314");
  EXPECT_EQ(first.quantity, u"5");
  EXPECT_EQ(first.price, u"129.00");
  EXPECT_EQ(first.outer_id, u"A-1");
  const CTOPItem::item_sku& second = item.skus.back();
  EXPECT_EQ(second.sku_id, u"32");
  EXPECT_EQ(second.properties, u"");
  EXPECT_EQ(second.price, u"");
  EXPECT_EQ(second.outer_id, u"");

  ASSERT_EQ(item.videos.size(), 1u);
  EXPECT_EQ(item.videos.front().id, 41u);
  EXPECT_EQ(item.videos.front().video_id, 42u);
  EXPECT_EQ(item.videos.front().url, u"http://v.example/1");
}

TEST(ItemReader, ListEntriesAreTakenWhateverTheirNameAndFromBelowNesting) {
  // Entries are all children of item_imgs whatever their name. A field is found anywhere below its
  // entry, as id inside wrap shows.
  const auto tree = Tree(
      "<item><item_imgs><img><wrap><id>5</id></wrap><url>u</url></img><other><position>3</position></other>"
      "</item_imgs></item>");
  const CTOPItem item = ReadItem(*tree);
  ASSERT_EQ(item.item_imgs.size(), 2u);
  EXPECT_EQ(item.item_imgs.front().id, 5u);
  EXPECT_EQ(item.item_imgs.front().url, u"u");
  EXPECT_EQ(item.item_imgs.back().id, 0u);
  EXPECT_EQ(item.item_imgs.back().position, 3u);
}

TEST(ItemReader, ARepeatedNameGivesTheLaterValueOrBothListsEntries) {
  const auto tree = Tree(
      "<item><title>first</title><cid>1</cid><item_imgs><a><id>1</id></a></item_imgs>"
      "<title>second</title><cid>2</cid><item_imgs><b><id>2</id></b></item_imgs>"
      "<location><state>浙江</state><city>杭州</city></location><location><city>上海</city></location></item>");
  // For a repeated scalar the later element wins. Repeated list elements add their entries to one
  // list in document order.
  const CTOPItem item = ReadItem(*tree);
  EXPECT_EQ(item.title, u"second");
  EXPECT_EQ(item.cid, 2u);
  ASSERT_EQ(item.item_imgs.size(), 2u);
  EXPECT_EQ(item.item_imgs.front().id, 1u);
  EXPECT_EQ(item.item_imgs.back().id, 2u);
  EXPECT_EQ(item.location_city, u"上海");
  EXPECT_EQ(item.location_state, u"");  // the later location sets both
}

TEST(ItemReader, MissingElementsLeaveEmptyValuesAndEmptyLists) {
  // An empty cid text reads as 0, the same as a missing cid.
  const auto tree = Tree("<item><num_iid>7</num_iid><cid></cid></item>");
  const CTOPItem item = ReadItem(*tree);
  EXPECT_EQ(item.num_iid, u"7");
  EXPECT_EQ(item.cid, 0u);
  EXPECT_EQ(item.title, u"");
  EXPECT_TRUE(item.item_imgs.empty());
  EXPECT_TRUE(item.skus.empty());
  EXPECT_EQ(item.has_showcase, 0);
}

// ---- GetItem -----------------------------------------------------------------------------

TEST(ItemGetAnswer, ReadsTheFirstItem) {
  // The response holds two item elements. Only the first, the full item, is read.
  const auto tree = Tree(Wrap("item_get_response", std::string(kFullItem) + "<item><num_iid>2</num_iid></item>"));
  std::unique_ptr<CTOPItem> item;
  ASSERT_EQ(ReadItemGetAnswer(tree.get(), item), rc::kOk);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->num_iid, u"16280093715");
}

TEST(ItemGetAnswer, AnItemWhoseNumberOverflowsIsRefusedWhole) {
  // 4294967296 is one past the uint32 maximum. GetXmlUInt holds such a value at the maximum, but
  // the item reader refuses it: it returns kBadAnswer and leaves item null.
  const auto tree = Tree(Wrap("item_get_response", "<item><num_iid>1</num_iid><cid>4294967296</cid></item>"));
  std::unique_ptr<CTOPItem> item;
  EXPECT_EQ(ReadItemGetAnswer(tree.get(), item), rc::kBadAnswer);
  EXPECT_EQ(item, nullptr);
  // An overflow deep in a list refuses the item as well.
  const auto deep = Tree(Wrap("item_get_response",
                              "<item><item_imgs><item_img><id>1</id></item_img>"
                              "<item_img><position>99999999999</position></item_img></item_imgs></item>"));
  EXPECT_EQ(ReadItemGetAnswer(deep.get(), item), rc::kBadAnswer);
  EXPECT_EQ(item, nullptr);
}

// ---- counts and when lists exist ------------------------------------------------------------

std::string Items(int n) {
  // Builds n items numbered from 1, each with a num_iid and a title, inside one items element. For
  // example, Items(2) gives two items.
  std::string xml = "<items>";
  for (int i = 1; i <= n; ++i) xml += "<item><num_iid>" + std::to_string(i) + "</num_iid><title>t</title></item>";
  return xml + "</items>";
}

struct CountCase {
  const char* label;
  std::string body;
  int32_t total;
  // -1: no list; otherwise the list's length.
  int listSize;
};

// An ASSERT in a void helper returns only from the helper, so the calling loop goes on to the next
// case.
void ExpectCounted(const CountedList<CTOPItem>& out, const CountCase& c) {
  EXPECT_EQ(out.total, c.total) << c.label;
  if (c.listSize < 0) {
    EXPECT_EQ(out.list, nullptr) << c.label;
  } else {
    ASSERT_NE(out.list, nullptr) << c.label;
    EXPECT_EQ(static_cast<int>(out.list->size()), c.listSize) << c.label;
  }
}

TEST(ItemsOnsaleAnswer, CountDecidesWhetherAListExists) {
  // A zero or missing total_results means no list, even when items are present. A positive count
  // creates a list, which is empty when items is absent. Only children named exactly item enter
  // the list, so sku and Item are skipped.
  const CountCase cases[] = {
      {"count 0", "<total_results>0</total_results>" + Items(2), 0, -1},
      {"no count", Items(2), 0, -1},
      {"count without items", "<total_results>5</total_results>", 5, 0},
      {"count with items", "<total_results>5</total_results>" + Items(2), 5, 2},
      {"only children named item",
       "<total_results>5</total_results><items><item/><sku/><item/><Item/></items>", 5, 2},
  };
  for (const CountCase& c : cases) {
    // The on-sale and inventory readers must give the same result for every case.
    for (const char* root : {"items_onsale_get_response", "items_inventory_get_response"}) {
      const auto tree = Tree(Wrap(root, c.body));
      CountedList<CTOPItem> out;
      const ResultCode code = std::string(root) == "items_onsale_get_response"
                                  ? ReadItemsOnsaleAnswer(tree.get(), out)
                                  : ReadItemsInventoryAnswer(tree.get(), out);
      ASSERT_EQ(code, rc::kOk) << c.label << " " << root;
      ExpectCounted(out, c);
    }
  }
}

TEST(ItemsOnsaleAnswer, ItemsAreFullItemsInAnswerOrder) {
  const auto tree = Tree(Wrap("items_onsale_get_response",
                              "<total_results>2</total_results><items>" + std::string(kFullItem) +
                                  "<item><num_iid>2</num_iid><title>a&amp;amp;b</title></item></items>"));
  CountedList<CTOPItem> out;
  ASSERT_EQ(ReadItemsOnsaleAnswer(tree.get(), out), rc::kOk);
  ASSERT_EQ(out.list->size(), 2u);
  EXPECT_EQ(out.list->front().num_iid, u"16280093715");
  EXPECT_EQ(out.list->front().skus.size(), 2u);
  EXPECT_EQ(out.list->back().title, u"a&b");
}

TEST(ItemsOnsaleAnswer, AnOverflowAnywhereWritesNoOutput) {
  // 2147483648 is one past the int32 maximum of total. 4294967296 is one past the uint32 maximum,
  // here in the second item's num.
  const std::string bodies[] = {
      "<total_results>2147483648</total_results>" + Items(1),
      "<total_results>2</total_results><items><item><num>1</num></item><item><num>4294967296</num></item></items>",
  };
  for (const std::string& body : bodies) {
    const auto tree = Tree(Wrap("items_onsale_get_response", body));
    CountedList<CTOPItem> out;
    // total is preset to 77, so the checks below show that a refused answer leaves it untouched
    // and writes no list.
    out.total = 77;
    EXPECT_EQ(ReadItemsOnsaleAnswer(tree.get(), out), rc::kBadAnswer) << body;
    EXPECT_EQ(out.total, 77) << body;
    EXPECT_EQ(out.list, nullptr) << body;
  }
}

TEST(ItemsGetAnswer, ReferencesOnlyWhenCountedAndItemsExist) {
  // Holds the fields a reference takes, plus props, which it ignores. A second child, anything,
  // counts despite its name.
  const std::string references =
      "<items><item><title>裙&amp;amp;衣</title><nick>n</nick><pic_url>p</pic_url><cid>3</cid><price>9.90</price>"
      "<type>fixed</type><delist_time>d</delist_time><post_fee>5.00</post_fee><score>4</score>"
      "<volume>17</volume><location><city>杭州</city><state>浙江</state></location><num_iid>88</num_iid>"
      "<props>skipped</props></item><anything><num_iid>89</num_iid></anything></items>";
  struct Case {
    const char* label;
    std::string body;
    int32_t total;
    int listSize;
  };
  // A count without items gives no list here, whereas the on-sale answer gives an empty one. A
  // missing count gives no list even when items exist.
  const Case cases[] = {
      {"count without items", "<total_results>3</total_results>", 3, -1},
      {"no count", references, 0, -1},
      {"every child of items, whatever its name", "<total_results>3</total_results>" + references, 3, 2},
  };
  for (const Case& c : cases) {
    const auto tree = Tree(Wrap("items_get_response", c.body));
    CountedList<CTOPItemReference> out;
    ASSERT_EQ(ReadItemsGetAnswer(tree.get(), out), rc::kOk) << c.label;
    EXPECT_EQ(out.total, c.total) << c.label;
    if (c.listSize < 0) {
      EXPECT_EQ(out.list, nullptr) << c.label;
      continue;
    }
    ASSERT_NE(out.list, nullptr) << c.label;
    ASSERT_EQ(static_cast<int>(out.list->size()), c.listSize) << c.label;
    const CTOPItemReference& r = out.list->front();
    // The reference title is HTML-decoded like a full item's title.
    EXPECT_EQ(r.title, u"裙&衣");
    EXPECT_EQ(r.nick, u"n");
    EXPECT_EQ(r.pic_url, u"p");
    EXPECT_EQ(r.cid, 3u);
    EXPECT_EQ(r.price, u"9.90");
    EXPECT_EQ(r.type, u"fixed");
    EXPECT_EQ(r.delist_time, u"d");
    EXPECT_EQ(r.post_fee, u"5.00");
    EXPECT_EQ(r.score, 4u);
    EXPECT_EQ(r.volume, 17u);
    EXPECT_EQ(r.location_city, u"杭州");
    EXPECT_EQ(r.location_state, u"浙江");
    EXPECT_EQ(r.num_iid, u"88");
    EXPECT_EQ(out.list->back().num_iid, u"89");
  }
}

TEST(ItemsSearchAnswer, BothListsBelowItemSearch) {
  // Both lists sit under item_search. Every child of item_categories is read whatever its name, so
  // x becomes a second category with count 0.
  const auto tree = Tree(Wrap(
      "items_search_response",
      "<total_results>40</total_results><item_search>"
      "<item_categories><item_category><category_id>16</category_id><count>30</count></item_category>"
      "<x><category_id>30</category_id></x></item_categories>"
      "<items><item><num_iid>5</num_iid><title>&amp;quot;新&amp;quot;</title></item></items>"
      "</item_search>"));
  ItemSearchAnswer out;
  ASSERT_EQ(ReadItemsSearchAnswer(tree.get(), out), rc::kOk);
  EXPECT_EQ(out.total, 40);
  ASSERT_NE(out.categories, nullptr);
  ASSERT_EQ(out.categories->size(), 2u);
  EXPECT_EQ(out.categories->front().category_id, 16u);
  EXPECT_EQ(out.categories->front().count, 30u);
  EXPECT_EQ(out.categories->back().category_id, 30u);
  EXPECT_EQ(out.categories->back().count, 0u);
  ASSERT_NE(out.items, nullptr);
  ASSERT_EQ(out.items->size(), 1u);
  // &amp;quot; becomes &quot; after XML parsing, and then a double quote after HTML decoding.
  EXPECT_EQ(out.items->front().title, u"\"新\"");
}

TEST(ItemsSearchAnswer, ListsExistExactlyWhenCountedAndItemSearchIsThere) {
  struct Case {
    const char* body;
    bool lists;
  };
  // Lists exist only when the count is positive and item_search is present. If either list exists,
  // both do. An items element placed directly under the response is not read.
  const Case cases[] = {
      {"<total_results>4</total_results>", false},
      {"<total_results>0</total_results><item_search><items><item/></items></item_search>", false},
      {"<total_results>4</total_results><item_search/>", true},  // both lists, both empty
      {"<total_results>4</total_results><items><item/></items>", false},
  };
  for (const Case& c : cases) {
    const auto tree = Tree(Wrap("items_search_response", c.body));
    ItemSearchAnswer out;
    ASSERT_EQ(ReadItemsSearchAnswer(tree.get(), out), rc::kOk) << c.body;
    EXPECT_EQ(out.categories != nullptr, c.lists) << c.body;
    EXPECT_EQ(out.items != nullptr, c.lists) << c.body;
    if (c.lists) {
      EXPECT_TRUE(out.categories->empty());
      EXPECT_TRUE(out.items->empty());
    }
  }
}

TEST(ItemsListAnswer, AlwaysAListOfTheItemChildren) {
  // This reader ignores total_results and always creates the list, which is empty when items is
  // missing.
  const auto missing = Tree(Wrap("items_list_get_response", "<total_results>0</total_results>"));
  AnswerList<CTOPItem> items;
  ASSERT_EQ(ReadItemsListAnswer(missing.get(), items), rc::kOk);
  ASSERT_NE(items, nullptr);
  EXPECT_TRUE(items->empty());

  const auto tree = Tree(Wrap("items_list_get_response",
                              "<items><item><num_iid>1</num_iid></item><other><num_iid>x</num_iid></other>"
                              "<item><num_iid>2</num_iid></item></items>"));
  ASSERT_EQ(ReadItemsListAnswer(tree.get(), items), rc::kOk);
  ASSERT_EQ(items->size(), 2u);
  EXPECT_EQ(items->front().num_iid, u"1");
  EXPECT_EQ(items->back().num_iid, u"2");
}

TEST(ItemsDownloadAnswer, KeepsOnlyTheIdAndTheChangeTime) {
  // Only num_iid and modified are read from each item. The count comes from total_results, and the
  // sku child is skipped.
  const auto tree = Tree(Wrap("items_download_response",
                              "<total_results>2</total_results><items>"
                              "<item><num_iid>101</num_iid><modified>2012-02-24 09:00:00</modified>"
                              "<title>有标题</title><delist_time>not this</delist_time><cid>5</cid></item>"
                              "<item><num_iid>102</num_iid></item><sku><num_iid>103</num_iid></sku></items>"));
  CountedList<CTOPItemReference> out;
  ASSERT_EQ(ReadItemsDownloadAnswer(tree.get(), out), rc::kOk);
  EXPECT_EQ(out.total, 2);
  ASSERT_NE(out.list, nullptr);
  ASSERT_EQ(out.list->size(), 2u);
  const CTOPItemReference& first = out.list->front();
  EXPECT_EQ(first.num_iid, u"101");
  // "modified" fills the delist time, and the answer's own delist_time does not override it.
  EXPECT_EQ(first.delist_time, u"2012-02-24 09:00:00");
  // title and cid are in the input but not read, so they stay empty and 0.
  EXPECT_EQ(first.title, u"");
  EXPECT_EQ(first.cid, 0u);
  EXPECT_EQ(out.list->back().num_iid, u"102");
  EXPECT_EQ(out.list->back().delist_time, u"");
}

TEST(ItemsDownloadAnswer, CountedWithoutItemsGivesAnEmptyList) {
  // Unlike the items get answer, a count without items still yields an empty list here.
  const auto tree = Tree(Wrap("items_download_response", "<total_results>9</total_results>"));
  CountedList<CTOPItemReference> out;
  ASSERT_EQ(ReadItemsDownloadAnswer(tree.get(), out), rc::kOk);
  EXPECT_EQ(out.total, 9);
  ASSERT_NE(out.list, nullptr);
  EXPECT_TRUE(out.list->empty());
}

}  // namespace
}  // namespace pelmora
