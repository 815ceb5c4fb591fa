#include "velqor/store/image_library.h"

#include <atomic>
#include <cstdlib>
#include <optional>

#include "platform/library.h"
#include "platform/paths.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/log.h"

namespace {

// One entry point: its name, its bit in the flags word and the line that says it is missing.
struct EntryPoint {
  const char* name;
  unsigned bit;
  const char16_t* missingLine;
  std::atomic<void*> address{nullptr};
};

EntryPoint gLoadImageBuff{"LoadImageBuff", 0x04, u"Jorlith No LoadImageBuff method find"};
EntryPoint gLoadImageFile{"LoadImageFile", 0x08, u"Jorlith No LoadImageFile method find"};
EntryPoint gInitModule{"InitModule", 0x10, u"Jorlith No InitModule method find"};
EntryPoint gDeinitModule{"DeinitModule", 0x20, u"Jorlith No DeinitModule method find"};

// A bit is set on the first attempt to bind its entry point; set with a null address, the entry
// point is missing and is not looked up again.
std::atomic<unsigned> gFlags{0};
std::atomic<bool> gLoaded{false};

platform::Library& Module() {
  static platform::Library library;
  return library;
}

// The entry point's address, bound on first use; null when the library or the entry point is
// missing.
void* Bind(EntryPoint& entry) {
  if (!gLoaded.load(std::memory_order_acquire)) return nullptr;
  if (void* address = entry.address.load(std::memory_order_acquire)) return address;
  if (gFlags.load(std::memory_order_acquire) & entry.bit) return nullptr;
  void* address = Module().Symbol(entry.name);
  if (address != nullptr) entry.address.store(address, std::memory_order_release);
  const bool firstAttempt = (gFlags.fetch_or(entry.bit, std::memory_order_acq_rel) & entry.bit) == 0;
  if (address == nullptr && firstAttempt) WriteLog(entry.missingLine);
  return address;
}

template <typename Proc>
Proc BindProc(EntryPoint& entry) {
  return reinterpret_cast<Proc>(Bind(entry));
}

void ForgetBindings() {
  for (EntryPoint* entry : {&gLoadImageBuff, &gLoadImageFile, &gInitModule, &gDeinitModule}) {
    entry->address.store(nullptr, std::memory_order_release);
  }
  gFlags.store(0, std::memory_order_release);
}

}  // namespace

void JorlithBitmapRelease::operator()(JorlithBitmap* bitmap) const { std::free(bitmap); }

bool LoadJorlith(tstring_view folder) {
  if (gLoaded.load(std::memory_order_acquire)) return true;
  const std::optional<tstring> path = platform::JoinPath(folder, kJorlithFileName);
  if (!path || !Module().Open(NativePath(*path))) {  // only an absolute path opens
    WriteLog(u"Jorlith.dll没有找到");
    return false;
  }
  ForgetBindings();
  gLoaded.store(true, std::memory_order_release);
  JorlithInitModule();
  return true;
}

void UnloadJorlith() {
  if (!gLoaded.load(std::memory_order_acquire)) return;
  JorlithDeinitModule();
  gLoaded.store(false, std::memory_order_release);
  ForgetBindings();
  Module().Close();
}

bool IsJorlithLoaded() { return gLoaded.load(std::memory_order_acquire); }

JorlithBitmapPtr JorlithLoadImageBuff(const void* data, size_t length) {
  const auto load = BindProc<JorlithLoadImageBuffProc>(gLoadImageBuff);
  return JorlithBitmapPtr(load != nullptr ? load(data, length) : nullptr);
}

JorlithBitmapPtr JorlithLoadImageFile(tstring_view path) {
  const auto load = BindProc<JorlithLoadImageFileProc>(gLoadImageFile);
  if (load == nullptr) return nullptr;
  // The library opens the file itself, so it gets the name as the file system spells it.
  const std::string native = NativePath(path);
  return JorlithBitmapPtr(load(native.c_str()));
}

void JorlithInitModule() {
  if (const auto init = BindProc<JorlithInitModuleProc>(gInitModule)) init(0, nullptr);
}

void JorlithDeinitModule() {
  if (const auto deinit = BindProc<JorlithDeinitModuleProc>(gDeinitModule)) deinit();
}
