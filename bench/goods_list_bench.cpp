// The goods list with a big store: 100,000 goods of one account. Measures, against the time it
// takes to walk the same records once without a view (every shown field of every record read as
// text):
//   open    the list page made and filled, its first screen painted offscreen (best of a few);
//   sort    the list sorted by the title column (texts that start alike), then by the price
//           column (numbers), and painted;
//   filter  a goods-class filter applied and painted;
//   search  a title search and its result painted;
//   close   the search result closed and the list painted again;
//           each of these four as the first run after the list opened (what the seller meets)
//           and as the best of a few;
//   memory  the heap the rows hold, against the goods files' size;
//   batch   the memory the program holds while the batch dialog over every record is open and
//           once it closed (left without a change), against before it opened;
//   load    the store loaded by a job thread with the list open (counts through ShowGoodsCounts,
//           the list read at the end) until its rows are shown, against the same load without a
//           view (best of a few);
//   load-rows  the account's folder loaded record by record on a job thread with the list open
//           (rows through AddGoodsRow, counts through ShowGoodsCounts) until they are shown,
//           against the same load without a view (best of a few).
// The window's side is the program's own: the bridge the core calls, the view area it forwards
// the goods list's calls to, and the panes' stand-in taking the counters.
// The last line of the output holds every figure and ratio.
//
// Usage: goods_list_bench [goods count]   (the store is built in a temporary folder and removed)
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <QCoreApplication>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "bench/generated_goods.h"
#include "platform/codepage.h"
#include "platform/format.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/headless_wait.h"
#include "velqor/foundation/memory_give_back.h"
#include "velqor/foundation/typed_value.h"
#include "velqor/link/tb_manager.h"
#include "velqor/store/goods_fields.h"
#include "velqor/ui/app/view_area.h"
#include "velqor/ui/batch/batch_dialog.h"
#include "velqor/ui/shell/ui_bridge.h"
#include "velqor/ui/widgets/report_view.h"
#include "velqor/ui/workspace/report_columns.h"
#include "velqor/ui/workspace/tb_list.h"
#include "velqor/ui/workspace/tb_pane.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 3;
constexpr char kAccount[] = "杭州小店";

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// One run: prepared, then timed.
double Once(const std::function<void()>& prepare, const std::function<void()>& measured) {
  prepare();
  const auto start = Clock::now();
  measured();
  return Ms(Clock::now() - start);
}

double Best(const std::function<void()>& prepare, const std::function<void()>& measured) {
  double best = 1e300;
  for (int run = 0; run < kRuns; ++run) best = std::min(best, Once(prepare, measured));
  return best;
}

// The first run and the best of all.
struct Runs {
  double first = -1;
  double best = 1e300;
  void Add(double ms) {
    if (first < 0) first = ms;
    best = std::min(best, ms);
  }
};

// kRuns runs, each prepared, timed, then followed by `after` (untimed).
Runs Measure(const std::function<void()>& prepare, const std::function<void()>& measured,
             const std::function<void()>& after = [] {}) {
  Runs runs;
  for (int run = 0; run < kRuns; ++run) {
    runs.Add(Once(prepare, measured));
    after();
  }
  return runs;
}

// Runs the event loop until the condition holds, sleeping while no event comes.
void PumpUntil(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Runs the work on a job thread while the user-interface thread serves its events; the job's end
// wakes the event loop.
void RunJob(const std::function<void()>& work) {
  std::atomic<bool> done{false};
  std::thread job([&] {
    work();
    done = true;
    QMetaObject::invokeMethod(qApp, [] {}, Qt::QueuedConnection);
  });
  PumpUntil([&] { return done.load(); });
  job.join();
}

// Two measurements taken in turn, so that both meet the machine in the same state; the best of
// each.
std::pair<double, double> BestOfPair(const std::function<void()>& prepareA, const std::function<void()>& measuredA,
                                     const std::function<void()>& prepareB, const std::function<void()>& measuredB) {
  double bestA = 1e300;
  double bestB = 1e300;
  for (int run = 0; run < kRuns; ++run) {
    bestA = std::min(bestA, Once(prepareA, measuredA));
    bestB = std::min(bestB, Once(prepareB, measuredB));
  }
  return {bestA, bestB};
}

size_t HeapInUse() { return mallinfo2().uordblks; }

// The memory the system counts for the program (resident pages).
size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t size = 0;
  size_t resident = 0;
  statm >> size >> resident;
  return resident * size_t(::sysconf(_SC_PAGESIZE));
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  char pattern[] = "/tmp/velqor_list_bench_XXXXXX";
  if (!::mkdtemp(pattern)) return 1;
  const fs::path root = pattern;
  ::setenv("VELQOR_STORE_ROOT", root.c_str(), 1);
  if (!InitFolders()) return 1;
  const fs::path goodsFolder = fs::path(platform::Utf16ToUtf8(DataFolder())) / kAccount / "Goods";
  fs::create_directories(goodsFolder);
  size_t fileBytes = 0;
  for (int i = 0; i < count; ++i) {
    const long long id = kFirstGeneratedId + i;
    const std::string bytes = GeneratedGoodsFile(i, id);
    fileBytes += bytes.size();
    std::ofstream(goodsFolder / (std::to_string(id) + ".csv"), std::ios::binary) << bytes;
  }

  const tstring bin = platform::Utf8ToUtf16(VELQOR_BIN_DIR);
  ResMgr().UseFolders(ResMgrFolders{DataFolder(), bin + u"/res", bin});
  CTbManager manager(nullptr, bin);
  ResMgr().SetCurrentAccountSource([&] { return manager.Accounts().CurrentName(); });
  manager.LoadColumnSets();
  const tstring account = platform::Utf8ToUtf16(kAccount);
  manager.Accounts().SelectUser(account);
  for (int c = 0; c < kGeneratedClasses; ++c) ResMgr().AddUserCategory(kFirstGeneratedClass + c, platform::Format(u"女装>>类目%d", c));

  // The load without a view, then with the list open.
  struct NoPrompt final : IPrompt {
    int MessageBox(tstring_view, tstring_view, unsigned) override { return kIdCancel; }
  } prompt;
  struct NoFiles final : IFileChooser {
    std::optional<tstring> ChooseSaveFile(tstring_view) override { return std::nullopt; }
    std::optional<tstring> ChooseOpenFile(tstring_view, tstring_view) override { return std::nullopt; }
    std::optional<tstring> ChooseFolder() override { return std::nullopt; }
  } files;
  // A sliced work the list runs by itself (a search ending a fill first) runs as under its dialog.
  struct NoJobs final : IJobRunner {
    int RunWaitDialog(IWaitEngine&) override { return 2; }
    int RunWaitDialog2(IWaitEngine&) override { return 2; }
    int RunSliced(ISlicedWork& work) override { return sliced.RunSliced(work); }
    CHeadlessWait sliced;
  } jobs;
  struct NoStatusBar final : IStatusBarJobRunner {
    int RunStatusBarJob(IWaitEngine&) override { return 0; }
  } statusBar;
  const ShellServices services{statusBar, prompt, files, jobs, {}};
  CUiBridge bridge;
  CEmptyPaneArea panes;
  bridge.SetPaneArea(&panes);
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  window.resize(1200, 800);
  CViewArea* area = nullptr;
  CTbList* page = nullptr;
  const auto rows = [&] { return page && page->ListModel() ? page->ListModel()->rowCount() : 0; };
  const auto paint = [&] { (void)window.grab(); };
  // Whether every row of the list has its texts: the list reads the rest of a big refill's records
  // a slice at a time, from the account it was filled from.
  const auto filled = [&] {
    const CGoodsListModel* model = page ? page->ListModel() : nullptr;
    for (int row = 0; model && row < model->rowCount(); ++row)
      if (model->RowAt(row).data.CellCount() == 0) return false;
    return true;
  };
  // An empty store with the account current; with a view the list is told and shows nothing. The
  // accounts are freed only once the list no longer reads them (the program frees them at exit,
  // after the list is gone).
  const auto freeStore = [&](IStoreView* target) {
    PumpUntil(filled);
    manager.Accounts().SetView(nullptr);
    manager.Accounts().FreeUsers();
    manager.Accounts().SetView(target);
    manager.Accounts().SelectUser(account);
    if (target) PumpUntil([&] { return rows() == 0; });
  };

  const auto loadOnJobThread = [&] { RunJob([&] { manager.Goods().InitializeStore(nullptr); }); };
  freeStore(nullptr);
  loadOnJobThread();

  // The walk: every shown field of every record read as text, once, without a view.
  const tag_ColumnSets& sets = manager.ColumnSets();
  const std::vector<int> fields = FieldIdsOf(BuildGoodsColumns(sets.lists[kViewAll], sets.goodsKeys));
  tag_TbUser* shop = manager.Accounts().Current();
  size_t walked = 0;
  const double walk = Best([] {}, [&] {
    walked = 0;
    std::lock_guard lock(shop->goodsLock);
    for (const std::unique_ptr<tag_TbGoods>& record : shop->goods)
      for (int field : fields) {
        tag_GoodsValue value;
        if (GetGoodsField(field, *record, value)) walked += TypedValueToText(value).size();
      }
  });

  const size_t heapBefore = HeapInUse();
  const double open = Best([&] {
    bridge.SetViewArea(nullptr);
    delete area;
    area = nullptr;
    page = nullptr;
  }, [&] {
    area = new CViewArea(manager, services, {}, &window);
    page = area->Pane().List();
    bridge.SetViewArea(area);
    layout->addWidget(area);
    window.show();
    QCoreApplication::processEvents();
    paint();
  });
  const size_t rowsShown = size_t(rows());
  const size_t rowBytes = HeapInUse() - heapBefore;

  // What the seller meets is the first sort, filter and search after the list opened: each is
  // reported on its own beside the best of the runs.
  CReportView* report = page->VisibleReport();
  bool ascending = false;
  const auto sortBy = [&](int fieldId) {
    const int column = page->ListModel()->ColumnIndexOf(fieldId);
    return Measure([] {}, [&] {
      ascending = !ascending;
      report->sortByColumn(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
      paint();
    });
  };
  // Titles are texts that start alike; prices are numbers.
  const Runs sortTitle = sortBy(kFieldTitle);
  const Runs sort = sortBy(kFieldPrice);
  int filtered = 0;
  const Runs filter = Measure([&] { page->SetListType(kListAll, {}, {}); }, [&] {
    page->SetListType(kListAll, {}, {kFirstGeneratedClass + 7});
    paint();
    filtered = rows();
  });
  page->SetListType(kListAll, {}, {});
  int found = 0;
  Runs close;
  const Runs search = Measure([&] {}, [&] {
    page->Search(QStringLiteral("第777"), false);
    paint();
    found = page->SearchModel()->rowCount();
  }, [&] {
    close.Add(Once([] {}, [&] {
      page->CloseResult();
      paint();
    }));
  });

  // The batch dialog over every record, as the list's batch button runs it, opened and left
  // without a change: the memory the program holds (as the system counts it) before, while it is
  // open and once it closed.
  std::vector<tag_TbGoods*> records;
  for (const std::unique_ptr<tag_TbGoods>& record : shop->goods) records.push_back(record.get());
  const size_t residentBefore = ResidentBytes();
  size_t residentOpen = 0;
  QTimer::singleShot(0, [&] {
    PumpUntil([] { return QApplication::activeModalWidget() != nullptr; });
    residentOpen = ResidentBytes();
    QApplication::activeModalWidget()->close();
  });
  RunBatchDialog(BatchDialogHost{manager, prompt, jobs}, records, kViewAll, &window);
  WaitForFreeMemoryGivenBack();
  const size_t residentAfter = ResidentBytes();
  records.clear();

  // The load with the list open: rows shown and painted once the job is done.
  const auto loadWithView = [&] {
    loadOnJobThread();
    PumpUntil([&] { return rows() == count; });
    paint();
  };
  const auto [loadBare, loadView] =
      BestOfPair([&] { freeStore(nullptr); }, loadOnJobThread, [&] { freeStore(&bridge); }, loadWithView);

  // The account's folder loaded by a job thread record by record (LoadUserGoods): each record's
  // row arrives through AddGoodsRow and the counters through ShowGoodsCounts.
  const tstring folder = DataFolder() + u"/" + account;
  const auto loadRowsOnJobThread = [&](bool shown) {
    RunJob([&] { manager.Goods().LoadUserGoods(folder, nullptr, account); });
    if (shown) {
      PumpUntil([&] { return rows() == count; });
      paint();
    }
  };
  const auto [rowsBare, rowsView] = BestOfPair([&] { freeStore(nullptr); }, [&] { loadRowsOnJobThread(false); },
                                               [&] { freeStore(&bridge); }, [&] { loadRowsOnJobThread(true); });
  freeStore(nullptr);

  std::printf("goods files: %d (%zu bytes); rows shown %zu, filtered %d, found %d; text walked %zu\n", count, fileBytes,
              rowsShown, filtered, found, walked);
  std::printf("walk of the records without a view: %.1f ms (best of %d)\n", walk, kRuns);
  std::printf("open: %.1f ms (%.2f x walk; target under 500 ms)\n", open, open / walk);
  const auto printRuns = [&](const char* what, const Runs& runs) {
    std::printf("%s: first %.1f ms, best %.1f ms (%.2f x walk; target under 200 ms)\n", what, runs.first, runs.best,
                runs.first / walk);
  };
  printRuns("sort by title", sortTitle);
  printRuns("sort by price", sort);
  printRuns("class filter", filter);
  printRuns("title search", search);
  printRuns("search result closed", close);
  std::printf("batch dialog over every record: resident +%.1f MB while open, %+.1f MB once it closed\n",
              (double(residentOpen) - double(residentBefore)) / 1048576.0,
              (double(residentAfter) - double(residentBefore)) / 1048576.0);
  std::printf("rows' memory: %.1f MB (%.2f x the goods files; target under 2)\n", rowBytes / 1048576.0,
              double(rowBytes) / double(fileBytes));
  std::printf("load: %.1f ms with the list open, %.1f ms without a view (%.2f; target at most 1.3; %.2f x walk)\n",
              loadView, loadBare, loadView / loadBare, loadView / walk);
  std::printf("load, rows one by one: %.1f ms with the list open, %.1f ms without a view (%.2f; target at most 1.3; "
              "%.2f x walk)\n", rowsView, rowsBare, rowsView / rowsBare, rowsView / walk);
  std::printf(
      "goods_list_bench: walk=%.1fms open=%.1fms(%.2fx) sort-title=%.1f/%.1fms sort=%.1f/%.1fms filter=%.1f/%.1fms search=%.1f/%.1fms "
      "close=%.1f/%.1fms (first/best) memory=%.2fx-files batch-kept=%+.1fMB load=%.1fms(%.2fx,view/none=%.2f) "
      "load-rows=%.1fms(%.2fx,view/none=%.2f)\n",
      walk, open, open / walk, sortTitle.first, sortTitle.best, sort.first, sort.best, filter.first, filter.best, search.first, search.best, close.first,
      close.best, double(rowBytes) / double(fileBytes), (double(residentAfter) - double(residentBefore)) / 1048576.0,
      loadView, loadView / walk, loadView / loadBare, rowsView,
      rowsView / walk, rowsView / rowsBare);
  bridge.SetViewArea(nullptr);
  delete area;
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return 0;
}
