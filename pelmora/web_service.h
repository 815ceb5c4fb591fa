#pragma once
// The web-page half of the service object: the HTTP session its page requests go through and the
// cookie line ("Cookie: " plus the marketplace cookies) kept for the pages that send one.
#include <mutex>

#include "pelmora/service_lock.h"
#include "shared/tstring.h"

class CHttpSession;

class CTaobaoWebService : protected virtual CServiceLock {
 public:
  tstring CookieLine() const {
    std::lock_guard<std::mutex> guard(serviceLock());
    return cookieLine_;
  }
  void SetCookieLine(tstring_view line) {
    std::lock_guard<std::mutex> guard(serviceLock());
    cookieLine_.assign(line);
  }

 protected:
  explicit CTaobaoWebService(CHttpSession* session) : webSession_(session) {}
  ~CTaobaoWebService() = default;

  // The library's global session; not owned.
  CHttpSession* webSession() const { return webSession_; }

 private:
  tstring cookieLine_;
  CHttpSession* const webSession_;
};
