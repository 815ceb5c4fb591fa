#pragma once
// Paging through the marketplace's item lists for the downloads: one page of the own shop's
// items in a listing state, one page of another seller's items found by search, and the own
// shop's listing over several states that the goods download and the listing-state sync share.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/event.h"
#include "shared/result_codes.h"
#include "shared/tstring.h"
#include "velqor/link/goods_item.h"

class CPlugTaobao;

// The marketplace hands out lists in pages of this many references.
inline constexpr int32_t kListPageSize = 20;
// A page is asked for at most this many times; a session the marketplace refused is not asked
// again.
inline constexpr int kListPageTries = 3;

// Why a call of the downloads failed: the service's code and the service's error text for it
// (empty when it gave none, as for a connection that failed).
struct ListFailure {
  ResultCode code = 0;
  tstring text;

  // One line for the seller (ServiceFailureReason).
  tstring Reason() const;
};

// The failure of the calling thread's last call through the link, which answered `code`.
ListFailure FailureOf(CPlugTaobao& link, ResultCode code);

// Listing states of the own shop's items, as the link's DownloadItems numbers them.
inline constexpr int32_t kListOnSale = 0;
inline constexpr int32_t kListInStock = 1;
inline constexpr int32_t kListIrregular = 2;

// One page of the own shop's items in the listing state, tried up to three times: the number of
// references appended to `list`, with `total` the marketplace's count for the state. Nothing when
// every try failed (logged; why in `failure` when given) or when the stop event was set after a
// failed try.
std::optional<int32_t> GetOwnListPage(CPlugTaobao& link, int32_t page, int32_t stateIndex, platform::Event* stop,
                                      int32_t& total, std::vector<tag_GoodsItem>& list,
                                      ListFailure* failure = nullptr);

// One page of the seller's items on sale, found by search, tried up to three times; as above.
std::optional<int32_t> GetSellerListPage(CPlugTaobao& link, tstring_view nick, int32_t page, platform::Event* stop,
                                         int32_t& total, std::vector<tag_GoodsItem>& list,
                                         ListFailure* failure = nullptr);

// What the own shop's listing hands on: the total once every state has had its first page, and
// the references. The references of the first pass come only after the total.
struct OwnListingSink {
  std::function<void(int32_t total)> announce;
  std::function<void(std::vector<tag_GoodsItem>& references)> take;
};

// Lists the own shop's items over the states: in passes, each state not yet done gets its next
// page; a state is done when a page held fewer than a full page, its count reached its total, or
// its page failed. Passes go on until every state is done or the stop event is set; a stop during
// the first pass announces nothing. True only when every state was listed to its end: no page
// failed and no stop came. A failed page's reason goes into `failure` when given.
bool ListOwnGoods(CPlugTaobao& link, std::span<const int32_t> states, platform::Event& stop,
                  const OwnListingSink& sink, ListFailure* failure = nullptr);
