#pragma once
// The simulator's open-platform gateway: "/router/rest" (form, multipart or GET query),
// checked and signed with the simulator's own application key and secret, answered from the
// seeded shop as compact XML whose root is named after the method. The same server serves the
// shop's pictures under "/imgextra/" and "/bao/uploaded/".
#include <memory>
#include <string>

#include "tools/marketsim/gateway_call_log.h"
#include "tools/marketsim/gateway_clock.h"
#include "tools/marketsim/gateway_faults.h"
#include "tools/marketsim/server.h"
#include "tools/marketsim/shop.h"

namespace marketsim {

struct GatewayOptions {
  std::string appKey = "simulator-app-key";
  std::string appSecret = "simulator-app-secret";
  // scheme://host[:port] of the picture servers; empty: "http://img01.taobao.localhost:<port>"
  // (names below "localhost" reach the loopback).
  std::string pictureBaseUrl;
  // scheme://host[:port] of the item pages; empty: the server's own address.
  std::string itemBaseUrl;
  // The marketplace's clock; empty: the system clock.
  GatewayClock clock;
};

class Gateway {
 public:
  // Seeds a shop and registers the gateway's handlers with the server, which must already be
  // started (its port is part of the default addresses). The handlers share the gateway's
  // state, so the gateway may be destroyed before the server stops.
  explicit Gateway(Server& server, GatewayOptions options = {});
  ~Gateway();
  Gateway(const Gateway&) = delete;
  Gateway& operator=(const Gateway&) = delete;

  Shop& shop();
  FaultPlan& faults();
  // Every picture the picture servers answer waits this long first (0, the start: none), as a
  // distant server would; the server's stop ends the wait.
  void SetPictureLatency(int ms);
  // The item calls received, in order.
  ItemCallLog& itemCalls();
  const GatewayOptions& options() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace marketsim
