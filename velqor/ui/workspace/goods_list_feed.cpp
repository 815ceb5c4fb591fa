#include "velqor/ui/workspace/goods_list_feed.h"

#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <iterator>
#include <limits>

#include "platform/ini_file.h"

CGoodsListFeed::CGoodsListFeed(CAccountStore& accounts)
    : accounts_(accounts), state_(std::make_shared<const State>()) {}

CGoodsListFeed::~CGoodsListFeed() = default;

void CGoodsListFeed::Attach(IGoodsListSink* sink, QObject* sinkObject) {
  Q_ASSERT(queue_.OnUiThread());
  sink_ = sink;
  sinkObject_ = sinkObject;
}

void CGoodsListFeed::Detach() {
  Q_ASSERT(queue_.OnUiThread());
  sink_ = nullptr;
  sinkObject_ = nullptr;
  Refill({}, {}, false);
}

std::shared_ptr<const CGoodsListFeed::State> CGoodsListFeed::Snapshot() const {
  std::lock_guard guard(lock_);
  return state_;
}

GoodsRowData CGoodsListFeed::RowFor(tag_TbGoods& record, const State& state) {
  return BuildGoodsRow(record, state.fieldIds, *CurrentCellSource());
}

bool CGoodsListFeed::ShowsGoodsOf(const tag_TbGoods& record, const State& state) {
  // The store gives every record it lists an owner; one without is taken as the list's.
  return state.active && state.account &&
         (record.owner.empty() || platform::EqualsNoCaseAscii(record.owner, state.account->name));
}

void CGoodsListFeed::ScheduleDrainLocked(std::unique_lock<std::mutex>& lock) {
  // On the user-interface thread the drain runs at once (unless deferred); from other threads
  // one drain is posted for a whole burst.
  const bool uiThread = queue_.OnUiThread();
  bool post = false;
  if (uiThread) {
    post = deferDepth_ == 0;
  } else if (!drainPosted_) {
    drainPosted_ = true;
    post = true;
  }
  lock.unlock();
  if (!post) return;
  if (uiThread) queue_.Post([this] { Drain(); });
  else queue_.Post([this] { DrainSoon(); });
}

void CGoodsListFeed::DrainSoon() {
  const qint64 waited = sinceDrain_.isValid() ? sinceDrain_.elapsed() : kDrainIntervalMs;
  if (waited >= kDrainIntervalMs) DrainUpTo(kMostRowsPerTurn);
  else QTimer::singleShot(int(kDrainIntervalMs - waited), &queue_, [this] { DrainUpTo(kMostRowsPerTurn); });
}

void CGoodsListFeed::PushLocked(Operation operation, std::unique_lock<std::mutex>& lock) {
  operation.generation = state_->generation;
  operations_.push_back(std::move(operation));
  ScheduleDrainLocked(lock);
}

void CGoodsListFeed::Push(Operation operation) {
  std::unique_lock lock(lock_);
  PushLocked(std::move(operation), lock);
}

void CGoodsListFeed::AddGoodsRow(tag_TbGoods* record) {
  if (!record) return;
  const std::shared_ptr<const State> state = Snapshot();
  if (!ShowsGoodsOf(*record, *state) || !state->filter.Matches(FilterFieldsOf(*record))) return;
  Operation operation;
  operation.change = GoodsRowChange{GoodsRowChange::Kind::kUpsert, record, nullptr, RowFor(*record, *state)};
  std::unique_lock lock(lock_);
  // A refill since the snapshot has read this record already.
  if (state_->generation != state->generation) return;
  keys_.Insert(record);
  PushLocked(std::move(operation), lock);
}

bool CGoodsListFeed::ReplaceGoodsRow(const tag_TbGoods* old, tag_TbGoods* record) {
  if (!record) return false;
  const std::shared_ptr<const State> state = Snapshot();
  if (!ShowsGoodsOf(*record, *state)) return false;
  const bool passes = state->filter.Matches(FilterFieldsOf(*record));
  Operation operation;
  if (passes) operation.change = GoodsRowChange{GoodsRowChange::Kind::kRekey, old, record, RowFor(*record, *state)};
  else operation.change = GoodsRowChange{GoodsRowChange::Kind::kRemove, old, nullptr, {}};
  std::unique_lock lock(lock_);
  // A refill since the snapshot read the list after `old` was replaced: the record has its row
  // exactly when it passes.
  if (state_->generation != state->generation) return keys_.Contains(record);
  if (!keys_.Erase(old)) return false;
  if (passes) keys_.Insert(record);
  // The fill will not read `old`: its row takes the record's.
  if (fillUnderWay_) reported_.Insert(old);
  PushLocked(std::move(operation), lock);
  return true;
}

void CGoodsListFeed::UpdateGoodsRow(tag_TbGoods* record) {
  if (!record) return;
  const std::shared_ptr<const State> state = Snapshot();
  if (!ShowsGoodsOf(*record, *state)) return;
  const bool passes = state->filter.Matches(FilterFieldsOf(*record));
  Operation operation;
  // A record that now belongs to the list (a failed upload on the list of failed uploads) gets
  // its row; one that no longer does loses it.
  if (passes) operation.change = GoodsRowChange{GoodsRowChange::Kind::kUpsert, record, nullptr, RowFor(*record, *state)};
  else operation.change = GoodsRowChange{GoodsRowChange::Kind::kRemove, record, nullptr, {}};
  std::unique_lock lock(lock_);
  if (state_->generation != state->generation) return;
  if (passes) keys_.Insert(record);
  else if (!keys_.Erase(record)) return;
  // Not read by the fill yet: this row stands for it.
  if (fillUnderWay_) reported_.Insert(record);
  PushLocked(std::move(operation), lock);
}

void CGoodsListFeed::RemoveGoodsRow(const tag_TbGoods* record) {
  std::unique_lock lock(lock_);
  if (!keys_.Erase(record)) return;
  if (fillUnderWay_) reported_.Insert(record);
  Operation operation;
  operation.change = GoodsRowChange{GoodsRowChange::Kind::kRemove, record, nullptr, {}};
  PushLocked(std::move(operation), lock);
}

void CGoodsListFeed::ShowListType() {
  Operation operation;
  operation.kind = Operation::Kind::kRefill;
  Push(std::move(operation));
}

void CGoodsListFeed::RefillWaitingList() {
  if (ShownListType() == kListWaiting) ShowListType();
}

void CGoodsListFeed::FillAutoTaskReport(const tag_TbAutoSet* set) {
  Operation operation;
  operation.kind = Operation::Kind::kFillTasks;
  if (set) {
    operation.tasks.reserve(set->items.size());
    for (const std::unique_ptr<tag_TbAutoItem>& task : set->items)
      operation.tasks.emplace_back(task.get(), BuildAutoTaskRow(*task));
  }
  Push(std::move(operation));
}

void CGoodsListFeed::UpdateAutoTaskRow(const tag_TbAutoItem& task) {
  Operation operation;
  operation.kind = Operation::Kind::kUpdateTask;
  operation.tasks.emplace_back(&task, BuildAutoTaskRow(task));
  Push(std::move(operation));
}

std::vector<CGoodsListModel::Row> CGoodsListFeed::Refill(const GoodsListFilter& filter, const std::vector<int>& fieldIds,
                                                         bool active) {
  Q_ASSERT(queue_.OnUiThread());
  auto state = std::make_shared<State>();
  state->filter = filter;
  state->fieldIds = fieldIds;
  state->active = active;
  fill_.reset();
  std::vector<CGoodsListModel::Row> rows;
  CPointerSet keys;
  std::vector<const void*> later;
  std::vector<size_t> laterPlaces;
  const auto publish = [&] {
    std::lock_guard guard(lock_);
    state->generation = state_->generation + 1;
    appliedGeneration_ = state->generation;
    state_ = std::move(state);
    keys_ = std::move(keys);
    reported_.Clear();
    fillUnderWay_ = !later.empty();
  };
  tag_TbUser* account = active ? accounts_.Current() : nullptr;
  state->account = account;
  if (!account) {
    publish();
    return rows;
  }
  const std::shared_ptr<const CGoodsCellSource> source = CurrentCellSource();
  // The first rows' texts come with the refill, enough for the first screens; the others' in the
  // fill's slices, each in a turn of its own, so that the refill's turn stays short however big
  // the list is.
  const size_t withTexts = std::min(fillPace_.least, fillPace_.most);
  // A filter that lets every record through needs no record read: past the first slice the
  // refill then touches none of them, which a big store's start would wait for.
  const bool all = filter.LetsAllThrough();
  const auto held = [account](const tag_TbGoods* record) {
    std::lock_guard queue(account->queueLock);
    return account->uploadQueue.IsHeld(record);
  };
  {
    // The list is read and the new generation begins under the goods lock, so that every change
    // made to the list before the read was reported to an older generation, and every later one
    // to this generation.
    std::lock_guard goods(account->goodsLock);
    rows.reserve(account->goods.size());
    keys.Reserve(account->goods.size());
    if (account->goods.size() > withTexts) {
      later.reserve(account->goods.size() - withTexts);
      laterPlaces.reserve(account->goods.size() - withTexts);
    }
    for (size_t place = 0; place < account->goods.size(); ++place) {
      const std::unique_ptr<tag_TbGoods>& record = account->goods[place];
      if (!all && !filter.Matches(*record)) continue;
      keys.Insert(record.get());
      // The first records' rows now (none of a record a job holds); the others have their places
      // now and their texts in slices, so the view lays the list out once.
      if (later.empty() && rows.size() < withTexts && !held(record.get())) {
        rows.push_back(CGoodsListModel::Row{record.get(), BuildGoodsRow(*record, fieldIds, *source), Qt::Unchecked});
      } else {
        rows.push_back(CGoodsListModel::Row{record.get(), GoodsRowData{}, Qt::Unchecked});
        later.push_back(record.get());
        laterPlaces.push_back(place);
      }
    }
    publish();
  }
  if (!later.empty()) {
    fill_ = std::make_unique<Fill>();
    fill_->generation = appliedGeneration_;
    fill_->state = Snapshot();
    fill_->listed = std::make_unique<CListedRecords>(*account, std::move(later), std::move(laterPlaces));
    ScheduleFillSlice(0);
  }
  return rows;
}

void CGoodsListFeed::ScheduleFillSlice(int delayMs) {
  const uint64_t generation = fill_ ? fill_->generation : 0;
  // A timer, never a call posted for the next turn: posted calls go before the timers that came
  // due meanwhile, so a chain of slices made of them would let those run only every other slice.
  QTimer::singleShot(std::max(delayMs, 1), Qt::PreciseTimer, &queue_, [this, generation] {
    if (fill_ && fill_->generation == generation) FillSlice();
  });
}

bool CGoodsListFeed::FillSliceNow() {
  // The fill's own turns go on as they were scheduled: this slice schedules no other.
  if (fill_) FillSlice(false);
  return Filling();
}

void CGoodsListFeed::FillSlice(bool scheduleNext) {
  Q_ASSERT(queue_.OnUiThread());
  // While a command holds the rows back (or a drain runs), the fill waits for its next turn.
  if (deferDepth_ > 0 || draining_) {
    if (scheduleNext) ScheduleFillSlice(0);
    return;
  }
  Fill& fill = *fill_;
  const uint64_t generation = fill.generation;
  CListedRecords& listed = *fill.listed;
  tag_TbUser& account = listed.Account();
  const State& state = *fill.state;
  const std::shared_ptr<const CGoodsCellSource> source = CurrentCellSource();
  const auto deadline = std::chrono::steady_clock::now() + IJobRunner::kSliceBudget;
  std::vector<GoodsRowChange> read;
  // About as many as the last slice read: the rows are big, and growing the vector as it fills
  // would move them again and again.
  read.reserve(std::min(listed.Count() - fill.next, std::max(fill.lastSlice + fill.lastSlice / 4, fillPace_.least)));
  bool held = false;
  {
    std::lock_guard goods(account.goodsLock);
    std::lock_guard queue(account.queueLock);
    for (size_t done = 0; fill.next < listed.Count() && fillPace_.GoesOn(done, deadline); ++done) {
      tag_TbGoods* record = listed.Find(fill.next);
      // A job changes it in place: the fill goes on once the job let it go.
      if (record && account.uploadQueue.IsHeld(record)) {
        held = true;
        break;
      }
      const void* key = listed.Key(fill.next++);
      // Gone from the list, or no longer let through: its row goes.
      if (!record || !state.filter.Matches(*record)) read.push_back(GoodsRowChange{GoodsRowChange::Kind::kRemove, key, nullptr, {}});
      else read.push_back(GoodsRowChange{GoodsRowChange::Kind::kUpdate, record, nullptr, BuildGoodsRow(*record, state.fieldIds, *source)});
    }
  }
  fill.lastSlice = read.size();
  const bool more = fill.next < listed.Count();
  // What was reported before is applied first; then these rows, each only while no report about
  // its record came since, which stands for it. A later report follows them.
  Drain();
  if (!fill_ || fill_->generation != generation) return;  // a refill began a fill of its own
  {
    std::lock_guard guard(lock_);
    std::erase_if(read, [this](const GoodsRowChange& row) {
      if (reported_.Contains(row.key)) return true;
      if (row.kind == GoodsRowChange::Kind::kRemove) keys_.Erase(row.key);
      return false;
    });
    if (!more) {
      reported_.Clear();
      fillUnderWay_ = false;
    }
  }
  ApplyBatch(read);
  if (!fill_ || fill_->generation != generation) return;
  if (!more) fill_.reset();
  else if (scheduleNext) ScheduleFillSlice(held ? kFillRetryMs : 0);
}

void CGoodsListFeed::ApplyBatch(std::vector<GoodsRowChange>& batch) {
  if (batch.empty()) return;
  if (sink_ && sinkObject_) sink_->ApplyRowChanges(batch);
  batch.clear();
}

void CGoodsListFeed::Drain() { DrainUpTo(std::numeric_limits<size_t>::max()); }

bool CGoodsListFeed::TakeOperationsLocked(std::vector<Operation>& taken, size_t mostRows) {
  if (operations_.size() <= mostRows) {
    taken.swap(operations_);
    return false;
  }
  size_t count = 0;
  for (size_t rows = 0; count < operations_.size() && rows < mostRows; ++count)
    if (operations_[count].kind == Operation::Kind::kRow) ++rows;
  const auto end = operations_.begin() + std::ptrdiff_t(count);
  taken.assign(std::make_move_iterator(operations_.begin()), std::make_move_iterator(end));
  operations_.erase(operations_.begin(), end);
  return !operations_.empty();
}

void CGoodsListFeed::DrainUpTo(size_t mostRows) {
  Q_ASSERT(queue_.OnUiThread());
  // A drain started from within a drain leaves the operations to the one under way, so they
  // keep their order.
  if (draining_) return;
  draining_ = true;
  sinceDrain_.restart();
  bool left = false;
  for (;;) {
    std::vector<Operation> operations;
    {
      std::lock_guard guard(lock_);
      left = TakeOperationsLocked(operations, mostRows);
      // What is left has its drain posted below: other threads need not post one.
      drainPosted_ = left;
    }
    if (operations.empty()) break;
    std::vector<GoodsRowChange> batch;
    for (Operation& operation : operations) {
      if (operation.kind == Operation::Kind::kRow) {
        if (operation.generation == appliedGeneration_) batch.push_back(std::move(operation.change));
        continue;
      }
      ApplyBatch(batch);
      if (!sink_ || !sinkObject_) continue;
      switch (operation.kind) {
        case Operation::Kind::kRefill:
          sink_->RefillList();
          break;
        case Operation::Kind::kFillTasks:
          sink_->FillTasks(std::move(operation.tasks));
          break;
        case Operation::Kind::kUpdateTask:
          if (!operation.tasks.empty())
            sink_->UpdateTask(operation.tasks.front().first, std::move(operation.tasks.front().second));
          break;
        case Operation::Kind::kRow:
          break;
      }
    }
    ApplyBatch(batch);
    if (left) break;
  }
  draining_ = false;
  // The next turn of the event loop, after what waits in it (a Post would run here and now).
  if (left) QTimer::singleShot(0, &queue_, [this] { DrainUpTo(kMostRowsPerTurn); });
}

CGoodsListFeed::DeferScope::DeferScope(CGoodsListFeed& feed) : feed_(feed) {
  Q_ASSERT(feed_.queue_.OnUiThread());
  ++feed_.deferDepth_;
}

CGoodsListFeed::DeferScope::~DeferScope() {
  if (--feed_.deferDepth_ == 0) feed_.queue_.Post([feed = &feed_] { feed->Drain(); });
}

bool CGoodsListFeed::WillShow(const void* key) const {
  std::lock_guard guard(lock_);
  return keys_.Contains(key);
}
