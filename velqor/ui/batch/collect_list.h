#pragma once
// Listing another seller's goods for the collect dialog, without widgets: the search the dialog
// asks for, one page with its tries, and the whole listing as the list thread runs it. The list
// thread reads nothing of the dialog: the dialog hands it the query before it starts, and the
// thread hands each page and its end to a sink (the dialog queues them to the user-interface
// thread).
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/event.h"
#include "shared/tstring.h"
#include "velqor/link/goods_item.h"

class CPlugTaobao;

inline constexpr int32_t kCollectPageSize = 20;
inline constexpr int kCollectPageTries = 3;

// The sort orders of the dialog's list, in its order, with the "order_by" each sends (the first,
// the empty one, sends none).
struct CollectSortOrder {
  const char16_t* text;
  const char16_t* orderBy;
};
inline constexpr CollectSortOrder kCollectSortOrders[] = {
    {u"", u""},
    {u"按价格升序", u"price:asc"},
    {u"按价格降序", u"price:desc"},
    {u"按下架时间升序", u"delist_time:asc"},
    {u"按下架时间降序", u"delist_time:desc"},
    {u"按最近成交量升序", u"volume:asc"},
    {u"按最近成交量降序", u"volume:desc"},
    {u"按商品的人气值升序", u"popularity:asc"},
    {u"按商品的人气值降序", u"popularity:desc"},
};

struct CollectQuery {
  tstring nick;  // one seller
  tstring keyword;
  int64_t cid = 0;            // 0: any category
  int32_t minimumVolume = 0;  // recent sales at least; 0 or less: no minimum
  tstring order;              // an "order_by", or empty

  bool operator==(const CollectQuery&) const = default;
};

// The query from the dialog's inputs: of "a,b" only the seller before the first ","; the
// minimum as a signed number; the sort order by its place in kCollectSortOrders (none when out of
// range).
CollectQuery MakeCollectQuery(tstring_view nicks, tstring_view keyword, int64_t cid, tstring_view minimumVolume,
                              int sortIndex);

// One page of the search, with up to kCollectPageTries calls. Each failed call is logged, unless
// `stop` is set, which gives up at once. The number of references appended to `list`; nothing
// when every try failed or the listing was stopped.
std::optional<int32_t> CollectListPage(CPlugTaobao& link, const CollectQuery& query, int32_t page,
                                       platform::Event* stop, int32_t& total, std::vector<tag_GoodsItem>& list);

class ICollectListSink {
 public:
  // A page of references and the status text that goes with it.
  virtual void Page(std::vector<tag_GoodsItem> references, tstring status) = 0;
  // The listing ended: stopped or not, with the final status text (empty: none) and the number
  // of references fetched. Always the last call.
  virtual void Ended(bool stopped, int32_t fetched, tstring status) = 0;

 protected:
  ~ICollectListSink() = default;
};

// The list thread's work: the pages of the search in order until the marketplace's total is
// reached, a page comes short, a page fails or `stop` is set. Without a link or a seller it ends
// at once.
void ListCollectGoods(CPlugTaobao* link, const CollectQuery& query, platform::Event& stop, ICollectListSink& sink);
