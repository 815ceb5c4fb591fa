#include "velqor/link/goods_downloader_lists.h"

#include <utility>

#include "velqor/foundation/log.h"
#include "velqor/link/plug_taobao.h"
#include "velqor/link/service_failure.h"

namespace {

bool IsStopped(const platform::Event* stop) { return stop != nullptr && stop->IsSet(); }

// The codes of a marketplace answer that came back and was refused or could not be read: only
// these leave the answer's text as the thread's last error text. Any other failure (a connection
// that failed, a stop) leaves whatever an older call put there, which says nothing about it.
bool SetsErrorText(ResultCode code) {
  return code == rc::kServiceError || code == rc::kBadAnswer || code == rc::kNotAResponse;
}

}  // namespace

tstring ListFailure::Reason() const { return ServiceFailureReason(code, text); }

ListFailure FailureOf(CPlugTaobao& link, ResultCode code) {
  return ListFailure{code, SetsErrorText(code) ? link.GetLastErrorText().value_or(tstring()) : tstring()};
}

std::optional<int32_t> GetOwnListPage(CPlugTaobao& link, int32_t page, int32_t stateIndex, platform::Event* stop,
                                      int32_t& total, std::vector<tag_GoodsItem>& list, ListFailure* failure) {
  for (int attempt = 0; attempt < kListPageTries; ++attempt) {
    const size_t before = list.size();
    ResultCode code = 0;
    if (link.DownloadItems(total, page, stateIndex, stop, list, &code) != 0)
      return static_cast<int32_t>(list.size() - before);
    if (IsStopped(stop)) return std::nullopt;
    if (failure) *failure = FailureOf(link, code);
    if (code == rc::kSessionInvalid) break;
  }
  WriteLog(u"下载宝贝列表失败[%d %d/%d", stateIndex, page, kListPageSize);
  return std::nullopt;
}

std::optional<int32_t> GetSellerListPage(CPlugTaobao& link, tstring_view nick, int32_t page, platform::Event* stop,
                                         int32_t& total, std::vector<tag_GoodsItem>& list, ListFailure* failure) {
  for (int attempt = 0; attempt < kListPageTries; ++attempt) {
    const size_t before = list.size();
    ResultCode code = 0;
    if (link.SearchItems(total, stop, nick, u"", 0, page, u"", 0, list, &code) != 0)
      return static_cast<int32_t>(list.size() - before);
    if (IsStopped(stop)) return std::nullopt;
    WriteLog(u"下载%s的宝贝列表失败[%d/%d", nick, page + 1, kListPageSize);
    if (failure) *failure = FailureOf(link, code);
    if (code == rc::kSessionInvalid) break;
  }
  return std::nullopt;
}

bool ListOwnGoods(CPlugTaobao& link, std::span<const int32_t> states, platform::Event& stop,
                  const OwnListingSink& sink, ListFailure* failure) {
  struct StateListing {
    int32_t index = 0;
    int32_t total = 0;
    int32_t fetched = 0;
    int32_t page = 1;
    bool done = false;
  };
  std::vector<StateListing> listings;
  for (const int32_t state : states) listings.push_back(StateListing{.index = state});
  // Kept whether or not the caller asks for it: a refused session ends every state's listing.
  ListFailure lastFailure;
  const auto finish = [&](bool result) {
    if (failure && lastFailure.code != 0) *failure = lastFailure;
    return result;
  };

  bool complete = true;
  bool announced = false;
  std::vector<tag_GoodsItem> held;  // the first pass's references, until the total is known
  for (;;) {
    bool allDone = true;
    for (StateListing& listing : listings) {
      if (listing.done) continue;
      std::vector<tag_GoodsItem> page;
      int32_t total = 0;
      const std::optional<int32_t> count =
          GetOwnListPage(link, listing.page, listing.index, &stop, total, page, &lastFailure);
      if (!count) {
        // A page that failed three times (or was stopped) ends this state's listing; a refused
        // session ends them all, as every further page would be refused too.
        complete = false;
        listing.done = true;
        if (lastFailure.code == rc::kSessionInvalid)
          for (StateListing& other : listings) other.done = true;
      } else {
        listing.total = total;
        listing.fetched += *count;
        listing.done = *count < kListPageSize || listing.fetched >= listing.total;
        if (!listing.done) ++listing.page;
      }
      allDone = allDone && listing.done;
      if (!announced) {
        for (tag_GoodsItem& reference : page) held.push_back(std::move(reference));
      } else if (!page.empty()) {
        sink.take(page);
      }
    }
    if (stop.IsSet()) return finish(false);
    if (!announced) {
      int32_t total = 0;
      for (const StateListing& listing : listings) total += listing.total;
      sink.announce(total);
      announced = true;
      if (!held.empty()) sink.take(held);
    }
    if (allDone) return finish(complete);
  }
}
