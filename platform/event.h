#pragma once
// Events in place of the Windows kernel events: manual- or auto-reset, a wait with a time-out,
// and a wait on several events at once. They are objects of this process only; a "named" event
// of the original design is an object that its owner hands to whoever needs it.
#include <condition_variable>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <vector>

namespace platform {

inline constexpr int kInfinite = -1;
inline constexpr int kWaitTimeout = -1;

class Event {
 public:
  enum class Mode { kManualReset, kAutoReset };

  explicit Event(Mode mode = Mode::kManualReset, bool initiallySet = false);
  ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();
  void Reset();
  // Reads the state without consuming it, also for an auto-reset event.
  bool IsSet() const;
  // Waits until the event is set or timeoutMs passed (kInfinite waits without end).
  // True when it was set; an auto-reset event is cleared by the wait that sees it.
  bool Wait(int timeoutMs);

  // Waits until one of the events is set; returns its index (the lowest index when several
  // are set, which is the priority order) or kWaitTimeout. Null entries are skipped.
  static int WaitAny(const std::vector<Event*>& events, int timeoutMs);
  static int WaitAny(std::initializer_list<Event*> events, int timeoutMs) {
    return WaitAny(std::vector<Event*>(events), timeoutMs);
  }

 private:
  friend class EventFollower;

  struct Waiter;
  bool TryConsumeLocked();
  void AddWaiter(Waiter* w);
  void RemoveWaiter(Waiter* w);

  const Mode mode_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  bool set_;
  std::vector<Waiter*> waiters_;
  std::vector<Event*> followers_;
};

// While it lives, setting `leader` sets `follower` as well, and a leader that is set already sets
// it at once: a handle of its own (a follower a caller may also set alone) stops whatever the
// leader stops. A null leader sets nothing. Both events outlive the object.
class EventFollower {
 public:
  EventFollower(Event* leader, Event& follower);
  ~EventFollower();
  EventFollower(const EventFollower&) = delete;
  EventFollower& operator=(const EventFollower&) = delete;

 private:
  Event* leader_;
  Event& follower_;
};

}  // namespace platform
