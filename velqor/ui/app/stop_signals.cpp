/*
 * Self-pipe wake-up: the handler writes one byte into a nonblocking socket pair. A notifier on the
 * read end wakes the event loop, which drains every pending byte and emits stopRequested once. The
 * file-scope descriptors are shared by handler and object.
 */
#include "velqor/ui/app/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace {

int signalPipe[2] = {-1, -1};

void OnStopSignal(int) {
  const char byte = 1;
  // Only async-signal-safe calls here; a full pipe already holds a wake-up.
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

CStopSignals::CStopSignals() {
  // If the pair cannot be made, no handler is installed and no stop is ever emitted.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
    char bytes[16];
    // The read end is nonblocking, so the loop ends once it is empty; several signals collapse
    // into one emit.
    while (::read(signalPipe[0], bytes, sizeof(bytes)) > 0) {
    }
    emit stopRequested();
  });
  struct sigaction action {};
  action.sa_handler = &OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
}

// Default dispositions come back before the descriptors close, so the handler no longer runs on a
// later signal.
CStopSignals::~CStopSignals() {
  ::signal(SIGTERM, SIG_DFL);
  ::signal(SIGINT, SIG_DFL);
  notifier_.reset();
  for (int& end : signalPipe) {
    if (end >= 0) ::close(end);
    end = -1;
  }
}
