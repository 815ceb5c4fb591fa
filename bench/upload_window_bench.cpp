// New items uploaded by the manager thread while every flush of a file to the disk is slowed (the
// atomic writer's seam), and the window reading the goods meanwhile as its list, description page
// and commands do (under the account's goods lock, one record copied): the longest of those reads,
// against the 50 ms the window may stop for. Then 退出 while an upload still writes: how soon the
// exit's dialog shows, against the same 50 ms.
//
// Usage: upload_window_bench [new items] [ms per flush]   (defaults 6 and 100; the store is built
// in a temporary folder and removed)
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/simulated_shop.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/format.h"
#include "tools/marketsim/shop.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/headless_wait.h"
#include "velqor/foundation/preferences.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/link/manager_shell.h"
#include "velqor/link/plug_taobao.h"
#include "velqor/link/tb_manager.h"
#include "velqor/link/tb_proc.h"
#include "velqor/store/goods_ids.h"
#include "velqor/store/goods_lists.h"
#include "velqor/store/goods_store.h"
#include "velqor/store/upload_states.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kSeller = CSimulatedShop::kSeller;
constexpr const char* kPassword = CSimulatedShop::kPassword;
constexpr double kWindowMs = 50;

std::atomic<int> flushMs{0};
std::atomic<int> flushes{0};

void SlowFlush(const std::string& /*path*/) {
  flushes.fetch_add(1);
  std::this_thread::sleep_for(std::chrono::milliseconds(flushMs.load()));
}

// The window's side where the manager reaches it: nothing to show, no log-in dialog.
class QuietShell final : public IManagerShell {
 public:
  void PostCommand(int) override {}
  void PostQuit() override {}
  int RunLoginDialog() override { return 0; }
  void ShowMarketTime(int64_t) override {}
  void ShowGoodsList(int, const std::vector<int64_t>&, const std::vector<int64_t>&) override {}
};

class QuietPrompt final : public IPrompt {
 public:
  int MessageBox(tstring_view, tstring_view, unsigned) override { return kIdOk; }
};

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A new record of the account with one picture of its own, stored and queued for upload.
void QueueNewItem(CTbManager& manager, tag_TbUser& account, int number) {
  auto goods = std::make_unique<tag_TbGoods>();
  goods->owner = account.name;
  const int64_t id = NewGoodsId(ProgramClockNow(), nullptr);
  goods->num_iid = platform::Format(u"%lld", id);
  goods->numIidNumber = id;
  goods->uploadState = kUploadNew;
  goods->title = platform::Format(u"%s %d", platform::Utf8ToUtf16("雪纺连衣裙 慢盘上传"), number);
  goods->cid = 50010850;
  goods->type = u"fixed";
  goods->price = u"129.00";
  goods->num = 20;
  goods->valid_thru = 14;
  goods->stuff_status = u"new";
  goods->location_0_state = platform::Utf8ToUtf16("浙江");
  goods->location_0_city = platform::Utf8ToUtf16("杭州");
  goods->freight_payer = u"seller";
  goods->approve_status = u"onsale";
  goods->desc = platform::Utf8ToUtf16("<p>雪纺面料，轻盈飘逸，春夏皆宜。</p>");
  goods->flags |= kGoodsDescLoaded | kGoodsDescChanged;
  char pictureId[33];
  std::snprintf(pictureId, sizeof(pictureId), "%08x%08x%016llx", 0xbe7c0000u + unsigned(number), unsigned(getpid()),
                static_cast<unsigned long long>(id));
  std::ofstream(platform::Utf16ToUtf8(DataFolder()) + "/__pictures/" + pictureId + ".jpg", std::ios::binary)
      << marketsim::PlaceholderJpeg();
  AddGoodsItemImg(*goods, platform::Utf8ToUtf16(pictureId), 0, 0, u"");
  goods->changeStamp = ProgramClockNow();
  tag_TbGoods* record = manager.Goods().AddUserGoods(&account, std::move(goods), true);
  if (record) manager.Queue().QueueGoodsUpload(&account, record);
}

// A read of the goods as the window makes one: the record at `at` copied under the goods lock.
// How long it took, waiting for the lock included.
double WindowRead(CTbManager& manager, tag_TbUser& account, size_t at) {
  const Clock::time_point start = Clock::now();
  const tag_TbGoods* record = nullptr;
  {
    std::lock_guard<std::mutex> lock(account.goodsLock);
    if (!account.goods.empty()) record = account.goods[at % account.goods.size()].get();
  }
  manager.Goods().CopyUserGoods(&account, record);
  return MsSince(start);
}

}  // namespace

int main(int argc, char** argv) {
  const int items = argc > 1 ? std::max(2, std::atoi(argv[1])) : 6;
  flushMs.store(argc > 2 ? std::max(1, std::atoi(argv[2])) : 100);

  CSimulatedShop simulated("upload_window_bench");
  if (!simulated.Ready()) return 1;
  ChangePreferences([](tag_Preferences& p) {
    p.TbAutoUpload = -1;
    p.TbAutoShopWin = -1;
  });

  QuietShell shell;
  QuietPrompt prompt;
  CHeadlessWait jobs;
  // The exit's dialog shows when its job first reports.
  std::atomic<bool> exiting{false};
  Clock::time_point exitAsked, dialogShown;
  jobs.OnCall([&](const CHeadlessWait::Call&) {
    if (exiting.load() && dialogShown == Clock::time_point()) dialogShown = Clock::now();
  });
  CTbManager manager(nullptr, platform::Utf8ToUtf16(VELQOR_BIN_DIR));
  if (manager.Init(&shell, &prompt, &jobs) != 1) {
    std::fprintf(stderr, "the plug-in in %s could not be bound\n", VELQOR_BIN_DIR);
    return 1;
  }
  manager.Goods().InitializeStore(nullptr);
  if (manager.Link()->LoginWithCode(platform::Utf8ToUtf16(kSeller), platform::Utf8ToUtf16(kPassword), u"", nullptr) !=
      0) {
    std::fprintf(stderr, "the plug-in could not log in to the simulator\n");
    return 1;
  }
  manager.SetLoggedInFlag(true);
  if (manager.OnLoggedIn(nullptr) != 1) return 1;
  tag_TbUser* account = manager.Accounts().SelectUser(platform::Utf8ToUtf16(kSeller));
  if (!account) return 1;
  for (int i = 0; i < items; ++i) QueueNewItem(manager, *account, i);
  manager.Goods().WaitForWrites();
  if (!manager.StartTbProc()) return 1;

  platform::SetFlushSeam(&SlowFlush);
  // The window reads while the manager thread works the queue off, and wakes it for its next turn
  // as soon as it had the last one. 退出 comes while the last item's upload is on its way.
  std::vector<double> reads;
  std::shared_ptr<platform::Event> turnAsked;
  const Clock::time_point start = Clock::now();
  for (size_t at = 0;; ++at) {
    reads.push_back(WindowRead(manager, *account, at));
    std::lock_guard<std::mutex> lock(account->queueLock);
    const size_t left = account->uploadQueue.size();
    const bool busy = std::any_of(account->uploadQueue.begin(), account->uploadQueue.end(),
                                  [](const auto& entry) { return entry->busy != 0; });
    if (left == 1 && busy) break;
    if (left == 0) break;
    if (!turnAsked || turnAsked->IsSet()) {
      turnAsked = std::make_shared<platform::Event>();
      manager.PostTbMessage(kTbMsgReached, 0, turnAsked);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const double uploadsMs = MsSince(start);
  exiting.store(true);
  exitAsked = Clock::now();
  manager.Exit();
  const double exitMs = MsSince(exitAsked);
  const double dialogMs =
      dialogShown == Clock::time_point() ? exitMs : std::chrono::duration<double, std::milli>(dialogShown - exitAsked).count();
  platform::SetFlushSeam(nullptr);

  std::sort(reads.begin(), reads.end());
  const double longest = reads.empty() ? 0 : reads.back();
  const double p99 = reads.empty() ? 0 : reads[std::min(reads.size() - 1, reads.size() * 99 / 100)];
  const size_t over = size_t(std::count_if(reads.begin(), reads.end(), [](double ms) { return ms > kWindowMs; }));
  std::printf("uploads: %d new items with a picture, %d ms per flush, %d flushes, %.0f ms\n", items, flushMs.load(),
              flushes.load(), uploadsMs);
  std::printf("window reads of the goods: %zu, longest %.1f ms, 99th percentile %.1f ms, %zu over %.0f ms;"
              " longest / %.0f ms = %.2f\n",
              reads.size(), longest, p99, over, kWindowMs, kWindowMs, longest / kWindowMs);
  std::printf("exit during an upload: dialog %s after %.1f ms (the exit took %.0f ms); / %.0f ms = %.2f\n",
              dialogShown == Clock::time_point() ? "never shown, the exit returned" : "shown", dialogMs, exitMs,
              kWindowMs, dialogMs / kWindowMs);

  return 0;
}
