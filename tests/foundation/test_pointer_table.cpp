// The address-keyed table of the goods lists' indexes: checked against the standard map over long
// runs of insertions and erasures, where the moves that close an erased entry's gap (also across
// the end of the array) are what can lose an entry.
#include <gtest/gtest.h>

#include <random>
#include <unordered_map>
#include <vector>

#include "velqor/foundation/pointer_table.h"

namespace {

// Addresses as a list's records have them: distinct, aligned, close together.
std::vector<const void*> Addresses(size_t count) {
  static std::vector<char> block;
  block.assign(count * 16 + 16, 0);
  std::vector<const void*> addresses;
  for (size_t i = 0; i < count; ++i) addresses.push_back(block.data() + 16 * i);
  return addresses;
}

TEST(PointerTableTest, AgreesWithAStandardMapThroughInsertionsAndErasures) {
  const struct {
    const char* what;
    size_t keys;
    size_t reserved;
  } cases[] = {
      {"a small table that grows many times", 40, 0},
      {"a table reserved for its keys", 5000, 5000},
      {"a table reserved for fewer keys than it gets", 3000, 100},
  };
  for (const auto& c : cases) {
    const std::vector<const void*> keys = Addresses(c.keys);
    CPointerTable<int> table;
    table.Reserve(c.reserved);
    std::unordered_map<const void*, int> expected;
    std::mt19937 random(7);
    for (int step = 0; step < 40000; ++step) {
      const void* key = keys[random() % keys.size()];
      if (random() % 3 == 0) {
        EXPECT_EQ(table.Erase(key), expected.erase(key) == 1) << c.what;
      } else {
        const auto [value, made] = table.Insert(key, step);
        const auto [it, inserted] = expected.emplace(key, step);
        ASSERT_NE(value, nullptr) << c.what;
        EXPECT_EQ(made, inserted) << c.what;
        EXPECT_EQ(*value, it->second) << c.what << ": a key kept its first value";
      }
      ASSERT_EQ(table.Size(), expected.size()) << c.what;
    }
    for (const void* key : keys) {
      const auto found = expected.find(key);
      const int* value = table.Find(key);
      ASSERT_EQ(value != nullptr, found != expected.end()) << c.what;
      if (value) {
        EXPECT_EQ(*value, found->second) << c.what;
      }
    }
  }
}

TEST(PointerTableTest, EveryKeyStaysFoundWhileTheOthersAreErasedOneByOne) {
  // A full table: long probe runs, which the erasures must keep joined.
  const std::vector<const void*> keys = Addresses(3000);
  CPointerSet set;
  set.Reserve(keys.size());
  for (const void* key : keys) EXPECT_TRUE(set.Insert(key).second);
  EXPECT_FALSE(set.Insert(keys[5]).second) << "a key is held once";
  for (size_t i = 0; i < keys.size(); i += 2) ASSERT_TRUE(set.Erase(keys[i]));
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(set.Contains(keys[i]), i % 2 == 1) << i;
  EXPECT_FALSE(set.Erase(keys[0])) << "erased twice";
  EXPECT_FALSE(set.Contains(nullptr));

  CPointerSet moved = std::move(set);
  EXPECT_EQ(moved.Size(), keys.size() / 2);
  EXPECT_TRUE(set.Empty()) << "a table moved from holds nothing";
  EXPECT_FALSE(set.Contains(keys[1]));
  set.Insert(keys[1]);
  EXPECT_TRUE(set.Contains(keys[1])) << "a table moved from takes keys again";
  moved.Clear();
  EXPECT_FALSE(moved.Contains(keys[1]));
}

}  // namespace
