#pragma once
// Waits for what another thread or process brings about: polls the condition until it holds or a
// generous deadline passed (a busy machine under the sanitizers is slow), and never waits longer
// than the condition needs. Window tests wait with ui_test::PumpUntil instead, which also runs the
// user-interface thread's events.
#include <chrono>
#include <thread>

namespace test_wait {

// Whether the condition held before the deadline.
template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds deadline = std::chrono::seconds(60)) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace test_wait
