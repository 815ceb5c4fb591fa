// Single turns of the manager thread, driven by the test with the program clock stepped by hand:
// the session check and its renewal, the time synchronisation, the thread's messages, the queue's
// reminder while logged out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/link/test_link_manager_support.h"
#include "tools/marketsim/gateway_error.h"
#include "velqor/foundation/preferences.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/link/plug_taobao.h"
#include "velqor/link/tb_proc.h"
#include "velqor/foundation/dates.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/upload_states.h"

namespace managertest {
namespace {

using linktest::kSeller;
using linktest::T;
using marketsim::InjectedFault;

class ManagerTurnTest : public ManagerTest {
 protected:
  // A thread state of the test's own; the manager has no thread.
  std::unique_ptr<CTbProc> NewProc() {
    signals = manager.ResetProcSignals();
    return std::make_unique<CTbProc>(manager, signals);
  }
  size_t QuickMenuChecks() const { return RequestsTo("/json/quick_menu_data.htm").size(); }
  size_t LogIns() const { return RequestsTo("/member/loginByCl.do").size(); }
  // The marketplace drops the session and the password changed elsewhere: no renewal can work.
  void EndSessionForGood() {
    loginHost().DropWebSessions();
    marketsim::WebAccount changed;
    changed.user = kSeller;
    changed.password = "changed-elsewhere";
    loginHost().AddAccount(changed);
  }
  size_t Count(int command) const {
    size_t n = 0;
    for (int c : shell.Commands()) n += c == command ? 1 : 0;
    return n;
  }

  std::shared_ptr<TbProcSignals> signals;
};

TEST_F(ManagerTurnTest, FirstSessionCheckAtOnceThenEvery600Seconds) {
  LogInThroughManager();
  auto proc = NewProc();
  const int64_t start = ProgramClockNow();
  EXPECT_EQ(proc->NextSessionCheck(), 1);

  proc->RunTurn();
  EXPECT_EQ(QuickMenuChecks(), 1u);
  EXPECT_EQ(proc->NextSessionCheck(), start + 600);

  SetProgramClock(start + 599);
  proc->RunTurn();
  EXPECT_EQ(QuickMenuChecks(), 1u);

  SetProgramClock(start + 600);
  proc->RunTurn();
  EXPECT_EQ(QuickMenuChecks(), 2u);
  EXPECT_EQ(proc->NextSessionCheck(), start + 1200);
  EXPECT_TRUE(manager.IsLoggedIn());
}

TEST_F(ManagerTurnTest, LoggedOutChecksAgainIn10SecondsWithoutAsking) {
  auto proc = NewProc();
  const int64_t start = ProgramClockNow();
  proc->RunTurn();
  EXPECT_EQ(proc->NextSessionCheck(), start + 10);
  EXPECT_EQ(QuickMenuChecks(), 0u);
}

TEST_F(ManagerTurnTest, ForgottenSessionIsRenewedByLoggingInAgain) {
  LogInThroughManager();
  auto proc = NewProc();
  const size_t loggedOutBefore = Count(kCommandLoggedOut);
  const size_t logInsBefore = LogIns();
  loginHost().DropWebSessions();

  proc->RunTurn();

  EXPECT_EQ(LogIns(), logInsBefore + 1);
  EXPECT_EQ(loginHost().LiveWebSessions(), 1u);
  EXPECT_TRUE(manager.IsLoggedIn());
  EXPECT_NE(manager.LoggedInAccount(), nullptr);
  EXPECT_EQ(Count(kCommandLoggedOut), loggedOutBefore);
  // The log-in steps are not run again.
  EXPECT_EQ(Count(kCommandLoggedIn), 1u);
  EXPECT_EQ(proc->NextSessionCheck(), ProgramClockNow() + 600);
}

TEST_F(ManagerTurnTest, SessionThatCannotBeRenewedLogsOut) {
  LogInThroughManager();
  auto proc = NewProc();
  const size_t loggedOutBefore = Count(kCommandLoggedOut);
  EndSessionForGood();

  proc->RunTurn();

  EXPECT_FALSE(manager.IsLoggedIn());
  EXPECT_EQ(manager.LoggedInAccount(), nullptr);
  EXPECT_EQ(Count(kCommandLoggedOut), loggedOutBefore + 1);
  EXPECT_EQ(proc->NextSessionCheck(), ProgramClockNow() + 10);
  ASSERT_FALSE(tasks.Fills().empty());
  EXPECT_EQ(tasks.Fills().back(), std::nullopt);  // the task view emptied
}

TEST_F(ManagerTurnTest, ASessionACallsAnswerRefusedIsCheckedAtTheNextTurnNotAtThePlannedCheck) {
  LogInThroughManager();
  auto proc = NewProc();
  proc->RunTurn();
  const int64_t planned = proc->NextSessionCheck();
  ASSERT_GT(planned, ProgramClockNow());
  const size_t checks = QuickMenuChecks();

  // A refused answer that the session check renews: checked now, the next check planned anew.
  faults().Add("taobao.item.get", InjectedFault::Error({27, "Invalid session", "", ""}));
  CTOPItem item;
  ASSERT_EQ(manager.Link()->GetItem(nullptr, u"", u"15200000001", item), rc::kSessionInvalid);
  SetProgramClock(ProgramClockNow() + 5);
  proc->RunTurn();
  EXPECT_EQ(QuickMenuChecks(), checks + 1);
  EXPECT_TRUE(manager.IsLoggedIn());
  EXPECT_EQ(proc->NextSessionCheck(), ProgramClockNow() + 600);
  proc->RunTurn();
  EXPECT_EQ(QuickMenuChecks(), checks + 1) << "one refusal, one check";

  // One that cannot be renewed logs out at once.
  const size_t loggedOutBefore = Count(kCommandLoggedOut);
  EndSessionForGood();
  faults().Add("taobao.items.download", InjectedFault::Error({27, "Invalid session", "", ""}));
  int32_t total = 0;
  std::vector<tag_GoodsItem> list;
  ASSERT_EQ(manager.Link()->DownloadItems(total, 1, 0, nullptr, list), 0);
  SetProgramClock(ProgramClockNow() + 5);
  proc->RunTurn();
  EXPECT_FALSE(manager.IsLoggedIn());
  EXPECT_EQ(Count(kCommandLoggedOut), loggedOutBefore + 1);
}

TEST_F(ManagerTurnTest, TimeSynchronisationKeepsTheOffsetUntilTheNextOne) {
  struct Case {
    const char* name;
    std::optional<InjectedFault> fault;
    bool synchronised;
  };
  // 2012-02-25 13:30:30 in the marketplace's zone: one hour after the program clock.
  const std::string hourLater =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><time_get_response><time>2012-02-25 13:30:30</time>"
      "</time_get_response>";
  const Case cases[] = {
      {"answered", InjectedFault::Raw(hourLater), true},
      {"refused", InjectedFault::Error(marketsim::InvalidMethod()), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto proc = NewProc();
    const int64_t start = ProgramClockNow();
    EXPECT_EQ(proc->NextTimeSync(), start);
    faults().Add("taobao.time.get", *c.fault);
    const size_t shownBefore = shell.MarketTimes().size();
    const size_t fetchesBefore = GatewayCalls("taobao.time.get");

    proc->RunTurn();
    EXPECT_EQ(GatewayCalls("taobao.time.get"), fetchesBefore + 1);
    if (c.synchronised) {
      EXPECT_EQ(manager.TimeOffset(), 3600);
      ASSERT_EQ(shell.MarketTimes().size(), shownBefore + 1);
      EXPECT_EQ(shell.MarketTimes().back(), 3600);
      EXPECT_EQ(proc->NextTimeSync(), start + 21600);
    } else {
      EXPECT_EQ(shell.MarketTimes().size(), shownBefore);
      EXPECT_EQ(proc->NextTimeSync(), start);
    }

    // The next turn fetches again only when the first fetch failed.
    proc->RunTurn();
    EXPECT_EQ(GatewayCalls("taobao.time.get"), fetchesBefore + (c.synchronised ? 1 : 2));
    faults().Clear();
  }
}

TEST_F(ManagerTurnTest, MessagesMoveTheSessionCheckAndAnswer) {
  auto proc = NewProc();
  const int64_t start = ProgramClockNow();
  proc->RunTurn();
  ASSERT_EQ(proc->NextSessionCheck(), start + 10);

  SetProgramClock(start + 100);
  auto moved = std::make_shared<platform::Event>();
  signals->Post(kTbMsgSessionCheckIn, 10, moved);
  EXPECT_EQ(proc->WaitForTurn(0), CTbProc::TurnWait::kTurn);
  EXPECT_EQ(proc->NextSessionCheck(), start + 110);
  EXPECT_TRUE(moved->IsSet());

  auto reached = std::make_shared<platform::Event>();
  signals->Post(kTbMsgReached, 0, reached);
  signals->Post(0x1234, 0, nullptr);  // not the thread's: ignored
  EXPECT_EQ(proc->WaitForTurn(0), CTbProc::TurnWait::kTurn);
  EXPECT_TRUE(reached->IsSet());
  EXPECT_EQ(proc->WaitForTurn(0), CTbProc::TurnWait::kTurn);
  EXPECT_EQ(proc->NextSessionCheck(), start + 110);

  // The abort events are reset and waited past; the exit event ends the loop.
  signals->uploadGoods.Set();
  signals->validCookie.Set();
  EXPECT_EQ(proc->WaitForTurn(0), CTbProc::TurnWait::kTurn);
  EXPECT_FALSE(signals->uploadGoods.IsSet());
  EXPECT_FALSE(signals->validCookie.IsSet());
  signals->exit.Set();
  EXPECT_EQ(proc->WaitForTurn(0), CTbProc::TurnWait::kExit);
}

TEST_F(ManagerTurnTest, SchedulingMessagesDropRefillOrKeepTheTaskSet) {
  struct Case {
    const char* name;
    uintptr_t flags;
    int32_t relistAfter;  // the re-listing offset when the message arrives
    bool setKept;
    unsigned bitsAfter;
    std::optional<bool> lastFillEmpty;  // none: the view was not touched
  };
  const Case cases[] = {
      {"re-listing switched off", kAutoRelistOffsetChanged, -1, false, 0x0, true},
      {"re-listing moved", kAutoRelistOffsetChanged, -900, false, 0x1, true},
      {"shop-window offset changed", kAutoShowcaseOffsetChanged, -1800, false, 0x1, true},
      {"refill", kAutoRefillTaskView, -1800, true, 0x1, false},
      {"refill after the answer", kAutoRefillTaskView | kAutoRefillAfterAnswer, -1800, true, 0x1, false},
      {"drop", kAutoDropSet, -1800, false, 0x1, true},
      {"nothing", 0x0, -1800, true, 0x1, std::nullopt},
  };
  LogInThroughManager();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChangePreferences([](tag_Preferences& p) { p.TbAutoUpload = -1800; });
    auto proc = NewProc();
    ASSERT_EQ(proc->SchedulingBits(), 0x1u);
    proc->RunTurn();
    ASSERT_NE(proc->AutoSet(), nullptr);
    const size_t fillsBefore = tasks.Fills().size();

    ChangePreferences([&c](tag_Preferences& p) { p.TbAutoUpload = c.relistAfter; });
    auto answered = std::make_shared<platform::Event>();
    signals->Post(kTbMsgAutoChanged, c.flags, answered);
    EXPECT_EQ(proc->WaitForTurn(0), CTbProc::TurnWait::kTurn);

    EXPECT_TRUE(answered->IsSet());
    EXPECT_EQ(proc->AutoSet() != nullptr, c.setKept);
    EXPECT_EQ(proc->SchedulingBits(), c.bitsAfter);
    const auto fills = tasks.Fills();
    if (c.lastFillEmpty) {
      ASSERT_EQ(fills.size(), fillsBefore + 1);
      EXPECT_EQ(!fills.back().has_value(), *c.lastFillEmpty);
    } else {
      EXPECT_EQ(fills.size(), fillsBefore);
    }
  }
}

// A timed re-listing whose listing is refused after its delisting leaves the shop's item in
// stock: the seller's record of it moves there too (手动上架 takes it from the in-stock list) until
// a later re-listing puts the item on sale again, with the times of its new listing period.
TEST_F(ManagerTurnTest, ARelistingThatLeftTheItemOffSaleTakesItsRecordAlong) {
  LogInThroughManager();
  tag_TbUser& seller = SellerAccount();
  // The shop's on-sale item delisted first, due for its re-listing half an hour before.
  const std::pair<uint64_t, std::string> due = shop().With([](const marketsim::ShopData& data) {
    std::pair<uint64_t, std::string> first{0, ""};
    for (const marketsim::Item& item : data.items)
      if (item.approveStatus == "onsale" && (first.first == 0 || item.delistTime < first.second))
        first = {item.numIid, item.delistTime};
    return first;
  });
  ASSERT_NE(due.first, 0u);
  auto goods = NewGoods();
  ASSERT_TRUE(SetGoodsField(kFieldNumIid, T(std::to_string(due.first)), *goods));
  goods->s_flags = kGoodsOnMarketplace;
  goods->approve_status = u"onsale";
  goods->uploadState = kUploadInStep;
  tag_TbGoods* record = manager.Goods().AddUserGoods(&seller, std::move(goods), true);
  ASSERT_NE(record, nullptr);
  const int onSale = seller.onSaleCount.load();
  const int inStock = seller.inStockCount.load();
  ChangePreferences([](tag_Preferences& p) { p.TbAutoUpload = -1800; });
  SetProgramClock(ParseDateTimeToTime(T(due.second)) - 1800 + 1);
  faults().Add("taobao.item.update.listing",
               InjectedFault::Error(marketsim::ServiceRefusal("isv.item-listing-error", "宝贝上架失败")));
  auto proc = NewProc();
  view.Clear();

  proc->RunTurn();
  ASSERT_NE(proc->AutoSet(), nullptr);
  EXPECT_EQ(ShopItem(due.first)->approveStatus, "instock");
  EXPECT_EQ(record->approve_status, u"instock");
  EXPECT_EQ(record->uploadState, kUploadInStock);
  EXPECT_EQ(seller.onSaleCount.load(), onSale - 1);
  EXPECT_EQ(seller.inStockCount.load(), inStock + 1);
  const std::vector<tstring> calls = view.Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), u"row " + record->num_iid), calls.end());

  // The retry lists it again, for a new listing period: the record shows its times.
  SetProgramClock(proc->AutoSet()->nextWakeUp);
  proc->RunTurn();
  const marketsim::Item listed = *ShopItem(due.first);
  EXPECT_EQ(listed.approveStatus, "onsale");
  EXPECT_NE(listed.delistTime, due.second);
  EXPECT_EQ(record->approve_status, u"onsale");
  EXPECT_EQ(record->uploadState, kUploadInStep);
  EXPECT_EQ(U8(record->list_time), listed.listTime);
  EXPECT_EQ(U8(record->delist_time), listed.delistTime);
  EXPECT_EQ(seller.onSaleCount.load(), onSale);
  EXPECT_EQ(seller.inStockCount.load(), inStock);
}

TEST_F(ManagerTurnTest, WithoutSchedulingBitsNoTaskSetIsBuilt) {
  LogInThroughManager();
  auto proc = NewProc();
  ASSERT_EQ(proc->SchedulingBits(), 0x0u);
  const size_t listingsBefore = GatewayCalls("taobao.items.onsale.get");
  proc->RunTurn();
  EXPECT_EQ(proc->AutoSet(), nullptr);
  EXPECT_EQ(GatewayCalls("taobao.items.onsale.get"), listingsBefore);
}

// The reminder follows the queue: its count at each turn, and gone from the status bar once the
// queue is empty (the goods taken out of it while logged out) unless another text took its place.
TEST_F(ManagerTurnTest, LoggedOutTurnRemindsOfTheWaitingQueueWhileItWaits) {
  for (const bool otherTextSince : {false, true}) {
    SCOPED_TRACE(otherTextSince ? "another text shown since" : "the reminder still shown");
    std::vector<tag_TbGoods*> queued;
    for (int i = 0; i < 3; ++i) queued.push_back(QueueNewGoods());
    ASSERT_EQ(std::count(queued.begin(), queued.end(), nullptr), 0);
    auto proc = NewProc();
    proc->RunTurn();
    ASSERT_FALSE(view.StatusTexts().empty());
    EXPECT_EQ(view.StatusTexts().back(), T("队列中有3条待上传记录，请登录淘宝网！"));
    EXPECT_EQ(SellerAccount().uploadQueue.size(), 3u);

    ASSERT_EQ(manager.Queue().CancelGoodsUpload(queued[0], &SellerAccount()), 1);
    proc->RunTurn();
    EXPECT_EQ(view.StatusTexts().back(), T("队列中有2条待上传记录，请登录淘宝网！"));

    for (tag_TbGoods* record : {queued[1], queued[2]})
      ASSERT_EQ(manager.Queue().CancelGoodsUpload(record, &SellerAccount()), 1);
    if (otherTextSince) manager.SetStatusText(u"此刻的消息");
    proc->RunTurn();
    EXPECT_EQ(view.StatusTexts().back(), otherTextSince ? u"此刻的消息" : u"");
    view.Clear();
  }
}

}  // namespace
}  // namespace managertest
