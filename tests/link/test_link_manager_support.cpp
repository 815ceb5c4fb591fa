/*
 * Builds the shared manager fixture. Each test gets a manager initialised with the recorders and
 * the headless wait runner, with automatic upload and shop-window scheduling switched off.
 * TearDown exits the manager before the base fixture's own TearDown runs, then switches scheduling
 * off again. The helpers log in through the link and OnLoggedIn, select the seller, queue new
 * goods, count gateway calls by method, and wake the manager thread while an upload queue drains.
 */
#include "tests/link/test_link_manager_support.h"

#include "velqor/foundation/preferences.h"
#include "velqor/link/plug_taobao.h"
#include "velqor/link/tb_proc.h"
#include "velqor/store/goods_store.h"
#include "velqor/store/upload_states.h"

namespace managertest {

void ManagerTest::SetUp() {
  LinkTest::SetUp();
  // After a fatal failure in the base set-up, no preferences are changed and Init is not
  // attempted.
  if (HasFatalFailure()) return;
  // Scheduling off unless a test turns it on.
  ChangePreferences([](tag_Preferences& p) {
    p.TbAutoUpload = -1;
    p.TbAutoShopWin = -1;
  });
  ASSERT_EQ(manager.Init(&shell, &prompt, &jobs), 1);
  manager.SetStoreView(&view);
  manager.SetAutoTaskView(&tasks);
}

void ManagerTest::TearDown() {
  manager.Exit();
  ChangePreferences([](tag_Preferences& p) {
    p.TbAutoUpload = -1;
    p.TbAutoShopWin = -1;
  });
  LinkTest::TearDown();
}

void ManagerTest::LogInThroughManager() {
  ASSERT_EQ(linktest::Hex(manager.Link()->LoginWithCode(linktest::T(linktest::kSeller),
                                                        linktest::T(linktest::kSellerPassword), u"", nullptr)),
            linktest::Hex(0));
  manager.SetLoggedInFlag(true);
  ASSERT_EQ(manager.OnLoggedIn(nullptr), 1);
}

tag_TbUser& ManagerTest::SellerAccount() {
  tag_TbUser* account = manager.Accounts().SelectUser(linktest::T(linktest::kSeller));
  EXPECT_NE(account, nullptr);
  return *account;
}

tag_TbGoods* ManagerTest::QueueNewGoods() {
  tag_TbUser& account = SellerAccount();
  tag_TbGoods* record = manager.Goods().AddUserGoods(&account, NewGoods(), true);
  EXPECT_NE(record, nullptr);
  if (record) {
    EXPECT_EQ(manager.Queue().QueueGoodsUpload(&account, record), 1);
  }
  return record;
}

size_t ManagerTest::GatewayCalls(const std::string& method) const {
  const std::string field = "method=" + method;
  size_t count = 0;
  for (const marketsim::RecordedRequest& request : RequestsTo("/router/rest")) {
    // A GET carries its method in the target and a POST carries it in the body.
    const std::string& text = request.method == "GET" ? request.target : request.body;
    const size_t at = text.find(field);
    if (at == std::string::npos) continue;
    const size_t end = at + field.size();
    // The name must end at '&', '\r' or the end of the text. This keeps a method whose name merely
    // starts with the searched one from being counted.
    if (end == text.size() || text[end] == '&' || text[end] == '\r') ++count;
  }
  return count;
}

bool ManagerTest::QueueWorkedOff(tag_TbUser& account) {
  {
    std::lock_guard lock(account.queueLock);
    if (account.uploadQueue.empty()) return true;
  }
  // A new wake is posted only when none exists or the last one was handled. This way repeated
  // polls while a wake is pending do not pile up messages.
  if (!turnAsked_ || turnAsked_->IsSet()) {
    turnAsked_ = std::make_shared<platform::Event>();
    manager.PostTbMessage(kTbMsgReached, 0, turnAsked_);
  }
  return false;
}

}  // namespace managertest
