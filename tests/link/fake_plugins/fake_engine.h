#pragma once
// A stand-in plug-in for the link's tests: a factory whose answers each variant chooses, and a
// record of every call the link makes (and of the library's load and unload), appended one line
// each to the file named by $FAKE_PLUGIN_CALLS, so a test can check what was called and in which
// order. The service object is a token the link must only hand back, never call.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shared/pelmora_interface.h"

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace fake {

inline void Record(const char* line) {
  const char* path = std::getenv("FAKE_PLUGIN_CALLS");
  if (!path) return;
  if (std::FILE* file = std::fopen(path, "a")) {
    std::fprintf(file, "%s\n", line);
    std::fclose(file);
  }
}

struct Behaviour {
  int32_t version = 1;
  const char* name = "taobao";
  int32_t createResult = 1;
  bool giveService = true;
};

inline char serviceToken;

class Engine final : public IEngine {
 public:
  explicit Engine(const Behaviour& behaviour) : behaviour_(behaviour) {}

  int32_t GetVersion() noexcept override {
    Record("GetVersion");
    return behaviour_.version;
  }
  int32_t GetName(char* buffer) noexcept override {
    Record(buffer ? "GetName(buffer)" : "GetName(null)");
    if (buffer) std::strcpy(buffer, behaviour_.name);
    return static_cast<int32_t>(std::strlen(behaviour_.name));
  }
  int32_t GetDisplayName(char*) noexcept override { return Unexpected("GetDisplayName"); }
  int32_t GetIdString(char*) noexcept override { return Unexpected("GetIdString"); }
  int32_t QueryFeature(int32_t) noexcept override { return Unexpected("QueryFeature"); }
  int32_t CreateService(const char* serviceName, IPelmora2** service) noexcept override {
    char line[160];
    std::snprintf(line, sizeof line, "CreateService(%s)", serviceName);
    Record(line);
    *service = behaviour_.giveService ? reinterpret_cast<IPelmora2*>(&serviceToken) : nullptr;
    return behaviour_.createResult;
  }
  void ReleaseService(const char* serviceName, IPelmora2* service) noexcept override {
    char line[160];
    std::snprintf(line, sizeof line, "ReleaseService(%s,%s)", serviceName,
                  service == reinterpret_cast<IPelmora2*>(&serviceToken) ? "token" : "other");
    Record(line);
  }

 private:
  static int32_t Unexpected(const char* what) {
    Record(what);
    return 0;
  }
  Behaviour behaviour_;
};

}  // namespace fake

// Every variant records its load and unload and exports GetClassObject; all but one also export
// ReleaseClassObject (FAKE_DEFINE_RELEASE).
#define FAKE_DEFINE_LIFETIME()                                                   \
  __attribute__((constructor)) static void FakeLoaded() { fake::Record("loaded"); } \
  __attribute__((destructor)) static void FakeUnloaded() { fake::Record("unloaded"); }

#define FAKE_DEFINE_GET(behaviour)                          \
  FAKE_EXPORT IEngine* GetClassObject(intptr_t) {           \
    fake::Record("GetClassObject");                         \
    return new fake::Engine(behaviour);                     \
  }

#define FAKE_DEFINE_RELEASE()                               \
  FAKE_EXPORT void ReleaseClassObject(IEngine* engine) {    \
    fake::Record("ReleaseClassObject");                     \
    delete static_cast<fake::Engine*>(engine);              \
  }
