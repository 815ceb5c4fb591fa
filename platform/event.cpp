/*
 * Each event is a flag guarded by its own mutex, with a condition variable for single-event waits.
 * Set wakes those waiters, then every WaitAny waiter registered on it, then sets its followers.
 * WaitAny registers one Waiter on every event, checks them in index order under each event's lock,
 * and sleeps on the Waiter between checks. EventFollower links a follower into its leader's list
 * under the leader's lock.
 */
#include "platform/event.h"

#include <algorithm>
#include <chrono>

namespace platform {

// One per WaitAny call, shared by all its events; `woken` is guarded by its own mutex.
struct Event::Waiter {
  std::mutex mutex;
  std::condition_variable cv;
  bool woken = false;
};

Event::Event(Mode mode, bool initiallySet) : mode_(mode), set_(initiallySet) {}
Event::~Event() = default;

void Event::Set() {
  std::lock_guard lock(mutex_);
  set_ = true;
  // A manual-reset event stays set, so every sleeper may go; an auto-reset one is cleared by the
  // first that sees it.
  if (mode_ == Mode::kManualReset) cv_.notify_all();
  else cv_.notify_one();
  for (Waiter* w : waiters_) {
    std::lock_guard wl(w->mutex);
    w->woken = true;
    w->cv.notify_one();
  }
  // A follower's lock is always taken after its leader's, never the other way round.
  for (Event* follower : followers_) follower->Set();
}

void Event::Reset() {
  std::lock_guard lock(mutex_);
  set_ = false;
}

bool Event::IsSet() const {
  std::lock_guard lock(mutex_);
  return set_;
}

// Caller holds mutex_. Clearing an auto-reset event here means one Set satisfies only one waiter.
bool Event::TryConsumeLocked() {
  if (!set_) return false;
  if (mode_ == Mode::kAutoReset) set_ = false;
  return true;
}

bool Event::Wait(int timeoutMs) {
  std::unique_lock lock(mutex_);
  if (timeoutMs < 0) {
    cv_.wait(lock, [this] { return set_; });
  } else if (!cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return set_; })) {
    return false;
  }
  TryConsumeLocked();
  return true;
}

void Event::AddWaiter(Waiter* w) {
  std::lock_guard lock(mutex_);
  waiters_.push_back(w);
}

void Event::RemoveWaiter(Waiter* w) {
  std::lock_guard lock(mutex_);
  waiters_.erase(std::remove(waiters_.begin(), waiters_.end(), w), waiters_.end());
}

int Event::WaitAny(const std::vector<Event*>& events, int timeoutMs) {
  Waiter waiter;
  for (Event* e : events)
    if (e) e->AddWaiter(&waiter);
  // A negative time-out gives a deadline of now, but the infinite branch never reads it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  int result = kWaitTimeout;
  for (;;) {
    // Registered before looking, so a Set between the look and the sleep still wakes us.
    for (size_t i = 0; i < events.size() && result == kWaitTimeout; ++i) {
      Event* e = events[i];
      if (!e) continue;
      std::lock_guard lock(e->mutex_);
      if (e->TryConsumeLocked()) result = static_cast<int>(i);
    }
    if (result != kWaitTimeout) break;
    std::unique_lock wl(waiter.mutex);
    if (!waiter.woken) {
      if (timeoutMs < 0) {
        waiter.cv.wait(wl, [&] { return waiter.woken; });
      } else if (!waiter.cv.wait_until(wl, deadline, [&] { return waiter.woken; })) {
        break;
      }
    }
    // Cleared before the events are checked again, so a Set arriving during that check wakes the
    // next sleep at once.
    waiter.woken = false;
  }
  for (Event* e : events)
    if (e) e->RemoveWaiter(&waiter);
  return result;
}

EventFollower::EventFollower(Event* leader, Event& follower) : leader_(leader), follower_(follower) {
  if (!leader_) return;
  std::lock_guard lock(leader_->mutex_);
  leader_->followers_.push_back(&follower_);
  // Called under the leader's lock, so the lock order matches the one in Set.
  if (leader_->set_) follower_.Set();
}

EventFollower::~EventFollower() {
  if (!leader_) return;
  std::lock_guard lock(leader_->mutex_);
  std::vector<Event*>& followers = leader_->followers_;
  followers.erase(std::find(followers.begin(), followers.end(), &follower_));
}

}  // namespace platform
