#pragma once
// Misbehaviour planned for a gateway method: answer with an error_response, with raw bytes
// (not XML, or the wrong root), only after a delay, or only once a test opens a gate, for the
// method's next N requests or for every one. The plan applies as soon as a request names the
// method, before any other check.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "tools/marketsim/gateway_error.h"

namespace marketsim {

// A fault's count that never runs out.
inline constexpr int kEveryTime = -1;

// Holds the answers of the requests that meet it until the test opens it: a test waits until a
// request arrived, does what must happen while the answer is outstanding, then opens the gate;
// no time decides the order. The server's stop also ends the wait (the request then gets no
// answer). Shared by the test and the requests it holds.
class AnswerGate {
 public:
  void Open();
  // How many requests reached the gate so far.
  int Arrived() const;

  // The request's side: counts it in, then waits until the gate opens or the time passed.
  void Arrive();
  bool WaitOpen(std::chrono::milliseconds span) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool open_ = false;
  int arrived_ = 0;
};

struct InjectedFault {
  int delayMs = 0;  // waited before the answer (the server's stop ends the wait)
  std::shared_ptr<AnswerGate> gate;  // waited for before the answer (likewise)
  std::optional<GatewayError> error;
  std::optional<std::string> rawBody;  // sent as it is
  std::string rawContentType = "text/xml;charset=UTF-8";
  int times = 1;  // requests it applies to, or kEveryTime
  // The method is carried out before the error or raw body is answered in place of its own
  // answer: the marketplace acted, and the caller never learns it.
  bool carriedOut = false;

  static InjectedFault Error(GatewayError error, int times = 1);
  static InjectedFault Raw(std::string body, int times = 1);
  // A delay alone: the method then answers as usual.
  static InjectedFault Delay(int ms, int times = 1);
  // The answer held at the gate until it opens; the method then answers as usual.
  static InjectedFault Held(std::shared_ptr<AnswerGate> gate, int times = 1);
  // The method carried out, its answer lost: `error` answered instead (a time-out of the
  // platform's, say, after the item service acted).
  static InjectedFault AfterCarryingOut(GatewayError error, int times = 1);
};

class FaultPlan {
 public:
  // Queues the fault for the method, behind the faults queued before for it.
  void Add(std::string method, InjectedFault fault);
  void Clear();
  // The fault for one request of the method, counted against its times; none when no fault
  // is queued for it.
  std::optional<InjectedFault> Take(std::string_view method);

 private:
  std::mutex mutex_;
  std::map<std::string, std::deque<InjectedFault>, std::less<>> plan_;
};

}  // namespace marketsim
