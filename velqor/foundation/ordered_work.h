#pragma once
// Numbered pieces of work done on a few helper threads and taken by one caller in their order.
// The caller waits for piece i with WaitFor(i); while piece i is not done, the caller does pieces
// that no helper has claimed yet (later ones too), so it never idles while work is left. Loading a
// store of many goods files this way lets the disk reads and the parsing of several files run at
// once, while the records still enter the store in file order.
//
// The pieces become known a few at a time (MakeKnown, then AllKnown) while helpers already do the
// first ones: the start lists a large folder while its first files are read.
//
// `work(i)` runs at most once for every known i (exactly once for every piece waited for), on
// some thread; it must not throw, and what it writes for piece i (a slot of the caller's own, which
// outlives this object) is visible to the caller once WaitFor(i) returned.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "velqor/foundation/stable_slots.h"

class COrderedWork {
 public:
  // Helpers start as the pieces known make them worth having, at most `mostHelpers` (fewer when
  // threads cannot be started: the caller then does the rest). They are not counted by the
  // processors: the pieces of a start-up's load wait on the disk when the files are not in memory
  // yet, and more reads under way at once then shorten the wait far more than sharing the
  // processors costs once they are.
  // Each helper runs `helperStart`, when given, once on its own thread before its first piece.
  COrderedWork(std::function<void(size_t)> work, unsigned mostHelpers, std::function<void()> helperStart = {});
  // Pieces nobody claimed yet are left undone; the helpers finish the ones they do and end.
  ~COrderedWork();
  COrderedWork(const COrderedWork&) = delete;
  COrderedWork& operator=(const COrderedWork&) = delete;

  // The pieces below `count` are known from now on (called by the caller; counts only grow).
  void MakeKnown(size_t count);
  // No piece is made known after this: helpers that find nothing left end.
  void AllKnown();

  // Returns once piece `index` is done (maybe with later pieces done by the caller meanwhile);
  // nothing for an index not known.
  void WaitFor(size_t index);

 private:
  // The next piece nobody claimed, when one is known; SIZE_MAX when none is (yet).
  size_t Claim();
  // Claims and does one piece; false when none was left to claim.
  bool DoNext();
  void Help();
  void StartHelpers(unsigned count);
  // The helpers worth having for `count` pieces: none for a few, at most `most`.
  static unsigned Worth(size_t count, unsigned most);

  const std::function<void(size_t)> work_;
  const std::function<void()> helperStart_;
  // Helpers started as pieces become known, at most this many.
  const unsigned mostHelpers_;
  CStableSlots<std::atomic<bool>> done_;  // grown by the caller before pieces become known
  std::atomic<size_t> known_{0};
  std::atomic<size_t> next_{0};  // the next piece nobody has claimed
  std::atomic<bool> allKnown_{false};
  std::atomic<bool> stopping_{false};
  std::mutex lock_;
  std::condition_variable finished_;  // a piece the caller sleeps on is done
  std::condition_variable more_;      // pieces became known, all are, or the work ends
  std::atomic<size_t> waitingFor_{SIZE_MAX};  // the piece the caller sleeps on; SIZE_MAX when it does not
  std::atomic<int> helpersWaiting_{0};        // helpers asleep until more pieces are known
  std::vector<std::thread> helpers_;
};
