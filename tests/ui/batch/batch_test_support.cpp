#include "tests/ui/batch/batch_test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "tests/ui/ui_test_app.h"
#include "velqor/store/res_manager.h"
#include "velqor/ui/batch/collect_history.h"

namespace batchtest {

void CollectTest::SetUp() {
  ui_test::TestApplication();
  DownloaderTest::SetUp();
  if (HasFatalFailure()) return;
  shop().With([](marketsim::ShopData& data) { marketsim::AddCollectSeller(data); });
}

bool CollectTest::PumpUntil(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > 60000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(1);  // lets the worker threads on; the condition decides, not this pause
  }
  return true;
}

std::vector<marketsim::Item> CollectTest::OtherSellerItems() {
  return shop().With([](marketsim::ShopData& data) {
    std::vector<marketsim::Item> items;
    for (const marketsim::Item& item : data.items)
      if (item.nick == kOtherSeller) items.push_back(item);
    return items;
  });
}

CollectCommandHost CollectTest::CommandHost() {
  CollectCommandHost host{Host()};
  host.link = &link;
  host.classes = ResMgr().GetUserCategories();
  host.historyFile = CollectHistoryFile().value_or(tstring());
  host.showLocalGoods = [this] { ++localGoodsShown; };
  return host;
}

}  // namespace batchtest
