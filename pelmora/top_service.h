#pragma once
// The open-platform half of the service object: the HTTP session its gateway requests go through
// and the open-platform session key, which the session container fills after a web login.
#include <mutex>

#include "pelmora/service_lock.h"
#include "shared/tstring.h"

class CHttpSession;

class CTOPService : protected virtual CServiceLock {
 public:
  tstring SessionKey() const {
    std::lock_guard<std::mutex> guard(serviceLock());
    return sessionKey_;
  }
  void SetSessionKey(tstring_view key) {
    std::lock_guard<std::mutex> guard(serviceLock());
    sessionKey_.assign(key);
  }

 protected:
  explicit CTOPService(CHttpSession* session) : topSession_(session) {}
  ~CTOPService() = default;

  // The library's global session; not owned.
  CHttpSession* topSession() const { return topSession_; }

 private:
  CHttpSession* const topSession_;
  tstring sessionKey_;
};
