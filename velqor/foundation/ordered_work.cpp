#include "velqor/foundation/ordered_work.h"

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <utility>

COrderedWork::COrderedWork(std::function<void(size_t)> work, unsigned mostHelpers,
                           std::function<void()> helperStart)
    : work_(std::move(work)), helperStart_(std::move(helperStart)), mostHelpers_(mostHelpers) {}

COrderedWork::~COrderedWork() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stopping_.store(true);  // nothing more is claimed; pieces under way are finished
  }
  more_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

void COrderedWork::StartHelpers(unsigned count) {
  while (helpers_.size() < count) {
    try {
      helpers_.emplace_back([this] {
        if (helperStart_) helperStart_();
        Help();
      });
    } catch (const std::system_error&) {
      return;  // the caller does what no helper does
    }
  }
}

void COrderedWork::MakeKnown(size_t count) {
  if (count <= known_.load()) return;
  done_.GrowTo(count);  // the new pieces' flags exist before anyone can claim them
  known_.store(count);
  // Sequentially consistent with a helper's count of itself as waiting before it looks at the
  // known pieces once more: either it sees them or this sees it waiting. The lock lets the
  // notice reach it only once it sleeps.
  if (helpersWaiting_.load() > 0) {
    std::lock_guard<std::mutex> guard(lock_);
    more_.notify_all();
  }
  if (helpers_.size() < mostHelpers_) StartHelpers(Worth(count, mostHelpers_));
}

void COrderedWork::AllKnown() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    allKnown_.store(true);
  }
  more_.notify_all();
}

size_t COrderedWork::Claim() {
  size_t index = next_.load();
  while (!stopping_.load() && index < known_.load()) {
    if (next_.compare_exchange_weak(index, index + 1)) return index;
  }
  return SIZE_MAX;
}

bool COrderedWork::DoNext() {
  const size_t index = Claim();
  if (index == SIZE_MAX) return false;
  work_(index);
  done_[index].store(true);
  // Sequentially consistent with the caller's setting of waitingFor_ before it looks at the piece
  // once more: either it sees the piece done or this sees it waiting. The lock taken here lets the
  // notice reach it only once it sleeps.
  if (waitingFor_.load() == index) {
    std::lock_guard<std::mutex> guard(lock_);
    finished_.notify_all();
  }
  return true;
}

void COrderedWork::Help() {
  for (;;) {
    if (DoNext()) continue;
    std::unique_lock<std::mutex> guard(lock_);
    helpersWaiting_.fetch_add(1);
    const auto moreOrEnd = [this] {
      return stopping_.load() || allKnown_.load() || next_.load() < known_.load();
    };
    more_.wait(guard, moreOrEnd);
    helpersWaiting_.fetch_sub(1);
    if (stopping_.load() || (allKnown_.load() && next_.load() >= known_.load())) return;
  }
}

void COrderedWork::WaitFor(size_t index) {
  if (index >= known_.load()) return;
  // While the piece is under way on a helper, the caller does pieces nobody claimed yet (later
  // ones too) rather than sleep; it sleeps only when none is left.
  while (!done_[index].load(std::memory_order_acquire)) {
    if (DoNext()) continue;
    std::unique_lock<std::mutex> guard(lock_);
    waitingFor_.store(index);
    finished_.wait(guard, [&] { return done_[index].load(); });
    waitingFor_.store(SIZE_MAX);
  }
}

unsigned COrderedWork::Worth(size_t count, unsigned most) {
  constexpr size_t kPiecesPerHelper = 32;
  return static_cast<unsigned>(std::min<size_t>(count / kPiecesPerHelper, most));
}
