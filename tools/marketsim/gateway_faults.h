#pragma once
// Misbehaviour planned for a gateway method: answer with an error_response, with raw bytes
// (not XML, or the wrong root), or only after a delay, for the method's next N requests or for
// every one. The plan applies as soon as a request names the method, before any other check.
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "tools/marketsim/gateway_error.h"

namespace marketsim {

// A fault's count that never runs out.
inline constexpr int kEveryTime = -1;

struct InjectedFault {
  int delayMs = 0;  // waited before the answer (the server's stop ends the wait)
  std::optional<GatewayError> error;
  std::optional<std::string> rawBody;  // sent as it is
  std::string rawContentType = "text/xml;charset=UTF-8";
  int times = 1;  // requests it applies to, or kEveryTime

  static InjectedFault Error(GatewayError error, int times = 1);
  static InjectedFault Raw(std::string body, int times = 1);
  // A delay alone: the method then answers as usual.
  static InjectedFault Delay(int ms, int times = 1);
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
