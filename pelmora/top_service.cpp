/*
 * Service-object methods for signing requests, choosing picture folders and logging in to the
 * container. Caller pairs the application's key and secret from the settings with the current
 * session key. The folder list set under foldersLock_ takes precedence once it has been set. Until
 * then, the settings text is split afresh on each call. LoginContainer posts to the container and
 * stores the key it finds through SetSessionKey.
 */
#include "pelmora/top_service.h"

#include <string>

#include "pelmora/text_util.h"
#include "pelmora/top_host.h"
#include "shared/http/http_session.h"

pelmora::TopCaller CTOPService::Caller() const {
  const PelmoraSettings& settings = Settings();
  return pelmora::TopCaller{settings.appKey, settings.appSecret, SessionKey()};
}

// Even an empty list sets foldersSet_, after which the settings are ignored and no folder is
// allowed.
void CTOPService::SetAllowedPictureFolders(std::vector<tstring> folders) {
  std::lock_guard<std::mutex> guard(foldersLock_);
  pictureFolders_ = std::move(folders);
  foldersSet_ = true;
}

std::vector<tstring> CTOPService::AllowedPictureFolders() const {
  {
    std::lock_guard<std::mutex> guard(foldersLock_);
    // The copy is made while the lock is held.
    if (foldersSet_) return pictureFolders_;
  }
  // Until a caller names them, the folders come from the settings, where the program that
  // loads the plug-in puts its picture and temporary folders.
  std::vector<tstring> folders;
  // The text is split on ':' and empty pieces are dropped: "a::b:" gives "a" and "b".
  const tstring& list = Settings().pictureFolders;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(u':', start);
    if (end == tstring::npos) end = list.size();
    if (end > start) folders.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return folders;
}

ResultCode CTOPService::LoginContainer(tstring_view cookieLine, AbortHandle abort,
                                       tstring* sessionKey) {
  static constexpr tstring_view kSessionMarker = u"&top_session=";
  static constexpr tstring_view kSignMarker = u"&top_sign=";

  CHttpSession* session = TopHttpSession();
  if (session == nullptr) return rc::kConnectFailed;
  const pelmora::HostSetting container = pelmora::ParseHostSetting(Settings().container);
  const tstring cookie(cookieLine);
  // sizeof counts the terminating null, hence the -1 in the length passed below.
  static constexpr char kBody[] = "tid=26";
  std::string answer;
  const ResultCode sent = session->Request(
      cookie.c_str(), CHttpSession::kFormHeaders, container.host.c_str(), u"POST", u"/container?",
      nullptr, kBody, sizeof kBody - 1, answer, abort, container.secure, true, false);
  if (sent != rc::kOk) return sent;

  const tstring text = pelmora::AnsiToWString(answer);
  const size_t sessionAt = text.find(kSessionMarker);
  const size_t signAt = text.find(kSignMarker);
  // Only the first occurrence of each marker is used, and the key is the text between them:
  // "&top_session=abc&top_sign=..." gives "abc".
  if (sessionAt == tstring::npos || signAt == tstring::npos || signAt < sessionAt) return rc::kFail;
  // Taken as it stands: the key is sent back exactly as the container wrote it.
  const size_t keyStart = sessionAt + kSessionMarker.size();
  const tstring key = text.substr(keyStart, signAt - keyStart);
  SetSessionKey(key);
  if (sessionKey != nullptr) *sessionKey = key;
  return rc::kOk;
}
