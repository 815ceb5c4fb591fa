/*
 * Waits for a thread's end event while still dispatching the calling thread's inbox messages. Each
 * message restarts the timeout. A close or quit message goes back into the inbox and ends the wait
 * early.
 */
#include "velqor/foundation/wait_thread.h"

#include "platform/thread_inbox.h"

int WaitForThreadWithMessages(platform::Event* threadEnded, int timeoutMs) {
  if (!threadEnded) return 0;
  const std::shared_ptr<platform::ThreadInbox> inbox = platform::ThreadInbox::ForCurrentThread();
  for (;;) {
    if (threadEnded->IsSet()) return 0;
    // Index 0 is the thread's end event and index 1 is the inbox becoming ready; the timeout
    // applies anew to each pass of the loop.
    const int woken = platform::Event::WaitAny({threadEnded, &inbox->ready()}, timeoutMs);
    if (woken == 0) return 0;
    if (woken == platform::kWaitTimeout) return kWaitTimedOut;
    while (std::optional<platform::InboxMessage> message = inbox->Take()) {
      if (message->id == platform::kCloseMessage || message->id == platform::kQuitMessage) {
        inbox->PutBack(*message);
        return threadEnded->IsSet() ? 0 : kWaitTimedOut;
      }
      inbox->Dispatch(*message);
    }
  }
}
