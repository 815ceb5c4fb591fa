#pragma once
// A goods description as a page that shows at most so many characters takes it: its text, or, for
// one longer than that, only how long it is (CGoodsStore::DescriptionForPage makes it).
#include <cstddef>
#include <cstdint>

#include "shared/tstring.h"

struct DescriptionToShow {
  int64_t id = 0;          // the goods' num_iid number; 0: no goods
  tstring html;            // the description, when the page shows it
  size_t length = 0;       // characters of one too long to show, when its text was at hand
  uint64_t fileBytes = 0;  // bytes of the file of one too long to show, left unread
  bool TooLong() const { return length != 0 || fileBytes != 0; }
};
