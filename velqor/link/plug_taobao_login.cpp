// The service link's log-in, check-code picture, last error text and single sign-on pages.
#include <string>

#include "velqor/foundation/browser.h"
#include "velqor/link/plug_taobao.h"

// Fills a log-in request from the arguments and passes it to the service. Returns rc::kFail when
// there is no service, else the service's own result. It keeps the user and password for Relogin
// only when that result is 0.
int32_t CPlugTaobao::LoginWithCode(tstring_view user, tstring_view password, tstring_view checkCode,
                                   AbortHandle stop) {
  IPelmora2* service = Service();
  if (!service) return rc::kFail;
  tag_LoginRequest request;
  request.user_name = user;
  request.password = password;
  request.reserved3 = 0;
  request.check_code = checkCode;
  const int32_t result = service->LoginWithCode(&request, stop);
  // Only a log-in that the marketplace took is worth repeating when the session runs out.
  if (result == 0) {
    std::lock_guard<std::mutex> lock(loginLock_);
    keptUser_ = user;
    keptPassword_ = password;
  }
  return result;
}

// Copies the kept pair inside its own scope so the lock is released before LoginWithCode runs;
// that call takes loginLock_ again on success, and std::mutex is not recursive. Returns 1 only
// when the repeated log-in answers 0.
int CPlugTaobao::Relogin(AbortHandle stop) {
  tstring user;
  tstring password;
  {
    std::lock_guard<std::mutex> lock(loginLock_);
    user = keptUser_;
    password = keptPassword_;
  }
  // An empty kept user means no successful log-in since the last ForgetLogin, so nothing is sent.
  if (user.empty()) return 0;
  return LoginWithCode(user, password, u"", stop) == 0 ? 1 : 0;
}

void CPlugTaobao::ForgetLogin() {
  std::lock_guard<std::mutex> lock(loginLock_);
  keptUser_.clear();
  keptPassword_.clear();
}

tstring CPlugTaobao::KeptUserName() const {
  std::lock_guard<std::mutex> lock(loginLock_);
  return keptUser_;
}

// Null when there is no service, when the call fails, or when it returns no picture bytes or an
// empty string of them.
JorlithBitmapPtr CPlugTaobao::GetCheckCodeBitmap(AbortHandle stop) {
  IPelmora2* service = Service();
  if (!service) return nullptr;
  ServiceReturned<std::string> picture(*service, u"string");
  if (service->GetCheckCodeImage(picture.out(), stop) != 0 || !picture || picture->empty()) return nullptr;
  return JorlithLoadImageBuff(picture->data(), picture->size());
}

std::optional<tstring> CPlugTaobao::GetLastErrorText() {
  IPelmora2* service = Service();
  if (!service) return std::nullopt;
  ServiceReturned<tstring> text(*service, u"tstring");
  if (service->GetLastErrorText(text.out()) != 0 || !text) return std::nullopt;
  return *text;
}

// Returns 1 and overwrites text only on success; when it returns 0, the caller's text is left as
// it was.
int CPlugTaobao::GetSsoUrl(tstring_view url, tstring& text) {
  IPelmora2* service = Service();
  if (!service) return 0;
  const tstring target(url);
  ServiceReturned<tstring> address(*service, u"tstring");
  if (service->GetSsoUrl(target.c_str(), address.out()) != 0 || !address) return 0;
  text = *address;
  return 1;
}

int CPlugTaobao::OpenSsoPage(tstring_view url) {
  tstring address;
  // A service answer with an empty address counts as a failure and opens nothing.
  if (!GetSsoUrl(url, address) || address.empty()) return 0;
  return OpenUrlInIE(address) ? 1 : 0;
}

void CopyUserSelf(TOPUserSelf& destination, const TOPUserSelf& source) { destination = source; }
