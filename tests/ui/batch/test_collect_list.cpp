// Listing another seller's goods as the collect dialog's list thread does, against the simulator:
// pages of 20 until the total, the first of several nicks, the minimum volume and the order in the
// request, a page that fails three times, and a stopped listing.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <mutex>

#include "platform/codepage.h"
#include "tests/ui/batch/batch_test_support.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/log_file.h"
#include "velqor/ui/batch/collect_list.h"

namespace batchtest {
namespace {

// The sink of a listing run on the calling thread.
class RecordingSink final : public ICollectListSink {
 public:
  // Records each page's size, moves its goods into listed in arrival order and keeps its status;
  // onPage lets a test act between pages on the thread running the listing.
  void Page(std::vector<tag_GoodsItem> references, tstring status) override {
    pages.push_back(references.size());
    for (tag_GoodsItem& reference : references) listed.push_back(std::move(reference));
    statuses.push_back(U8(status));
    if (onPage) onPage();
  }
  // Counts each end, so a test can check there was exactly one, and keeps whether the listing was
  // stopped and how many goods it fetched.
  void Ended(bool wasStopped, int32_t count, tstring status) override {
    ++ends;
    stopped = wasStopped;
    fetched = count;
    statuses.push_back(U8(status));
  }

  std::vector<size_t> pages;
  std::vector<tag_GoodsItem> listed;
  std::vector<std::string> statuses;
  std::function<void()> onPage;
  int ends = 0;
  bool stopped = false;
  // Starts at -1, so a listing that never calls Ended shows here.
  int32_t fetched = -1;
};

using CollectListTest = CollectTest;

// Only the nick before the first comma is used, and it is empty when the text starts with a comma;
// the minimum takes its leading number ("7件" gives 7, "" gives 0, "-3" stays -3); sort 6 gives
// "volume:desc", 1 gives "price:asc", and 0 or 9 give no order.
TEST_F(CollectListTest, TheDialogsInputsMakeTheQuery) {
  struct Case {
    const char* nicks;
    const char* minimum;
    int sort;
    CollectQuery query;
  };
  for (const Case& c : {Case{"a,b", "5", 6, {u"a", u"kw", 16, 5, u"volume:desc"}},
                        Case{"a", "", 0, {u"a", u"kw", 16, 0, u""}},
                        Case{",b", "-3", 1, {u"", u"kw", 16, -3, u"price:asc"}},
                        Case{"a", "7件", 9, {u"a", u"kw", 16, 7, u""}}}) {
    SCOPED_TRACE(c.nicks);
    EXPECT_EQ(MakeCollectQuery(T(c.nicks), u"kw", 16, T(c.minimum), c.sort), c.query);
  }
}

TEST_F(CollectListTest, PagesOfTwentyUntilTheTotalWithTheFirstNickOnly) {
  const std::vector<marketsim::Item> items = OtherSellerItems();
  ASSERT_EQ(items.size(), 45u);
  RecordingSink sink;
  platform::Event stop;
  // Two nicks, of which only the first goes out; an empty minimum and sort 0 leave start_volume
  // and order_by out of every request.
  ListCollectGoods(&link, MakeCollectQuery(T(kOtherSeller + "," + linktest::kSeller), u"", 0, u"", 0), stop, sink);

  // 45 goods at 20 a page take three requests, the last one holding 5.
  EXPECT_EQ(sink.pages, (std::vector<size_t>{20, 20, 5}));
  // Each page's status tells the count held before that page, the first one tells the total, and
  // Ended gives the closing text.
  EXPECT_EQ(sink.statuses,
            (std::vector<std::string>{"共找到45件宝贝", "20/45", "40/45", "列表下载完毕，已下载45"}));
  EXPECT_EQ(sink.ends, 1);
  EXPECT_FALSE(sink.stopped);
  ASSERT_EQ(sink.listed.size(), items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(static_cast<uint64_t>(sink.listed[i].numIid), items[i].numIid);
    EXPECT_EQ(U8(sink.listed[i].nick), kOtherSeller);
    EXPECT_EQ(U8(sink.listed[i].price), items[i].price);
  }
  const auto searches = Searches();
  ASSERT_EQ(searches.size(), 3u);
  for (size_t i = 0; i < searches.size(); ++i) {
    EXPECT_EQ(searches[i].at("nicks"), kOtherSeller);
    EXPECT_EQ(searches[i].at("page_no"), std::to_string(i + 1));
    EXPECT_EQ(searches[i].at("page_size"), "20");
    EXPECT_EQ(searches[i].count("start_volume"), 0u);
    EXPECT_EQ(searches[i].count("order_by"), 0u);
  }
}

TEST_F(CollectListTest, TheMinimumVolumeAndTheOrderGoIntoTheRequest) {
  RecordingSink sink;
  platform::Event stop;
  // A minimum of "50" and sort 6, which gives "volume:desc".
  ListCollectGoods(&link, MakeCollectQuery(T(kOtherSeller), u"", 0, u"50", 6), stop, sink);

  size_t expected = 0;
  for (const marketsim::Item& item : OtherSellerItems()) expected += item.volume >= 50 ? 1 : 0;
  // With more than 20 matches, the order is also checked where one page meets the next.
  ASSERT_GT(expected, 20u) << "more than one page";
  EXPECT_EQ(sink.listed.size(), expected);
  for (size_t i = 0; i < sink.listed.size(); ++i) {
    EXPECT_GE(sink.listed[i].volume, 50);
    if (i > 0) {
      EXPECT_LE(sink.listed[i].volume, sink.listed[i - 1].volume) << "volume:desc across pages";
    }
  }
  for (const auto& search : Searches()) {
    EXPECT_EQ(search.at("start_volume"), "50");
    EXPECT_EQ(search.at("order_by"), "volume:desc");
  }
}

TEST_F(CollectListTest, APageThatFailsThreeTimesEndsTheListingWithWhatCame) {
  faults().Add("taobao.items.search", marketsim::InjectedFault::Delay(0, 1));  // page 1 answers
  faults().Add("taobao.items.search",
               marketsim::InjectedFault::Error({15, "Remote service error", "isp.remote-service-timeout", ""}, 3));
  const std::string logPath = U8(StoreRoot()) + "/Log/collect.log";
  // The program log is sent to a file of this test's own; closing it afterwards flushes the file
  // before it is read.
  ProgramLog().Close();
  ProgramLog().SetPath(T(logPath));
  ASSERT_TRUE(ProgramLog().Open());
  RecordingSink sink;
  platform::Event stop;
  ListCollectGoods(&link, MakeCollectQuery(T(kOtherSeller), u"", 0, u"", 0), stop, sink);
  ProgramLog().Close();
  // Only page 1's 20 goods arrive, and the listing still ends as complete with 20 rather than as
  // stopped.
  EXPECT_EQ(sink.pages, (std::vector<size_t>{20}));
  EXPECT_EQ(Searches().size(), 4u) << "page 1, then page 2 three times";
  EXPECT_EQ(sink.statuses.back(), "列表下载完毕，已下载20");

  // One line per failed call of page 2 (written as its number plus one), with the page size and
  // the code the marketplace's refusal gave.
  std::ifstream in(logPath, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), 2u);
  // Drops the two leading bytes before reading the rest as UTF-16LE, then turns it into UTF-8 for
  // the search.
  const std::string log = platform::Utf16ToUtf8(platform::Utf16LeToUtf16(bytes.substr(2)));
  size_t lines = 0;
  // Each search starts one byte past the last match, so every line is counted once.
  for (size_t at = log.find("List2 下载宝贝列表失败[3/20, 0x81010102"); at != std::string::npos;
       at = log.find("List2 下载宝贝列表失败[3/20, 0x81010102", at + 1))
    ++lines;
  EXPECT_EQ(lines, 3u) << log;
}

TEST_F(CollectListTest, AStoppedListingSaysSoAndAsksNoMore) {
  RecordingSink sink;
  platform::Event stop;
  // The stop is set inside the first page's callback, so the listing sees it before it asks for
  // page 2.
  sink.onPage = [&] { stop.Set(); };
  ListCollectGoods(&link, MakeCollectQuery(T(kOtherSeller), u"", 0, u"", 0), stop, sink);
  EXPECT_EQ(sink.pages.size(), 1u);
  EXPECT_TRUE(sink.stopped);
  EXPECT_EQ(sink.statuses.back(), "列表下载被终止，已下载20");
  EXPECT_EQ(Searches().size(), 1u);

  RecordingSink without;
  // The same stop, already set, with no link at all: Ended still comes exactly once, with a count
  // of 0.
  ListCollectGoods(nullptr, MakeCollectQuery(T(kOtherSeller), u"", 0, u"", 0), stop, without);
  EXPECT_EQ(without.ends, 1) << "no link: the listing ends at once";
  EXPECT_EQ(without.fetched, 0);
}

}  // namespace
}  // namespace batchtest
