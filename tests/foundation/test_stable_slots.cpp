// The slots handed to helper threads while their list still grows: each slot stays where it was
// made however many are added later, and the blocks' arithmetic puts every index in a slot of its
// own (block edges are where it can go wrong).
#include <gtest/gtest.h>

#include <vector>

#include "velqor/foundation/stable_slots.h"

namespace {

TEST(StableSlots, SlotsStayWhereTheyAreAndHoldTheirOwnValuesAcrossBlockEdges) {
  CStableSlots<size_t> slots;
  std::vector<const size_t*> places;
  // Uneven steps, so that growth ends inside blocks and on their edges.
  for (size_t step = 1; slots.size() < 100000; step = step * 3 % 1000 + 1) {
    const size_t from = slots.size();
    slots.GrowTo(from + step);
    for (size_t i = from; i < slots.size(); ++i) {
      EXPECT_EQ(slots[i], 0u) << "slot " << i << " is made as T() makes it";
      slots[i] = i * 7 + 1;
      places.push_back(&slots[i]);
    }
  }
  slots.push_back(42);
  for (size_t i = 0; i + 1 < slots.size(); ++i) {
    ASSERT_EQ(&slots[i], places[i]) << "slot " << i << " moved";
    ASSERT_EQ(slots[i], i * 7 + 1) << "slot " << i;
  }
  EXPECT_EQ(slots[slots.size() - 1], 42u);
  for (const size_t edge : {63u, 64u, 191u, 192u, 447u, 448u}) EXPECT_EQ(slots[edge], edge * 7 + 1);
  slots.GrowTo(10);  // never shrinks
  EXPECT_EQ(slots.size(), places.size() + 1);
}

// Emptied, the slots are made anew as they grow again: none keeps a value of before.
TEST(StableSlots, ClearedSlotsGrowAgainFromNothing) {
  CStableSlots<std::vector<int>> slots;
  for (int i = 0; i < 300; ++i) slots.push_back({i});
  slots.clear();
  EXPECT_TRUE(slots.empty());
  slots.GrowTo(200);
  for (size_t i = 0; i < slots.size(); ++i) ASSERT_TRUE(slots[i].empty()) << "slot " << i;
  slots.push_back({7});
  EXPECT_EQ(slots.size(), 201u);
  EXPECT_EQ(slots[200], std::vector<int>{7});
}

// Counts the slots made and unmade.
struct Counted {
  Counted() { ++made; }
  ~Counted() { ++unmade; }
  Counted& operator=(const Counted&) = default;
  static inline int made = 0;
  static inline int unmade = 0;
};

// Only the slots grown to are made, and each is unmade once: the room of a block beyond them is
// left alone (a large block is mostly such room right after it is added).
TEST(StableSlots, OnlyTheSlotsGrownToAreMadeAndEachIsUnmadeOnce) {
  {
    CStableSlots<Counted> slots;
    slots.GrowTo(65);  // one slot into the second block, which has room for 128
    EXPECT_EQ(Counted::made, 65);
    slots.GrowTo(200);
    EXPECT_EQ(Counted::made, 200);
    slots.clear();
    EXPECT_EQ(Counted::unmade, 200);
    slots.GrowTo(3);
  }
  EXPECT_EQ(Counted::made, 203);
  EXPECT_EQ(Counted::unmade, 203);
}

}  // namespace
