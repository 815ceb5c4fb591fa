/*
 * The inbox is a mutex-guarded deque whose manual-reset event mirrors "not empty". Post appends
 * and PutBack prepends, and both set the event. Take pops the head and resets the event when it
 * removes the last message. The dispatcher is replaced under the same mutex but called outside it.
 */
#include "platform/thread_inbox.h"

namespace platform {

ThreadInbox::ThreadInbox() : ready_(Event::Mode::kManualReset, false) {}

std::shared_ptr<ThreadInbox> ThreadInbox::ForCurrentThread() {
  // Made once per thread; every call hands out another owner of the same inbox.
  thread_local std::shared_ptr<ThreadInbox> inbox = std::make_shared<ThreadInbox>();
  return inbox;
}

void ThreadInbox::Post(const InboxMessage& message) {
  std::lock_guard<std::mutex> lock(mutex_);
  messages_.push_back(message);
  ready_.Set();
}

void ThreadInbox::PutBack(const InboxMessage& message) {
  std::lock_guard<std::mutex> lock(mutex_);
  messages_.push_front(message);
  ready_.Set();
}

std::optional<InboxMessage> ThreadInbox::Take() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (messages_.empty()) return std::nullopt;
  InboxMessage message = messages_.front();
  messages_.pop_front();
  if (messages_.empty()) ready_.Reset();
  return message;
}

void ThreadInbox::SetDispatcher(std::function<void(const InboxMessage&)> dispatcher) {
  std::lock_guard<std::mutex> lock(mutex_);
  dispatcher_ = std::move(dispatcher);
}

void ThreadInbox::Dispatch(const InboxMessage& message) {
  std::function<void(const InboxMessage&)> dispatcher;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Copied out under the lock and called without it, so a dispatcher that posts back into this
    // inbox does not deadlock on the mutex.
    dispatcher = dispatcher_;
  }
  if (dispatcher) dispatcher(message);
}

}  // namespace platform
