#include "velqor/foundation/ordered_work.h"

#include <sched.h>

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <utility>

COrderedWork::COrderedWork(size_t count, std::function<void(size_t)> work, unsigned helpers)
    : count_(count), work_(std::move(work)), done_(std::make_unique<std::atomic<bool>[]>(count)) {
  for (size_t i = 0; i < count_; ++i) done_[i].store(false, std::memory_order_relaxed);
  for (unsigned h = 0; h < helpers; ++h) {
    try {
      helpers_.emplace_back([this] { Help(); });
    } catch (const std::system_error&) {
      break;  // the caller does what no helper does
    }
  }
}

COrderedWork::~COrderedWork() {
  next_.store(count_);  // nothing more is claimed; pieces under way are finished
  for (std::thread& helper : helpers_) helper.join();
}

bool COrderedWork::DoNext() {
  const size_t index = next_.fetch_add(1);
  if (index >= count_) return false;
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
  while (DoNext()) {
  }
}

void COrderedWork::WaitFor(size_t index) {
  if (index >= count_) return;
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

unsigned COrderedWork::UsableProcessors() {
  // The processors this thread may run on, which its helpers inherit: fewer than the machine has
  // when the program is pinned to some or runs in a container given a few. Helpers beyond them
  // only take turns with the caller.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
    return static_cast<unsigned>(CPU_COUNT(&allowed));
  return std::max(1u, std::thread::hardware_concurrency());
}

unsigned COrderedWork::HelpersFor(size_t count, unsigned most) {
  constexpr size_t kPiecesPerHelper = 32;
  const unsigned processors = UsableProcessors();
  const size_t worth = count / kPiecesPerHelper;
  return static_cast<unsigned>(std::min<size_t>({worth, processors - 1, most}));
}
