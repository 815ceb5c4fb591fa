#pragma once
// Waiting for a thread to end while the waiting thread's own messages keep flowing.
#include "platform/event.h"

// The result of a wait that ended before the thread did.
inline constexpr int kWaitTimedOut = 258;

// Waits until `threadEnded` (a manual-reset event the thread sets as its last act) is set, or
// `timeoutMs` passes without a message. Messages that reach the calling thread's inbox
// meanwhile are handed to its dispatcher, and each restarts the full time-out. A close or quit
// message is put back for the caller's own loop and ends the wait at once.
// Returns 0 when the thread has ended (or there is none), else kWaitTimedOut: the thread still
// runs.
int WaitForThreadWithMessages(platform::Event* threadEnded, int timeoutMs);
