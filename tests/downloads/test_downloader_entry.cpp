// The downloads' entry points: the question to log in first, and own-shop goods kept out of
// accounts other than the logged-in seller's; also with the manager itself as the log-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "tests/downloads/test_downloader_support.h"
#include "tests/link/test_link_manager_support.h"

namespace downloadtest {
namespace {

using EntryTest = DownloaderTest;

TEST_F(EntryTest, AShopDownloadWhileLoggedOutAsksToLogInFirst) {
  struct Case {
    const char* label;
    int answer;
    bool logInSucceeds;
    int result;
    int dialogs;
  };
  const Case cases[] = {
      {"declined", kIdNo, false, 0, 0},
      {"the log-in fails", kIdYes, false, 0, 1},
      {"logged in", kIdYes, true, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    login.loggedIn = false;
    login.dialogs = 0;
    login.dialogAccount = c.logInSucceeds ? seller : nullptr;
    prompt.answer = c.answer;
    const size_t boxesBefore = prompt.Boxes().size();

    EXPECT_EQ(DownloadShopGoods(Host(), false), c.result);

    const std::vector<Box> boxes = prompt.Boxes();
    ASSERT_GT(boxes.size(), boxesBefore);
    EXPECT_EQ(boxes[boxesBefore].text, u"您当前尚未登录淘宝网，要现在登录吗？");
    EXPECT_EQ(boxes[boxesBefore].caption, u"提示");
    EXPECT_EQ(boxes[boxesBefore].type, kMbYesNo | kMbIconInformation);
    EXPECT_EQ(login.dialogs, c.dialogs);
    EXPECT_EQ(seller->goods.empty(), c.result == 0);
  }
}

TEST_F(EntryTest, OwnShopGoodsGoOnlyIntoTheLoggedInSellersAccount) {
  tag_TbUser* other = accounts.SelectUser(u"另一个店铺");
  ASSERT_NE(other, nullptr);
  ASSERT_NE(other, seller);
  struct Case {
    const char* label;
    std::function<int()> run;
  };
  const Case cases[] = {
      {"on sale", [this] { return DownloadShopGoods(Host(), false); }},
      {"filtered", [this] {
         return DownloadShopGoodsFiltered(Host(), true, true, 0, std::nullopt, std::nullopt, u"", std::nullopt);
       }},
      {"listing states", [this] { return SyncGoodsState(Host()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const size_t boxesBefore = prompt.Boxes().size();
    EXPECT_EQ(c.run(), 0);
    const std::vector<Box> boxes = prompt.Boxes();
    ASSERT_EQ(boxes.size(), boxesBefore + 1);
    EXPECT_EQ(boxes.back().text, u"您操作的数据与当前登录的淘宝帐号不符，请重新登录。");
    EXPECT_EQ(boxes.back().caption, u"提示");
    EXPECT_EQ(boxes.back().type, kMbOk | kMbIconInformation);
  }
  EXPECT_TRUE(Sent("taobao.items.download").empty());
  EXPECT_TRUE(other->goods.empty());
  EXPECT_TRUE(seller->goods.empty());
}

TEST_F(EntryTest, CollectingNeedsNoLogIn) {
  login.loggedIn = false;
  const marketsim::Item item = ShopItems("onsale").front();
  EXPECT_EQ(DownloadOneItem(Host(), T(std::to_string(item.numIid)), true, false), 1);
  EXPECT_NE(Local(item.numIid), nullptr);
  EXPECT_EQ(login.dialogs, 0);
  ASSERT_EQ(prompt.Boxes().size(), 1u);
  EXPECT_EQ(prompt.Boxes()[0].text, u"从淘宝网下载数据完毕");
}

// The manager as the downloads' log-in, as the main window hands it over: its log-in dialog
// logs the seller in the way the log-in job does, and the own shop's goods land in the manager's
// account of that seller.
class ManagerLoginTest : public managertest::ManagerTest {
 protected:
  DownloadHost Host() {
    return DownloadHost{DownloadStore{*manager.Link(), manager.Accounts(), manager.Goods(), manager.Pictures()},
                        manager, prompt, jobs, nullptr};
  }
  // The ids of the seller's goods on sale in the shop.
  std::vector<uint64_t> OnSaleIds() {
    return shop().With([](const marketsim::ShopData& data) {
      std::vector<uint64_t> ids;
      for (const marketsim::Item& item : data.items)
        if (item.nick == linktest::kSeller && item.approveStatus == "onsale") ids.push_back(item.numIid);
      return ids;
    });
  }
};

TEST_F(ManagerLoginTest, TheManagersLogInServesTheDownloads) {
  prompt.answer = kIdYes;
  const std::vector<uint64_t> onSale = OnSaleIds();
  ASSERT_FALSE(onSale.empty());

  // The dialog is closed without a log-in: nothing is downloaded.
  EXPECT_EQ(DownloadShopGoods(Host(), false), 0);
  EXPECT_EQ(shell.LoginDialogs(), 1);
  EXPECT_FALSE(manager.IsLoggedIn());
  EXPECT_EQ(GatewayCalls("taobao.items.download"), 0u);

  // The dialog logs in: the download runs into the logged-in seller's account.
  shell.OnLoginDialog([this] {
    LogInThroughManager();
    return manager.IsLoggedIn() ? kIdOk : kIdCancel;
  });
  EXPECT_EQ(DownloadShopGoods(Host(), false), 1);
  EXPECT_EQ(shell.LoginDialogs(), 2);
  ASSERT_TRUE(manager.IsLoggedIn());
  tag_TbUser& seller = SellerAccount();
  EXPECT_EQ(manager.LoggedInAccount(), &seller);
  for (const uint64_t id : onSale)
    EXPECT_NE(manager.Goods().FindUserGoods(&seller, static_cast<int64_t>(id)), nullptr) << id;
  EXPECT_EQ(prompt.Boxes().back().text, u"从淘宝网下载数据完毕");

  // Logged in, but another account is current: refused without a dialog.
  ASSERT_NE(manager.Accounts().SelectUser(u"另一个店铺"), nullptr);
  EXPECT_EQ(DownloadShopGoods(Host(), false), 0);
  EXPECT_EQ(shell.LoginDialogs(), 2);
  EXPECT_EQ(prompt.Boxes().back().text, u"您操作的数据与当前登录的淘宝帐号不符，请重新登录。");
}

TEST_F(ManagerLoginTest, ASessionTheMarketplaceRefusesEndsTheLogInAndTheLogInDialogRunsAgain) {
  shell.OnLoginDialog([this] {
    LogInThroughManager();
    return manager.IsLoggedIn() ? kIdOk : kIdCancel;
  });
  ASSERT_EQ(manager.EnsureLogin(1), 1);
  ASSERT_EQ(shell.LoginDialogs(), 1);
  // The gateway refuses the session on the listing's answer; the next log-in is the seller's
  // again.
  faults().Add("taobao.items.download", marketsim::InjectedFault::Error({27, "Invalid session", "", ""}));
  prompt.answer = kIdYes;
  const auto loggedOut = [this] {
    const std::vector<int> commands = shell.Commands();
    return std::count(commands.begin(), commands.end(), kCommandLoggedOut);
  };
  const auto loggedOutBefore = loggedOut();

  EXPECT_EQ(DownloadShopGoods(Host(), false), 1);

  EXPECT_EQ(loggedOut(), loggedOutBefore + 1) << "logged out at once, not at the next session check";
  EXPECT_EQ(shell.Commands().back(), kCommandLoggedIn);
  EXPECT_EQ(GatewayCalls("taobao.items.download"), 1u) << "seen on the first answer";
  EXPECT_EQ(shell.LoginDialogs(), 2) << "the seller was asked to log in again";
  EXPECT_TRUE(manager.IsLoggedIn());
  const std::vector<Box> boxes = prompt.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, u"从淘宝网下载宝贝列表失败，已下载0件宝贝。\r\n淘宝网拒绝了当前的登录（登录已失效）");
  EXPECT_EQ(boxes[1].text, u"淘宝网的登录已失效，要现在重新登录吗？");
}

}  // namespace
}  // namespace downloadtest
