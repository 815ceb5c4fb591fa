#pragma once
// How long the window thread stops answering while a step runs: a 1 ms timer notes each turn of
// its event loop, and the longest gap between two noted turns is the longest stop. With the
// environment variable WINDOW_STOPS set, every stop over 50 ms is listed on stderr with when it
// began.
#include <QTimer>
#include <chrono>

class CWindowTurns {
 public:
  using Clock = std::chrono::steady_clock;

  CWindowTurns();
  // Starts noting turns, the longest counted from now.
  void Start();
  // The longest counted from now.
  void Restart();
  // A turn now (also called by a step that itself runs long on the window thread).
  void Note();
  // The longest gap between two noted turns since the last Start or Restart.
  double LongestMs() const;
  // The timer whose timeouts are the turns, for a benchmark that checks its own end at each.
  QTimer& Timer() { return timer_; }

 private:
  QTimer timer_;
  const Clock::time_point origin_ = Clock::now();
  const bool listStops_;
  Clock::time_point last_ = Clock::now();
  Clock::duration longest_{};
};
