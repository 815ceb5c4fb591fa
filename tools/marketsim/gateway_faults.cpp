/*
 * Builds the fault kinds, implements the gate that holds answers until a test opens it, and keeps
 * a queue of faults per method. Tests Add faults, and the server Takes at most one per request.
 * Each Take counts the front fault down, and the fault leaves the queue when its count runs out,
 * so the fault queued behind it applies next.
 */
#include "tools/marketsim/gateway_faults.h"

namespace marketsim {

InjectedFault InjectedFault::Error(GatewayError error, int times) {
  InjectedFault fault;
  fault.error = std::move(error);
  fault.times = times;
  return fault;
}

InjectedFault InjectedFault::Raw(std::string body, int times) {
  InjectedFault fault;
  fault.rawBody = std::move(body);
  fault.times = times;
  return fault;
}

InjectedFault InjectedFault::Delay(int ms, int times) {
  InjectedFault fault;
  fault.delayMs = ms;
  fault.times = times;
  return fault;
}

InjectedFault InjectedFault::Held(std::shared_ptr<AnswerGate> gate, int times) {
  InjectedFault fault;
  fault.gate = std::move(gate);
  fault.times = times;
  return fault;
}

InjectedFault InjectedFault::AfterCarryingOut(GatewayError error, int times) {
  // Built on Error, so the fault keeps the same error and count and only adds the carried-out
  // flag.
  InjectedFault fault = Error(std::move(error), times);
  fault.carriedOut = true;
  return fault;
}

void AnswerGate::Open() {
  std::lock_guard<std::mutex> guard(mutex_);
  open_ = true;
  changed_.notify_all();
}


int AnswerGate::Arrived() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return arrived_;
}

void AnswerGate::Arrive() {
  std::lock_guard<std::mutex> guard(mutex_);
  ++arrived_;
  changed_.notify_all();
}

bool AnswerGate::WaitOpen(std::chrono::milliseconds span) const {
  std::unique_lock<std::mutex> guard(mutex_);
  // With a predicate, wait_for returns false only when the span ends with the gate still closed; a
  // gate that is already open returns true at once.
  return changed_.wait_for(guard, span, [&] { return open_; });
}

void FaultPlan::Add(std::string method, InjectedFault fault) {
  // A count of zero would apply to no request, so it is never queued.
  if (fault.times == 0) return;
  std::lock_guard<std::mutex> guard(mutex_);
  plan_[std::move(method)].push_back(std::move(fault));
}

void FaultPlan::Clear() {
  std::lock_guard<std::mutex> guard(mutex_);
  plan_.clear();
}

std::optional<InjectedFault> FaultPlan::Take(std::string_view method) {
  std::lock_guard<std::mutex> guard(mutex_);
  const auto found = plan_.find(method);
  if (found == plan_.end() || found->second.empty()) return std::nullopt;
  InjectedFault& next = found->second.front();
  // A copy is returned, so the queue entry can be counted down or popped while the caller keeps
  // the fault. With times 2, the first Take leaves 1 and the second pops it. A kEveryTime fault
  // never leaves the front, so it hides the faults queued behind it.
  InjectedFault taken = next;
  if (next.times != kEveryTime && --next.times <= 0) found->second.pop_front();
  return taken;
}

}  // namespace marketsim
