// The settings file: defaults, load rules, the save order and what is left alone; a damaged or
// unreadable file kept and told.
#include "velqor/foundation/preferences.h"

#include <arpa/inet.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "test_folders_support.h"
#include "tests/forked_child.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/system_reason.h"

namespace {

using foundation_test::ReadBytes;
using foundation_test::ScopedEnv;
using foundation_test::TempFolderTest;
using foundation_test::WriteBytes;

// Records the boxes the settings tell.
class PreferencesPromptRecorder : public IPrompt {
 public:
  // Answers every box with kIdOk and keeps each text and type in call order, so a test can count
  // the boxes told and compare their wording; the caption is not looked at.
  int MessageBox(tstring_view text, tstring_view, unsigned type) override {
    texts.emplace_back(text);
    types.push_back(type);
    return kIdOk;
  }
  std::vector<tstring> texts;
  std::vector<unsigned> types;
};

// True when the port lies in one of eight ten-port windows, each starting at a listed start plus
// the offset, or equals 7580 plus the offset. For offset 10 the first window is 4190 through 4199
// and the lone port is 7590. The tests pass 10 for UDP and 11 for TCP, so a drawn port is accepted
// without knowing which one was drawn.
bool IsDrawnPort(unsigned port, unsigned offset) {
  for (unsigned start : {4180u, 4680u, 5160u, 5630u, 6270u, 6660u, 7130u, 7570u})
    if (port >= start + offset && port <= start + offset + 9) return true;
  return port == 7580u + offset;
}

class PreferencesTest : public TempFolderTest {
 protected:
  // The store root must be set before InitFolders runs, so that File() names the path the settings
  // code reads and writes; env_ keeps the variable set for the whole test.
  void SetUp() override {
    TempFolderTest::SetUp();
    env_.Set("VELQOR_STORE_ROOT", Path("store"));
    ASSERT_TRUE(InitFolders());
  }
  std::string File() const { return Path("store/Config/Preferences.ini"); }
  // Writes the body as the whole file, expects the load to succeed and returns a copy of the
  // settings as loaded. A body that the load rejects fails the test here, not in the caller.
  tag_Preferences Load(const std::string& body) {
    WriteBytes(File(), body);
    EXPECT_TRUE(LoadPreferences());
    return GetPreferences();
  }
  ScopedEnv env_;
};

// With no file the load still succeeds. The two ports have no fixed default: they are drawn, so
// only their windows are checked.
TEST_F(PreferencesTest, WithoutAFileEveryKeyHasItsDefault) {
  ASSERT_TRUE(LoadPreferences());
  const tag_Preferences p = GetPreferences();
  EXPECT_TRUE(p.AutoXmlUpdate);
  EXPECT_EQ(p.web_shopwin, 1);
  EXPECT_EQ(p.LeaveTimeout, 180u);
  EXPECT_TRUE(p.EnableLeaveMode);
  EXPECT_TRUE(p.EnableUPNP);
  EXPECT_EQ(p.TbGetLimit, 216000);
  EXPECT_EQ(p.TbGetRefresh, 43200);
  EXPECT_EQ(p.LastState, 0);
  EXPECT_EQ(p.PrintDbgLog, 0);
  EXPECT_EQ(p.LastView, 0);
  EXPECT_EQ(p.LogLevel, 2);
  // The log level in use follows the loaded value, not just the field in the struct.
  EXPECT_EQ(CurrentLogLevel(), 2);
  EXPECT_EQ(p.TbAutoUpload, -1);
  EXPECT_EQ(p.TbAutoShopWin, -1);
  EXPECT_EQ(p.TbAdvanceUpload, 0);
  EXPECT_EQ(p.NetworkTp, 1);
  EXPECT_TRUE(IsDrawnPort(p.UDPPort, 10)) << p.UDPPort;
  EXPECT_TRUE(IsDrawnPort(p.TCPPort, 11)) << p.TCPPort;
  EXPECT_EQ(p.LocalBind, 0u);
  EXPECT_EQ(p.PublicIP, 0u);
  EXPECT_EQ(p.PublicUDP, 0);
  EXPECT_EQ(p.PublicTCP, 0);
  EXPECT_FALSE(p.AutoConnect);
  EXPECT_TRUE(p.UpdateServer.empty());
}

// One file per case, each holding a single line. Key names match in any case, but values do not:
// "Yes" turns EnableUPNP off, and only "lan" gives NetworkTp 0 while "LAN" and any other word give
// 1. Worked cases: LogLevel 20 and -1 become 3 while 0 and 10 stay; LeaveTimeout 10, text and -5
// become 30 while 31 stays. A port out of range or not a number is drawn again, and an unreadable
// address gives 0xFFFFFFFF.
TEST_F(PreferencesTest, LoadRulesClampAndNormalise) {
  struct Case {
    std::string line;  // in [Brenquil] unless it names its own section
    std::function<bool(const tag_Preferences&)> holds;
    const char* what;
  };
  const Case cases[] = {
      {"LogLevel=20", [](auto& p) { return p.LogLevel == 3; }, "LogLevel 20 -> 3"},
      {"LogLevel=-1", [](auto& p) { return p.LogLevel == 3; }, "LogLevel -1 -> 3"},
      {"LogLevel=10", [](auto& p) { return p.LogLevel == 10; }, "LogLevel 10 stays"},
      {"LogLevel=0", [](auto& p) { return p.LogLevel == 0; }, "LogLevel 0 stays"},
      {"LeaveTimeout=10", [](auto& p) { return p.LeaveTimeout == 30u; }, "LeaveTimeout 10 -> 30"},
      {"LeaveTimeout=abc", [](auto& p) { return p.LeaveTimeout == 30u; }, "LeaveTimeout text -> 30"},
      {"LeaveTimeout=-5", [](auto& p) { return p.LeaveTimeout == 30u; }, "LeaveTimeout negative -> 30"},
      {"LeaveTimeout=31", [](auto& p) { return p.LeaveTimeout == 31u; }, "LeaveTimeout 31 stays"},
      {"web_shopwin=0", [](auto& p) { return p.web_shopwin == 1; }, "web_shopwin always 1"},
      {"NetworkTp=lan", [](auto& p) { return p.NetworkTp == 0; }, "lan -> 0"},
      {"NetworkTp=LAN", [](auto& p) { return p.NetworkTp == 1; }, "LAN -> 1"},
      {"NetworkTp=rasdial", [](auto& p) { return p.NetworkTp == 2; }, "rasdial -> 2"},
      {"NetworkTp=modem", [](auto& p) { return p.NetworkTp == 1; }, "other -> 1"},
      {"EnableUPNP=Yes", [](auto& p) { return !p.EnableUPNP; }, "Yes is not yes"},
      {"EnableLeaveMode=no", [](auto& p) { return !p.EnableLeaveMode; }, "no"},
      {"AUTOXMLUPDATE=no", [](auto& p) { return !p.AutoXmlUpdate; }, "key in capitals"},
      {"AutoConnect=yes", [](auto& p) { return p.AutoConnect; }, "AutoConnect yes"},
      {"PrintDbgLog=5", [](auto& p) { return p.PrintDbgLog == 1; }, "flag"},
      {"UDPPort=4321", [](auto& p) { return p.UDPPort == 4321; }, "UDPPort kept"},
      {"UDPPort=abc", [](auto& p) { return IsDrawnPort(p.UDPPort, 10); }, "UDPPort text -> drawn"},
      {"TCPPort=70000", [](auto& p) { return IsDrawnPort(p.TCPPort, 11); }, "TCPPort out of range -> drawn"},
      {"TCPPort=8088", [](auto& p) { return p.TCPPort == 8088; }, "TCPPort kept"},
      {"LocalBind=192.168.1.20", [](auto& p) { return p.LocalBind == ::inet_addr("192.168.1.20"); }, "LocalBind"},
      {"PublicIp=10.0.0.1", [](auto& p) { return p.PublicIP == ::inet_addr("10.0.0.1"); }, "PublicIp = PublicIP"},
      {"PublicIP=not an address", [](auto& p) { return p.PublicIP == 0xFFFFFFFFu; }, "bad address"},
      {"PublicUDP=5000", [](auto& p) { return p.PublicUDP == 5000; }, "PublicUDP"},
      {"TbGetLimit=100", [](auto& p) { return p.TbGetLimit == 100; }, "TbGetLimit"},
      {"UpdateServer= http://127.0.0.1:8080 ", [](auto& p) { return p.UpdateServer == u"http://127.0.0.1:8080"; },
       "UpdateServer"},
      {"TbAutoUpload=60", [](auto& p) { return p.TbAutoUpload == -1; }, "TbSetup keys are not read from Brenquil"},
      {"[TbSetup]\r\nTbAutoUpload=60\r\nTbAutoShopWin=120\r\nTbAdvanceUpload=1\r\nNetworkTp=lan",
       [](auto& p) { return p.TbAutoUpload == 60 && p.TbAutoShopWin == 120 && p.TbAdvanceUpload == 1 && p.NetworkTp == 1; },
       "TbSetup keys; NetworkTp only from Brenquil"},
  };
  // Each case writes the file anew with the [Brenquil] header and CRLF line ends, so a line that
  // opens [TbSetup] moves the keys after it into that section.
  for (const Case& c : cases) {
    const tag_Preferences p = Load("[Brenquil]\r\n" + c.line + "\r\n");
    EXPECT_TRUE(c.holds(p)) << c.what;
  }
}

// The exact bytes that a save writes from the defaults once the ports are fixed, with the keys in
// this order. LogLevel, TbGetLimit, TbGetRefresh, PrintDbgLog and UpdateServer are not written,
// and NetworkTp 1 is written as "auto".
const char kSaved[] =
    "[Brenquil]\r\n"
    "UDPPort=4183\r\n"
    "TCPPort=4184\r\n"
    "web_shopwin=1\r\n"
    "AutoXmlUpdate=yes\r\n"
    "NetworkTp=auto\r\n"
    "EnableLeaveMode=yes\r\n"
    "LeaveTimeout=180\r\n"
    "EnableUPNP=yes\r\n"
    "AutoConnect=no\r\n"
    "PublicIp=0.0.0.0\r\n"
    "PublicTCP=0\r\n"
    "PublicUDP=0\r\n"
    "LocalBind=0.0.0.0\r\n"
    "LastState=0\r\n"
    "LastView=0\r\n"
    "[TbSetup]\r\n"
    "TbAutoUpload=-1\r\n"
    "TbAutoShopWin=-1\r\n"
    "TbAdvanceUpload=0\r\n";

TEST_F(PreferencesTest, SaveWritesTheKeysInTheirOrder) {
  ASSERT_TRUE(LoadPreferences());
  // The ports are set by hand because their defaults are drawn and would change the file from run
  // to run.
  ChangePreferences([](tag_Preferences& p) {
    p.UDPPort = 4183;
    p.TCPPort = 4184;
  });
  ASSERT_TRUE(SavePreferences());
  EXPECT_EQ(ReadBytes(File()), kSaved);
}

// The save keeps an unknown section, a comment line and keys that it does not write, all in their
// places. It rewrites known keys in place with their loaded values (LeaveTimeout 10 as 30, LAN as
// auto, Yes as no, web_shopwin 0 as 1, PublicIP under the spelling PublicIp), and appends the
// known keys the file lacked at the end of their section. LogLevel=20 stays in the file as
// written, though it loaded as 3.
TEST_F(PreferencesTest, SaveRewritesKnownKeysAndLeavesTheRestAlone) {
  // The Layout value's raw bytes must come back unchanged, byte for byte.
  Load("[Velqor_MainCmdBar]\r\nLayout=\xB5\xEA\r\n"
       "[Brenquil]\r\n; a note\r\nLeaveTimeout=10\r\nNetworkTp=LAN\r\nEnableUPNP=Yes\r\nLogLevel=20\r\n"
       "PublicIP=1.2.3.4\r\nTbGetLimit=5\r\nAuto_Upload_Timer=60,120\r\nweb_shopwin=0\r\n"
       "TCPPort=9000\r\nUDPPort=9001\r\n");
  ChangePreferences([](tag_Preferences& p) {
    p.TbAdvanceUpload = 1;
    p.LastView = 4;
  });
  ASSERT_TRUE(SavePreferences());
  EXPECT_EQ(ReadBytes(File()),
            "[Velqor_MainCmdBar]\r\nLayout=\xB5\xEA\r\n"
            "[Brenquil]\r\n; a note\r\nLeaveTimeout=30\r\nNetworkTp=auto\r\nEnableUPNP=no\r\nLogLevel=20\r\n"
            "PublicIp=1.2.3.4\r\nTbGetLimit=5\r\nAuto_Upload_Timer=60,120\r\nweb_shopwin=1\r\n"
            "TCPPort=9000\r\nUDPPort=9001\r\n"
            "AutoXmlUpdate=yes\r\nEnableLeaveMode=yes\r\nAutoConnect=no\r\nPublicTCP=0\r\nPublicUDP=0\r\n"
            "LocalBind=0.0.0.0\r\nLastState=0\r\nLastView=4\r\n"
            "[TbSetup]\r\nTbAutoUpload=-1\r\nTbAutoShopWin=-1\r\nTbAdvanceUpload=1\r\n");
}

// A load without ports in the file draws them. The first save must write them, so the next load
// reads the same ports instead of drawing new ones.
TEST_F(PreferencesTest, ADrawnPortIsKeptByTheFirstSave) {
  ASSERT_TRUE(LoadPreferences());
  const tag_Preferences first = GetPreferences();
  ASSERT_TRUE(SavePreferences());
  ASSERT_TRUE(LoadPreferences());
  const tag_Preferences second = GetPreferences();
  EXPECT_EQ(second.TCPPort, first.TCPPort);
  EXPECT_EQ(second.UDPPort, first.UDPPort);
  EXPECT_TRUE(IsDrawnPort(second.TCPPort, 11));
}

// Non-default values in both sections survive a save and a second load. LocalBind is compared with
// its first loaded value rather than with a fixed address.
TEST_F(PreferencesTest, LoadSaveLoadKeepsEveryValue) {
  Load("[Brenquil]\r\nautoxmlupdate=no\r\nLeaveTimeout=600\r\nEnableLeaveMode=no\r\nEnableUPNP=no\r\n"
       "LastState=3\r\nLastView=2\r\nNetworkTp=rasdial\r\nUDPPort=5001\r\nTCPPort=5002\r\n"
       "LocalBind=127.0.0.1\r\nPublicIP=8.8.4.4\r\nPublicUDP=7\r\nPublicTCP=8\r\nAutoConnect=yes\r\n"
       "[TbSetup]\r\nTbAutoUpload=900\r\nTbAutoShopWin=1800\r\nTbAdvanceUpload=1\r\n");
  const tag_Preferences before = GetPreferences();
  ASSERT_TRUE(SavePreferences());
  ASSERT_TRUE(LoadPreferences());
  const tag_Preferences after = GetPreferences();
  EXPECT_FALSE(after.AutoXmlUpdate);
  EXPECT_EQ(after.LeaveTimeout, 600u);
  EXPECT_EQ(after.NetworkTp, 2);
  EXPECT_EQ(after.LocalBind, before.LocalBind);
  EXPECT_EQ(after.PublicIP, ::inet_addr("8.8.4.4"));
  EXPECT_EQ(after.PublicUDP, 7);
  EXPECT_EQ(after.PublicTCP, 8);
  EXPECT_TRUE(after.AutoConnect);
  EXPECT_EQ(after.TbAutoUpload, 900);
  EXPECT_EQ(after.TbAutoShopWin, 1800);
  EXPECT_EQ(after.TbAdvanceUpload, 1);
  EXPECT_EQ(after.UDPPort, 5001);
  EXPECT_EQ(after.LastState, 3);
}

// A folder at the file's path makes the read fail with EISDIR. The load reports failure and keeps
// the defaults, the save refuses so the folder is untouched, and a second call to tell the problem
// adds no box.
TEST_F(PreferencesTest, AFileThatCannotBeReadIsNotSavedOverAndIsToldOnce) {
  std::filesystem::create_directory(File());
  EXPECT_FALSE(LoadPreferences());
  EXPECT_EQ(GetPreferences().LogLevel, 2);
  EXPECT_FALSE(SavePreferences());
  EXPECT_TRUE(std::filesystem::is_directory(File()));
  PreferencesPromptRecorder prompt;
  TellPreferencesProblem(&prompt);
  TellPreferencesProblem(&prompt);
  ASSERT_EQ(prompt.texts.size(), 1u);
  // The text is built from the path and the system reason, and is checked whole.
  EXPECT_EQ(prompt.texts[0], u"设置文件 " + WidePath("store/Config/Preferences.ini") + u" 无法读取：" +
                                 GetSystemErrorText(EISDIR) +
                                 u"\r\n该文件留在原处，本次运行使用默认设置，不会改写它；本次运行中对设置的修改不会保存。");
}

// A file that reads but holds no settings text (zeros a crash left, a cut or empty file, another
// kind of file) is moved aside and told once; the program runs on the defaults and its save writes
// a new file, never over the damaged one.
TEST_F(PreferencesTest, ADamagedFileIsKeptAsideToldOnceAndNotWrittenOver) {
  using namespace std::string_literals;
  // The damaged kinds are an empty file, zeros only, settings cut off by zeros, and key lines with
  // no section header.
  const std::string damaged[] = {
      "",
      std::string(4096, '\0'),
      "[Brenquil]\r\nLogLevel=6\r\n[TbSetup]\r\nTbAutoUpload=9"s + std::string(100, '\0'),
      "LogLevel=6\r\nTbAutoUpload=900\r\n",
  };
  for (const std::string& bytes : damaged) {
    SCOPED_TRACE(::testing::PrintToString(bytes.substr(0, 24)));
    // The kept copy is removed each round, so every case must set its file aside under the plain
    // name; the numbered name is checked after the loop.
    std::filesystem::remove(Path("store/Config/Preferences.damaged.ini"));
    WriteBytes(File(), bytes);
    EXPECT_FALSE(LoadPreferences());
    const tag_Preferences p = GetPreferences();
    EXPECT_EQ(p.LogLevel, 2) << "nothing of a damaged file is taken";
    EXPECT_EQ(p.TbAutoUpload, -1);
    // The damaged file is moved away, not copied, so the later save creates a new file.
    EXPECT_FALSE(std::filesystem::exists(File()));
    EXPECT_EQ(ReadBytes(Path("store/Config/Preferences.damaged.ini")), bytes);

    PreferencesPromptRecorder prompt;
    TellPreferencesProblem(&prompt);
    TellPreferencesProblem(&prompt);
    ASSERT_EQ(prompt.texts.size(), 1u);
    EXPECT_EQ(prompt.texts[0], u"设置文件 Preferences.ini 已损坏，无法读取。原文件已保留为 " +
                                   WidePath("store/Config/Preferences.damaged.ini") +
                                   u"；本次运行使用默认设置，退出时将保存新的设置文件。");
    EXPECT_EQ(prompt.types[0], kMbOk | kMbIconWarning);

    // After a damaged load the save succeeds and writes defaults to a new file, while the kept
    // copy stays byte for byte.
    ASSERT_TRUE(SavePreferences());
    EXPECT_NE(ReadBytes(File()).find("[TbSetup]\r\nTbAutoUpload=-1"), std::string::npos);
    EXPECT_EQ(ReadBytes(Path("store/Config/Preferences.damaged.ini")), bytes);
  }
  // A second damaged file does not replace the first one kept.
  WriteBytes(File(), std::string(8, '\0'));
  // The plain aside name still holds the last round's file, so this one must take the " (2)" name.
  EXPECT_FALSE(LoadPreferences());
  EXPECT_EQ(ReadBytes(Path("store/Config/Preferences.damaged (2).ini")), std::string(8, '\0'));
  EXPECT_EQ(ReadBytes(Path("store/Config/Preferences.damaged.ini")), damaged[3]);
  TellPreferencesProblem(nullptr);
}

// Settings a seller wrote by hand with lines of their own read as they always did: that is no damage.
TEST_F(PreferencesTest, LinesThatAreNoKeysAreNoDamage) {
  // Unlike the headerless damaged case, this file has a [Brenquil] header with a known key; its
  // stray lines, before and inside the section, are ignored and no problem is told.
  const tag_Preferences p = Load("; mine\r\nsome note\r\n[Brenquil]\r\nLogLevel=6\r\nnot a key\r\n");
  EXPECT_EQ(p.LogLevel, 6);
  PreferencesPromptRecorder prompt;
  TellPreferencesProblem(&prompt);
  EXPECT_TRUE(prompt.texts.empty());
  EXPECT_FALSE(std::filesystem::exists(Path("store/Config/Preferences.damaged.ini")));
}

// A damaged file in a folder that cannot be written (a read-only mount) stays where it is: told
// with the reason, and nothing is written over it in this run.
TEST_F(PreferencesTest, ADamagedFileThatCannotBeKeptAsideIsNeverWrittenOver) {
  const std::string config = Path("store/Config");
  const std::string bytes(64, '\0');
  WriteBytes(File(), bytes);
  // The read-only remount is done inside the lambda given to forked_child::Run. If either mount
  // call fails, the result starts with kNoNameSpace and the test is skipped instead of failed.
  const std::string wrong = forked_child::Run([&]() -> std::string {
    if (::mount(config.c_str(), config.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, config.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
      return std::string(forked_child::kNoNameSpace) + std::strerror(errno);
    // Collects one phrase per wrong outcome, so an empty result means the load failed, exactly the
    // expected box was told, and the save refused.
    std::string found;
    if (LoadPreferences()) found += "the damaged file was read; ";
    PreferencesPromptRecorder prompt;
    TellPreferencesProblem(&prompt);
    const tstring expected = u"设置文件 " + WidePath("store/Config/Preferences.ini") + u" 已损坏，无法读取，也无法另存（" +
                             GetSystemErrorText(EROFS) + u"）。本次运行使用默认设置，不会改写该文件。";
    if (prompt.texts != std::vector<tstring>{expected}) found += "the seller was not told as expected; ";
    if (SavePreferences()) found += "the settings were saved; ";
    return found;
  });
  if (wrong.rfind(forked_child::kNoNameSpace, 0) == 0) GTEST_SKIP() << wrong;
  EXPECT_EQ(wrong, "");
  // After the run the file still holds its 64 zero bytes, and no aside copy was made.
  EXPECT_EQ(ReadBytes(File()), bytes);
  EXPECT_FALSE(std::filesystem::exists(Path("store/Config/Preferences.damaged.ini")));
}

// No load is called here: each call reads the timer list from the file, so a rewrite shows at
// once, the key matches in any case, and a missing or empty key gives an empty text.
TEST_F(PreferencesTest, TimerListsAreReadAfreshEachTime) {
  EXPECT_EQ(GetAutoUploadTimer(), u"");
  WriteBytes(File(), "[Brenquil]\r\nAuto_Upload_Timer=60,120,300\r\nAuto_Shopwin_Timer=\r\n");
  EXPECT_EQ(GetAutoUploadTimer(), u"60,120,300");
  EXPECT_EQ(GetAutoShopwinTimer(), u"");
  WriteBytes(File(), "[Brenquil]\r\nauto_shopwin_timer=30\r\n");
  EXPECT_EQ(GetAutoShopwinTimer(), u"30");
}

// GetPreferences returns a copy, so only ChangePreferences alters the shared settings, and the log
// level in use follows at once.
TEST_F(PreferencesTest, ChangesAreSeenByEveryThreadThroughCopies) {
  ASSERT_TRUE(LoadPreferences());
  ChangePreferences([](tag_Preferences& p) { p.LogLevel = 6; });
  EXPECT_EQ(CurrentLogLevel(), 6);
  tag_Preferences copy = GetPreferences();
  copy.LogLevel = 1;  // a copy changes nothing
  EXPECT_EQ(GetPreferences().LogLevel, 6);
}

}  // namespace
