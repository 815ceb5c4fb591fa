#pragma once
// What the tests of this program share: the test program's QApplication; the downloads' fixture
// (the real plug-in against the in-process simulator, a temporary store, the seller logged in,
// recorders for the window's side) with the simulator's clothing shop of another seller; and the
// same shop beside a real manager (its store, upload queue and manager thread) with the seller
// logged in through it.
#include "tests/ui/ui_test_app.h"
#include <gtest/gtest.h>

#include <QWidget>
#include <functional>
#include <string>

#include "tests/downloads/test_downloader_support.h"
#include "tests/link/test_link_manager_support.h"
#include "tools/marketsim/shop_collect_seller.h"

class QApplication;

namespace batchtest {

// The test program's QApplication (the web views' set-up, for the batch dialog's description
// page, ran before main). Every test of this program takes its application here.
QApplication& BatchTestApp();

using linktest::T;
using linktest::U8;

inline const std::string kOtherSeller(marketsim::kCollectSellerNick);

// The control of that id (its objectName) and type inside `parent`; a failure when there is none.
template <typename Widget>
Widget* Control(QWidget* parent, int id) {
  Widget* widget = parent->findChild<Widget*>(QString::number(id));
  EXPECT_NE(widget, nullptr) << id;
  return widget;
}

// Runs `answer` on the modal dialog that opens next, once it is up.
void AnswerModal(std::function<void(QWidget* dialog)> answer);

using ui_test::PumpUntil;

class CollectTest : public downloadtest::DownloaderTest {
 protected:
  void SetUp() override;

  static bool PumpUntil(const std::function<bool()>& done) { return ui_test::PumpUntil(done); }
  // The parameters of every "taobao.items.search" so far.
  std::vector<std::map<std::string, std::string>> Searches() const { return Sent("taobao.items.search"); }
  // The other seller's items in the shop's order.
  std::vector<marketsim::Item> OtherSellerItems();
};

// The other seller's items of the shop, in the shop's order.
std::vector<marketsim::Item> CollectSellerItems(marketsim::Shop& shop);

class ManagerBatchTest : public managertest::ManagerTest {
 protected:
  void SetUp() override;

  // The manager's record of the seller with the marketplace id; null when none.
  tag_TbGoods* Local(uint64_t numIid);
  // Waits until the running manager thread has handled what was posted before and run a turn.
  void WaitForThreadTurn();
  std::vector<marketsim::Item> OtherSellerItems() { return CollectSellerItems(shop()); }

  tag_TbUser* account = nullptr;  // the seller's, current and logged in
};

}  // namespace batchtest
