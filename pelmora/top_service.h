#pragma once
// The open-platform half of the service object: the HTTP session its gateway requests go through
// (CTOPHttpTransfers) and the open-platform session key, which the session container fills after
// a web login (CTOPRequest). It also knows where the gateway is and which local folders pictures
// may be uploaded from.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "pelmora/service_base.h"
#include "pelmora/settings.h"
#include "pelmora/top_params.h"
#include "shared/abort_handle.h"
#include "shared/result_codes.h"
#include "shared/tstring.h"

class CHttpSession;

class CTOPHttpTransfers {
 public:
  // The library's global session; not owned.
  CHttpSession* TopHttpSession() const { return topSession_; }

 protected:
  explicit CTOPHttpTransfers(CHttpSession* session) : topSession_(session) {}
  ~CTOPHttpTransfers() = default;

 private:
  CHttpSession* const topSession_;
};

class CTOPRequest : public virtual CServiceBase {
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
  CTOPRequest() = default;
  ~CTOPRequest() = default;

 private:
  tstring sessionKey_;
};

class CTOPService : public CTOPHttpTransfers, public CTOPRequest {
 public:
  // The application's key and secret and the current session key, as one request signs them.
  pelmora::TopCaller Caller() const;

  // The folders a local picture may be uploaded from (absolute paths): those given here, else
  // the "picture_folders" setting; none when neither names any.
  void SetAllowedPictureFolders(std::vector<tstring> folders);
  std::vector<tstring> AllowedPictureFolders() const;

  // Turns the web login's cookies into the open-platform session key: posts "tid=26" to the
  // session container with the given "Cookie: " line and reads the key the answer carries.
  // On success the key replaces the service's session key and is also returned in `sessionKey`
  // (which may be null).
  // A transport failure gives its code and a container answer without a key 0x80000000; both
  // leave the session key as it was.
  ResultCode LoginContainer(tstring_view cookieLine, AbortHandle abort, tstring* sessionKey);

 protected:
  explicit CTOPService(CHttpSession* session) : CTOPHttpTransfers(session) {}
  ~CTOPService() = default;

 private:
  mutable std::mutex foldersLock_;
  std::vector<tstring> pictureFolders_;
  bool foldersSet_ = false;  // SetAllowedPictureFolders was called: the settings no longer apply
};
