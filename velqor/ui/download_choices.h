#pragma once
// What the download option dialogs and the collect dialog choose, as the main window's dispatcher
// hands it to the downloads (velqor/link/goods_downloader_entry.h).
#include <cstdint>
#include <optional>
#include <vector>

#include "shared/tstring.h"
#include "velqor/link/goods_item.h"

struct GetListChoices {  // the own shop's goods
  bool skipExisting = true;
  int32_t categoryId = 0;  // 0: none
  tstring keyword;
  std::optional<tstring> shopDirectory;  // a shop directory's id in decimal

  bool operator==(const GetListChoices&) const = default;
};

struct SampleChoices {  // one item of any shop, by the address of its page
  tstring address;
  bool skipExisting = true;
  bool saleProperties = false;

  bool operator==(const SampleChoices&) const = default;
};

struct SampleShopChoices {  // another seller's whole shop
  tstring nicks;
  bool skipExisting = true;
  tstring categoryFilter;  // shop-category ids, each followed by ","; empty: the whole shop
  bool saleProperties = false;

  bool operator==(const SampleShopChoices&) const = default;
};

struct CollectChoices {  // goods picked from another seller's shop
  std::vector<tag_GoodsItem> items;
  bool skipExisting = true;
  bool saleProperties = false;
};
