// Areas, delivery addresses, postage templates, the picture space and the marketplace clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "pelmora/answer_pictures.h"
#include "pelmora/answer_places.h"
#include "pelmora/answer_postage.h"
#include "pelmora/answer_time.h"
#include "test_answer_support.h"

namespace pelmora {
namespace {

using answer_test::Tree;
using answer_test::Wrap;

// The reader takes every child of areas, whatever its tag, so place becomes the second area and
// its missing zip reads as empty.
TEST(AreasAnswer, EveryChildOfAreasIsAnArea) {
  const auto tree = Tree(Wrap("areas_get_response",
                              "<areas><area><id>330000</id><type>2</type><name>浙江省</name><parent_id>1</parent_id>"
                              "<zip>310000</zip></area><place><id>330100</id><name>杭州市</name></place></areas>"));
  AnswerList<TOPArea> areas;
  // The reader fills the caller's AnswerList; the test then reads it as a pointer to a list.
  ASSERT_EQ(ReadAreasAnswer(tree.get(), areas), rc::kOk);
  ASSERT_NE(areas, nullptr);
  ASSERT_EQ(areas->size(), 2u);
  const TOPArea& province = areas->front();
  EXPECT_EQ(province.id, u"330000");
  EXPECT_EQ(province.type, u"2");
  EXPECT_EQ(province.name, u"浙江省");
  EXPECT_EQ(province.parent_id, u"1");
  EXPECT_EQ(province.zip, u"310000");
  EXPECT_EQ(areas->back().id, u"330100");
  EXPECT_EQ(areas->back().zip, u"");
}

// Only shipping_address children of the list element (spelled as in the answer) are read, so the
// address child is skipped.
TEST(ShippingAddressesAnswer, ReadsAddressesWithTheirLocation) {
  const auto tree = Tree(Wrap(
      "shipping_addresses_get_response",
      "<shipping_addresss><shipping_address><address_id>501</address_id><receiver_name>张三</receiver_name>"
      "<phone>0571-1234</phone><mobile>13800000000</mobile><is_default>true</is_default>"
      "<location><address>文三路 1 号</address><zip>310012</zip><city>杭州市</city><district>西湖区</district>"
      "</location></shipping_address><address><address_id>x</address_id></address></shipping_addresss>"));
  AnswerList<TOPShippingAddress> addresses;
  ASSERT_EQ(ReadShippingAddressesAnswer(tree.get(), addresses), rc::kOk);
  ASSERT_EQ(addresses->size(), 1u);
  const TOPShippingAddress& a = addresses->front();
  EXPECT_EQ(a.address_id, u"501");
  EXPECT_EQ(a.receiver_name, u"张三");
  EXPECT_EQ(a.mobile, u"13800000000");
  EXPECT_EQ(a.is_default, u"true");
  // The children of location are flattened into the location_ fields of the same record.
  EXPECT_EQ(a.location_address, u"文三路 1 号");
  EXPECT_EQ(a.location_zip, u"310012");
  EXPECT_EQ(a.location_city, u"杭州市");
  EXPECT_EQ(a.location_district, u"西湖区");
  // "phone" has no field of its own.
  EXPECT_EQ(a.reserved4, u"");
  // Fields with no element to read from stay empty.
  EXPECT_EQ(a.reserved5, u"");
}

// Shared by the single and list readers. Name and memo are escaped twice, and the modes include a
// mode element that must be skipped and a postage_mode without a price.
const char kPostage[] =
    "<postage><postage_id>701</postage_id><name>默认&amp;amp;模板</name><memo>偏远&amp;amp;地区&amp;lt;加价&amp;gt;</memo>"
    "<post_price>10.00</post_price><post_increase>5.00</post_increase><express_price>15.00</express_price>"
    "<express_increase>8.00</express_increase><ems_price>25.00</ems_price><ems_increase>10.00</ems_increase>"
    "<postage_modes><postage_mode><id>1</id><type>post</type><dests>540000,650000</dests><price>20.00</price>"
    "<increase>10.00</increase></postage_mode><mode><id>2</id></mode>"
    "<postage_mode><id>3</id><type>ems</type></postage_mode></postage_modes></postage>";

// Both postage readers are held to the same record through these checks.
void ExpectPostage(const TOPPostage& p) {
  EXPECT_EQ(p.postage_id, u"701");
  EXPECT_EQ(p.name, u"默认&amp;模板");  // only the memo is decoded
  // The XML parser turns &amp;amp;, &amp;lt; and &amp;gt; into &amp;, &lt; and &gt;, and the
  // reader decodes those once more into &, < and >.
  EXPECT_EQ(p.memo, u"偏远&地区<加价>");
  EXPECT_EQ(p.post_price, u"10.00");
  EXPECT_EQ(p.post_increase, u"5.00");
  EXPECT_EQ(p.express_price, u"15.00");
  EXPECT_EQ(p.express_increase, u"8.00");
  EXPECT_EQ(p.ems_price, u"25.00");
  EXPECT_EQ(p.ems_increase, u"10.00");
  ASSERT_EQ(p.postage_modes.size(), 2u);  // only the children named postage_mode
  const TOPPostage::postage_mode& first = p.postage_modes.front();
  EXPECT_EQ(first.id, u"1");
  EXPECT_EQ(first.type, u"post");
  EXPECT_EQ(first.dests, u"540000,650000");
  EXPECT_EQ(first.price, u"20.00");
  EXPECT_EQ(first.increase, u"10.00");
  // The third mode becomes the second entry because mode id 2 is skipped; its missing price reads
  // as empty.
  EXPECT_EQ(p.postage_modes.back().id, u"3");
  EXPECT_EQ(p.postage_modes.back().price, u"");
}

TEST(PostageAnswer, ReadsTheTemplateWithItsModes) {
  const auto tree = Tree(Wrap("postage_get_response", kPostage));
  std::unique_ptr<TOPPostage> postage;
  ASSERT_EQ(ReadPostageAnswer(tree.get(), postage), rc::kOk);
  ASSERT_NE(postage, nullptr);
  ExpectPostage(*postage);
}

TEST(PostageAnswer, AnAnswerWithoutPostageIsAServiceErrorWithoutRecord) {
  // An empty postages element is not a postage, so no record is made.
  const auto tree = Tree(Wrap("postage_get_response", "<postages/>"));
  std::unique_ptr<TOPPostage> postage;
  EXPECT_EQ(ReadPostageAnswer(tree.get(), postage), rc::kServiceError);
  EXPECT_EQ(postage, nullptr);
}

TEST(PostagesAnswer, ReadsPostageChildrenAndAnEmptyListWithoutPostages) {
  // The other element among the postages is ignored.
  const auto tree =
      Tree(Wrap("postages_get_response", std::string("<postages>") + kPostage + "<other/></postages>"));
  AnswerList<TOPPostage> postages;
  ASSERT_EQ(ReadPostagesAnswer(tree.get(), postages), rc::kOk);
  ASSERT_EQ(postages->size(), 1u);
  ExpectPostage(postages->front());

  const auto missing = Tree(Wrap("postages_get_response", "<total_results>0</total_results>"));
  // The same variable is reused: a missing postages element still produces a list, empty and not
  // null.
  ASSERT_EQ(ReadPostagesAnswer(missing.get(), postages), rc::kOk);
  ASSERT_NE(postages, nullptr);
  EXPECT_TRUE(postages->empty());
}

TEST(PicturesAnswer, ReadsPicturesAndTheirInUseFlag) {
  const auto tree = Tree(Wrap(
      "picture_get_response",
      "<total_results>4</total_results><pictures>"
      "<picture><picture_id>p1</picture_id><picture_category_id>c1</picture_category_id>"
      "<picture_path>/imgextra/i1/a.jpg</picture_path><title>主图</title><sizes>20480</sizes>"
      "<pixel>800x800</pixel><status>pass</status><deleted>undeleted</deleted>"
      "<created>2012-01-01 00:00:00</created><modified>2012-01-02 00:00:00</modified></picture>"
      "<picture><picture_id>p2</picture_id><deleted>deleted</deleted></picture>"
      "<picture><picture_id>p3</picture_id><deleted>UNDELETED</deleted></picture>"
      "<picture><picture_id>p4</picture_id></picture>"
      "<pic><picture_id>skipped</picture_id></pic></pictures>"));
  // CountedList carries the total_results value next to the list.
  CountedList<TaobaoPicture> out;
  ASSERT_EQ(ReadPicturesAnswer(tree.get(), out), rc::kOk);
  // The total of 4 comes from total_results; it matches the four pictures only by coincidence of
  // the script, and the pic child is not counted.
  EXPECT_EQ(out.total, 4);
  ASSERT_EQ(out.list->size(), 4u);
  const TaobaoPicture& first = out.list->front();
  EXPECT_EQ(first.picture_id, u"p1");
  EXPECT_EQ(first.picture_category_id, u"c1");
  EXPECT_EQ(first.picture_path, u"/imgextra/i1/a.jpg");
  EXPECT_EQ(first.title, u"主图");
  // sizes is read as an unsigned number rather than text.
  EXPECT_EQ(first.sizes, 20480u);
  EXPECT_EQ(first.pixel, u"800x800");
  EXPECT_EQ(first.status, u"pass");
  EXPECT_EQ(first.created, u"2012-01-01 00:00:00");
  EXPECT_EQ(first.modified, u"2012-01-02 00:00:00");
  EXPECT_EQ(first.reserved6, u"");
  const uint8_t inUse[] = {1, 0, 0, 0};  // undeleted, deleted, other letter case, missing
  auto picture = out.list->begin();
  // in_use is 1 only when deleted is exactly "undeleted"; other letter case and a missing deleted
  // element both give 0.
  for (uint8_t expected : inUse) EXPECT_EQ((picture++)->in_use, expected);
}

// Only picture_category children are read, so the empty category element adds nothing; position
// and total are read as numbers.
TEST(PictureCategoriesAnswer, ReadsCategories) {
  const auto tree = Tree(Wrap("picture_category_get_response",
                              "<picture_categories><picture_category><picture_category_id>c1</picture_category_id>"
                              "<picture_category_name>宝贝图片</picture_category_name><position>2</position>"
                              "<type>sys-fixture</type><total>35</total><created>a</created><modified>b</modified>"
                              "</picture_category><category/></picture_categories>"));
  AnswerList<TaobaoPictureCategory> categories;
  ASSERT_EQ(ReadPictureCategoriesAnswer(tree.get(), categories), rc::kOk);
  ASSERT_EQ(categories->size(), 1u);
  const TaobaoPictureCategory& c = categories->front();
  EXPECT_EQ(c.picture_category_id, u"c1");
  EXPECT_EQ(c.picture_category_name, u"宝贝图片");
  EXPECT_EQ(c.position, 2u);
  EXPECT_EQ(c.type, u"sys-fixture");
  EXPECT_EQ(c.total, 35u);
  EXPECT_EQ(c.created, u"a");
  EXPECT_EQ(c.modified, u"b");
}

// ---- the marketplace clock ----------------------------------------------------------------

class ServerTimeAnswer : public ::testing::Test {
 protected:
  // The marketplace's times are local times of its zone; the tests run there.
  void SetUp() override {
    // tzset makes the C library pick up the new TZ, so the local-time reading uses UTC+8.
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
  }
  static int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }
};

TEST_F(ServerTimeAnswer, AFullTimeIsReadAsLocalTimeAndGivesTheOffset) {
  const auto tree = Tree(Wrap("time_get_response", "<time>2012-02-25 12:30:30</time>"));
  // Clock readings taken before and after the read bound the offset, even if a second passes
  // during it.
  const int64_t before = Now();
  ServerTime out;
  ASSERT_EQ(ReadServerTimeAnswer(tree.get(), out), rc::kOk);
  const int64_t after = Now();
  EXPECT_EQ(out.seconds, 1330144230);
  EXPECT_LE(out.offset, 1330144230 - before);
  EXPECT_GE(out.offset, 1330144230 - after);
}

TEST_F(ServerTimeAnswer, ADateAloneOrNoTimeStandsForNow) {
  // A date alone, a truncated time, no time element and an empty one are all accepted as rc::kOk
  // and read as the current time.
  for (const char* body : {"<time>2012-02-25</time>", "<time>2012-02-25 12:3</time>", "", "<time/>"}) {
    const auto tree = Tree(Wrap("time_get_response", body));
    const int64_t before = Now();
    // Both fields start at 1, so a seconds value near now proves the reader overwrote them.
    ServerTime out{1, 1};
    ASSERT_EQ(ReadServerTimeAnswer(tree.get(), out), rc::kOk) << body;
    const int64_t after = Now();
    EXPECT_GE(out.seconds, before) << body;
    EXPECT_LE(out.seconds, after) << body;
    // The offset may be off by one because the reader's clock reading and the test's can fall in
    // different seconds.
    EXPECT_LE(out.offset, 1) << body;
    EXPECT_GE(out.offset, -1) << body;
  }
}

}  // namespace
}  // namespace pelmora
