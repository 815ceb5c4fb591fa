// A desktop without a usable secret store: no session bus at all, or a bus that never answers.
// Passwords are then not remembered, and everything else goes on.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include <libsecret/secret.h>

#include "test_accounts_support.h"
#include "velqor/foundation/log_file.h"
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
  // The program's log as text (it is UTF-16LE).
  std::string LogText() const {
    const std::string bytes = ReadBytes(Path("store/Log/Velqor.log"));
    std::u16string text(bytes.size() / 2, u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * 2);
    return Narrow(text);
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

// The desktops a reason is checked on.
enum class Desktop { kBusAddressNobodyListensAt, kNoBusAddressNoDisplay, kDisplayButNoBusStarter, kSilentBus };

struct ReasonCase {
  const char* name;
  Desktop desktop;
  ServiceFailure kind;
  const char* logged;  // a piece of the library's text
  int timeoutMs;       // the silent bus's call has to end at it; the others end at once
};

// A ceiling no busy machine reaches: a failure that comes at once is never taken for a silence.
constexpr int kNoTimeOut = 600000;

// One case a test: the library keeps its session-bus connection as one object of the process for
// as long as any of its threads still holds it, so a case that followed another closely in one
// process could be handed the connection the one before failed with, whatever the environment
// says now (seen on a busy machine). Each test runs in a process of its own.
class NoSecretStoreReason : public NoSecretStoreTest, public ::testing::WithParamInterface<ReasonCase> {};

// The seller's reason is made from the kind of the failure, in Chinese; the library's own text
// (English, as "Failed to execute child process "dbus-launch" (No such file or directory)") goes
// to the log only.
TEST_P(NoSecretStoreReason, ComesFromTheFailuresKindAndTheLibrarysTextGoesToTheLog) {
  const ReasonCase& c = GetParam();
  ASSERT_TRUE(StartProgramLog(u"test"));
  fs::create_directories(Path("run"));
  fs::create_directories(Path("no-programs"));
  switch (c.desktop) {
    case Desktop::kBusAddressNobodyListensAt: break;  // as the fixture sets it
    case Desktop::kNoBusAddressNoDisplay:
      env_.Unset("DBUS_SESSION_BUS_ADDRESS");
      env_.Set("XDG_RUNTIME_DIR", Path("run"));
      break;
    case Desktop::kDisplayButNoBusStarter:
      env_.Unset("DBUS_SESSION_BUS_ADDRESS");
      env_.Set("XDG_RUNTIME_DIR", Path("run"));
      env_.Set("DISPLAY", ":4242");
      env_.Set("PATH", Path("no-programs"));
      break;
    case Desktop::kSilentBus: UseSilentBus(); break;
  }
  CSecretStore secrets(c.timeoutMs);
  tstring found;
  EXPECT_EQ(secrets.Lookup(u"shop", found), CSecretStore::Result::kUnavailable);
  EXPECT_EQ(secrets.FailureReason(), GetSystemErrorText(c.kind));
  const std::string log = LogText();
  const size_t line = log.rfind("secret store: lookup failed: ");
  ASSERT_NE(line, std::string::npos) << log;
  EXPECT_NE(log.find(c.logged, line), std::string::npos) << log.substr(line);
  ProgramLog().Close();
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, NoSecretStoreReason,
    ::testing::Values(
        ReasonCase{"BusAddressWhereNoBusListens", Desktop::kBusAddressNobodyListensAt, ServiceFailure::kNoSessionBus,
                   "Could not connect", kNoTimeOut},
        ReasonCase{"NoBusAddressAndNoDisplay", Desktop::kNoBusAddressNoDisplay, ServiceFailure::kNoSessionBus,
                   "autolaunch", kNoTimeOut},
        ReasonCase{"DisplayButNoProgramThatStartsABus", Desktop::kDisplayButNoBusStarter,
                   ServiceFailure::kNoSessionBus, "dbus-launch", kNoTimeOut},
        ReasonCase{"BusThatNeverAnswers", Desktop::kSilentBus, ServiceFailure::kNoAnswer, "lookup failed", 200}),
    [](const ::testing::TestParamInfo<ReasonCase>& info) { return std::string(info.param.name); });

// SecretStoreFailureKind over the library's error kinds.
TEST(SecretStoreFailureKind, EachLibraryErrorHasItsKind) {
  const struct {
    GQuark domain;
    int code;
    ServiceFailure kind;
  } cases[] = {
      {G_IO_ERROR, G_IO_ERROR_CANCELLED, ServiceFailure::kNoAnswer},
      {G_IO_ERROR, G_IO_ERROR_NOT_FOUND, ServiceFailure::kNoSessionBus},
      {G_IO_ERROR, G_IO_ERROR_FAILED, ServiceFailure::kNoSessionBus},
      {G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, ServiceFailure::kDenied},
      {G_SPAWN_ERROR, G_SPAWN_ERROR_NOENT, ServiceFailure::kNoSessionBus},
      {G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN, ServiceFailure::kNotRunning},
      {G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY, ServiceFailure::kNoAnswer},
      {G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED, ServiceFailure::kDenied},
      {G_DBUS_ERROR, G_DBUS_ERROR_NO_SERVER, ServiceFailure::kNoSessionBus},
      {G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, ServiceFailure::kRefused},
      {SECRET_ERROR, SECRET_ERROR_IS_LOCKED, ServiceFailure::kLocked},
      {SECRET_ERROR, SECRET_ERROR_PROTOCOL, ServiceFailure::kRefused},
  };
  for (const auto& c : cases) {
    GError* error = g_error_new_literal(c.domain, c.code, "text of the library");
    EXPECT_EQ(SecretStoreFailureKind(error), c.kind) << g_quark_to_string(c.domain) << " " << c.code;
    g_error_free(error);
  }
  EXPECT_EQ(SecretStoreFailureKind(nullptr), ServiceFailure::kRefused);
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
