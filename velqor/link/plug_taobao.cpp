#include "velqor/link/plug_taobao.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "platform/format.h"
#include "platform/library.h"
#include "velqor/foundation/folders.h"
#include "velqor/store/goods_file.h"

namespace {

// What the link asks of the plug-in's factory.
constexpr char kServiceName[] = "taobao_topapi2";
constexpr char kFactoryName[] = "taobao";
constexpr int32_t kInterfaceVersion = 1;
// The factory's name goes into a buffer of this many bytes, terminator included.
constexpr int32_t kNameBufferSize = 100;
// The longest library path the link forms, in UTF-16 code units.
constexpr size_t kMaxLibraryPath = 1023;

using GetClassObjectFn = IEngine* (*)(intptr_t);
using ReleaseClassObjectFn = void (*)(IEngine*);

bool EqualsIgnoringAsciiCase(const char* text, const char* expected) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  for (; *text && *expected; ++text, ++expected)
    if (lower(*text) != lower(*expected)) return false;
  return *text == *expected;
}

// The factory's version, name and service, checked in this order; the service object when
// every check passed.
IPelmora2* CheckFactoryAndCreateService(IEngine& factory) {
  if (factory.GetVersion() != kInterfaceVersion) return nullptr;
  if (factory.GetName(nullptr) > kNameBufferSize - 1) return nullptr;
  char name[kNameBufferSize] = {};
  factory.GetName(name);
  name[kNameBufferSize - 1] = '\0';
  if (!EqualsIgnoringAsciiCase(name, kFactoryName)) return nullptr;
  // The factory may report success although it could not make the service, so both count.
  IPelmora2* service = nullptr;
  if (factory.CreateService(kServiceName, &service) == 0) return nullptr;
  return service;
}

}  // namespace

CPlugTaobao::CPlugTaobao() = default;

CPlugTaobao::CPlugTaobao(tstring programFolder) : programFolder_(std::move(programFolder)) {}

CPlugTaobao::~CPlugTaobao() = default;

int CPlugTaobao::Load() {
  if (module_) return 1;

  const tstring programFolder = programFolder_.empty() ? ProgramFolder() : programFolder_;
  const tstring libraryPath = platform::Format(u"%s/Plugs/libpelmora.so", programFolder);
  if (libraryPath.size() > kMaxLibraryPath) return 0;
  auto module = std::make_unique<platform::Library>();
  if (!module->Open(NativePath(libraryPath))) return 0;

  auto getClassObject = reinterpret_cast<GetClassObjectFn>(module->Symbol("GetClassObject"));
  auto releaseClassObject =
      reinterpret_cast<ReleaseClassObjectFn>(module->Symbol("ReleaseClassObject"));
  if (!getClassObject || !releaseClassObject) return 0;  // the library is freed with `module`

  IEngine* factory = getClassObject(0);
  if (!factory) return 0;

  IPelmora2* service = CheckFactoryAndCreateService(*factory);
  if (!service) {
    releaseClassObject(factory);
    return 0;
  }

  service_ = service;
  factory_ = factory;
  module_ = std::move(module);

  const std::optional<tstring> templatePath =
      programFolder_.empty() ? FormatPath(u"%s/tbnew_tmp.csv", ResFolder())
                             : FormatPath(u"%s/res/tbnew_tmp.csv", programFolder_);
  // Without the template the link is still bound; only creating new items needs it.
  if (templatePath) newItemTemplate_ = LoadGoodsCsv(*templatePath);
  return 1;
}

void CPlugTaobao::Unload() {
  newItemTemplate_.reset();
  if (!module_) return;
  if (factory_) {
    // The service object goes before the factory, and the factory before the library.
    factory_->ReleaseService(kServiceName, service_);
    auto releaseClassObject =
        reinterpret_cast<ReleaseClassObjectFn>(module_->Symbol("ReleaseClassObject"));
    if (releaseClassObject) releaseClassObject(factory_);
  }
  factory_ = nullptr;
  service_ = nullptr;
  module_.reset();
}
