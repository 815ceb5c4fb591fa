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
// Before each timed part the files are on disk: flushed, and dropped from the page cache where the
// system allows it, so each part replaces files as a seller's store holds them, not ones written
// just before whose write-back is still pending.
//
// Prints one line per run:
//   records=N window_block_ms=X on_disk_ms=Y reference_ms=Z limit_ms=L
// X: the longest gap between two turns of the window thread's event loop (a 1 ms timer notes
//    each turn) from the start of the command until every file was on disk: the longest the
//    window did not answer, the command's own loop included. Goal: under 50 ms.
// Y: from the start of the command and the job until the last file was written.
// Z: the same files written once more by a plain loop of SaveGoods (the project's atomic writer:
//    a flush of each file and of its folder) on one thread.
// L: the fastest crash-safe way to replace the same files with the same bytes: several threads
//    each write a temporary file, flush it and rename it over its file, and the folder is flushed
//    once at the end. Goal: Y at most 1.25 × L.
//
// Usage: store_write_bench [records, 10000 by default]
// (For a look at the program with many goods, bench/goods_store_maker writes such a store.)
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/generated_goods.h"
#include "bench/window_turns.h"
#include "platform/atomic_file.h"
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
  double limitMs = 0;
  bool allWritten = false;
};

// Threads of the limit: enough to keep the disk's queue full.
constexpr unsigned kLimitThreads = 16;

// The folder's files and the folder itself flushed to disk, then dropped from the page cache
// where the system allows it.
void SettleOnDisk(const fs::path& folder) {
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    ::fsync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  }
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// One file replaced crash-safely: a temporary file beside it, written, flushed and renamed over
// it (the folder's flush comes once, after all of them). False on any failure.
bool ReplaceFile(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".limit";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n <= 0) break;
    written += size_t(n);
  }
  const bool flushed = written == bytes.size() && ::fsync(fd) == 0;
  ::close(fd);
  return flushed && ::rename(temporary.c_str(), path.c_str()) == 0;
}

// The limit: the files replaced by kLimitThreads threads, then one flush of their folder. The
// time in milliseconds, or a negative figure when a file failed.
double ReplaceAllAtTheLimit(const std::vector<std::pair<std::string, std::string>>& files, const fs::path& folder) {
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  const Clock::time_point start = Clock::now();
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < kLimitThreads; ++t) {
    threads.emplace_back([&] {
      for (size_t i; (i = next.fetch_add(1)) < files.size();)
        if (!ReplaceFile(files[i].first, files[i].second)) failed.store(true);
    });
  }
  for (std::thread& thread : threads) thread.join();
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) failed.store(true);
  if (fd >= 0) ::close(fd);
  const double ms = Milliseconds(Clock::now() - start);
  return failed.load() ? -1 : ms;
}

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
  SettleOnDisk(goodsFolder);
  CUploadQueue queue(accounts, nullptr);
  std::vector<tag_TbGoods*> inStock;
  std::vector<tag_TbGoods*> onSale;
  for (const std::unique_ptr<tag_TbGoods>& record : account->goods)
    (record->uploadState == kUploadInStock ? inStock : onSale).push_back(record.get());

  CGoodsSaveTimer saver(store, nullptr);
  saver.Start();
  CWindowTurns turns;
  Clock::time_point start, commandDone;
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
  QObject::connect(&turns.Timer(), &QTimer::timeout, [&] {
    if (jobDone.load() && commandDone != Clock::time_point() && store.SaveIdle()) QCoreApplication::quit();
  });
  QTimer::singleShot(0, [&] {
    start = Clock::now();
    // The window's next turn is taken once the command below returns: its loop counts.
    turns.Start();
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
  });
  QCoreApplication::exec();
  job.join();
  figures.windowBlockMs = turns.LongestMs();
  figures.onDiskMs = Milliseconds(store.Writer().LastEnded() - start);

  // Every record saved, and its file as the store holds it.
  figures.allWritten = true;
  for (const std::unique_ptr<tag_TbGoods>& record : account->goods) {
    const std::unique_ptr<tag_TbGoods> onDisk = LoadGoodsCsv(*GoodsFilePath(*record));
    if (record->unsaved || !onDisk || onDisk->price != record->price || onDisk->uploadState != record->uploadState)
      figures.allWritten = false;
  }

  // The limit: the same bytes, replaced as fast as crash safety allows.
  std::vector<std::pair<std::string, std::string>> files;
  files.reserve(account->goods.size());
  for (const std::unique_ptr<tag_TbGoods>& record : account->goods) {
    std::optional<std::string> bytes = GoodsCsvBytes(sets.goodsKeys, *record);
    if (!bytes) return figures;
    files.emplace_back(platform::Utf16ToUtf8(*GoodsFilePath(*record)), std::move(*bytes));
  }
  SettleOnDisk(goodsFolder);
  figures.limitMs = ReplaceAllAtTheLimit(files, goodsFolder);
  if (figures.limitMs < 0) figures.allWritten = false;

  // The reference: the same files, one after the other, each by the atomic writer itself.
  SetGoodsFilesHost(nullptr);
  SettleOnDisk(goodsFolder);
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
  std::printf("records=%d window_block_ms=%.1f on_disk_ms=%.1f reference_ms=%.1f limit_ms=%.1f\n", count,
              figures.windowBlockMs, figures.onDiskMs, figures.referenceMs, figures.limitMs);
  return figures.allWritten ? 0 : 2;
}
