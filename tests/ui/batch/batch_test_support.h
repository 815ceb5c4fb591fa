#pragma once
// What the collect and download-option tests share: the downloads' fixture (the real plug-in
// against the in-process simulator, a temporary store, the seller logged in, recorders for the
// window's side) with the test program's QApplication, the simulator's clothing shop of another
// seller, and a host for the dispatcher's callers.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/downloads/test_downloader_support.h"
#include "tools/marketsim/shop_collect_seller.h"
#include "velqor/ui/batch/collect_commands.h"

namespace batchtest {

using linktest::T;
using linktest::U8;

inline const std::string kOtherSeller(marketsim::kCollectSellerNick);

class CollectTest : public downloadtest::DownloaderTest {
 protected:
  void SetUp() override;

  // Delivers posted events until `done` holds; false when it did not within a generous deadline.
  static bool PumpUntil(const std::function<bool()>& done);
  // The parameters of every "taobao.items.search" so far.
  std::vector<std::map<std::string, std::string>> Searches() const { return Sent("taobao.items.search"); }
  // The other seller's items in the shop's order.
  std::vector<marketsim::Item> OtherSellerItems();
  // The dispatcher's side: the fixture's download host, the link, the history file of the store.
  CollectCommandHost CommandHost();

  int localGoodsShown = 0;
};

}  // namespace batchtest
