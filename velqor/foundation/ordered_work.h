#pragma once
// Numbered pieces of work done on a few helper threads and taken by one caller in their order.
// The caller waits for piece i with WaitFor(i); while piece i is not done, the caller does pieces
// that no helper has claimed yet (later ones too), so it never idles while work is left. Loading a
// store of many goods files this way lets the disk reads and the parsing of several files run at
// once, while the records still enter the store in file order.
//
// `work(i)` runs at most once for every i below `count` (exactly once for every piece waited
// for), on some thread; it must not throw, and what it writes for piece i (a slot of the caller's
// own, which outlives this object) is visible to the caller once WaitFor(i) returned.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class COrderedWork {
 public:
  // At most `helpers` helper threads; fewer when threads cannot be started (the caller then does
  // the rest).
  COrderedWork(size_t count, std::function<void(size_t)> work, unsigned helpers);
  // Pieces nobody claimed yet are left undone; the helpers finish the ones they do and end.
  ~COrderedWork();
  COrderedWork(const COrderedWork&) = delete;
  COrderedWork& operator=(const COrderedWork&) = delete;

  // Returns once piece `index` is done (maybe with later pieces done by the caller meanwhile);
  // nothing for an index at or beyond the count.
  void WaitFor(size_t index);

  // The helpers worth having for `count` pieces on this machine: none for a few pieces, else one
  // less than the processors the calling thread may use, at most `most`.
  static unsigned HelpersFor(size_t count, unsigned most);
  // The processors the calling thread may run on (at least 1).
  static unsigned UsableProcessors();

 private:
  // Claims and does pieces until none is left; false when none was left to claim.
  bool DoNext();
  void Help();

  const size_t count_;
  const std::function<void(size_t)> work_;
  std::atomic<size_t> next_{0};                  // the next piece nobody has claimed
  std::unique_ptr<std::atomic<bool>[]> done_;
  std::mutex lock_;
  std::condition_variable finished_;
  std::atomic<size_t> waitingFor_{SIZE_MAX};  // the piece the caller sleeps on; SIZE_MAX when it does not
  std::vector<std::thread> helpers_;
};
