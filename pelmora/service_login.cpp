// The web log-in, the session and the single-sign-on addresses.
#include <array>
#include <list>
#include <memory>
#include <string>

#include "pelmora/service.h"
#include "pelmora/text_util.h"

namespace {

// The size, in wide characters, of the code buffer the check-code callback writes into.
constexpr int32_t kLoginCheckCodeSize = 32;

bool AsksForCheckCode(ResultCode code) {
  return code == rc::kLoginCheckCodeNeeded || code == rc::kLoginWrongCheckCode;
}

// Shows check-code pictures through the caller's callback until it has a code (0) or gives up
// (its own value); 1 from the callback asks for another picture. The code stays in `code`.
ResultCode AskForCheckCode(CTBService& service, const tag_LoginRequest& request,
                           std::array<char16_t, kLoginCheckCodeSize>& code, AbortHandle abort) {
  for (;;) {
    std::string picture;
    const ResultCode fetched = service.GetCheckCodePicture(picture, abort);
    if (fetched != rc::kOk) return fetched;
    const int32_t answer = request.callback(0, picture.data(), static_cast<int32_t>(picture.size()),
                                            code.data(), kLoginCheckCodeSize, request.user_data);
    // A callback that filled the whole buffer still leaves a terminated code behind.
    code.back() = 0;
    if (answer != 1) return answer;
  }
}

// What follows an accepted log-in: the cookie line from the cookies the log-in set, the session
// key from the session container (whose failure the log-in does not report: the next session
// refresh does), then the nick and the credential.
void AfterAcceptedLogin(CTBService& service, tstring_view user, tstring_view password,
                        AbortHandle abort) {
  const tstring cookieLine = service.UpdateCookieHeader();
  service.LoginContainer(cookieLine, abort, nullptr);
  service.SetNick(user);
  service.SetCredential(service.BuildCredential(password));
}

SsoIdentity IdentityOf(const CTBService& service) {
  return SsoIdentity{service.Nick(), service.Credential()};
}

// The single-sign-on address of a target as a new text for the caller, or null and the code.
ResultCode NewSsoUrl(const CTBService& service, tstring_view target, tstring** url) {
  tstring text;
  const ResultCode built = service.BuildSsoUrl(IdentityOf(service), target, text);
  if (built != rc::kOk) return built;
  *url = new tstring(std::move(text));
  return rc::kOk;
}

}  // namespace

ResultCode CTBService::Login(tag_LoginRequest* request, AbortHandle abort) noexcept {
  if (request == nullptr) return rc::kFail;
  return Guarded([&]() -> ResultCode {
    // The caller's record keeps the lower-cased password; the ticket and the credential use it.
    pelmora::ToLowerAscii(request->password);
    std::array<char16_t, kLoginCheckCodeSize> code{};  // emptied once, before the first post
    for (;;) {
      const ResultCode result =
          WebLogin(request->user_name, request->password, tstring_view(code.data()), abort);
      if (result == rc::kOk) break;
      // Without a callback nobody can read a picture: posting again would only be refused again.
      if (!AsksForCheckCode(result) || request->callback == nullptr) return result;
      const ResultCode asked = AskForCheckCode(*this, *request, code, abort);
      if (asked != rc::kOk) return asked;
    }
    AfterAcceptedLogin(*this, request->user_name, request->password, abort);
    return rc::kOk;
  });
}

ResultCode CTBService::LoginWithCode(const tag_LoginRequest* request, AbortHandle abort) noexcept {
  if (request == nullptr) return rc::kFail;
  return Guarded([&]() -> ResultCode {
    const ResultCode result =
        WebLogin(request->user_name, request->password, request->check_code, abort);
    if (result != rc::kOk) return result;
    AfterAcceptedLogin(*this, request->user_name, request->password, abort);
    return rc::kOk;
  });
}

ResultCode CTBService::GetCheckCodeImage(std::string** picture, AbortHandle abort) noexcept {
  if (picture == nullptr) return rc::kFail;
  *picture = nullptr;
  return Guarded([&]() -> ResultCode {
    std::string bytes;
    const ResultCode fetched = GetCheckCodePicture(bytes, abort);
    if (fetched != rc::kOk) return fetched;
    *picture = new std::string(std::move(bytes));
    return rc::kOk;
  });
}

ResultCode CTBService::Logout(int32_t, AbortHandle abort) noexcept {
  return Guarded([&]() -> ResultCode {
    const ResultCode result = WebLogout(abort);
    // Nothing of the ended session stays usable: no gateway call with its key, no cookie line,
    // no single-sign-on address in its name.
    SetSessionKey(u"");
    SetCookieLine(u"");
    SetNick(u"");
    SetCredential(u"");
    return result;
  });
}

ResultCode CTBService::RefreshSession(AbortHandle abort) noexcept {
  return Guarded([&]() -> ResultCode {
    const ResultCode alive = CheckQuickMenu(abort);
    if (alive != rc::kOk) return alive;
    // The quick-menu answer may have renewed cookies: the container gets the newest line.
    return LoginContainer(UpdateCookieHeader(), abort, nullptr);
  });
}

ResultCode CTBService::GetBatchPayUrl(const std::list<tstring>& tradeIds, tstring account,
                                      tstring** url) noexcept {
  if (url == nullptr) return rc::kFail;
  *url = nullptr;
  return Guarded([&]() -> ResultCode {
    tstring target = Settings().payment + u"/trade/batch_payment.htm?tradeList=";
    bool first = true;
    for (const tstring& id : tradeIds) {
      if (!first) target += u';';
      target += pelmora::UrlEncodeAnsi(id);
      first = false;
    }
    if (!account.empty() && account != u"0") {
      target += u"&sign_account_no=" + pelmora::UrlEncodeAnsi(account);
    }
    return NewSsoUrl(*this, target, url);
  });
}

ResultCode CTBService::GetPayUrl(const char16_t* orderId, tstring** url) noexcept {
  if (url == nullptr || orderId == nullptr) return rc::kFail;
  *url = nullptr;
  return Guarded([&]() -> ResultCode {
    const tstring target = Settings().trade + u"/trade/pay.htm?biz_order_id=" +
                           pelmora::UrlEncodeAnsi(orderId) + u"&biz_type=200&ispayforanother=false";
    return NewSsoUrl(*this, target, url);
  });
}

ResultCode CTBService::GetBoughtListUrl(tstring** url) noexcept {
  if (url == nullptr) return rc::kFail;
  *url = nullptr;
  return Guarded([&]() -> ResultCode {
    const tstring target =
        Settings().trade +
        u"/trade/itemlist/list_bought_items.htm?event_submit_do_query=1&user_type=0&pageNum=1"
        u"&isArchive=false&order=&isArchiveDefault=0&visibility=&_fmt.q._0.a=&_fmt.q._0.bi="
        u"&_fmt.q._0.bizo=&_fmt.q._0.c=I_HAS_NOT_COMMENT&_fmt.q._0.s=&_fmt.q._0.au=ALL"
        u"&_fmt.q._0.t=ALL&_fmt.q._0.l=ALL&action=itemlist%2FQueryAction&fromTag=true";
    return NewSsoUrl(*this, target, url);
  });
}

ResultCode CTBService::GetSsoPost(const char16_t* target, tstring** url,
                                  std::string** body) noexcept {
  if (url != nullptr) *url = nullptr;
  if (body != nullptr) *body = nullptr;
  if (url == nullptr || body == nullptr || target == nullptr) return rc::kFail;
  return Guarded([&]() -> ResultCode {
    tstring address;
    std::string form;
    const ResultCode built = BuildSsoPost(IdentityOf(*this), target, address, form);
    if (built != rc::kOk) return built;
    auto newUrl = std::make_unique<tstring>(std::move(address));
    *body = new std::string(std::move(form));
    *url = newUrl.release();
    return rc::kOk;
  });
}

ResultCode CTBService::GetSsoUrl(const char16_t* target, tstring** url) noexcept {
  if (url == nullptr) return rc::kFail;
  *url = nullptr;
  if (target == nullptr) return rc::kFail;
  return Guarded([&] { return NewSsoUrl(*this, target, url); });
}
