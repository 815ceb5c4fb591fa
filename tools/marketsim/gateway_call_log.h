#pragma once
// The order of the item calls the gateway received ("taobao.item." methods: the item itself, its
// pictures, property pictures and SKUs), so that a test can follow a save call by call. Each
// entry is made when the request arrives, before any planned fault or check, so refused and
// faulted calls are in the log too. A hook sees each entry as it is made, on the server's thread,
// before the request is answered (a test can set an abort event there, for example).
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tools/marketsim/gateway_request.h"

namespace marketsim {

struct ItemCall {
  std::string method;  // "taobao.item.sku.update", ...
  // The item the call names; for "taobao.item.add" the id the gateway gave the new item, once
  // answered. Empty when there is none.
  std::string numIid;
  // The method's own parameters: the common ones and the signature are left out.
  std::map<std::string, std::string, std::less<>> params;
  bool withPicture = false;  // a picture file came with the request

  // Empty when absent.
  std::string Param(std::string_view name) const;
};

// Whether a method is one of the item calls the log keeps.
bool IsItemCallMethod(std::string_view method);

// The num_iid of a "taobao.item.add" answer; empty for a refusal or an answer without one.
std::string NewNumIidOf(std::string_view answerXml);

class ItemCallLog {
 public:
  using Hook = std::function<void(const ItemCall&)>;

  // Keeps the request when it is an item call and runs the hook; gives the entry's index, or
  // kNotKept for any other request.
  static constexpr size_t kNotKept = static_cast<size_t>(-1);
  size_t Record(const GatewayRequest& request);
  // The num_iid the answer gave the entry's item (the add learns it only then).
  void SetNumIid(size_t index, std::string numIid);

  // Every item call, in the order of arrival.
  std::vector<ItemCall> All() const;
  // The calls that named this item, in the order of arrival.
  std::vector<ItemCall> Of(std::string_view numIid) const;
  void Clear();
  // Replaces the hook; an empty one removes it.
  void SetHook(Hook hook);

 private:
  mutable std::mutex mutex_;
  std::vector<ItemCall> calls_;
  Hook hook_;
};

}  // namespace marketsim
