#pragma once
// The factory the plug-in hands out through GetClassObject. It names the plug-in and creates and
// destroys service objects; it holds no state, so any number may exist at once and every operation
// may be called from any thread.
#include <cstdint>

#include "shared/pelmora_interface.h"

// True when serviceName is "taobao_" followed by "TOPApi" or "TOPApi2", each part compared without
// regard to ASCII letter case. A null name is not accepted.
bool IsAcceptedServiceName(const char* serviceName);

class CEngine final : public IEngine {
 public:
  // The texts the factory reports, with their lengths in bytes (without the terminating zero).
  static constexpr int32_t kVersion = 1;
  static constexpr const char* kName = "taobao";
  // The marketplace's Chinese name "淘宝网" in code page 936.
  static constexpr const char* kDisplayName = "\xCC\xD4\xB1\xA6\xCD\xF8";
  static constexpr const char* kIdString = "67228";

  CEngine() = default;
  ~CEngine() = default;

  int32_t GetVersion() noexcept override;
  int32_t GetName(char* buffer) noexcept override;
  int32_t GetDisplayName(char* buffer) noexcept override;
  int32_t GetIdString(char* buffer) noexcept override;
  int32_t QueryFeature(int32_t feature) noexcept override;
  int32_t CreateService(const char* serviceName, IPelmora2** service) noexcept override;
  void ReleaseService(const char* serviceName, IPelmora2* service) noexcept override;
};
