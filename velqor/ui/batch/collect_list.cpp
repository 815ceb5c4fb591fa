/*
 * Builds the search query from the dialog's inputs and runs a seller's listing page by page on the
 * list thread. CollectListPage retries one page; ListCollectGoods asks for pages 1, 2, ... each
 * into a fresh vector, hands every non-empty page to the sink, and finishes with one Ended call,
 * also when there is no link or seller.
 */
#include "velqor/ui/batch/collect_list.h"

#include <iterator>

#include "platform/format.h"
#include "shared/result_codes.h"
#include "velqor/foundation/log.h"
#include "velqor/foundation/numbers.h"
#include "velqor/foundation/text_fields.h"
#include "velqor/link/plug_taobao.h"

CollectQuery MakeCollectQuery(tstring_view nicks, tstring_view keyword, int64_t cid, tstring_view minimumVolume,
                              int sortIndex) {
  CollectQuery query;
  query.nick = GetField(u',', nicks, 0);
  query.keyword = keyword;
  query.cid = cid;
  query.minimumVolume = TextToInt(minimumVolume);
  // Index 0 selects the empty entry and sends no "order_by"; an index of -1, or 9 and above,
  // leaves the order empty too.
  if (sortIndex >= 0 && sortIndex < static_cast<int>(std::size(kCollectSortOrders)))
    query.order = kCollectSortOrders[sortIndex].orderBy;
  return query;
}

std::optional<int32_t> CollectListPage(CPlugTaobao& link, const CollectQuery& query, int32_t page,
                                       platform::Event* stop, int32_t& total, std::vector<tag_GoodsItem>& list) {
  for (int attempt = 0; attempt < kCollectPageTries; ++attempt) {
    // The count is how much `list` grew, so it stays right when the vector already holds
    // references.
    const size_t before = list.size();
    ResultCode failure = rc::kFail;
    if (link.SearchItems(total, stop, query.nick, query.keyword, query.cid, page, query.order, query.minimumVolume,
                         list, &failure) != 0)
      return static_cast<int32_t>(list.size() - before);
    // A stop during a failed call ends the tries at once, with no log line.
    if (stop && stop->IsSet()) return std::nullopt;
    WriteLog(u"List2 下载宝贝列表失败[%d/%d, 0x%08x", page + 1, kCollectPageSize, static_cast<uint32_t>(failure));
  }
  return std::nullopt;
}

void ListCollectGoods(CPlugTaobao* link, const CollectQuery& query, platform::Event& stop, ICollectListSink& sink) {
  if (!link || query.nick.empty()) {
    sink.Ended(stop.IsSet(), 0, tstring());
    return;
  }
  int32_t fetched = 0;
  int32_t total = 0;
  for (int32_t page = 1;; ++page) {
    std::vector<tag_GoodsItem> references;
    const std::optional<int32_t> count = CollectListPage(*link, query, page, &stop, total, references);
    if (!count || *count == 0) break;  // a failed page ends the listing with what came so far
    fetched += *count;
    const int32_t pagesBefore = page - 1;
    // The first page shows the total found; later pages show the full pages before them, e.g. page
    // 3 shows "40/45".
    sink.Page(std::move(references), pagesBefore == 0
                                         ? platform::Format(u"共找到%d件宝贝", total)
                                         : platform::Format(u"%d/%d", kCollectPageSize * pagesBefore, total));
    // For a total of 45, pages of 20, 20 and 5 bring fetched to 45 and end the loop; a page
    // shorter than 20 ends it as well.
    if (fetched >= total || (*count < kCollectPageSize && total >= fetched) || stop.IsSet()) break;
  }
  const bool stopped = stop.IsSet();
  sink.Ended(stopped, fetched,
             platform::Format(stopped ? u"列表下载被终止，已下载%d" : u"列表下载完毕，已下载%d", fetched));
}
