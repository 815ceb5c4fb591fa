// The service object: construction, its session texts and the small operations. The marketplace
// operations live in one file per area: service_items.cpp, service_catalog.cpp, service_shop.cpp,
// service_login.cpp, service_saving.cpp, service_publish.cpp, service_seller_pages.cpp and
// service_buying.cpp.
#include "pelmora/service.h"

#include <new>

#include "pelmora/globals.h"
#include "pelmora/last_error.h"
#include "pelmora/release_object.h"


CTBService::CTBService()
    : CTOPService(PelmoraHttpSession()), CTaobaoWebService(PelmoraHttpSession()) {}

CTBService::~CTBService() = default;

tstring CTBService::Nick() const {
  std::lock_guard<std::mutex> guard(serviceLock());
  return nick_;
}

void CTBService::SetNick(tstring_view nick) {
  std::lock_guard<std::mutex> guard(serviceLock());
  nick_.assign(nick);
}

tstring CTBService::Credential() const {
  std::lock_guard<std::mutex> guard(serviceLock());
  return credential_;
}

void CTBService::SetCredential(tstring_view credential) {
  std::lock_guard<std::mutex> guard(serviceLock());
  credential_.assign(credential);
}

// ---- Operations complete in this build ------------------------------------------------------

ResultCode CTBService::ClearLastError(int32_t, int32_t, int32_t) noexcept {
  // Only the code is reset; the last error text stays for GetLastErrorText.
  SetThreadLastCode(rc::kOk);
  return rc::kOk;
}

ResultCode CTBService::Echo(int32_t value) noexcept { return value; }

ResultCode CTBService::IsNetworkError(ResultCode code) noexcept {
  return rc::IsNetworkCode(code) ? 1 : 0;
}

ResultCode CTBService::GetLastErrorText(tstring** text) noexcept {
  if (!text) return rc::kFail;
  *text = nullptr;
  return Guarded([&] {
    *text = new tstring(ThreadLastErrorText());
    return rc::kOk;
  });
}

ResultCode CTBService::ReleaseObject(const char16_t* typeName, void* object) noexcept {
  return ReleaseObjectByTypeName(typeName, object);
}
