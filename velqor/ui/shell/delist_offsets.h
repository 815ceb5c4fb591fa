#pragma once
// The items of the scheduling-offset menus: each offset in seconds from an item's delist time at
// which the scheduled re-listing (or shop window) runs, with its text.
#include <array>
#include <cstdint>
#include <vector>

#include "shared/tstring.h"

struct DelistOffsetItem {
  int commandId = 0;
  int32_t value = 0;  // seconds; negative: before the delist time
  tstring text;
};

// The menu's items from a comma list: at most the first 29 fields, each the decimal number of its
// text (0 when empty); a value is taken only when it is greater than the last one taken (the first
// always is), and each item taken gets the next id from `firstId`.
std::vector<DelistOffsetItem> DelistOffsetItems(tstring_view commaList, int firstId);

// "下架后5分钟执行", "下架前1天2小时执行", "下架后立即执行": the distance as days, hours, minutes and
// seconds, each only when not 0.
tstring DelistOffsetText(int32_t value);

// The value of each offset menu item by slot (the item's id minus the menu's first id), as the
// main window keeps them for the dispatcher and the menus' check marks; 0 where no item is.
struct DelistOffsetTables {
  std::array<int32_t, 29> relist{};
  std::array<int32_t, 29> showcase{};
};
