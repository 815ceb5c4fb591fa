// The plug-in as the program meets it: a module loaded by path, two exports looked up by name, and
// objects whose operations are reached by their place in the table of virtual functions. Every
// call here goes through a slot index, not through the interface header, so a slot that moved
// would show.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "platform/library.h"
#include "shared/tstring.h"

extern char** environ;

namespace {

const std::string kModulePath = VELQOR_BIN_DIR "/Plugs/libpelmora.so";

// Calls entry `slot` of the object's table of virtual functions with the object as first argument.
template <typename R, typename... Args>
R CallSlot(void* object, int slot, Args... args) {
  void** table = *static_cast<void***>(object);
  auto entry = reinterpret_cast<R (*)(void*, Args...)>(table[slot]);
  return entry(object, args...);
}

// Runs a program (no shell) and returns what it wrote to its standard output.
std::string RunAndRead(const std::vector<std::string>& argv, int* exitStatus) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
    out.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = -1;
  if (spawned == 0) waitpid(pid, &status, 0);
  *exitStatus = status;
  return out;
}

TEST(PluginModule, ExportsOnlyTheTwoEntryPoints) {
  int status = -1;
  const std::string listing = RunAndRead({"nm", "-D", "--defined-only", kModulePath}, &status);
  ASSERT_EQ(status, 0) << "nm could not read " << kModulePath;
  std::set<std::string> exported;
  std::istringstream lines(listing);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string address, type, name;
    if (fields >> address >> type >> name) exported.insert(name);
  }
  EXPECT_EQ(exported, (std::set<std::string>{"GetClassObject", "ReleaseClassObject"}));
}

TEST(PluginModule, FactoryAndServiceThroughTheirSlots) {
  platform::Library module;
  ASSERT_TRUE(module.Open(kModulePath)) << module.lastError();
  auto getClassObject = reinterpret_cast<void* (*)(intptr_t)>(module.Symbol("GetClassObject"));
  auto releaseClassObject = reinterpret_cast<void (*)(void*)>(module.Symbol("ReleaseClassObject"));
  ASSERT_NE(getClassObject, nullptr);
  ASSERT_NE(releaseClassObject, nullptr);
  // Internal names stay inside the module.
  EXPECT_EQ(module.Symbol("GetPelmoraSettings"), nullptr);
  EXPECT_EQ(module.Symbol("IsAcceptedServiceName"), nullptr);

  void* engine = getClassObject(0);
  ASSERT_NE(engine, nullptr);

  // IEngine: 0 GetVersion, 1 GetName, 2 GetDisplayName, 3 GetIdString, 4 QueryFeature,
  // 5 CreateService, 6 ReleaseService.
  EXPECT_EQ(CallSlot<int32_t>(engine, 0), 1);
  char name[100] = {};
  EXPECT_EQ(CallSlot<int32_t>(engine, 1, static_cast<char*>(nullptr)), 6);
  EXPECT_EQ(CallSlot<int32_t>(engine, 1, name), 6);
  EXPECT_STREQ(name, "taobao");
  char display[16] = {};
  EXPECT_EQ(CallSlot<int32_t>(engine, 2, display), 6);
  EXPECT_STREQ(display, "\xCC\xD4\xB1\xA6\xCD\xF8");
  char id[16] = {};
  EXPECT_EQ(CallSlot<int32_t>(engine, 3, id), 5);
  EXPECT_STREQ(id, "67228");
  EXPECT_EQ(CallSlot<int32_t>(engine, 4, int32_t{3}), 0);

  void* service = nullptr;
  ASSERT_EQ(CallSlot<int32_t>(engine, 5, "taobao_topapi2", &service), 1);
  ASSERT_NE(service, nullptr);

  // IPelmora2: 34 ClearLastError, 35 Echo, 44 GetLastErrorText, 46 ReleaseObject, 75
  // IsNetworkError.
  EXPECT_EQ(CallSlot<int32_t>(service, 35, int32_t{7}), 7);
  EXPECT_EQ(CallSlot<int32_t>(service, 35, int32_t{-42}), -42);
  EXPECT_EQ(CallSlot<int32_t>(service, 75, static_cast<int32_t>(0x8f010110u)), 1);
  EXPECT_EQ(CallSlot<int32_t>(service, 75, static_cast<int32_t>(0x81010101u)), 0);
  EXPECT_EQ(CallSlot<int32_t>(service, 75, int32_t{0}), 0);
  EXPECT_EQ(CallSlot<int32_t>(service, 34, int32_t{0}, int32_t{0}, int32_t{0}), 0);

  tstring* text = nullptr;
  EXPECT_EQ(CallSlot<int32_t>(service, 44, &text), 0);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(*text, u"");
  EXPECT_EQ(CallSlot<int32_t>(service, 46, u"no such type", static_cast<void*>(text)),
            static_cast<int32_t>(0x80000000u));
  EXPECT_EQ(CallSlot<int32_t>(service, 46, u"TSTRING", static_cast<void*>(text)), 0);
  // 20 ReleaseBuyContext: a handle the service never gave out is refused, never freed.
  int notAContext = 0;
  EXPECT_EQ(CallSlot<int32_t>(service, 20, u"pay_now", static_cast<void*>(&notAContext)),
            static_cast<int32_t>(0x80000000u));

  // Another thread's first use of the service: its values stay in the module's holders and are
  // freed when the module is unloaded.
  std::thread([&] {
    tstring* other = nullptr;
    EXPECT_EQ(CallSlot<int32_t>(service, 44, &other), 0);
    EXPECT_EQ(CallSlot<int32_t>(service, 46, u"tstring", static_cast<void*>(other)), 0);
  }).join();

  CallSlot<void>(engine, 6, "taobao_topapi2", service);
  releaseClassObject(engine);
  module.Close();
  EXPECT_FALSE(module.isOpen());
}

}  // namespace
