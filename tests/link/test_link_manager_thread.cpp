// The real manager thread: started and stopped, stopped while a marketplace call hangs, working
// the logged-in account's upload queue by itself, and the start-up job that starts it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/link/test_link_manager_support.h"
#include "tests/wait_until.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/preferences.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/link/plug_taobao.h"
#include "velqor/store/upload_states.h"

namespace managertest {
namespace {

namespace fs = std::filesystem;
using linktest::kSeller;
using marketsim::InjectedFault;

// Polls until the condition holds or about a minute passed; whether it held.
template <class Condition>
bool Eventually(Condition condition) {
  return test_wait::WaitUntil(condition);
}

TEST_F(ManagerTest, ThreadStartsAnswersAndStops) {
  EXPECT_FALSE(manager.HasTbProc());
  EXPECT_FALSE(manager.PostTbMessage(kTbMsgReached, 0));
  ASSERT_TRUE(manager.StartTbProc());
  EXPECT_TRUE(manager.HasTbProc());
  EXPECT_TRUE(manager.StartTbProc());  // once only

  auto reached = std::make_shared<platform::Event>();
  ASSERT_TRUE(manager.PostTbMessage(kTbMsgReached, 0, reached));
  EXPECT_TRUE(reached->Wait(10000));

  manager.StopTbProc();
  EXPECT_FALSE(manager.HasTbProc());
  EXPECT_FALSE(manager.PostTbMessage(kTbMsgReached, 0));

  // Started again after a stop, with fresh events.
  ASSERT_TRUE(manager.StartTbProc());
  auto again = std::make_shared<platform::Event>();
  ASSERT_TRUE(manager.PostTbMessage(kTbMsgReached, 0, again));
  EXPECT_TRUE(again->Wait(10000));
  manager.StopTbProc();
}

TEST_F(ManagerTest, StopEndsTheThreadDuringASlowAnswer) {
  // The first turn fetches the marketplace time; the simulator sits on it far longer than the
  // plug-in's own time-outs.
  faults().Add("taobao.time.get", InjectedFault::Delay(60000));
  ASSERT_TRUE(manager.StartTbProc());
  ASSERT_TRUE(Eventually([this] { return GatewayCalls("taobao.time.get") == 1; }));

  const auto before = std::chrono::steady_clock::now();
  manager.StopTbProc();
  const auto waited = std::chrono::steady_clock::now() - before;

  EXPECT_FALSE(manager.HasTbProc());
  // Ended by the abort, not by the HTTP time-out (3 s in these tests).
  EXPECT_LT(waited, std::chrono::milliseconds(2500));
  EXPECT_TRUE(shell.MarketTimes().empty());
}

TEST_F(ManagerTest, LogoutWhileTheThreadRunsLogsOutAtOnce) {
  LogInThroughManager();
  ASSERT_TRUE(manager.StartTbProc());
  auto reached = std::make_shared<platform::Event>();
  ASSERT_TRUE(manager.PostTbMessage(kTbMsgReached, 0, reached));
  ASSERT_TRUE(reached->Wait(10000));

  manager.Logout();
  EXPECT_FALSE(manager.IsLoggedIn());
  EXPECT_EQ(shell.Commands().back(), kCommandLoggedOut);
  manager.StopTbProc();
}

// Waits until the running thread has handled everything posted before and run the turn after it.
void WaitForThreadTurn(CTbManager& manager) {
  auto reached = std::make_shared<platform::Event>();
  ASSERT_TRUE(manager.PostTbMessage(kTbMsgReached, 0, reached));
  ASSERT_TRUE(reached->Wait(10000));
}

TEST_F(ManagerTest, OffsetSettersReachTheRunningThread) {
  LogInThroughManager();
  ASSERT_TRUE(manager.StartTbProc());
  WaitForThreadTurn(manager);
  EXPECT_TRUE(tasks.Fills().empty());  // both offsets off: no task set

  // Re-listing half an hour before the delist time switches the shop window on an hour before.
  manager.SetAutoListOffset(-1800, false);
  EXPECT_EQ(GetPreferences().TbAutoUpload, -1800);
  EXPECT_EQ(GetPreferences().TbAutoShopWin, -3600);
  WaitForThreadTurn(manager);
  ASSERT_FALSE(tasks.Fills().empty());
  EXPECT_TRUE(tasks.Fills().back().has_value());  // the set was built and shown

  manager.SetAutoShowcaseOffset(-1, false);
  manager.SetAutoListOffset(-1, false);
  WaitForThreadTurn(manager);
  EXPECT_EQ(tasks.Fills().back(), std::nullopt);  // dropped, and not built again
  manager.StopTbProc();
}

TEST_F(ManagerTest, RunningThreadUploadsAQueuedNewRecord) {
  LogInThroughManager();
  tag_TbUser& account = SellerAccount();
  tag_TbGoods* record = QueueNewGoods();
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->uploadState, kUploadNewQueued);

  ASSERT_TRUE(manager.StartTbProc());
  EXPECT_TRUE(Eventually([&account] { return CUploadQueue::QueueLength(account) == 0; }));
  manager.StopTbProc();

  EXPECT_EQ(record->uploadState, kUploadInStep);
  EXPECT_EQ(record->s_flags & 1, 1);
  EXPECT_GT(record->numIidNumber, 0);
  EXPECT_TRUE(ShopItem(static_cast<uint64_t>(record->numIidNumber)).has_value());
}

TEST_F(ManagerTest, OnlyTheLoggedInAccountsQueueIsUploaded) {
  LogInThroughManager();
  // Another account becomes current while the seller is logged in; its queue stays.
  tag_TbUser* other = manager.Accounts().SelectUser(u"other_account");
  ASSERT_NE(other, nullptr);
  auto goods = NewGoods();
  goods->owner = u"other_account";
  tag_TbGoods* record = manager.Goods().AddUserGoods(other, std::move(goods), true);
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(manager.Queue().QueueGoodsUpload(other, record), 1);

  auto proc = std::make_unique<CTbProc>(manager, manager.ResetProcSignals());
  proc->RunTurn();
  EXPECT_EQ(CUploadQueue::QueueLength(*other), 1);
  EXPECT_EQ(record->uploadState, kUploadNewQueued);
}

TEST_F(ManagerTest, StartUpJobLoadsTheStoreAndStartsTheThread) {
  // A record left waiting by the last run is queued again while the store loads.
  {
    auto goods = NewGoods();
    goods->uploadState = kUploadNewQueued;
    tag_TbUser& account = SellerAccount();
    ASSERT_NE(manager.Goods().AddUserGoods(&account, std::move(goods), true), nullptr);
  }
  manager.Exit();
  ASSERT_EQ(manager.Init(&shell, &prompt, &jobs), 1);

  EXPECT_EQ(manager.InitializeStore(nullptr), 0);
  EXPECT_TRUE(manager.HasTbProc());
  tag_TbUser* seller = manager.Accounts().FindTbUser(linktest::T(linktest::kSeller));
  ASSERT_NE(seller, nullptr);
  EXPECT_EQ(CUploadQueue::QueueLength(*seller), 1);

  // Called from another thread it does nothing.
  int fromOtherThread = -1;
  std::thread([&] { fromOtherThread = manager.InitializeStore(nullptr); }).join();
  EXPECT_EQ(fromOtherThread, 0);
  manager.StopTbProc();
}

// A damaged accounts file is told once, when it is read; goods files that do not read whole are
// told by the start-up job, each start while they are there, and stay as they are.
TEST_F(ManagerTest, TheStartUpTellsOfDamagedFilesAndLeavesTheGoodsFiles) {
  manager.Exit();
  const fs::path data = linktest::U8(DataFolder());
  const fs::path goods = data / kSeller / "Goods";
  fs::create_directories(goods);
  const std::string cut = "nameK,valueK\r\n\"num_iid\",\"4001\"\r\n\"title\",\"ab";
  std::ofstream(data / "tb_users.xml", std::ios::binary) << "<VelqorHelper><TbAccount><TbUser>sel";
  std::ofstream(goods / "4001.csv", std::ios::binary) << cut;
  const auto read = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };

  ASSERT_EQ(manager.Init(&shell, &prompt, &jobs), 1);
  std::vector<linktest::Box> boxes = prompt.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].text.starts_with(u"账户文件 tb_users.xml 已损坏，无法读取。")) << linktest::U8(boxes[0].text);
  EXPECT_TRUE(fs::exists(data / "tb_users.damaged.xml"));

  EXPECT_EQ(manager.InitializeStore(nullptr), 0);
  boxes = prompt.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_TRUE(boxes[1].text.starts_with(u"有 1 个宝贝文件无法读取，没有载入。")) << linktest::U8(boxes[1].text);
  EXPECT_NE(boxes[1].text.find(u"4001.csv"), tstring::npos);
  EXPECT_EQ(manager.Goods().UnreadableGoodsCount(), 1);

  // The exit writes the rebuilt accounts file; the next start tells only of the goods file.
  manager.Exit();
  EXPECT_EQ(read(goods / "4001.csv"), cut);
  ASSERT_EQ(manager.Init(&shell, &prompt, &jobs), 1);
  EXPECT_EQ(prompt.Boxes().size(), 2u);
  EXPECT_EQ(manager.InitializeStore(nullptr), 0);
  boxes = prompt.Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_TRUE(boxes[2].text.starts_with(u"有 1 个宝贝文件无法读取"));
  manager.StopTbProc();
}

}  // namespace
}  // namespace managertest
