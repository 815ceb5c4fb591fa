// A new item's way onto the marketplace, the store's part: which of the shop's items can be the one
// an unanswered add made, and the items the store holds (its records', and its deleted records').
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "test_goods_store_support.h"
#include "velqor/store/goods_store.h"
#include "velqor/store/new_item_way.h"

namespace accounts_test {
namespace {

// An item of the shop may be the one an unanswered add made only when it shows what that add sent:
// the same title, category, price as an amount and seller's code.
TEST(NewItemWayTest, AnUnansweredAddsItemShowsWhatTheAddSent) {
  struct Case {
    const char* label;
    const char16_t* title;
    uint32_t cid;
    const char16_t* price;
    const char16_t* outerId;
    bool shows;
  };
  const Case cases[] = {
      {"all the same", u"雪纺连衣裙", 50010850, u"128.00", u"A-1", true},
      {"the price written otherwise", u"雪纺连衣裙", 50010850, u"128", u"A-1", true},
      {"another price", u"雪纺连衣裙", 50010850, u"128.50", u"A-1", false},
      {"another title", u"雪纺连衣裙 新款", 50010850, u"128.00", u"A-1", false},
      {"another category", u"雪纺连衣裙", 50010851, u"128.00", u"A-1", false},
      {"another seller's code", u"雪纺连衣裙", 50010850, u"128.00", u"A-2", false},
      {"no seller's code where the record has one", u"雪纺连衣裙", 50010850, u"128.00", u"", false},
  };
  tag_TbGoods goods;
  goods.title = u"雪纺连衣裙";
  goods.cid = 50010850;
  goods.price = u"128.0";
  goods.outer_id = u"A-1";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CTOPItem item;
    item.title = c.title;
    item.cid = c.cid;
    item.price = c.price;
    item.outer_id = c.outerId;
    EXPECT_EQ(ShowsWhatWasSent(AddedItemValues(goods), item), c.shows);
  }
}

// The rule over the shop's items: an item can be the add's only when it shows what the add sent,
// was made no earlier than the mark (less the clock's slack) and the store does not hold it. The
// candidates come back ascending, each once; the caller takes one, adds for none, and asks the
// seller for several.
TEST(NewItemWayTest, AnItemCanBeTheAddsOnlyWhenMadeAfterTheMarkUnheldAndShowingWhatWasSent) {
  constexpr int64_t kMark = kStoreNow;  // 2023-11-15 06:13:20 in the marketplace's zone
  constexpr int64_t kHeld = 3845000901;
  AddSentValues add;
  add.sent.title = u"雪纺连衣裙";
  add.sent.cid = 50010850;
  add.sent.price = u"128.00";
  add.markTime = kMark;
  const auto item = [&](const char16_t* id, const char16_t* created, const char16_t* title = u"雪纺连衣裙") {
    CTOPItem made = add.sent;
    made.num_iid = id;
    made.title = title;
    made.created = created;
    return made;
  };
  const auto held = [](int64_t id) { return id == kHeld; };
  struct Case {
    const char* label;
    CTOPItem item;
    bool candidate;
  };
  const Case cases[] = {
      {"made at the mark", item(u"3845000101", u"2023-11-15 06:13:20"), true},
      {"made a day later", item(u"3845000102", u"2023-11-16 06:13:20"), true},
      {"made within the clock's slack before the mark", item(u"3845000103", u"2023-11-15 06:12:21"), true},
      {"made before the mark beyond the slack", item(u"3845000104", u"2023-11-15 06:12:19"), false},
      {"made the month before", item(u"3845000105", u"2023-10-15 06:13:20"), false},
      {"no time of its making", item(u"3845000106", u""), false},
      {"a time that does not read", item(u"3845000107", u"2023-11-16"), false},
      {"held by the store", item(u"3845000901", u"2023-11-16 06:13:20"), false},
      {"another title", item(u"3845000108", u"2023-11-16 06:13:20", u"雪纺连衣裙 新款"), false},
      {"an id that is no number", item(u"38450001x9", u"2023-11-16 06:13:20"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<int64_t> found = AddedItemCandidates(add, {&c.item, 1}, held);
    EXPECT_EQ(found.size(), c.candidate ? 1u : 0u);
  }

  // Without a known time of the add, every item that shows what it sent and is not held counts.
  AddSentValues untimed = add;
  untimed.markTime = 0;
  const CTOPItem old = item(u"3845000105", u"2023-10-15 06:13:20");
  EXPECT_EQ(AddedItemCandidates(untimed, {&old, 1}, held), (std::vector<int64_t>{3845000105}));

  // Several, from both lists (one listed twice): each once, ascending, for the seller to choose.
  const std::vector<CTOPItem> shop{item(u"3845000112", u"2023-11-16 06:13:20"),
                                   item(u"3845000111", u"2023-11-15 07:00:00"),
                                   item(u"3845000112", u"2023-11-16 06:13:20"),
                                   item(u"3845000104", u"2023-11-15 06:12:19")};
  const std::vector<int64_t> several = AddedItemCandidates(add, shop, held);
  EXPECT_EQ(several, (std::vector<int64_t>{3845000111, 3845000112}));
  EXPECT_EQ(CandidateIdsText(several), u"3845000111、3845000112");
}

class NewItemWayStoreTest : public GoodsStoreFixture {};

// The items of deleted records stay held by the store, also after a restart (no unanswered add of
// another record made them); a local record's deletion holds nothing. The marked records are
// counted: the download's hand-over walks the records only while one is marked.
TEST_F(NewItemWayStoreTest, DeletedRecordsItemsStayHeldAndMarkedRecordsAreCounted) {
  CNewItemWay& way = store_.NewItems();
  tag_TbGoods* onShop = store_.AddUserGoods(shop_, MakeGoods(u"3845000201", 4, true, u"onsale"), true);
  tag_TbGoods* local = store_.AddUserGoods(shop_, MakeGoods(u"5201", 1), true);
  auto marked = MakeGoods(u"5202", 3);
  marked->s_flags |= kGoodsAddSent;
  CountGoodsIn(*marked, *shop_);
  tag_TbGoods* lost = store_.AddUserGoods(shop_, std::move(marked), true);
  ASSERT_TRUE(onShop && local && lost);
  EXPECT_TRUE(way.IsHeld(*shop_, nullptr, 3845000201)) << "a record names it";
  ASSERT_EQ(way.MarkedRecords(*shop_).size(), 1u);
  EXPECT_EQ(way.MarkedRecords(*shop_).front().first, lost);

  ASSERT_EQ(store_.RemoveGoods(shop_, onShop, false), 1);
  ASSERT_EQ(store_.RemoveGoods(shop_, local, false), 1);
  EXPECT_TRUE(way.IsHeld(*shop_, nullptr, 3845000201)) << "the deleted record's item";
  EXPECT_FALSE(way.IsHeld(*shop_, nullptr, 5201));
  ASSERT_EQ(store_.RemoveGoods(shop_, lost, false), 1);
  EXPECT_EQ(shop_->markedCount.load(), 0);
  EXPECT_TRUE(way.MarkedRecords(*shop_).empty());

  store_.WaitForWrites();
  CAccountStore accounts(nullptr, nullptr);
  CPictureStore pictures;
  CGoodsStore next(accounts, pictures, keys_);
  SetGoodsFilesHost(&next);
  next.InitializeStore(nullptr);
  tag_TbUser* again = accounts.FindTbUser(kShop);
  ASSERT_NE(again, nullptr) << "the folder of held items makes the account";
  EXPECT_TRUE(again->goods.empty());
  EXPECT_TRUE(next.NewItems().IsHeld(*again, nullptr, 3845000201));
  EXPECT_FALSE(next.NewItems().IsHeld(*again, nullptr, 3845000202));
  SetGoodsFilesHost(&store_);
}

}  // namespace
}  // namespace accounts_test
