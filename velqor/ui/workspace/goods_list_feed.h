#pragma once
// The goods list's side of the core's view calls, callable from any thread: rows added, replaced,
// updated and removed by the store, the upload step and the jobs; the list shown again; the
// scheduled-task view filled and redrawn by the manager thread. The window's view area forwards
// the core's calls here unchanged (the account's counters go to the panes, not here).
//
// A call never touches a widget and never waits for the user-interface thread (which may itself
// be waiting for the caller: a removal waits for the upload step, shut-down joins the manager). It
// copies what a row shows on the calling thread (GoodsRowData: the shown columns' texts and the
// filter fields, never the description) and appends an operation; one drain is posted per burst
// and applies everything that arrived, consecutive row operations as one batch. Drains for other
// threads' calls come at most every kDrainIntervalMs, so a long burst (a download, a load) is
// applied in a few large batches rather than many small ones. A call made on the user-interface
// thread is applied before it returns.
//
// The answers needed at once come from state kept under the feed's lock: ReplaceGoodsRow's from
// the set of records the list will show once every queued operation is applied, ShownListType from
// the list type last shown.
//
// Refills and queued operations: a refill reads the current account's list under its goods lock
// and, still under that lock, starts a new generation of the feed with the keys it read. An
// operation queued before that belongs to an older generation and is dropped when it is drained:
// the change it reports was made to the list before the refill read it. So rows never keep a record
// that was freed, and a record is never shown twice.
//
// A big list fills a slice at a time: the refill gives every record its row at once (so the view
// lays the list out once and the count is right), the first records' rows with their texts and
// the others empty, whose texts come in later turns of the event loop; 100,000 goods never hold
// the window. Each slice reads its records under the goods lock and queues their rows as updates
// of the refill's generation, in order with the other operations; a record that left the list
// meanwhile loses its row. A record not read yet whose change is reported meanwhile takes the
// reported row instead, so an older text never comes after a newer one; a record a job holds
// (changing it in place) waits until the job lets it go.
#include <QElapsedTimer>
#include <QPointer>
#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "velqor/link/auto_tasks.h"
#include "velqor/foundation/pointer_table.h"
#include "velqor/foundation/wait.h"
#include "velqor/store/accounts.h"
#include "velqor/store/listed_records.h"
#include "velqor/store/store_view.h"
#include "velqor/ui/ui_call_queue.h"
#include "velqor/ui/workspace/auto_task_rows.h"
#include "velqor/ui/workspace/goods_list_model.h"

// What the feed asks of the goods list page, on the user-interface thread.
class IGoodsListSink {
 public:
  // A batch of row changes for the shown list (and the search result that holds some of its rows).
  virtual void ApplyRowChanges(std::vector<GoodsRowChange>& changes) = 0;
  // The shown list read again with its list type and filters (ShowListType of the core).
  virtual void RefillList() = 0;
  // The task view's rows, replacing all; a task's row redrawn.
  virtual void FillTasks(std::vector<std::pair<const void*, AutoTaskRowData>> rows) = 0;
  virtual void UpdateTask(const void* key, AutoTaskRowData row) = 0;

 protected:
  ~IGoodsListSink() = default;
};

class CGoodsListFeed {
 public:
  static constexpr int kDrainIntervalMs = 40;
  // Row operations that a drain asked for by another thread applies at most in one turn of the
  // event loop; the rest follow in the next turns, so that the window answers between them (a job
  // that redraws 100,000 rows hands them over faster than one drain applies them in 200 ms).
  static constexpr size_t kMostRowsPerTurn = 4096;
  // How often a fill waiting for a job to let its records go looks again.
  static constexpr int kFillRetryMs = 100;

  // Made on the user-interface thread; the accounts (whose current account's goods the list
  // shows) outlive it. The feed itself must outlive every core thread that may call it.
  explicit CGoodsListFeed(CAccountStore& accounts);
  ~CGoodsListFeed();
  CGoodsListFeed(const CGoodsListFeed&) = delete;
  CGoodsListFeed& operator=(const CGoodsListFeed&) = delete;

  // The page that applies the operations (user-interface thread); null, or a page that is gone,
  // leaves the list inactive: no row is copied, and operations that arrive are dropped.
  void Attach(IGoodsListSink* sink, QObject* sinkObject);
  void Detach();

  // IStoreView's goods-list calls (any thread).
  void AddGoodsRow(tag_TbGoods* record);
  bool ReplaceGoodsRow(const tag_TbGoods* old, tag_TbGoods* record);
  void UpdateGoodsRow(tag_TbGoods* record);
  void RemoveGoodsRow(const tag_TbGoods* record);
  void ShowListType();
  void RefillWaitingList();
  // IAutoTaskView's calls (any thread); the task and the set are copied before the call returns.
  void FillAutoTaskReport(const tag_TbAutoSet* set);
  void UpdateAutoTaskRow(const tag_TbAutoItem& task);
  // IDownloadWindow's question (any thread).
  int ShownListType() const { return shownListType_.load(); }

  // The page's side (user-interface thread).
  // Reads the records of the current account that `filter` lets through and starts a new
  // generation with them: their rows, for the columns of `fieldIds`, the first with their texts,
  // the others empty until their texts follow as updates, a slice at a time. `active` false: no
  // rows, and nothing is copied until the next refill.
  std::vector<CGoodsListModel::Row> Refill(const GoodsListFilter& filter, const std::vector<int>& fieldIds, bool active);
  // Whether rows of the last refill still wait for their texts.
  bool Filling() const { return fill_ != nullptr; }
  // Reads the fill's next slice now, for a command that needs every row's texts (a search);
  // whether rows still wait for theirs.
  bool FillSliceNow();
  // How many records a slice of the fill (and the refill's first part) reads at least and at
  // most; by default at least 500, then as many as fit in a slice's time.
  void SetFillPace(SlicePace pace) { fillPace_ = pace; }
  void SetShownListType(int type) { shownListType_.store(type); }
  // Applies what is queued now.
  void Drain();

  // While one exists, calls made on the user-interface thread are only queued; they are applied
  // together when the last scope ends (a command that changes many records at once).
  class DeferScope {
   public:
    explicit DeferScope(CGoodsListFeed& feed);
    ~DeferScope();
    DeferScope(const DeferScope&) = delete;
    DeferScope& operator=(const DeferScope&) = delete;

   private:
    CGoodsListFeed& feed_;
  };

  // The records the list will show once every queued operation is applied (tests).
  bool WillShow(const void* key) const;

 private:
  // What the calling threads copy rows for: the generation of the last refill, the account whose
  // goods it read, the filter and the columns of the list; nothing is copied while inactive.
  struct State {
    uint64_t generation = 0;
    const tag_TbUser* account = nullptr;
    GoodsListFilter filter;
    std::vector<int> fieldIds;
    bool active = false;
  };
  struct Operation {
    enum class Kind { kRow, kRefill, kFillTasks, kUpdateTask };
    Kind kind = Kind::kRow;
    uint64_t generation = 0;
    GoodsRowChange change;
    std::vector<std::pair<const void*, AutoTaskRowData>> tasks;  // kFillTasks, kUpdateTask (one)
  };

  // The records of a refill whose rows are still to be read (user-interface thread).
  struct Fill {
    uint64_t generation = 0;
    std::shared_ptr<const State> state;
    std::unique_ptr<CListedRecords> listed;
    size_t next = 0;
    size_t lastSlice = 0;  // how many records the last slice read
  };

  std::shared_ptr<const State> Snapshot() const;
  // Reads the next records of the fill into rows, queues them and asks for the next slice.
  // Reads the fill's next slice; with `scheduleNext`, schedules the slice after it.
  void FillSlice(bool scheduleNext = true);
  void ScheduleFillSlice(int delayMs);
  // Appends an operation of the current generation and schedules a drain; the lock is held and
  // released.
  void PushLocked(Operation operation, std::unique_lock<std::mutex>& lock);
  void ScheduleDrainLocked(std::unique_lock<std::mutex>& lock);
  void Push(Operation operation);
  // The row of a record for the snapshot, built on the calling thread.
  static GoodsRowData RowFor(tag_TbGoods& record, const State& state);
  // Whether the record may have a row: the list shows goods, of the account of the record. The
  // manager thread uploads the logged-in shop's goods whichever account the list shows.
  static bool ShowsGoodsOf(const tag_TbGoods& record, const State& state);
  void ApplyBatch(std::vector<GoodsRowChange>& batch);

  CAccountStore& accounts_;
  CUiCallQueue queue_;
  mutable std::mutex lock_;
  std::shared_ptr<const State> state_;
  CPointerSet keys_;
  // Records whose change was reported since the refill read the list: a row the fill reads for
  // one of them is dropped, the reported one stands for it. (The fill's records are read once
  // each, in order, so the records it has still to read need no set of their own.)
  CPointerSet reported_;
  bool fillUnderWay_ = false;
  std::vector<Operation> operations_;
  bool drainPosted_ = false;
  std::atomic<int> shownListType_{0};

  // User-interface thread only.
  // A drain asked for by another thread: at once, or when the interval since the last has passed.
  void DrainSoon();
  // Applies the queued operations, at most `mostRows` row operations of them: the rest wait for
  // a drain posted for the next turn.
  void DrainUpTo(size_t mostRows);
  // Moves the first queued operations, up to `mostRows` row operations, into `taken`; whether
  // operations are left. The lock is held.
  bool TakeOperationsLocked(std::vector<Operation>& taken, size_t mostRows);
  QElapsedTimer sinceDrain_;
  uint64_t appliedGeneration_ = 0;
  int deferDepth_ = 0;
  bool draining_ = false;
  std::unique_ptr<Fill> fill_;
  SlicePace fillPace_{500};
  IGoodsListSink* sink_ = nullptr;
  QPointer<QObject> sinkObject_;
};
