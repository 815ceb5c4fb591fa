#pragma once
// A thread's message inbox in place of the Windows thread message queue: other threads post a
// message id with two parameters; the owning thread takes them in order, and can wait for
// "a message is there" together with other events through the inbox's ready event.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/event.h"

namespace platform {

struct InboxMessage {
  unsigned id = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

// The two messages that ask a thread's loop to end.
inline constexpr unsigned kCloseMessage = 0x0010;
inline constexpr unsigned kQuitMessage = 0x0012;

class ThreadInbox {
 public:
  ThreadInbox();
  ThreadInbox(const ThreadInbox&) = delete;
  ThreadInbox& operator=(const ThreadInbox&) = delete;

  // The calling thread's own inbox, made on first use; others post to it through the pointer.
  // For the program's own threads only: the plug-in must not call it, since a thread-local
  // object of a library is destroyed at thread exit, which may be after the library is unloaded.
  static std::shared_ptr<ThreadInbox> ForCurrentThread();

  void Post(const InboxMessage& message);
  // Returns a taken message to the head of the inbox, so the owner's own loop still sees it.
  void PutBack(const InboxMessage& message);
  std::optional<InboxMessage> Take();

  // Set exactly while messages wait (manual reset); wait on it with Event::WaitAny.
  Event& ready() { return ready_; }

  // What the owner does with a message that a wait takes on its behalf; none drops it.
  void SetDispatcher(std::function<void(const InboxMessage&)> dispatcher);
  void Dispatch(const InboxMessage& message);

 private:
  std::mutex mutex_;
  std::deque<InboxMessage> messages_;
  Event ready_;
  std::function<void(const InboxMessage&)> dispatcher_;
};

}  // namespace platform
