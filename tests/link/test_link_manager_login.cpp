// The manager's log-in steps, log-out and log-in check, with the real plug-in against the
// simulator: the account filled from the seller and the shop, a seller that cannot be fetched
// counted as a failed log-in, the log-out ending the session everywhere.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/link/test_link_manager_support.h"
#include "tools/marketsim/gateway_error.h"
#include "velqor/foundation/dates.h"
#include "velqor/foundation/folders.h"
#include "velqor/link/desc_images_map.h"
#include "velqor/link/plug_taobao.h"

namespace managertest {
namespace {

using linktest::Hex;
using linktest::kSeller;
using linktest::kSellerPassword;
using linktest::T;
using linktest::U8;
using marketsim::InjectedFault;

// The needsCheckCode flag is what makes the first log-in below, sent with an empty code, be
// refused by the log-in host. The same host accepts the seller without a code in the other tests.
marketsim::WebAccount Member(const std::string& user, const std::string& password, bool needsCheckCode) {
  marketsim::WebAccount account;
  account.user = user;
  account.password = password;
  account.needsCheckCode = needsCheckCode;
  return account;
}

// The seller's shop picture as the simulator serves it.
std::string ShopPicture(marketsim::Shop& shop) {
  // The expected picture address is read from the simulator's own shop data, so the check follows
  // whatever the simulator serves.
  return shop.With([](marketsim::ShopData& data) { return data.shop.picPath; });
}

TEST_F(ManagerTest, LogInWithCheckCodeFillsTheAccountFromSellerAndShop) {
  struct Case {
    const char* name;
    bool shopRefused;
  };
  // Both rounds use the same account object of the seller. Each round therefore plants its stale
  // values again, and ends with a log-out and cleared faults so the next round starts logged out
  // and without a shop fault.
  for (const Case c : {Case{"with the shop", false}, Case{"shop refused", true}}) {
    SCOPED_TRACE(c.name);
    // Something of an earlier log-in, which the steps replace.
    tag_TbUser& stale = SellerAccount();
    stale.shopTitle = u"旧店名";
    stale.shopCategory = u"99";
    stale.number = 7;
    // Only taobao.shop.get fails. The log-in and the seller fetch still succeed, so the shop
    // fields must end empty and the registered time must come from the seller.
    if (c.shopRefused) faults().Add("taobao.shop.get", InjectedFault::Error(marketsim::InvalidSession()));
    // Another account is made current first, so OnLoggedIn has to select the seller itself. The
    // checks below show it returns that same object and makes it current.
    manager.Accounts().SelectUser(u"someone_else");

    loginHost().AddAccount(Member(kSeller, kSellerPassword, true));
    CPlugTaobao& link = *manager.Link();
    ASSERT_EQ(Hex(link.LoginWithCode(T(kSeller), T(kSellerPassword), u"", nullptr)), Hex(0x87017903));
    ASSERT_TRUE(link.GetCheckCodeBitmap(nullptr));
    // The code is read from the log-in host after the picture was fetched, so the typed code
    // matches the picture the link received.
    const std::string code = loginHost().CurrentCheckCode();
    ASSERT_FALSE(code.empty());
    ASSERT_EQ(Hex(link.LoginWithCode(T(kSeller), T(kSellerPassword), T(code), nullptr)), Hex(0));

    // The flag is set by hand as the log-in job would set it. A result of 1 from OnLoggedIn means
    // the steps after the log-in all succeeded.
    manager.SetLoggedInFlag(true);
    ASSERT_EQ(manager.OnLoggedIn(nullptr), 1);

    tag_TbUser* account = manager.LoggedInAccount();
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account, manager.Accounts().Current());
    EXPECT_EQ(account, &stale);
    EXPECT_TRUE(manager.IsLoggedIn());
    EXPECT_EQ(account->province, T("浙江"));
    EXPECT_EQ(account->city, T("杭州"));
    EXPECT_EQ(account->payAccount, u"seller@example.com");
    EXPECT_EQ(account->userId, 158000001u);
    EXPECT_EQ(account->sellerLevel, 8);
    EXPECT_EQ(account->sellerScore, 1290);
    EXPECT_EQ(account->sellerComments, 1302);
    EXPECT_EQ(account->sellerGoodComments, 1286);
    if (!c.shopRefused) {
      EXPECT_EQ(FormatSystemTime(account->registered), u"2009-06-20 09:00:00");  // the shop's
      EXPECT_EQ(account->number, 35000001);
      EXPECT_EQ(account->shopTitle, T("测试卖家的时尚小店"));
      EXPECT_EQ(account->description, T("专注女装与休闲男装 & 正品保证 <七天无理由退换>"));
      EXPECT_EQ(account->shopPicUrl, T(ShopPicture(shop())));
      EXPECT_EQ(account->shopCategory, u"1401");
    } else {
      EXPECT_EQ(FormatSystemTime(account->registered), u"2009-06-18 10:20:30");  // the seller's
      EXPECT_EQ(account->number, 0);
      EXPECT_EQ(account->shopTitle, u"");
      EXPECT_EQ(account->description, u"");
      EXPECT_EQ(account->shopPicUrl, u"");
      EXPECT_EQ(account->shopCategory, u"");
    }
    // The account's folders and its description-picture index follow the log-in.
    EXPECT_TRUE(std::filesystem::is_directory(NativePath(DataFolder() + u"/" + T(kSeller) + u"/descimagemap")));
    // The description-picture index is switched to the logged-in account and carries the same
    // numeric user id as account->userId.
    EXPECT_EQ(DescImageMap().Account(), T(kSeller));
    EXPECT_EQ(DescImageMap().UserId(), 158000001);
    EXPECT_EQ(shell.Commands().back(), kCommandLoggedIn);

    manager.Logout();
    faults().Clear();
  }
}

TEST_F(ManagerTest, SellerThatCannotBeFetchedIsAFailedLogIn) {
  struct Case {
    const char* name;
    InjectedFault fault;
  };
  const Case cases[] = {
      {"gateway error", InjectedFault::Error(marketsim::InvalidSession())},
      {"no user in the answer",
       InjectedFault::Raw("<?xml version=\"1.0\" encoding=\"utf-8\"?><user_get_response></user_get_response>")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The link log-in itself succeeds, and the fault is added only afterwards. The failure
    // therefore comes only from the taobao.user.get call that OnLoggedIn makes.
    ASSERT_EQ(Hex(manager.Link()->LoginWithCode(T(kSeller), T(kSellerPassword), u"", nullptr)), Hex(0));
    faults().Add("taobao.user.get", c.fault);
    const size_t commandsBefore = shell.Commands().size();

    manager.SetLoggedInFlag(true);
    // The flag was set, yet a seller that cannot be fetched makes OnLoggedIn return 0 and clear
    // the logged-in state.
    EXPECT_EQ(manager.OnLoggedIn(nullptr), 0);

    EXPECT_FALSE(manager.IsLoggedIn());
    EXPECT_EQ(manager.LoggedInAccount(), nullptr);
    const std::vector<int> commands = shell.Commands();
    // Exactly one new command is expected: a logged-out one, with no logged-in command sent before
    // it.
    ASSERT_EQ(commands.size(), commandsBefore + 1);
    EXPECT_EQ(commands.back(), kCommandLoggedOut);
    faults().Clear();
  }
}

TEST_F(ManagerTest, LogoutEndsTheSessionAndForgetsTheUser) {
  LogInThroughManager();
  ASSERT_EQ(U8(manager.Link()->KeptUserName()), kSeller);
  // The recorded requests are cleared so that the logout request checked below can only come from
  // this log-out.
  sim().ClearRequests();

  manager.Logout();

  EXPECT_FALSE(manager.IsLoggedIn());
  EXPECT_EQ(manager.LoggedInAccount(), nullptr);
  EXPECT_EQ(shell.Commands().back(), kCommandLoggedOut);
  EXPECT_EQ(manager.Link()->KeptUserName(), u"");
  EXPECT_EQ(DescImageMap().Account(), u"");
  // The marketplace was told; nothing is left to log in again with.
  EXPECT_FALSE(RequestsTo("/member/logout.jhtml").empty());
  // Relogin finds nothing kept after the log-out, so it returns 0.
  EXPECT_EQ(manager.Link()->Relogin(nullptr), 0);

  // A second log-out finds nobody logged in: no second 3202.
  const size_t commands = shell.Commands().size();
  manager.Logout();
  EXPECT_EQ(shell.Commands().size(), commands);
}

TEST_F(ManagerTest, EnsureLoginAsksOnlyWhenAskedTo) {
  struct Case {
    const char* name;
    bool loggedIn;
    int ask;
    bool dialogLogsIn;
    int expected;
    int dialogs;
  };
  const Case cases[] = {
      {"logged in", true, 1, false, 1, 0},
      {"logged out, not asked", false, 0, true, 0, 0},
      {"logged out, dialog logs in", false, 1, true, 1, 1},
      {"logged out, dialog cancelled", false, 1, false, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The flag alone sets the starting state; no real log-in is made.
    manager.SetLoggedInFlag(c.loggedIn);
    const int dialogsBefore = shell.LoginDialogs();
    // The stub plays the user. It either logs in, by setting the flag and answering OK, or it
    // cancels.
    shell.OnLoginDialog([this, &c] {
      if (!c.dialogLogsIn) return kIdCancel;
      manager.SetLoggedInFlag(true);
      return kIdOk;
    });
    // With ask at 0 no dialog is shown, even though the stub would log in, so a logged-out manager
    // gives 0.
    EXPECT_EQ(manager.EnsureLogin(c.ask), c.expected);
    // The shell's dialog count runs on across cases, so only the difference is compared.
    EXPECT_EQ(shell.LoginDialogs() - dialogsBefore, c.dialogs);
  }
}

}  // namespace
}  // namespace managertest
