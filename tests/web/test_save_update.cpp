// Saving an item the marketplace already has: what the marketplace held, what was given, the
// calls the gateway received in order, what the shop holds afterwards and the record handed back.
#include <gtest/gtest.h>

#include "pelmora/item_save.h"
#include "test_save_support.h"

namespace savetest {
namespace {

using Lines = std::vector<std::string>;

// One row of the table. It holds the marketplace's item before the save and the SKUs, pictures and
// property pictures given. Then come the expected call renderings, the shop renderings afterwards
// and the record renderings; an empty list expects nothing.
struct UpdateCase {
  const char* label = {};
  MarketItem market = {};
  std::vector<SkuSpec> skus = {};
  std::vector<PictureSpec> pictures = {};
  std::vector<PropSpec> props = {};
  Lines calls = {};
  Lines shopSkus = {};
  Lines shopPictures = {};
  Lines shopProps = {};
  Lines savedSkus = {};
  Lines savedPictures = {};
  Lines savedProps = {};
};

const std::string kWhiteSLine = std::string(kWhiteS) + " 5 99.00";

TEST_F(SaveTest, UpdatePathBringsSkusAndPicturesInLine) {
  // The rows expect the calls in this order: get, SKU updates in the given order, SKU adds, SKU
  // deletes, then update. After update come picture deletes, replacements of pictures with an id,
  // new pictures, property picture joins and, last, property picture deletes. SKUs are matched by
  // their set of pairs and sent under the marketplace's text. A given SKU matching none is added,
  // and every marketplace SKU left unmatched is deleted. Property pictures are matched by their
  // pairs and take the marketplace's id.
  const UpdateCase cases[] = {
      {.label = "nothing but the item itself", .calls = {"get", "update"}},
      {.label = "a SKU with its pairs in another order is changed under the marketplace's own text",
       .market = {.skus = {{kWhiteS, "5", "99.00"}}},
       .skus = {{"20509:28314;1627207:28320;", "8", "88.00", "301"}},
       .calls = {"get", std::string("sku.update properties=") + kWhiteS + " quantity=8 price=88.00", "update"},
       .shopSkus = {std::string(kWhiteS) + " 8 88.00"},
       .savedSkus = {"[301] 20509:28314;1627207:28320; 8 88.00"}},
      {.label = "doubled and leading semicolons make no difference either",
       .market = {.skus = {{kWhiteS, "5", "99.00"}}},
       .skus = {{";1627207:28320;;20509:28314;;", "6", "99.00", ""}},
       .calls = {"get", std::string("sku.update properties=") + kWhiteS + " quantity=6 price=99.00", "update"},
       .shopSkus = {std::string(kWhiteS) + " 6 99.00"},
       .savedSkus = {"[] ;1627207:28320;;20509:28314;; 6 99.00"}},
      {.label = "one pair of two is another SKU: added, and the two-pair SKU removed",
       .market = {.skus = {{kWhiteS, "5", "99.00"}}},
       .skus = {{kWhite, "3", "99.00", "301"}},
       .calls = {"get", std::string("sku.add properties=") + kWhite + " quantity=3 price=99.00",
                 std::string("sku.delete properties=") + kWhiteS, "update"},
       .shopSkus = {std::string(kWhite) + " 3 99.00"},
       .savedSkus = {std::string("[] ") + kWhite + " 3 99.00"}},
      {.label = "changed in the given order, added, then the unnamed removed",
       .market = {.skus = {{kWhiteS, "5", "99.00"}, {kWhiteM, "4", "99.00"}, {kBlackS, "2", "99.00"}}},
       .skus = {{kBlackS, "7", "109.00", "303"},
                {"20509:28314;1627207:28320", "1", "99.00", "301"},
                {"1627207:28341;20509:28315", "9", "109.00", ""}},
       .calls = {"get", std::string("sku.update properties=") + kBlackS + " quantity=7 price=109.00",
                 std::string("sku.update properties=") + kWhiteS + " quantity=1 price=99.00",
                 "sku.add properties=1627207:28341;20509:28315 quantity=9 price=109.00",
                 std::string("sku.delete properties=") + kWhiteM, "update"},
       .shopSkus = {std::string(kWhiteS) + " 1 99.00", std::string(kBlackS) + " 7 109.00",
                    "1627207:28341;20509:28315 9 109.00"},
       .savedSkus = {std::string("[303] ") + kBlackS + " 7 109.00", "[301] 20509:28314;1627207:28320 1 99.00",
                     "[] 1627207:28341;20509:28315 9 109.00"}},
      {.label = "unchanged pictures send nothing",
       .market = {.pictures = {{0, "a", 0}, {101, "b", 1}, {102, "c", 2}}},
       .pictures = {{0, "a", 0}, {101, "b", 1}, {102, "c", 2}},
       .calls = {"get", "update"},
       .shopPictures = {"0 a @0", "101 b @1", "102 c @2"},
       .savedPictures = {"0 a @0", "101 b @1", "102 c @2"}},
      {.label = "changed pictures are replaced in place, each at its own position",
       .market = {.pictures = {{0, "a", 0}, {101, "b", 1}, {102, "c", 2}}},
       .pictures = {{0, "x", 0}, {101, "b", 1}, {102, "y", 2}},
       .calls = {"get", "update", "joint.img id=0 position=0 is_major=true pic_path=x",
                 "joint.img id=102 position=2 is_major=false pic_path=y"},
       .shopPictures = {"0 x @0", "101 b @1", "102 y @2"},
       .savedPictures = {"0 x @0", "101 b @1", "102 y @2"}},
      {.label = "removed first, then replaced, then added; the record in the given order",
       .market = {.pictures = {{0, "a", 0}, {101, "b", 1}, {102, "c", 2}}},
       .pictures = {{0, "d", 3}, {101, "y", 1}, {555, "e", 4}, {0, "a", 0}},
       .calls = {"get", "update", "img.delete id=102", "joint.img id=101 position=1 is_major=false pic_path=y",
                 "joint.img position=3 is_major=false pic_path=d", "joint.img position=4 is_major=false pic_path=e"},
       .shopPictures = {"0 a @0", "101 y @1", "new d @3", "new e @4"},
       .savedPictures = {"new d @3", "101 y @1", "new e @4", "0 a @0"}},
      {.label = "a marketplace picture without an id stays there but not in the record",
       .market = {.pictures = {{0, "a", 0}, {101, "b", 1}}},
       .pictures = {{101, "b", 1}},
       .calls = {"get", "update"},
       .shopPictures = {"0 a @0", "101 b @1"},
       .savedPictures = {"101 b @1"}},
      {.label = "property pictures: kept, replaced by the marketplace's id, added",
       .market = {.props = {{201, "p", kWhite}, {202, "q", kBlack}}},
       .props = {{0, "p", kWhite}, {0, "z", std::string(kBlack) + ";"}, {0, "w", kRed}},
       .calls = {"get", "update", std::string("joint.propimg id=202 properties=") + kBlack + "; pic_path=z",
                 std::string("joint.propimg properties=") + kRed + " pic_path=w"},
       .shopProps = {std::string("201 p ") + kWhite, std::string("202 z ") + kBlack, std::string("new w ") + kRed},
       .savedProps = {std::string("201 p ") + kWhite, std::string("202 z ") + kBlack, std::string("new w ") + kRed}},
      {.label = "property pictures no longer given are removed after the others",
       .market = {.props = {{201, "p", kWhite}, {202, "q", kBlack}}},
       .props = {{0, "w", kRed}},
       .calls = {"get", "update", std::string("joint.propimg properties=") + kRed + " pic_path=w",
                 "propimg.delete id=201", "propimg.delete id=202"},
       .shopProps = {std::string("new w ") + kRed},
       .savedProps = {std::string("new w ") + kRed}},
  };
  // Every row runs against the same fixture, so each row starts by clearing what the previous one
  // left.
  for (const UpdateCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Removes only kItemId, so PutItem below seeds the row's item fresh instead of adding a second
    // one.
    gateway->shop().With(
        [](marketsim::ShopData& data) { std::erase_if(data.items, [](auto& i) { return i.numIid == kItemId; }); });
    PutItem(c.market);
    // Drops the calls the previous row's save left, so Calls shows only this row's.
    ClearCalls();
    const Saved saved = Save(GivenItem(kItemIdText, c.skus, c.pictures, c.props));
    // ASSERT ends the test on failure, because the checks below dereference the record.
    ASSERT_EQ(Hex(saved.code), Hex(rc::kOk));
    EXPECT_EQ(Calls(), c.calls);
    EXPECT_EQ(ShopSkus(), c.shopSkus);
    EXPECT_EQ(ShopPictures(), c.shopPictures);
    EXPECT_EQ(ShopProps(), c.shopProps);
    // Every row gives the same title through GivenItem, and it differs from PutItem's, so this
    // checks that the update call itself took effect.
    EXPECT_EQ(ShopTitle(), "新款雪纺连衣裙 夏季");
    EXPECT_EQ(U8(saved.record->num_iid), kItemIdText);
    // The record keeps SKUs as given, with their text, order and ids, while the shop keeps the
    // marketplace's text, e.g. "[301] 20509:28314;1627207:28320; ..." against kWhiteS.
    EXPECT_EQ(RecordSkus(*saved.record), c.savedSkus);
    // Pictures come back in the given order with new ones shown as new, while the shop lists them
    // by position. A marketplace picture without an id stays in the shop but not in the record.
    EXPECT_EQ(RecordPictures(*saved.record), c.savedPictures);
    EXPECT_EQ(RecordProps(*saved.record), c.savedProps);
  }
}

// SamePropertyPairs is expected to compare sets of key:value pairs. The order, empty pieces
// between semicolons and repeated pairs don't matter; a missing, extra or different pair does.
TEST(SamePropertyPairs, ComparesTheSetOfPairs) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    bool same;
  };
  // "1627207:28320" against "1627207:283201" is false, so pairs are compared whole and not by
  // prefix; "" against ";;;" is true because neither holds a pair.
  const Case cases[] = {
      {u"1627207:28320;20509:28314", u"1627207:28320;20509:28314", true},
      {u"1627207:28320;20509:28314", u"20509:28314;1627207:28320", true},
      {u"1627207:28320;20509:28314", u"1627207:28320;20509:28314;", true},
      {u"1627207:28320;20509:28314", u";;1627207:28320;;20509:28314;;", true},
      {u"1627207:28320;20509:28314", u"1627207:28320;20509:28314;1627207:28320", true},
      {u"", u";;;", true},
      {u"1627207:28320;20509:28314", u"1627207:28320", false},
      {u"1627207:28320", u"1627207:283201", false},
      {u"1627207:28320;20509:28314", u"1627207:28320;20509:28315", false},
      {u"1627207:28320", u"", false},
  };
  // Each row is checked both ways round, so the comparison must give the same answer in either
  // order.
  for (const Case& c : cases) {
    EXPECT_EQ(pelmora::SamePropertyPairs(c.a, c.b), c.same) << U8(c.a) << " / " << U8(c.b);
    EXPECT_EQ(pelmora::SamePropertyPairs(c.b, c.a), c.same) << U8(c.b) << " / " << U8(c.a);
  }
}

}  // namespace
}  // namespace savetest
