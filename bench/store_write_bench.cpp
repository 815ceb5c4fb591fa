// Writing many changed goods: a generated store is loaded, its records are stamped as the window's
// commands stamp them, and the store's saves write them while the window thread runs its event
// loop, against the same files written by a plain loop of the atomic writer on one thread.
//
// A third of the records are in the shop's stock: "上架" of all checked rows queues them for
// listing on the window thread, a slice at a time as the goods list runs it, which stamps each.
// The others are changed by a batch job on a
// worker thread (a price change), which holds them and writes them when it ends, as the batch
// dialog's jobs do. The window thread meanwhile runs the timed save as the program drives it.
//
// Prints one line per run:
//   records=N window_block_ms=X on_disk_ms=Y reference_ms=Z
// X: the longest gap between two turns of the window thread's event loop (a 1 ms timer notes
//    each turn) from the moment the command was done until every file was on disk: the longest
//    the window waited for the store. Goal: under 50 ms.
// Y: from the start of the command and the job until the last file was written.
// Z: the same files written once more by a plain loop of SaveGoods (the project's atomic writer:
//    a flush of each file and of its folder) on one thread. Goal: Y at most Z.
//
// Usage: store_write_bench [records, 10000 by default]
// (For a look at the program with many goods, bench/goods_store_maker writes such a store.)
#include <stdlib.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/generated_goods.h"
#include "platform/codepage.h"
#include "velqor/foundation/folders.h"
#include "velqor/store/accounts.h"
#include "velqor/store/column_sets.h"
#include "velqor/store/goods_file.h"
#include "velqor/store/goods_store.h"
#include "velqor/store/picture_store.h"
#include "velqor/store/upload_hold.h"
#include "velqor/store/upload_states.h"
#include "velqor/foundation/headless_wait.h"
#include "velqor/ui/app/goods_save_timer.h"
#include "velqor/ui/workspace/records_command.h"

namespace fs = std::filesystem;

namespace {

constexpr char kAccount[] = "测试卖家";
constexpr long long kFirstId = 3845100000LL;
using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

bool UseStoreRoot(const fs::path& root) {
  ::setenv("VELQOR_STORE_ROOT", root.c_str(), 1);
  return InitFolders();
}

struct Figures {
  double windowBlockMs = 0;
  double onDiskMs = 0;
  double referenceMs = 0;
  bool allWritten = false;
};

Figures Run(int count) {
  Figures figures;
  char pattern[] = "/tmp/velqor_write_bench_XXXXXX";
  if (!::mkdtemp(pattern) || !UseStoreRoot(pattern)) return figures;
  const fs::path root = pattern;
  const fs::path goodsFolder = fs::path(platform::Utf16ToUtf8(DataFolder())) / kAccount / "Goods";
  if (!WriteGeneratedGoods(goodsFolder, count, kFirstId)) return figures;

  tag_ColumnSets sets = LoadColumnSets({u"", u"", platform::Utf8ToUtf16(VELQOR_BIN_DIR "/res/TbGoods.xml")});
  CAccountStore accounts(nullptr, nullptr);
  CPictureStore pictures;
  CGoodsStore store(accounts, pictures, sets.goodsKeys);
  SetGoodsFilesHost(&store);
  store.InitializeStore(nullptr);
  tag_TbUser* account = accounts.SelectUser(platform::Utf8ToUtf16(kAccount));
  CUploadQueue queue(accounts, nullptr);
  std::vector<tag_TbGoods*> inStock;
  std::vector<tag_TbGoods*> onSale;
  for (const std::unique_ptr<tag_TbGoods>& record : account->goods)
    (record->uploadState == kUploadInStock ? inStock : onSale).push_back(record.get());

  CGoodsSaveTimer saver(store, nullptr);
  saver.Start();
  QTimer turns;
  turns.setTimerType(Qt::PreciseTimer);
  turns.setInterval(1);
  Clock::time_point start, commandDone, lastTurn;
  Clock::duration longest{};
  std::atomic<bool> jobDone{false};
  std::thread job;
  CHeadlessWait progress;
  CRecordsCommand command(
      *account, std::vector<const void*>(inStock.begin(), inStock.end()),
      [&](tag_TbGoods& record) { queue.QueueGoodsListing(account, &record); }, nullptr);
  QTimer commandSlice;
  commandSlice.setInterval(0);
  QObject::connect(&commandSlice, &QTimer::timeout, [&] {
    if (!command.RunSlice(progress, Clock::now() + IJobRunner::kSliceBudget)) return;
    commandSlice.stop();
    commandDone = Clock::now();
  });
  QObject::connect(&turns, &QTimer::timeout, [&] {
    const Clock::time_point now = Clock::now();
    if (commandDone != Clock::time_point()) longest = std::max(longest, now - lastTurn);
    lastTurn = now;
    if (jobDone.load() && commandDone != Clock::time_point() && store.SaveIdle()) QCoreApplication::quit();
  });
  QTimer::singleShot(0, [&] {
    start = Clock::now();
    // The batch job: on its worker thread, holding its records, a price change, then their write.
    job = std::thread([&] {
      const CUploadHold hold(account, std::vector<const tag_TbGoods*>(onSale.begin(), onSale.end()), nullptr);
      for (tag_TbGoods* record : onSale) {
        record->price = u"200.00";
        StampGoods(*record);
      }
      store.SaveGoodsNow(onSale);
      jobDone.store(true);
    });
    // "上架" of all checked rows, on the window thread: its first slice now, the others in the
    // next turns of the event loop.
    if (!command.RunSlice(progress, Clock::now() + IJobRunner::kSliceBudget)) commandSlice.start();
    else commandDone = Clock::now();
    lastTurn = Clock::now();
    turns.start();
  });
  QCoreApplication::exec();
  job.join();
  figures.windowBlockMs = Milliseconds(longest);
  figures.onDiskMs = Milliseconds(store.Writer().LastEnded() - start);

  // Every record saved, and its file as the store holds it.
  figures.allWritten = true;
  for (const std::unique_ptr<tag_TbGoods>& record : account->goods) {
    const std::unique_ptr<tag_TbGoods> onDisk = LoadGoodsCsv(*GoodsFilePath(*record));
    if (record->unsaved || !onDisk || onDisk->price != record->price || onDisk->uploadState != record->uploadState)
      figures.allWritten = false;
  }

  // The reference: the same files, one after the other, each by the atomic writer itself.
  SetGoodsFilesHost(nullptr);
  const Clock::time_point referenceStart = Clock::now();
  for (const std::unique_ptr<tag_TbGoods>& record : account->goods) SaveGoods(*record, sets.goodsKeys);
  figures.referenceMs = Milliseconds(Clock::now() - referenceStart);

  accounts.FreeUsers();
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
  QCoreApplication app(argc, argv);
  const Figures figures = Run(count);
  std::printf("records=%d window_block_ms=%.1f on_disk_ms=%.1f reference_ms=%.1f\n", count, figures.windowBlockMs,
              figures.onDiskMs, figures.referenceMs);
  return figures.allWritten ? 0 : 2;
}
