#pragma once
// What both halves of one service object share: the lock and the settings. The session key
// (open-platform half), the cookie line (web half), the logged-in nick and the credential are
// replaced by the login operations while other threads read them; all four are read and
// replaced under this one lock. Both halves derive from this class virtually, so a service
// object has exactly one lock and one view of the settings.
#include <atomic>
#include <mutex>

#include "pelmora/settings.h"

class CServiceBase {
 public:
  // The settings the service's requests read: hosts, key and secret, login constant, picture
  // folders. They are the plug-in's settings unless a test pointed the service at others.
  const PelmoraSettings& Settings() const {
    const PelmoraSettings* settings = settings_.load();
    return settings != nullptr ? *settings : GetPelmoraSettings();
  }
  // Null returns to the plug-in's settings. The settings must outlive the service's use of them.
  void SetSettings(const PelmoraSettings* settings) { settings_.store(settings); }

 protected:
  CServiceBase() = default;
  ~CServiceBase() = default;
  CServiceBase(const CServiceBase&) = delete;
  CServiceBase& operator=(const CServiceBase&) = delete;

  std::mutex& serviceLock() const { return serviceLock_; }

 private:
  mutable std::mutex serviceLock_;
  std::atomic<const PelmoraSettings*> settings_{nullptr};
};
