/*
 * Times gaps between turns of the window thread's event loop: each 1 ms timeout calls Note, which
 * folds the gap since last_ into longest_, and Restart resets both, so readings count from Start
 * or Restart.
 */
#include "bench/window_turns.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

double Ms(std::chrono::steady_clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); }

}  // namespace

CWindowTurns::CWindowTurns() : listStops_(std::getenv("WINDOW_STOPS") != nullptr) {
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(1);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Note(); });
}

void CWindowTurns::Start() {
  Restart();
  timer_.start();
}

void CWindowTurns::Restart() {
  last_ = Clock::now();
  longest_ = {};
}

void CWindowTurns::Note() {
  const Clock::time_point now = Clock::now();
  // A stop's start is printed relative to origin_, the construction time.
  if (listStops_ && now - last_ > std::chrono::milliseconds(50))
    std::fprintf(stderr, "stop of %.0f ms at %.0f ms\n", Ms(now - last_), Ms(last_ - origin_));
  longest_ = std::max(longest_, now - last_);
  last_ = now;
}

double CWindowTurns::LongestMs() const { return Ms(longest_); }
