/*
 * Sets up a benchmark's own shop: a temporary store root with the program's folders, the
 * simulator, its gateway and a web login that knows the seller; the destructor undoes it.
 */
#include "bench/simulated_shop.h"

#include <stdlib.h>

#include <filesystem>

#include "tools/marketsim/plugin_environment.h"
#include "velqor/foundation/folders.h"

CSimulatedShop::CSimulatedShop(const std::string& name) {
  std::string pattern = "/tmp/velqor_" + name + "_XXXXXX";
  // Any early return leaves gateway_ null, so Ready() reports false.
  if (!mkdtemp(pattern.data())) return;
  storeRoot_ = pattern;
  setenv("VELQOR_STORE_ROOT", storeRoot_.c_str(), 1);
  if (!InitFolders() || !sim_.Start(0)) return;
  marketsim::SetPluginEnvironment(sim_.port(), storeRoot_);  // before the plug-in's first load
  gateway_ = std::make_unique<marketsim::Gateway>(sim_);
  login_ = std::make_unique<marketsim::WebLoginHost>(sim_, gateway_->shop().sessions());
  marketsim::WebAccount seller;
  seller.user = kSeller;
  seller.password = kPassword;
  login_->AddAccount(seller);
}

CSimulatedShop::~CSimulatedShop() {
  // The simulator stops before the login host and gateway built on it are freed.
  sim_.Stop();
  login_.reset();
  gateway_.reset();
  std::error_code ignored;
  if (!storeRoot_.empty()) std::filesystem::remove_all(storeRoot_, ignored);
}
