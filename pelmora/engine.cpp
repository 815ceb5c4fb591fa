#include "pelmora/engine.h"

#include <cstring>
#include <new>
#include <string_view>

#include "pelmora/service.h"

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Copies text with its terminating zero when a buffer is given; the length without the zero is
// returned either way, so that a caller can size its buffer first.
int32_t CopyText(const char* text, char* buffer) {
  const size_t length = std::strlen(text);
  if (buffer) std::memcpy(buffer, text, length + 1);
  return static_cast<int32_t>(length);
}

}  // namespace

bool IsAcceptedServiceName(const char* serviceName) {
  if (!serviceName) return false;
  const std::string_view name(serviceName);
  constexpr std::string_view kPrefix = "taobao_";
  if (name.size() < kPrefix.size() || !EqualsNoCase(name.substr(0, kPrefix.size()), kPrefix))
    return false;
  const std::string_view rest = name.substr(kPrefix.size());
  return EqualsNoCase(rest, "TOPApi") || EqualsNoCase(rest, "TOPApi2");
}

int32_t CEngine::GetVersion() noexcept { return kVersion; }

int32_t CEngine::GetName(char* buffer) noexcept { return CopyText(kName, buffer); }

int32_t CEngine::GetDisplayName(char* buffer) noexcept { return CopyText(kDisplayName, buffer); }

int32_t CEngine::GetIdString(char* buffer) noexcept { return CopyText(kIdString, buffer); }

int32_t CEngine::QueryFeature(int32_t /*feature*/) noexcept { return 0; }

int32_t CEngine::CreateService(const char* serviceName, IPelmora2** service) noexcept {
  // Without a place to store it, a new service could only leak.
  if (!service || !IsAcceptedServiceName(serviceName)) return 0;
  // A failed allocation still reports the name as accepted; the caller tests the pointer.
  try {
    *service = new (std::nothrow) CTBService();
  } catch (...) {
    *service = nullptr;
  }
  return 1;
}

void CEngine::ReleaseService(const char* serviceName, IPelmora2* service) noexcept {
  if (!service || !IsAcceptedServiceName(serviceName)) return;
  // Every service this factory hands out is a CTBService; it is deleted through that type.
  delete static_cast<CTBService*>(service);
}
