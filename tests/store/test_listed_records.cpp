// Which of many records are still listed, asked slice after slice while the list changes: records
// removed, records before one removed (its place moves up), an address used again by another
// record, and keys whose places were never known.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "velqor/store/accounts.h"
#include "velqor/store/listed_records.h"

namespace {

class ListedRecordsTest : public ::testing::Test {
 protected:
  void Fill() {
    account.goods.clear();
    keys.clear();
    for (int i = 0; i < 6; ++i) account.goods.push_back(std::make_unique<tag_TbGoods>());
    for (const auto& record : account.goods) keys.push_back(record.get());
  }
  std::unique_ptr<tag_TbGoods> TakeAt(size_t place) {
    std::unique_ptr<tag_TbGoods> taken = std::move(account.goods[place]);
    account.goods.erase(account.goods.begin() + long(place));
    return taken;
  }
  std::vector<const void*> Found(CListedRecords& listed) {
    std::vector<const void*> found;
    for (size_t i = 0; i < listed.Count(); ++i) found.push_back(listed.Find(i));
    return found;
  }

  tag_TbUser account{u"shop"};
  std::vector<const void*> keys;
};

TEST_F(ListedRecordsTest, RecordsAreFoundWhereverTheListMovedThemAndGoneOnesStayGone) {
  const struct {
    const char* what;
    bool placesKnown;
  } cases[] = {{"places read by the caller", true}, {"places never known", false}};
  for (const auto& c : cases) {
    Fill();
    // The work takes the records in another order than the list's.
    const std::vector<const void*> order = {keys[4], keys[0], keys[2], keys[5], keys[1]};
    std::unique_ptr<CListedRecords> listed =
        c.placesKnown ? std::make_unique<CListedRecords>(account, order, std::vector<size_t>{4, 0, 2, 5, 1})
                      : std::make_unique<CListedRecords>(account, order);
    EXPECT_EQ(Found(*listed), order) << c.what;

    // The first record leaves (every place after it moves up); the third moves to the end.
    std::unique_ptr<tag_TbGoods> first = TakeAt(0);
    std::unique_ptr<tag_TbGoods> third = TakeAt(1);
    const void* thirdAddress = third.get();
    account.goods.push_back(std::move(third));
    EXPECT_EQ(Found(*listed), (std::vector<const void*>{keys[4], nullptr, thirdAddress, keys[5], keys[1]})) << c.what;
    // Once found gone, a record is gone, even when its address is listed again.
    account.goods.push_back(std::move(first));
    std::unique_ptr<tag_TbGoods> fifth = TakeAt(2);  // keys[4]: the places move again
    EXPECT_EQ(Found(*listed), (std::vector<const void*>{nullptr, nullptr, thirdAddress, keys[5], keys[1]})) << c.what;
  }
}

}  // namespace
