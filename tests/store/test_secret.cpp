// Remembered passwords in a real Secret Service: a private session bus with gnome-keyring on it,
// started for this test process and stopped after it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "test_accounts_support.h"
#include "tests/wait_until.h"
#include "velqor/store/accounts.h"
#include "velqor/store/secret_store.h"

extern char** environ;

namespace accounts_test {
namespace {

constexpr char kKeyringPassword[] = "velqor-test";

// A private session bus (no activatable services, so nothing else starts on it) with the
// keyring's secret component, unlocked with a password of its own.
class KeyringEnvironment {
 public:
  void SetUp() {
    char pattern[] = "/tmp/velqor_keyring_XXXXXX";
    if (!::mkdtemp(pattern)) return Fail("no temporary folder");
    root_ = pattern;
    fs::create_directories(root_ / "home");
    fs::create_directories(root_ / "run");
    fs::permissions(root_ / "run", fs::perms::owner_all);
    const std::string socket = (root_ / "bus").string();
    WriteBytes((root_ / "bus.conf").string(),
               "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
               "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\"><busconfig><type>session</type>"
               "<listen>unix:path=" + socket + "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
               "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/>"
               "</policy></busconfig>");
    bus_ = Spawn({"dbus-daemon", "--config-file=" + (root_ / "bus.conf").string(), "--nofork", "--nopidfile"}, nullptr);
    if (bus_ <= 0) return Fail("dbus-daemon could not be started");
    if (!test_wait::WaitUntil([&] { return fs::exists(socket); }))
      return Fail("the private session bus did not come up");

    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket).c_str(), 1);
    ::setenv("HOME", (root_ / "home").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root_ / "home/.local/share").c_str(), 1);
    ::unsetenv("DISPLAY");

    int input[2];
    // Close-on-exec, so the keyring sees the end of its input once the password is written.
    if (::pipe2(input, O_CLOEXEC) != 0) return Fail("no pipe");
    keyring_ = Spawn({"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"}, &input[0]);
    ::close(input[0]);
    [[maybe_unused]] const ssize_t written = ::write(input[1], kKeyringPassword, sizeof kKeyringPassword - 1);
    ::close(input[1]);
    if (keyring_ <= 0) return Fail("gnome-keyring-daemon could not be started");

    for (int i = 0; i < 300; ++i) {
      CSecretStore probe(500);
      tstring ignored;
      if (probe.Lookup(u"probe", ignored) != CSecretStore::Result::kUnavailable) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    Fail("the keyring did not answer on the private bus");
  }

  void TearDown() {
    for (pid_t pid : {keyring_, bus_}) {
      if (pid <= 0) continue;
      ::kill(pid, SIGTERM);
      int status = 0;
      ::waitpid(pid, &status, 0);
    }
    std::error_code ignored;
    if (!root_.empty()) fs::remove_all(root_, ignored);
  }

  static const std::string& SkipReason() { return skipReason_; }

 private:
  void Fail(const std::string& why) { skipReason_ = "no Secret Service for the test: " + why; }

  // Starts a program by name with the current environment; `input` becomes its standard input.
  static pid_t Spawn(std::vector<std::string> args, const int* input) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input) posix_spawn_file_actions_adddup2(&actions, *input, STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
  }

  fs::path root_;
  pid_t bus_ = -1;
  pid_t keyring_ = -1;
  static inline std::string skipReason_;
};

// The keyring of this process, started by the first test that needs one (the program's other tests
// must not meet it) and stopped when the process ends.
const std::string& KeyringSkipReason() {
  static struct Keyring {
    Keyring() { environment.SetUp(); }
    ~Keyring() { environment.TearDown(); }
    KeyringEnvironment environment;
  } keyring;
  return KeyringEnvironment::SkipReason();
}

#define SKIP_WITHOUT_KEYRING() \
  if (!KeyringSkipReason().empty()) GTEST_SKIP() << KeyringSkipReason()

TEST(SecretStore, KeepsFindsReplacesAndForgetsPasswords) {
  SKIP_WITHOUT_KEYRING();
  CSecretStore secrets;
  tstring found;
  EXPECT_EQ(secrets.Lookup(u"杭州小店", found), CSecretStore::Result::kNotFound);
  ASSERT_EQ(secrets.Store(u"杭州小店", u"密码 one"), CSecretStore::Result::kOk);
  ASSERT_EQ(secrets.Store(u"ShopB", u"b-secret"), CSecretStore::Result::kOk);
  ASSERT_EQ(secrets.Lookup(u"杭州小店", found), CSecretStore::Result::kOk);
  EXPECT_EQ(found, u"密码 one");

  ASSERT_EQ(secrets.Store(u"杭州小店", u"密码 two"), CSecretStore::Result::kOk);
  ASSERT_EQ(secrets.Lookup(u"杭州小店", found), CSecretStore::Result::kOk);
  EXPECT_EQ(found, u"密码 two");
  // Account names compare without regard to case.
  ASSERT_EQ(secrets.Lookup(u"shopb", found), CSecretStore::Result::kOk);
  EXPECT_EQ(found, u"b-secret");

  EXPECT_EQ(secrets.Forget(u"杭州小店"), CSecretStore::Result::kOk);
  EXPECT_EQ(secrets.Lookup(u"杭州小店", found), CSecretStore::Result::kNotFound);
  EXPECT_EQ(secrets.Forget(u"杭州小店"), CSecretStore::Result::kOk);
  ASSERT_EQ(secrets.Lookup(u"ShopB", found), CSecretStore::Result::kOk);  // another account's stays
  EXPECT_TRUE(secrets.MayBeAvailable());
  secrets.Forget(u"ShopB");
}

class RememberedPasswordTest : public StoreRootTest {
 protected:
  void SetUp() override {
    KeyringSkipReason();  // the keyring's environment comes first, as for a program started in it
    StoreRootTest::SetUp();
    SKIP_WITHOUT_KEYRING();
  }
  void TearDown() override {
    CSecretStore secrets;
    for (const char16_t* name : {u"杭州小店", u"forgetful", u"oldshop"}) secrets.Forget(name);
    StoreRootTest::TearDown();
  }
  std::string UsersFile() const { return DataPath("tb_users.xml"); }
  void ExpectNotInFile(tstring_view password) {
    const std::string bytes = ReadBytes(UsersFile());
    EXPECT_EQ(bytes.find(Gb(password)), std::string::npos) << bytes;
    EXPECT_EQ(bytes.find(Narrow(password)), std::string::npos) << bytes;
  }
};

TEST_F(RememberedPasswordTest, PasswordReachesTheSecretStoreAndNeverTheFile) {
  const tstring remembered = u"Pässwörd-甲乙";
  {
    CSecretStore secrets;
    CAccountStore store(&secrets, nullptr);
    tag_TbUser& shop = *store.FindOrAddUser(u"杭州小店");
    shop.password = remembered;
    shop.flags = kUserRememberPassword;
    tag_TbUser& forgetful = *store.FindOrAddUser(u"forgetful");
    forgetful.password = u"typed-only";
    ASSERT_TRUE(store.SaveUsers());
  }
  ExpectNotInFile(remembered);
  ExpectNotInFile(u"typed-only");
  EXPECT_NE(ReadBytes(UsersFile()).find("<TbPass><![CDATA[]]></TbPass><Flags>1</Flags>"), std::string::npos);

  CSecretStore secrets;
  tstring found;
  ASSERT_EQ(secrets.Lookup(u"杭州小店", found), CSecretStore::Result::kOk);
  EXPECT_EQ(found, remembered);
  EXPECT_EQ(secrets.Lookup(u"forgetful", found), CSecretStore::Result::kNotFound);

  // The next run finds it again.
  CAccountStore next(&secrets, nullptr);
  next.LoadUsers();
  ASSERT_NE(next.FindTbUser(u"杭州小店"), nullptr);
  EXPECT_EQ(next.FindTbUser(u"杭州小店")->password, remembered);
  EXPECT_EQ(next.FindTbUser(u"forgetful")->password, u"");
}

TEST_F(RememberedPasswordTest, RememberingAtLogInStoresThePasswordAtOnceWithoutAWord) {
  CSecretStore secrets;
  CAccountStore store(&secrets, nullptr);
  tag_TbUser& shop = *store.FindOrAddUser(u"杭州小店");
  shop.password = u"at-log-in";
  shop.flags = kUserRememberPassword;
  EXPECT_EQ(store.SettlePassword(shop), std::nullopt);
  tstring found;
  ASSERT_EQ(secrets.Lookup(u"杭州小店", found), CSecretStore::Result::kOk);
  EXPECT_EQ(found, u"at-log-in");
  EXPECT_EQ(secrets.FailureReason(), u"");
}

TEST_F(RememberedPasswordTest, NoLongerRememberingForgetsTheStoredPassword) {
  CSecretStore secrets;
  CAccountStore store(&secrets, nullptr);
  tag_TbUser& shop = *store.FindOrAddUser(u"杭州小店");
  shop.password = u"first";
  shop.flags = kUserRememberPassword;
  ASSERT_TRUE(store.SaveUsers());
  tstring found;
  ASSERT_EQ(secrets.Lookup(u"杭州小店", found), CSecretStore::Result::kOk);

  shop.flags = 0;
  ASSERT_TRUE(store.SaveUsers());
  EXPECT_EQ(secrets.Lookup(u"杭州小店", found), CSecretStore::Result::kNotFound);
  EXPECT_EQ(ReadBytes(UsersFile()).find("TbPass"), std::string::npos);
}

// Loading moves it, so that the exit has nothing to hand over.
TEST_F(RememberedPasswordTest, PasswordOfAnOlderFileMovesToTheSecretStore) {
  WriteBytes(UsersFile(), "<VelqorHelper><TbAccount><TbUser>oldshop</TbUser><TbPass><![CDATA[old plain]]></TbPass>"
                          "<Flags>1</Flags></TbAccount></VelqorHelper>");
  CSecretStore secrets;
  CAccountStore store(&secrets, nullptr);
  store.LoadUsers();
  tstring found;
  ASSERT_EQ(secrets.Lookup(u"oldshop", found), CSecretStore::Result::kOk);
  EXPECT_EQ(found, u"old plain");
  EXPECT_FALSE(store.HasPasswordToSettle(*store.FindTbUser(u"oldshop")));
  ASSERT_TRUE(store.SaveUsers());
  ExpectNotInFile(u"old plain");
}

// The log-in settles the seller's choice at once: a password remembered in an earlier run is
// forgotten as soon as a log-in no longer remembers it, and a new password replaces the kept one.
// What was found or settled leaves nothing for the exit.
TEST_F(RememberedPasswordTest, LogInChoicesReachTheSecretStoreAtOnce) {
  CSecretStore secrets;
  {
    CAccountStore earlier(&secrets, nullptr);
    earlier.SetLogInPassword(*earlier.FindOrAddUser(u"杭州小店"), u"earlier", true);
    ASSERT_TRUE(earlier.SaveUsers());
  }
  CAccountStore store(&secrets, nullptr);
  store.LoadUsers();
  tag_TbUser& shop = *store.FindTbUser(u"杭州小店");
  EXPECT_EQ(shop.password, u"earlier");
  EXPECT_FALSE(store.HasPasswordToSettle(shop)) << "found in the store: nothing to hand back";

  tstring found;
  store.SetLogInPassword(shop, u"changed", true);
  ASSERT_TRUE(store.HasPasswordToSettle(shop));
  EXPECT_EQ(store.SettlePassword(shop), std::nullopt);
  ASSERT_EQ(secrets.Lookup(u"杭州小店", found), CSecretStore::Result::kOk);
  EXPECT_EQ(found, u"changed");

  store.SetLogInPassword(shop, u"changed", false);
  ASSERT_TRUE(store.HasPasswordToSettle(shop));
  EXPECT_EQ(store.SettlePassword(shop), std::nullopt);
  EXPECT_EQ(secrets.Lookup(u"杭州小店", found), CSecretStore::Result::kNotFound);
  EXPECT_FALSE(store.HasPasswordToSettle(shop));

  // The next run learns from the file that nothing is remembered, and asks nothing for it.
  ASSERT_TRUE(store.SaveUsers());
  CAccountStore next(&secrets, nullptr);
  next.LoadUsers();
  EXPECT_EQ(next.FindTbUser(u"杭州小店")->password, u"");
  EXPECT_FALSE(next.HasPasswordToSettle(*next.FindTbUser(u"杭州小店")));
}

}  // namespace
}  // namespace accounts_test
