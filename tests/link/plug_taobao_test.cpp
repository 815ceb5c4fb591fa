// The service link's binding: the real plug-in of the program folder binds, answers through the
// bound service object and unloads; stand-in plug-ins record every call the link makes, so each
// refusal shows what was given back and in which order, down to the library's unload.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "velqor/link/plug_taobao.h"

namespace {

using Calls = std::vector<std::string>;

tstring Utf16(const std::string& ascii) { return tstring(ascii.begin(), ascii.end()); }

tstring FakeProgramFolder(const std::string& variant) {
  return Utf16(std::string(LINK_FAKE_PLUGINS_DIR "/") + variant);
}

// Points the stand-in plug-ins' call record at a fresh file of the test's own.
class RecordedCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/link_calls_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    path_ = folder_ / "calls.txt";
    setenv("FAKE_PLUGIN_CALLS", path_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("FAKE_PLUGIN_CALLS");
    std::filesystem::remove_all(folder_);
  }
  // The calls recorded since the last Take.
  Calls Take() {
    Calls calls;
    std::ifstream in(path_);
    for (std::string line; std::getline(in, line);) calls.push_back(line);
    in.close();
    std::filesystem::remove(path_);
    return calls;
  }

  std::filesystem::path folder_;
  std::filesystem::path path_;
};

TEST(PlugTaobaoReal, BindsAnswersThroughTheServiceAndUnloads) {
  CPlugTaobao link(Utf16(VELQOR_BIN_DIR));
  ASSERT_EQ(link.Load(), 1);
  ASSERT_TRUE(link.IsLoaded());
  IPelmora2* service = link.Service();
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(service->Echo(4711), 4711);

  // The template comes from res/tbnew_tmp.csv of the program folder.
  ASSERT_NE(link.NewItemTemplate(), nullptr);
  EXPECT_EQ(link.NewItemTemplate()->cid, 50010850);
  EXPECT_EQ(link.NewItemTemplate()->num, 1);

  EXPECT_EQ(link.Load(), 1);
  EXPECT_EQ(link.Service(), service);

  link.Unload();
  EXPECT_FALSE(link.IsLoaded());
  EXPECT_EQ(link.Service(), nullptr);
  EXPECT_EQ(link.NewItemTemplate(), nullptr);

  // Bound again after an unload: a fresh library, factory and service.
  ASSERT_EQ(link.Load(), 1);
  EXPECT_EQ(link.Service()->Echo(-3), -3);
  link.Unload();
}

TEST_F(RecordedCalls, SoundPluginBindsOnceAndUnloadsInOrder) {
  CPlugTaobao link(FakeProgramFolder("accepted_capitals"));
  ASSERT_EQ(link.Load(), 1);
  EXPECT_EQ(Take(), (Calls{"loaded", "GetClassObject", "GetVersion", "GetName(null)",
                           "GetName(buffer)", "CreateService(taobao_topapi2)"}));
  // No res folder beside this plug-in: bound all the same, without a template.
  EXPECT_EQ(link.NewItemTemplate(), nullptr);
  EXPECT_NE(link.Service(), nullptr);

  EXPECT_EQ(link.Load(), 1);
  EXPECT_EQ(Take(), Calls{}) << "a second Load must not load or ask anything again";

  link.Unload();
  EXPECT_EQ(Take(), (Calls{"ReleaseService(taobao_topapi2,token)", "ReleaseClassObject",
                           "unloaded"}));
  EXPECT_FALSE(link.IsLoaded());
  EXPECT_EQ(link.Service(), nullptr);

  link.Unload();
  EXPECT_EQ(Take(), Calls{});
}

TEST_F(RecordedCalls, UnloadWithoutLoadDoesNothing) {
  CPlugTaobao link(FakeProgramFolder("accepted_capitals"));
  link.Unload();
  EXPECT_FALSE(link.IsLoaded());
  EXPECT_EQ(Take(), Calls{});
}

struct Refusal {
  const char* variant;
  Calls calls;  // everything the plug-in saw, from its load to its unload
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.variant; }

class RefusedPlugin : public RecordedCalls, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedPlugin, GivesBackWhatItTookAndFreesTheLibrary) {
  CPlugTaobao link(FakeProgramFolder(GetParam().variant));
  EXPECT_EQ(link.Load(), 0);
  EXPECT_FALSE(link.IsLoaded());
  EXPECT_EQ(link.Service(), nullptr);
  EXPECT_EQ(link.NewItemTemplate(), nullptr);
  EXPECT_EQ(Take(), GetParam().calls);

  // Nothing is left to give back.
  link.Unload();
  EXPECT_EQ(Take(), Calls{});
}

const Calls kUpToName = {"loaded", "GetClassObject", "GetVersion", "GetName(null)",
                         "GetName(buffer)"};

Calls Then(Calls calls, std::initializer_list<const char*> more) {
  calls.insert(calls.end(), more.begin(), more.end());
  return calls;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RefusedPlugin,
    ::testing::Values(
        Refusal{"wrong_version",
                {"loaded", "GetClassObject", "GetVersion", "ReleaseClassObject", "unloaded"}},
        Refusal{"long_name",
                {"loaded", "GetClassObject", "GetVersion", "GetName(null)", "ReleaseClassObject",
                 "unloaded"}},
        Refusal{"wrong_name", Then(kUpToName, {"ReleaseClassObject", "unloaded"})},
        Refusal{"service_refused",
                Then(kUpToName,
                     {"CreateService(taobao_topapi2)", "ReleaseClassObject", "unloaded"})},
        Refusal{"null_service",
                Then(kUpToName,
                     {"CreateService(taobao_topapi2)", "ReleaseClassObject", "unloaded"})},
        Refusal{"null_factory", {"loaded", "GetClassObject", "unloaded"}},
        Refusal{"missing_release", {"loaded", "unloaded"}}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.variant); });

TEST(PlugTaobaoMissing, NoLibraryInTheProgramFolderIsRefused) {
  char pattern[] = "/tmp/link_empty_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  CPlugTaobao link(Utf16(pattern));
  EXPECT_EQ(link.Load(), 0);
  EXPECT_FALSE(link.IsLoaded());
  EXPECT_EQ(link.Service(), nullptr);
  link.Unload();
  rmdir(pattern);
}

TEST(PlugTaobaoMissing, RelativeProgramFolderIsRefused) {
  // The library is loaded by absolute path only, so the loader's search path never picks
  // another file of that name.
  CPlugTaobao link(u"bin");
  EXPECT_EQ(link.Load(), 0);
  EXPECT_FALSE(link.IsLoaded());
}

}  // namespace
