#pragma once
// What a benchmark that runs the program's link against the marketplace needs: a store root of its
// own in a temporary folder (the program's folders made in it), and the simulator on 127.0.0.1
// with its seeded shop, whose seller can log in; the plug-in's settings point at both. The folder
// goes with the object.
#include <memory>
#include <string>

#include "tools/marketsim/gateway.h"
#include "tools/marketsim/server.h"
#include "tools/marketsim/web_login.h"

class CSimulatedShop {
 public:
  static constexpr char kSeller[] = "测试卖家";
  static constexpr char kPassword[] = "s3ller-pass";

  // `name` goes into the temporary folder's name.
  explicit CSimulatedShop(const std::string& name);
  ~CSimulatedShop();
  CSimulatedShop(const CSimulatedShop&) = delete;
  CSimulatedShop& operator=(const CSimulatedShop&) = delete;

  // False when the folder, the program's folders or the simulator could not be had.
  bool Ready() const { return gateway_ != nullptr; }
  marketsim::Server& Sim() { return sim_; }
  marketsim::Gateway& Gateway() { return *gateway_; }

 private:
  std::string storeRoot_;
  marketsim::Server sim_;
  std::unique_ptr<marketsim::Gateway> gateway_;
  std::unique_ptr<marketsim::WebLoginHost> login_;
};
