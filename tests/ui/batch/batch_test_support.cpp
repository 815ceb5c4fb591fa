/*
 * Sets up the two fixtures and their helpers: each fixture takes the shared application before its
 * base set-up, stops on a fatal failure, then adds the other seller to the simulated shop, and the
 * manager fixture also logs in and keeps the seller's account.
 */
#include "tests/ui/batch/batch_test_support.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include "tests/ui/ui_test_app.h"
#include "velqor/store/goods_store.h"

namespace batchtest {

QApplication& BatchTestApp() {
  return ui_test::TestApplication();
}

void CollectTest::SetUp() {
  BatchTestApp();
  DownloaderTest::SetUp();
  if (HasFatalFailure()) return;
  shop().With([](marketsim::ShopData& data) { marketsim::AddCollectSeller(data); });
}

void AnswerModal(std::function<void(QWidget* dialog)> answer) {
  // A zero timer fires once the dialog's own event loop runs, so the dialog is already the active
  // modal widget; a failed assertion only leaves this lambda.
  QTimer::singleShot(0, [answer = std::move(answer)] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    answer(dialog);
  });
}

std::vector<marketsim::Item> CollectSellerItems(marketsim::Shop& shop) {
  return shop.With([](marketsim::ShopData& data) {
    std::vector<marketsim::Item> items;
    for (const marketsim::Item& item : data.items)
      if (item.nick == kOtherSeller) items.push_back(item);
    return items;
  });
}

std::vector<marketsim::Item> CollectTest::OtherSellerItems() { return CollectSellerItems(shop()); }

void ManagerBatchTest::SetUp() {
  BatchTestApp();
  ManagerTest::SetUp();
  if (HasFatalFailure()) return;
  shop().With([](marketsim::ShopData& data) { marketsim::AddCollectSeller(data); });
  // Logging in needs the other seller's items already in the shop.
  LogInThroughManager();
  if (HasFatalFailure()) return;
  account = &SellerAccount();
}

tag_TbGoods* ManagerBatchTest::Local(uint64_t numIid) {
  return manager.Goods().FindUserGoods(account, static_cast<int64_t>(numIid));
}

void ManagerBatchTest::WaitForThreadTurn() {
  // The manager thread signals this event when it reaches the message; the wait fails after 30
  // seconds.
  auto reached = std::make_shared<platform::Event>();
  ASSERT_TRUE(manager.PostTbMessage(kTbMsgReached, 0, reached));
  ASSERT_TRUE(reached->Wait(30000));
}

}  // namespace batchtest
