// A desktop without a usable secret store: no session bus at all, or a bus that never answers.
// Passwords are then not remembered, and everything else goes on.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "test_accounts_support.h"
#include "velqor/store/accounts.h"
#include "velqor/store/secret_store.h"

namespace accounts_test {
namespace {

class NoSecretStoreTest : public StoreRootTest {
 protected:
  void SetUp() override {
    StoreRootTest::SetUp();
    env_.Unset("DISPLAY");
    env_.Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + Path("no-such-bus"));
  }
  void TearDown() override {
    if (silentBus_ >= 0) ::close(silentBus_);
    StoreRootTest::TearDown();
  }
  // A socket that takes the connection and never says a word becomes the session bus: a call
  // gives up at its time-out, and the store that made it is unavailable from then on.
  void UseSilentBus() {
    const std::string path = Path("silent-bus");
    silentBus_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(silentBus_, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(silentBus_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(silentBus_, 4), 0);
    env_.Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + path);
  }

 private:
  int silentBus_ = -1;
};

TEST_F(NoSecretStoreTest, WithoutABusEveryCallIsUnavailableAndStaysSo) {
  CSecretStore secrets;
  tstring found = u"untouched";
  EXPECT_EQ(secrets.Store(u"shop", u"pw"), CSecretStore::Result::kUnavailable);
  EXPECT_FALSE(secrets.MayBeAvailable());
  EXPECT_EQ(secrets.Lookup(u"shop", found), CSecretStore::Result::kUnavailable);
  EXPECT_EQ(found, u"untouched");
  EXPECT_EQ(secrets.Forget(u"shop"), CSecretStore::Result::kUnavailable);
}

TEST_F(NoSecretStoreTest, ABusThatNeverAnswersTimesOut) {
  UseSilentBus();
  CSecretStore secrets(200);
  tstring found;
  EXPECT_EQ(secrets.Lookup(u"shop", found), CSecretStore::Result::kUnavailable);
  EXPECT_FALSE(secrets.MayBeAvailable());
}

// The exit saves the accounts: with nothing to store or forget, the secret store is not asked at
// all (a desktop without one would otherwise make every exit wait for it). The store on a bus
// that never answers would be unavailable after any call.
TEST_F(NoSecretStoreTest, SavingAccountsWithNothingToForgetAsksTheStoreNothing) {
  UseSilentBus();
  WriteBytes(DataPath("tb_users.xml"), "<VelqorHelper def_account=\"shopa\"><TbAccount><TbUser>shopa</TbUser>"
                                       "</TbAccount><TbAccount><TbUser>shopb</TbUser><TbShop>B</TbShop></TbAccount>"
                                       "</VelqorHelper>");
  CSecretStore secrets(200);
  CAccountStore store(&secrets, nullptr);
  store.LoadUsers();
  ASSERT_EQ(store.Users().size(), 2u);
  // Logged in this run with the password typed, not remembered; an account made in this run.
  store.SetLogInPassword(*store.FindTbUser(u"shopa"), u"typed-only", false);
  EXPECT_FALSE(store.HasPasswordToSettle(*store.FindTbUser(u"shopa")));
  store.FindOrAddUser(u"newshop")->password = u"typed too";
  ASSERT_TRUE(store.SaveUsers());
  EXPECT_TRUE(secrets.MayBeAvailable()) << "the secret store was asked";
  EXPECT_EQ(ReadBytes(DataPath("tb_users.xml")).find("typed"), std::string::npos);
}

TEST_F(NoSecretStoreTest, AccountsAreSavedWithoutThePassword) {
  CSecretStore secrets;
  {
    CAccountStore store(&secrets, nullptr);
    tag_TbUser& shop = *store.FindOrAddUser(u"杭州小店");
    shop.password = u"秘密-pw";
    shop.flags = kUserRememberPassword;
    store.SelectUser(u"杭州小店");
    ASSERT_TRUE(store.SaveUsers());
    EXPECT_EQ(shop.password, u"秘密-pw");  // still there for this run's log-ins
  }
  const std::string bytes = ReadBytes(DataPath("tb_users.xml"));
  EXPECT_EQ(bytes.find(Gb(u"秘密-pw")), std::string::npos);
  EXPECT_NE(bytes.find("<TbPass><![CDATA[]]></TbPass><Flags>1</Flags>"), std::string::npos);

  CAccountStore next(&secrets, nullptr);
  next.LoadUsers();
  ASSERT_EQ(next.Users().size(), 1u);
  EXPECT_EQ(next.Users()[0]->password, u"");
  EXPECT_EQ(next.Users()[0]->flags, kUserRememberPassword);  // the choice stays; the password is not kept
}

// "保存密码" at log-in: the store is asked at once, and the reason it could not keep the password
// is given once a run, for telling the seller; the choice stays, the password is written nowhere.
TEST_F(NoSecretStoreTest, ARememberedPasswordThatCannotBeKeptGivesTheReasonOnce) {
  CSecretStore secrets;
  CAccountStore store(&secrets, nullptr);
  tag_TbUser& typedOnly = *store.FindOrAddUser(u"forgetful");
  typedOnly.password = u"typed-only";
  EXPECT_EQ(store.SettlePassword(typedOnly), std::nullopt);  // nothing to remember
  EXPECT_TRUE(secrets.MayBeAvailable());

  tag_TbUser& shop = *store.FindOrAddUser(u"杭州小店");
  shop.password = u"秘密-pw";
  shop.flags = kUserRememberPassword;
  const std::optional<tstring> reason = store.SettlePassword(shop);
  ASSERT_TRUE(reason.has_value());
  EXPECT_FALSE(reason->empty());
  EXPECT_EQ(reason->find(u'\n'), tstring::npos);
  EXPECT_EQ(*reason, secrets.FailureReason());
  EXPECT_EQ(store.SettlePassword(shop), std::nullopt);  // told once
  EXPECT_EQ(shop.flags, kUserRememberPassword);
  EXPECT_EQ(shop.password, u"秘密-pw");
  ASSERT_TRUE(store.SaveUsers());
  EXPECT_EQ(ReadBytes(DataPath("tb_users.xml")).find(Gb(u"秘密-pw")), std::string::npos);
}

}  // namespace
}  // namespace accounts_test
