#pragma once
// The lock of one service object. The session key (open-platform half), the cookie line (web
// half), the logged-in nick and the credential are replaced by the login operations while other
// threads read them; all four are read and replaced under this one lock. Both halves of the
// service object derive from it virtually, so a service object has exactly one.
#include <mutex>

class CServiceLock {
 protected:
  CServiceLock() = default;
  ~CServiceLock() = default;
  CServiceLock(const CServiceLock&) = delete;
  CServiceLock& operator=(const CServiceLock&) = delete;

  std::mutex& serviceLock() const { return serviceLock_; }

 private:
  mutable std::mutex serviceLock_;
};
