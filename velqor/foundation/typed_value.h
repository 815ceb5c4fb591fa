#pragma once
// The tagged value that a goods record's field is read into, and its two texts: the one the
// lists show and the one the goods files store.
#include <cstdint>

#include "shared/tstring.h"
#include "velqor/foundation/dates.h"

struct tag_GoodsValue {
  enum Kind : int { kNone = 0, kNumber = 1, kDate = 2, kText = 3, kFlag = 4 };
  int kind = kNone;
  int32_t number = 0;  // kNumber
  SystemTime date;     // kDate
  tstring_view text;   // kText: points into the record, which owns it
  bool flag = false;   // kFlag
};

// Shown text: a number in decimal (empty for 0), a date as "YYYY-MM-DD hh:mm:ss" (empty
// without a year), the text itself, a flag as "是" or "否"; empty for any other kind.
tstring TypedValueToText(const tag_GoodsValue& value);
// Stored text: a number in decimal (empty for 0), a date as "YYYYMMDDhhmmss" (empty without a
// year), the text itself, a flag as "TRUE" (empty when off); empty for any other kind.
tstring TypedValueToCompactText(const tag_GoodsValue& value);
