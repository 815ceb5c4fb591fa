// Scheduled re-listing and shop window: the offset setters' coupling over a real settings file,
// and the task set built from and run against the simulated shop through the real plug-in,
// with the program clock set to the moments that matter.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/event.h"
#include "tests/link/link_fixture.h"
#include "tools/marketsim/gateway_error.h"
#include "tools/marketsim/gateway_faults.h"
#include "velqor/foundation/dates.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/log_file.h"
#include "velqor/foundation/preferences.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/link/auto_tasks.h"

namespace {

using linktest::Hex;
using linktest::T;
using linktest::U8;

// ---------------------------------------------------------------------------------------------
// The offsets' coupling.

// A store root of the test's own for the settings file; the variable is put back afterwards.
class AutoOffsetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old store root is kept so TearDown can put it back; an empty optional means there was
    // none, so TearDown unsets the variable instead.
    if (const char* old = std::getenv("VELQOR_STORE_ROOT")) oldRoot_ = old;
    char pattern[] = "/tmp/velqor_auto_offsets_XXXXXX";
    // mkdtemp rewrites the trailing X's of the pattern in place and returns null on failure, which
    // ends SetUp before the variable is touched; on success the pattern holds the new folder's
    // path.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    // The variable points at the fresh folder before InitFolders and LoadPreferences run, so the
    // settings this fixture reads and writes belong to this test alone.
    setenv("VELQOR_STORE_ROOT", root_.c_str(), 1);
    ASSERT_TRUE(InitFolders());
    ASSERT_TRUE(LoadPreferences());
  }
  // The variable is restored or removed first, then the whole temporary tree is deleted with the
  // settings file in it.
  void TearDown() override {
    if (oldRoot_) {
      setenv("VELQOR_STORE_ROOT", oldRoot_->c_str(), 1);
    } else {
      unsetenv("VELQOR_STORE_ROOT");
    }
    std::filesystem::remove_all(root_);
  }
  // Writes both offsets through ChangePreferences. The test uses it to set each case's starting
  // point and again to overwrite the offsets before a reload.
  void SetOffsets(int relist, int showcase) {
    ChangePreferences([&](tag_Preferences& p) {
      p.TbAutoUpload = relist;
      p.TbAutoShopWin = showcase;
    });
  }

  std::string root_;
  std::optional<std::string> oldRoot_;
};

// Offsets are seconds before the delist time and -1 means off. The returned flags carry bit 1 for
// the re-listing offset and bit 2 for the shop window: a setter always reports its own bit and
// adds the other when its rule moved that offset. For example, re-listing -1800 with the shop
// window at -900 pulls the window to -3600 and returns 3.
TEST_F(AutoOffsetsTest, EachSetterMovesTheOtherOffsetByItsRulesAndSavesBoth) {
  enum class Setter { kList, kShowcase };
  struct Case {
    const char* what;
    int relist;
    int showcase;
    Setter setter;
    int offset;
    bool internal;
    int wantRelist;
    int wantShowcase;
    int wantFlags;
  };
  // By the cases: a re-listing of -1800 or -900 turns an off or later shop window into twice its
  // offset; a shop window of -900 sets a re-listing of -1800 or -900 to 0; a shop window of -1800
  // moves a re-listing at -1800 to -900; -3600 and internal changes move nothing.
  const Case cases[] = {
      {"re-listing -1800 switches the shop window on at -3600", -1, -1, Setter::kList, -1800, false, -1800, -3600, 3},
      {"re-listing -1800 moves a later shop window to -3600", -1, -900, Setter::kList, -1800, false, -1800, -3600, 3},
      {"re-listing -1800 keeps a shop window at -3600", -1, -3600, Setter::kList, -1800, false, -1800, -3600, 1},
      {"re-listing -1800 keeps an earlier shop window", -1, -7200, Setter::kList, -1800, false, -1800, -7200, 1},
      {"re-listing -900 switches the shop window on at -1800", -1, -1, Setter::kList, -900, false, -900, -1800, 3},
      {"re-listing -900 keeps a shop window at -1800", -1, -1800, Setter::kList, -900, false, -900, -1800, 1},
      {"re-listing -3600 has no rule", -1, -1, Setter::kList, -3600, false, -3600, -1, 1},
      {"re-listing off leaves the shop window", -1800, -900, Setter::kList, -1, false, -1, -900, 1},
      {"internal re-listing change moves nothing", -1, -1, Setter::kList, -1800, true, -1800, -1, 1},
      {"shop window -900 sets re-listing -1800 to 0", -1800, -1, Setter::kShowcase, -900, false, 0, -900, 3},
      {"shop window -900 sets re-listing -900 to 0", -900, -1, Setter::kShowcase, -900, false, 0, -900, 3},
      {"shop window -900 keeps a later re-listing", -600, -1, Setter::kShowcase, -900, false, -600, -900, 2},
      {"shop window -900 keeps re-listing off", -1, -1, Setter::kShowcase, -900, false, -1, -900, 2},
      {"shop window -900 keeps re-listing at 0", 0, -1, Setter::kShowcase, -900, false, 0, -900, 2},
      {"shop window -1800 moves re-listing -1800 to -900", -1800, -1, Setter::kShowcase, -1800, false, -900, -1800, 3},
      {"shop window -1800 keeps re-listing -3600", -3600, -1, Setter::kShowcase, -1800, false, -3600, -1800, 2},
      {"shop window -3600 has no rule", -1800, -1, Setter::kShowcase, -3600, false, -1800, -3600, 2},
      {"internal shop-window change moves nothing", -1800, -1, Setter::kShowcase, -1800, true, -1800, -1800, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The offsets carry over between cases, so each case first sets its own starting pair.
    SetOffsets(c.relist, c.showcase);
    const int flags = c.setter == Setter::kList ? ApplyAutoListOffset(c.offset, c.internal)
                                                : ApplyAutoShowcaseOffset(c.offset, c.internal);
    EXPECT_EQ(flags, c.wantFlags);
    EXPECT_EQ(CurrentAutoOffsets().relist, c.wantRelist);
    EXPECT_EQ(CurrentAutoOffsets().showcase, c.wantShowcase);

    // What the file holds is what the next start reads.
    SetOffsets(12345, 12345);
    // 12345 can never be an expected offset, so matching after the reload shows the values came
    // from the settings file and not from memory.
    ASSERT_TRUE(LoadPreferences());
    EXPECT_EQ(GetPreferences().TbAutoUpload, c.wantRelist);
    EXPECT_EQ(GetPreferences().TbAutoShopWin, c.wantShowcase);
  }
}

// ---------------------------------------------------------------------------------------------
// The task set against the simulated shop.

// Items of the seeded shop: index i is 15200000001 + i; the first thirty are on sale, the first
// five in the shop window. Their delist times, earliest first, run 0, 20, 1, 21, ... up to 29,
// then 10 to 19: index 0 at 2012-03-08 09:00:00, index 20 at 09:20:00 the same day.
uint64_t SeededId(int index) { return 15200000001ull + static_cast<unsigned>(index); }

// A parse result of 0 is reported as a failure, with the text that failed, but is still returned
// so the test can go on.
int64_t At(const char* localTime) {
  const int64_t time = ParseDateTimeToTime(T(localTime));
  EXPECT_NE(time, 0) << localTime;
  return time;
}

// Item ids in the set's own order, so comparisons also check the order in which building took
// them.
std::vector<uint64_t> IdsOf(const tag_TbAutoSet& set) {
  std::vector<uint64_t> ids;
  for (const auto& task : set.items) ids.push_back(static_cast<uint64_t>(task->num_iid));
  return ids;
}

// For example, {0, 20} gives 15200000001 and 15200000021.
std::vector<uint64_t> SeededIds(std::initializer_list<int> indexes) {
  std::vector<uint64_t> ids;
  for (const int i : indexes) ids.push_back(SeededId(i));
  return ids;
}

// Remembers the rows it was asked to redraw.
class RecordingTaskView : public IAutoTaskView {
 public:
  // The report is not examined by these tests.
  void FillAutoTaskReport(const tag_TbAutoSet*) override {}
  // Ids are appended in call order, so a row redrawn twice shows up twice.
  void UpdateAutoTaskRow(const tag_TbAutoItem& task) override {
    redrawn.push_back(static_cast<uint64_t>(task.num_iid));
  }
  std::vector<uint64_t> redrawn;
};

// Starts each test from default preferences with logging at level 10, an open program log and a
// logged-in seller. It also copies the seeded items so that ResetItems can restore them between
// the cases of a table.
class AutoTasksTest : public linktest::LinkTest {
 protected:
  void SetUp() override {
    linktest::LinkTest::SetUp();
    // A fatal failure in the base SetUp leaves the link unusable, so nothing more is set up.
    if (HasFatalFailure()) return;
    ChangePreferences([](tag_Preferences& p) {
      // Every preference is reset so that settings from an earlier test cannot leak in. Level 10
      // is above the level-9 threshold that the logging test below depends on.
      p = tag_Preferences{};
      p.LogLevel = 10;
    });
    ASSERT_TRUE(StartProgramLog(u"test"));
    LogInSeller();
    seeded_ = shop().With([](const marketsim::ShopData& data) { return data.items; });
  }
  void TearDown() override {
    ProgramLog().Close();
    linktest::LinkTest::TearDown();
  }

  // webShopWindow 1 sends the shop-window calls as web-page posts and 0 as gateway methods, as the
  // paired cases below show.
  void Settings(int relist, int showcase, int webShopWindow) {
    ChangePreferences([&](tag_Preferences& p) {
      p.TbAutoUpload = relist;
      p.TbAutoShopWin = showcase;
      p.web_shopwin = webShopWindow;
    });
  }
  // Puts every item of the shop back as it was seeded, for the next case of a table.
  void ResetItems() {
    // Only the items are restored; faults and shop fields such as showcaseTotal stay as the test
    // left them.
    shop().With([this](marketsim::ShopData& data) { data.items = seeded_; });
  }
  void Limit(int seconds) {
    // The build takes only items whose delist time falls within this many seconds after the
    // program clock.
    ChangePreferences([&](tag_Preferences& p) { p.TbGetLimit = seconds; });
  }

  // The set built with the program clock at `now`; the requests of the building are forgotten.
  std::unique_ptr<tag_TbAutoSet> BuildAt(const char* now) {
    // The clock is set before building because the set's times are stamped from it. Clearing
    // afterwards keeps the build's listing requests out of what a later run is checked for.
    SetProgramClock(At(now));
    std::unique_ptr<tag_TbAutoSet> set = BuildAutoSet(link, nullptr);
    sim().ClearRequests();
    itemCalls().Clear();
    return set;
  }

  // The requests since the last clearing, by gateway method or, for web pages, by path.
  std::vector<std::string> Sent() {
    std::vector<std::string> sent;
    for (const marketsim::RecordedRequest& request : sim().Requests()) {
      // Web-page requests have no method parameter and are recorded by their path.
      if (request.path != "/router/rest") {
        sent.push_back(request.path);
        continue;
      }
      // The leading '&' lets a method parameter at the very start of the body match the same
      // pattern as one in the middle.
      const std::string body = "&" + request.body;
      const size_t at = body.find("&method=");
      // Takes the text after "&method=" (8 characters) up to the next '&'. When there is no later
      // '&', find gives npos and substr runs to the end: "a=1&method=x.y" gives "x.y". A body
      // without a method shows as "?".
      sent.push_back(at == std::string::npos ? "?" : body.substr(at + 8, body.find('&', at + 1) - at - 8));
    }
    return sent;
  }
  size_t CountSent(const std::string& what) {
    size_t count = 0;
    for (const std::string& sent : Sent()) count += sent == what ? 1 : 0;
    return count;
  }

  // The log's messages (the time stamp cut off), in UTF-8.
  std::vector<std::string> LogMessages() const {
    // The log file is read as raw bytes and decoded by hand below.
    std::ifstream in(U8(StoreRoot()) + "/Log/Velqor.log", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    tstring text;
    // Skips the first two bytes, then joins each pair low byte first into one UTF-16 unit. A
    // trailing odd byte is dropped.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                           (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    std::vector<std::string> lines;
    size_t start = 0;
    // Splits at CRLF; any text after the last CRLF is not returned.
    for (size_t end; (end = text.find(u"\r\n", start)) != tstring::npos; start = end + 2) {
      const tstring line = text.substr(start, end - start);
      // The first 20 units are the time stamp, so a line of 20 units or fewer yields no message.
      if (line.size() > 20) lines.push_back(U8(line.substr(20)));
    }
    return lines;
  }
  // Only a whole message counts; a line that merely contains the text does not match.
  bool Logged(const std::string& message) const {
    for (const std::string& line : LogMessages()) {
      if (line == message) return true;
    }
    return false;
  }

  // Gives 0 when the item is gone from the shop, which no real delist time equals.
  int64_t ShopDelistTime(int index) {
    const std::optional<marketsim::Item> item = ShopItem(SeededId(index));
    return item ? ParseDateTimeToTime(T(item->delistTime)) : 0;
  }

  // The "code:msg; subCode:subMsg" form that a task's error text and its log line are compared
  // against.
  static std::string ErrorText(const marketsim::GatewayError& error) {
    return std::to_string(error.code) + ":" + error.msg + "; " + error.subCode + ":" + error.subMsg;
  }

 private:
  std::vector<marketsim::Item> seeded_;
};

// The offsets give each task times 1800 and 3600 seconds before its delist. Building at midnight
// gives a build time and first wake-up equal to now, and a rebuild 43200 seconds (twelve hours)
// later.
TEST_F(AutoTasksTest, BuildingTakesTheListingInDelistOrderUpToTheLimit) {
  Settings(-1800, -3600, 1);
  struct Case {
    const char* what;
    int limit;
    std::vector<uint64_t> ids;
    size_t pages;
  };
  // A one-hour limit ends before the first delist time (09:00), so only one page is asked for.
  // Twelve days reach 22 items, which takes a second page. Thirty days take all thirty items on
  // sale.
  const Case cases[] = {
      {"nothing within the limit", 3600, {}, 1},
      {"the limit falls on the second page", 12 * 86400,
       SeededIds({0, 20, 1, 21, 2, 22, 3, 23, 4, 24, 5, 25, 26, 6, 27, 7, 28, 8, 9, 29, 10, 11}), 2},
      {"every item within the limit", 30 * 86400,
       SeededIds({0, 20, 1, 21, 2, 22, 3, 23, 4, 24, 5, 25, 26, 6, 27, 7, 28, 8, 9, 29,
                  10, 11, 12, 13, 14, 15, 16, 17, 18, 19}),
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Limit(c.limit);
    // Each case counts only its own listing requests.
    sim().ClearRequests();
    SetProgramClock(At("2012-03-08 00:00:00"));
    const std::unique_ptr<tag_TbAutoSet> set = BuildAutoSet(link, nullptr);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(IdsOf(*set), c.ids);
    EXPECT_EQ(CountSent("taobao.items.onsale.get"), c.pages);
    EXPECT_EQ(set->builtAt, At("2012-03-08 00:00:00"));
    EXPECT_EQ(set->nextWakeUp, At("2012-03-08 00:00:00"));
    EXPECT_EQ(set->rebuildTime, At("2012-03-08 00:00:00") + 43200);
  }

  // Each task carries the item and both action times from its delist time.
  SetProgramClock(At("2012-03-08 00:00:00"));
  // The item at position 1 is index 20. Its delist time of 09:20 gives a re-listing at 08:50
  // (-1800) and a shop window at 08:20 (-3600), and the task starts with no state bits and not
  // parked.
  const std::unique_ptr<tag_TbAutoSet> set = BuildAutoSet(link, nullptr);
  ASSERT_GE(set->items.size(), 2u);
  const tag_TbAutoItem& second = *set->items[1];
  const std::optional<marketsim::Item> item = ShopItem(SeededId(20));
  ASSERT_TRUE(item);
  EXPECT_EQ(U8(second.title), item->title);
  EXPECT_EQ(second.quantity, item->num);
  EXPECT_EQ(second.delistTime, At("2012-03-08 09:20:00"));
  EXPECT_EQ(second.relistTime, At("2012-03-08 08:50:00"));
  EXPECT_EQ(second.showcaseTime, At("2012-03-08 08:20:00"));
  EXPECT_EQ(second.state, 0u);
  EXPECT_FALSE(second.parked);
}

// In the faulted page, 102's unpadded date cannot be read and is skipped. 104, twelve days out, is
// beyond the one-day limit and ends the walk, so 105 is never taken though it is near.
// total_results 40 promises more pages, yet only one is asked for.
TEST_F(AutoTasksTest, BuildingStopsAtTheFirstItemBeyondTheLimitAndSkipsUnreadableTimes) {
  Settings(-1800, -1, 1);
  Limit(86400);
  // A listing out of order: nearer items follow the far one, on this page and on the next.
  const std::string item = "<item><num_iid>%ID%</num_iid><title>t%ID%</title><delist_time>%T%</delist_time>"
                           "<num>3</num></item>";
  // Every %ID% is replaced; %T% occurs once.
  auto entry = [&](const std::string& id, const std::string& time) {
    std::string text = item;
    for (size_t at; (at = text.find("%ID%")) != std::string::npos;) text.replace(at, 4, id);
    return text.replace(text.find("%T%"), 3, time);
  };
  faults().Add("taobao.items.onsale.get",
               marketsim::InjectedFault::Raw(
                   "<?xml version=\"1.0\" encoding=\"utf-8\"?><items_onsale_get_response><items>" +
                   entry("101", "2012-03-08 10:00:00") + entry("102", "2012-3-8 11:00:00") +
                   entry("103", "2012-03-08 12:00:00") + entry("104", "2012-03-20 12:00:00") +
                   entry("105", "2012-03-08 13:00:00") +
                   "</items><total_results>40</total_results></items_onsale_get_response>"));
  sim().ClearRequests();
  SetProgramClock(At("2012-03-08 00:00:00"));
  const std::unique_ptr<tag_TbAutoSet> set = BuildAutoSet(link, nullptr);
  EXPECT_EQ(IdsOf(*set), (std::vector<uint64_t>{101, 103}));
  EXPECT_EQ(CountSent("taobao.items.onsale.get"), 1u);
}

TEST_F(AutoTasksTest, DueRelistingUnrecommendsDelistsListsAndReschedules) {
  struct Case {
    int webShopWindow;
    const char* unrecommend;
  };
  // Each case sends the withdrawal from the shop window by its own route: a web-page path or a
  // gateway method.
  for (const Case& c : {Case{1, "/auction/goods/goods_recommend_item.jhtml"},
                        Case{0, "taobao.item.recommend.delete"}}) {
    SCOPED_TRACE(c.webShopWindow ? "web pages" : "open platform");
    ResetItems();
    Settings(-1800, -1, c.webShopWindow);
    Limit(86400);
    // From 08:00 with a one-day limit only items 0 (09:00) and 20 (09:20) are taken, so item 0 is
    // due at 08:30.
    std::unique_ptr<tag_TbAutoSet> set = BuildAt("2012-03-08 08:00:00");
    ASSERT_EQ(IdsOf(*set).size(), 2u);
    // The quantity known at build time must come back as the listing's num.
    const int quantity = set->items[0]->quantity;
    const int64_t oldDelist = ShopDelistTime(0);

    // Just after the first item's re-listing time; the second is due at 08:50.
    SetProgramClock(At("2012-03-08 08:30:01"));
    RecordingTaskView view;
    RunAutoItems(*set, link, &view, nullptr);

    // The order is: withdraw from the shop window, delist, list, then read the item to learn its
    // new delist time.
    EXPECT_EQ(Sent(), (std::vector<std::string>{c.unrecommend, "taobao.item.update.delisting",
                                                "taobao.item.update.listing", "taobao.item.get"}));
    const std::vector<marketsim::ItemCall> calls = itemCalls().Of(std::to_string(SeededId(0)));
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().method, "taobao.item.get");
    for (const marketsim::ItemCall& call : calls) {
      if (call.method == "taobao.item.update.listing") {
        EXPECT_EQ(call.Param("num"), std::to_string(quantity));
      }
    }
    const std::optional<marketsim::Item> item = ShopItem(SeededId(0));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->approveStatus, "onsale");
    // Item 0 was among the five seeded in the shop window, so this shows the withdrawal took
    // effect.
    EXPECT_FALSE(item->hasShowcase);

    // Rescheduled from the marketplace's new delist time, every bit and result cleared.
    const tag_TbAutoItem& task = *set->items[0];
    // The new delist time comes from the shop after listing. With the shop window off (-1),
    // showcaseTime is 0.
    const int64_t newDelist = ShopDelistTime(0);
    EXPECT_NE(newDelist, oldDelist);
    EXPECT_EQ(task.delistTime, newDelist);
    EXPECT_EQ(task.relistTime, newDelist - 1800);
    EXPECT_EQ(task.showcaseTime, 0);
    EXPECT_EQ(task.state, 0u);
    EXPECT_EQ(task.relistResult, 0);
    EXPECT_FALSE(task.parked);
    EXPECT_EQ(set->items[1]->state, 0u);
    EXPECT_EQ(view.redrawn, SeededIds({0}));
    // The wake-up is the second item's re-listing at 08:50 plus five seconds.
    EXPECT_EQ(set->nextWakeUp, At("2012-03-08 08:50:05"));
  }
}

TEST_F(AutoTasksTest, DueShopWindowRecommendsTheItem) {
  struct Case {
    int webShopWindow;
    const char* recommend;
  };
  for (const Case& c : {Case{1, "/auction/goods/goods_excellent_item.jhtml"},
                        Case{0, "taobao.item.recommend.add"}}) {
    SCOPED_TRACE(c.webShopWindow ? "web pages" : "open platform");
    ResetItems();
    // Item 0 starts outside the shop window, so a successful recommendation is visible in the
    // shop.
    shop().With([](marketsim::ShopData& data) { data.FindItem(SeededId(0))->hasShowcase = false; });
    Settings(-1, -3600, c.webShopWindow);
    Limit(86400);
    // Built at 07:00, item 0's shop window (09:00 - 3600 = 08:00) is still ahead.
    std::unique_ptr<tag_TbAutoSet> set = BuildAt("2012-03-08 07:00:00");

    SetProgramClock(At("2012-03-08 08:00:01"));
    RecordingTaskView view;
    RunAutoItems(*set, link, &view, nullptr);

    EXPECT_EQ(Sent(), std::vector<std::string>{c.recommend});
    if (c.webShopWindow) {
      // The web-page post must name the item in its body.
      const std::vector<marketsim::RecordedRequest> posts = RequestsTo(c.recommend);
      ASSERT_EQ(posts.size(), 1u);
      EXPECT_NE(posts[0].body.find("&productID=" + std::to_string(SeededId(0))), std::string::npos);
    }
    const std::optional<marketsim::Item> item = ShopItem(SeededId(0));
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->hasShowcase);
    const tag_TbAutoItem& task = *set->items[0];
    EXPECT_EQ(task.state, kAutoShowcaseDone | kAutoShowcaseSucceeded);
    EXPECT_EQ(task.showcaseResult, 0);
    EXPECT_EQ(view.redrawn, SeededIds({0}));
    // The second item's shop window (09:20 - 3600) is the next thing to do.
    EXPECT_EQ(set->nextWakeUp, At("2012-03-08 08:20:05"));
  }
}

TEST_F(AutoTasksTest, RefusedListingKeepsTheTaskPendingAndRetriesAtLeastAMinuteLater) {
  // The second part relies on the injected refusal answering only the first listing call: the
  // retry succeeds with no new fault added.
  const marketsim::GatewayError refusal = marketsim::ServiceRefusal("isv.item-listing-error", "宝贝上架失败");
  struct Case {
    const char* now;
    const char* wake;  // the earliest delist time or ten minutes, at least a minute away
  };
  // At 08:30:01 the earliest delist (09:00) is further off than ten minutes, so the wake-up is
  // 08:40:01 plus five seconds. At 08:59:30 it is only 30 seconds away, so the one-minute floor
  // gives 09:00:30.
  const Case cases[] = {
      {"2012-03-08 08:30:01", "2012-03-08 08:40:06"},
      {"2012-03-08 08:59:30", "2012-03-08 09:00:30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now);
    ResetItems();
    Settings(-1800, -1, 0);
    Limit(86400);
    std::unique_ptr<tag_TbAutoSet> set = BuildAt("2012-03-08 08:00:00");
    ASSERT_FALSE(set->items.empty());
    // The fault is added anew for each case.
    faults().Add("taobao.item.update.listing", marketsim::InjectedFault::Error(refusal));

    SetProgramClock(At(c.now));
    RunAutoItems(*set, link, nullptr, nullptr);

    const tag_TbAutoItem& task = *set->items[0];
    // Of the re-listing bits only Failed is set, so the task is still pending.
    EXPECT_EQ(task.state & (kAutoRelistDone | kAutoRelistSucceeded | kAutoRelistFailed), kAutoRelistFailed);
    // The same code appears in the task, in its error text and in the log line.
    EXPECT_EQ(Hex(task.relistResult), Hex(0x81010102));
    EXPECT_EQ(U8(task.relistError), ErrorText(refusal));
    EXPECT_TRUE(Logged("tbAutoUpload " + U8(task.title) + " 0x81010102 " + ErrorText(refusal)));
    // The re-listing time is unchanged at 09:00 - 1800, so the task is due again at the next run.
    EXPECT_EQ(task.relistTime, At("2012-03-08 08:30:00"));
    EXPECT_EQ(set->nextWakeUp, At(c.wake));
  }

  // The item was delisted and stays off sale until the next run lists it; that success clears
  // the failure.
  // The store is told where each run left the item: off sale, then on sale again.
  ResetItems();
  std::unique_ptr<tag_TbAutoSet> set = BuildAt("2012-03-08 08:00:00");
  faults().Add("taobao.item.update.listing", marketsim::InjectedFault::Error(refusal));
  std::vector<std::pair<int64_t, bool>> told;
  tstring toldDelist;
  // Records each report the store gets, and checks that a list time is given exactly when the item
  // is reported on sale.
  const RelistOutcome outcome = [&](int64_t numIid, bool onSale, tstring_view listTime, tstring_view delistTime) {
    told.emplace_back(numIid, onSale);
    EXPECT_EQ(listTime.empty(), !onSale);
    toldDelist = delistTime;
  };
  const int64_t id = int64_t(SeededId(0));
  SetProgramClock(At("2012-03-08 08:30:01"));
  RunAutoItems(*set, link, nullptr, nullptr, outcome);
  ASSERT_EQ(set->items[0]->state & kAutoRelistFailed, kAutoRelistFailed);
  EXPECT_EQ(ShopItem(SeededId(0))->approveStatus, "instock");
  EXPECT_EQ(told, (std::vector<std::pair<int64_t, bool>>{{id, false}}));
  // Running at the chosen wake-up retries the listing, which now succeeds.
  SetProgramClock(set->nextWakeUp);
  RunAutoItems(*set, link, nullptr, nullptr, outcome);
  EXPECT_EQ(set->items[0]->state, 0u);
  EXPECT_EQ(set->items[0]->relistError, u"");
  EXPECT_EQ(ShopItem(SeededId(0))->approveStatus, "onsale");
  EXPECT_EQ(told, (std::vector<std::pair<int64_t, bool>>{{id, false}, {id, true}}));
  // The delist time reported after success is the shop's new one, not the 09:00 the task was built
  // with.
  EXPECT_EQ(U8(toldDelist), ShopItem(SeededId(0))->delistTime) << "the new listing period's";
}

TEST_F(AutoTasksTest, FailedCancelAndDelistingAreLoggedAtLevelNineAndTheListingStillGoes) {
  for (const int level : {8, 9}) {
    SCOPED_TRACE(level);
    ResetItems();
    ChangePreferences([&](tag_Preferences& p) { p.LogLevel = level; });
    Settings(-1800, -1, 0);
    // With a 5400-second limit from 08:00 (up to 09:30), only items 0 and 20 are taken.
    Limit(5400);
    std::unique_ptr<tag_TbAutoSet> set = BuildAt("2012-03-08 08:00:00");
    ASSERT_EQ(IdsOf(*set), SeededIds({0, 20}));
    // Both steps before the listing are refused; the listing itself is left to succeed.
    faults().Add("taobao.item.recommend.delete",
                 marketsim::InjectedFault::Error(marketsim::ServiceRefusal("isv.x", "取消推荐失败")));
    faults().Add("taobao.item.update.delisting",
                 marketsim::InjectedFault::Error(marketsim::ServiceRefusal("isv.y", "下架失败")));

    SetProgramClock(At("2012-03-08 08:30:01"));
    std::vector<bool> told;
    RunAutoItems(*set, link, nullptr, nullptr,
                 [&told](int64_t, bool onSale, tstring_view, tstring_view) { told.push_back(onSale); });

    EXPECT_EQ(CountSent("taobao.item.update.listing"), 1u);
    EXPECT_EQ(set->items[0]->relistResult, 0);
    // After a failed delisting only the listing's success is told: the item is on sale.
    EXPECT_EQ(told, (std::vector<bool>{true}));
    // At level 8 neither failure is logged, at level 9 both are.
    EXPECT_EQ(Logged("自动上架前取消橱窗推荐失败 0x81010102"), level >= 9);
    EXPECT_EQ(Logged("自动上架前下架失败 0x81010102"), level >= 9);
  }
}

TEST_F(AutoTasksTest, RefusedShopWindowKeepsItsErrorAndLogsTheItem) {
  shop().With([](marketsim::ShopData& data) {
    data.FindItem(SeededId(0))->hasShowcase = false;
    // With every place in the shop window taken, the recommendation is refused with the error
    // built below.
    data.shop.showcaseTotal = 4;  // every place taken by the four still shown
  });
  Settings(-1, -3600, 0);
  Limit(86400);
  std::unique_ptr<tag_TbAutoSet> set = BuildAt("2012-03-08 07:00:00");
  SetProgramClock(At("2012-03-08 08:00:01"));
  RecordingTaskView view;
  RunAutoItems(*set, link, &view, nullptr);

  const tag_TbAutoItem& task = *set->items[0];
  // The Failed bit alone shows the attempt was made and refused.
  EXPECT_EQ(task.state, kAutoShowcaseFailed);
  EXPECT_EQ(Hex(task.showcaseResult), Hex(0x81010102));
  const std::string error = ErrorText(marketsim::ServiceRefusal("showcase-full", "橱窗位已用完"));
  EXPECT_EQ(U8(task.showcaseError), error);
  EXPECT_TRUE(Logged("tbAutoShopWin " + std::to_string(SeededId(0)) + " 0x81010102 " + error));
  EXPECT_EQ(view.redrawn, SeededIds({0}));
  // Ten minutes, the first delist time (09:00) being further away.
  EXPECT_EQ(set->nextWakeUp, At("2012-03-08 08:10:06"));
}

TEST_F(AutoTasksTest, WakeUpWithNothingPending) {
  // Only the shop window is on (-3600), so each task's single action is a recommendation.
  Settings(-1, -3600, 0);
  struct Case {
    const char* what;
    int limit;
    int64_t wake;  // seconds after the run, or 0 for unset
  };
  // From 08:30, one hour reaches items 0 and 20, whose shop windows (08:00 and 08:20) are both
  // past and run at once. Sixty seconds reach no item, and the wake-up stays 0.
  const Case cases[] = {
      {"all tasks done", 3600, 30},
      {"no task at all", 60, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Limit(c.limit);
    std::unique_ptr<tag_TbAutoSet> set = BuildAt("2012-03-08 08:30:00");
    RunAutoItems(*set, link, nullptr, nullptr);
    EXPECT_EQ(set->nextWakeUp, c.wake ? At("2012-03-08 08:30:00") + c.wake : 0);
    // An empty set has nothing further to check.
    if (set->items.empty()) continue;
    // One recommendation per task, as each task is due once.
    EXPECT_EQ(CountSent("taobao.item.recommend.add"), set->items.size());

    // Done tasks are not tried again; the set keeps looking every 30 seconds.
    sim().ClearRequests();
    SetProgramClock(set->nextWakeUp);
    RunAutoItems(*set, link, nullptr, nullptr);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(set->nextWakeUp, At("2012-03-08 08:30:00") + 60);
  }
}

TEST_F(AutoTasksTest, AbortSetDuringTheDelistingStillListsAndEndsTheWalk) {
  Settings(-1800, -1, 0);
  Limit(5400);
  // With a 5400-second limit only items 0 and 20 are taken; at 08:55 both re-listings (08:30 and
  // 08:50) are due.
  std::unique_ptr<tag_TbAutoSet> set = BuildAt("2012-03-08 08:00:00");
  ASSERT_EQ(IdsOf(*set), SeededIds({0, 20}));
  const int64_t wakeBefore = set->nextWakeUp;
  platform::Event abort;
  // The abort is raised while item 0 is being delisted, after its withdrawal from the shop window.
  itemCalls().SetHook([&abort](const marketsim::ItemCall& call) {
    if (call.method == "taobao.item.update.delisting") abort.Set();
  });

  // Both items are due.
  SetProgramClock(At("2012-03-08 08:55:00"));
  RunAutoItems(*set, link, nullptr, &abort);

  EXPECT_EQ(CountSent("taobao.item.update.delisting"), 1u);
  EXPECT_EQ(CountSent("taobao.item.update.listing"), 1u);
  EXPECT_EQ(ShopItem(SeededId(0))->approveStatus, "onsale");
  // Item 0 was listed again despite the abort and now has a new delist time.
  EXPECT_NE(ShopDelistTime(0), At("2012-03-08 09:00:00"));
  // The second item is left for another run.
  EXPECT_TRUE(itemCalls().Of(std::to_string(SeededId(20))).empty());
  EXPECT_EQ(set->items[1]->state, 0u);
  // The walk ends early, so the wake-up keeps the value from the build.
  EXPECT_EQ(set->nextWakeUp, wakeBefore);
}

TEST_F(AutoTasksTest, AbortBeforeTheDelistingLeavesTheItemOnSale) {
  Settings(-1800, -1, 0);
  Limit(5400);
  std::unique_ptr<tag_TbAutoSet> set = BuildAt("2012-03-08 08:00:00");
  platform::Event abort;
  // Here the abort is raised during the withdrawal, before any delisting.
  itemCalls().SetHook([&abort](const marketsim::ItemCall& call) {
    if (call.method == "taobao.item.recommend.delete") abort.Set();
  });

  SetProgramClock(At("2012-03-08 08:55:00"));
  RunAutoItems(*set, link, nullptr, &abort);

  EXPECT_EQ(CountSent("taobao.item.update.delisting"), 0u);
  EXPECT_EQ(CountSent("taobao.item.update.listing"), 0u);
  EXPECT_EQ(ShopItem(SeededId(0))->approveStatus, "onsale");
  const tag_TbAutoItem& task = *set->items[0];
  // The task is marked failed with the abort's message, and the item stays on sale untouched.
  EXPECT_EQ(task.state, kAutoRelistFailed);
  EXPECT_EQ(task.relistError, u"线程将要退出");
}

TEST_F(AutoTasksTest, TaskWhoseNewDelistTimeCannotBeReadIsParked) {
  Settings(-1800, -3600, 0);
  Limit(9000);
  // A 9000-second limit from 07:00 reaches 09:30, taking items 0 and 20.
  std::unique_ptr<tag_TbAutoSet> set = BuildAt("2012-03-08 07:00:00");
  ASSERT_EQ(IdsOf(*set), SeededIds({0, 20}));
  // Reading the item after listing fails, so its new delist time cannot be known.
  faults().Add("taobao.item.get",
               marketsim::InjectedFault::Error(marketsim::ServiceRefusal("isp.top-remote-error", "服务不可用")));

  // The first item's shop window (08:00) and re-listing (08:30) are due, the second's shop
  // window (08:20) too; its re-listing (08:50) is not.
  SetProgramClock(At("2012-03-08 08:30:01"));
  RecordingTaskView view;
  RunAutoItems(*set, link, &view, nullptr);

  const tag_TbAutoItem& parked = *set->items[0];
  EXPECT_TRUE(parked.parked);
  // The re-listing counts as done and succeeded, but the task keeps its old time and is parked
  // instead of being rescheduled.
  EXPECT_EQ(parked.state & (kAutoRelistDone | kAutoRelistSucceeded), kAutoRelistDone | kAutoRelistSucceeded);
  EXPECT_EQ(parked.relistTime, At("2012-03-08 08:30:00"));
  EXPECT_EQ(CountSent("taobao.item.recommend.add"), 1u);  // the second item's only
  // Both rows are redrawn: item 0 for its re-listing and item 20 for its shop window.
  EXPECT_EQ(view.redrawn, SeededIds({0, 20}));
  // The next due action is item 20's re-listing at 08:50, plus five seconds.
  EXPECT_EQ(set->nextWakeUp, At("2012-03-08 08:50:05"));

  // Later runs leave it alone.
  sim().ClearRequests();
  itemCalls().Clear();
  SetProgramClock(At("2012-03-08 08:50:05"));
  RunAutoItems(*set, link, nullptr, nullptr);
  // The parked task makes no calls, while item 20's re-listing still runs.
  EXPECT_EQ(itemCalls().Of(std::to_string(SeededId(0))).size(), 0u);
  EXPECT_EQ(CountSent("taobao.item.update.listing"), 1u);  // the second item's
  EXPECT_TRUE(set->items[0]->parked);
}

}  // namespace
