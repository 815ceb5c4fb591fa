/*
 * Keeps the item call log that tests read. Record keeps only "taobao.item." requests, drops the
 * common parameters, appends under the mutex and then runs the hook with the lock released. For an
 * add, the gateway later fills in the num_iid through SetNumIid, using the answer that NewNumIidOf
 * parses. Every reader takes the same mutex and returns copies.
 */
#include "tools/marketsim/gateway_call_log.h"

#include <utility>

namespace marketsim {

namespace {

constexpr std::string_view kItemPrefix = "taobao.item.";

// Parameters every request carries; they say nothing about the call itself.
bool IsCommonParameter(std::string_view name) {
  for (const std::string_view common :
       {"app_key", "format", "method", "session", "sign", "sign_method", "timestamp", "v"}) {
    if (name == common) return true;
  }
  return false;
}

// Finds the first open tag, then the first close tag after it; if either is missing the result is
// empty. For example, "<a>1</a>" with "<a>" and "</a>" gives "1".
std::string_view TextBetween(std::string_view text, std::string_view open, std::string_view close) {
  const size_t start = text.find(open);
  if (start == std::string_view::npos) return {};
  const size_t from = start + open.size();
  const size_t end = text.find(close, from);
  return end == std::string_view::npos ? std::string_view() : text.substr(from, end - from);
}

}  // namespace

std::string ItemCall::Param(std::string_view name) const {
  const auto found = params.find(name);
  return found == params.end() ? std::string() : found->second;
}

// substr clamps to the method's length, so a method shorter than the prefix simply fails the
// comparison.
bool IsItemCallMethod(std::string_view method) { return method.substr(0, kItemPrefix.size()) == kItemPrefix; }

std::string NewNumIidOf(std::string_view answerXml) {
  // A refusal has no item_add_response root, so it yields an empty id. The item element is
  // isolated first so that only its num_iid is read.
  if (answerXml.find("<item_add_response>") == std::string_view::npos) return {};
  return std::string(TextBetween(TextBetween(answerXml, "<item>", "</item>"), "<num_iid>", "</num_iid>"));
}

size_t ItemCallLog::Record(const GatewayRequest& request) {
  const std::string* method = request.Find("method");
  if (!method || !IsItemCallMethod(*method)) return kNotKept;
  ItemCall call;
  call.method = *method;
  for (const auto& [name, value] : request.params) {
    if (!IsCommonParameter(name)) call.params.emplace(name, value);
  }
  // An add sends no num_iid, so its entry stays empty until SetNumIid fills it.
  call.numIid = call.Param("num_iid");
  call.withPicture = request.image && !request.image->bytes.empty();

  Hook hook;
  size_t index = 0;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    index = calls_.size();
    calls_.push_back(call);
    // The hook is copied under the lock, so a SetHook running at the same time cannot change it
    // while it runs.
    hook = hook_;
  }
  // Outside the lock, so that the hook may read the log.
  if (hook) hook(call);
  return index;
}

void ItemCallLog::SetNumIid(size_t index, std::string numIid) {
  std::lock_guard<std::mutex> guard(mutex_);
  // An out-of-range index is ignored, kNotKept included.
  if (index < calls_.size()) calls_[index].numIid = std::move(numIid);
}

std::vector<ItemCall> ItemCallLog::All() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return calls_;
}

std::vector<ItemCall> ItemCallLog::Of(std::string_view numIid) const {
  std::lock_guard<std::mutex> guard(mutex_);
  std::vector<ItemCall> calls;
  for (const ItemCall& call : calls_) {
    if (call.numIid == numIid) calls.push_back(call);
  }
  return calls;
}

void ItemCallLog::Clear() {
  std::lock_guard<std::mutex> guard(mutex_);
  calls_.clear();
}

void ItemCallLog::SetHook(Hook hook) {
  std::lock_guard<std::mutex> guard(mutex_);
  hook_ = std::move(hook);
}

}  // namespace marketsim
