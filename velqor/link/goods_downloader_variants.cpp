// Where the downloader's references come from: the own shop's listing, another seller's items
// found by search, or the caller's list.
#include <array>
#include <utility>

#include "velqor/link/goods_downloader.h"
#include "velqor/link/goods_downloader_lists.h"

CGoodsGetList::CGoodsGetList(const DownloadStore& store, ExistingGoods mode, bool stock, ShopListChoices choices)
    : CGoodsDownloader(store, mode, stock, true, nullptr), choices_(std::move(choices)) {}

void CGoodsGetList::GetList(CPlugTaobao& link, platform::Event& stop) {
  static constexpr std::array<int32_t, 1> kOnSale{kListOnSale};
  static constexpr std::array<int32_t, 2> kInStock{kListInStock, kListIrregular};
  const std::span<const int32_t> states = Stock() ? std::span<const int32_t>(kInStock) : std::span<const int32_t>(kOnSale);
  ListFailure failure;
  const bool whole =
      ListOwnGoods(link, states, stop,
                   OwnListingSink{[this](int32_t total) { AnnounceTotal(total); },
                                  [this](std::vector<tag_GoodsItem>& references) { QueueItems(references); }},
                   &failure);
  // What was listed is still fetched, but the download as a whole has failed.
  if (!whole && !stop.IsSet()) FailListing(failure);
}

CGoodsGetList2::CGoodsGetList2(const DownloadStore& store, tstring nick, ExistingGoods mode,
                               const tstring* categoryFilter, bool saleProperties)
    : CGoodsDownloader(store, mode, false, saleProperties, categoryFilter), nick_(std::move(nick)) {}

void CGoodsGetList2::GetList(CPlugTaobao& link, platform::Event& stop) {
  int32_t listed = 0;
  for (int32_t page = 1; !stop.IsSet(); ++page) {
    std::vector<tag_GoodsItem> references;
    int32_t total = 0;
    ListFailure failure;
    const std::optional<int32_t> count = GetSellerListPage(link, nick_, page, &stop, total, references, &failure);
    if (page == 1 && !stop.IsSet()) AnnounceTotal(count ? total : 0);
    // A page that failed three times ends the listing and fails the download; what was queued is
    // still fetched.
    if (!count) {
      if (!stop.IsSet()) FailListing(failure);
      return;
    }
    listed += *count;
    QueueItems(references);
    if (*count < kListPageSize || listed >= total) return;
  }
}

CGoodsGetItem::CGoodsGetItem(const DownloadStore& store, std::vector<tag_GoodsItem>& list, ExistingGoods mode,
                             bool saleProperties)
    : CGoodsDownloader(store, mode, true, saleProperties, nullptr), list_(std::move(list)) {
  list.clear();
}

void CGoodsGetItem::GetList(CPlugTaobao&, platform::Event&) {
  AnnounceTotal(static_cast<int32_t>(list_.size()));
  QueueItems(list_);
}
