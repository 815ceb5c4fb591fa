// The web log-in's requests: the log-in post and how its answer is read, the check-code picture,
// the log-out, the cookie line and the quick-menu check of a live web session.
#include "pelmora/web_service.h"

#include <string_view>

#include "pelmora/last_error.h"
#include "pelmora/text_util.h"
#include "pelmora/top_host.h"
#include "shared/http/http_session.h"

namespace {

constexpr char16_t kLoginPath[] = u"/member/loginByCl.do";
constexpr char16_t kCheckCodePath[] = u"/auction/checkcode?";
constexpr char16_t kLogoutPath[] = u"/member/logout.jhtml?f=top";
constexpr char16_t kQuickMenuPath[] = u"/json/quick_menu_data.htm";
constexpr char16_t kAcceptAnything[] = u"Accept: */*";

// The refusals the login answer can name, in the order they are looked for.
struct Refusal {
  std::string_view marker;
  ResultCode code;
};
constexpr Refusal kRefusals[] = {
    {"fail|3501-", rc::kLoginWrongPassword},   {"fail|5-", rc::kLoginNoSuchUser},
    {"fail|3425-", rc::kLoginCheckCodeNeeded}, {"fail|1000-", rc::kLoginWrongCheckCode},
    {"fail|3526-", rc::kLoginProtected},
};

// A refusal is recognised before acceptance is: "ok" is short enough to turn up inside a
// refusal's own text ("token", "look"), and such an answer must never count as a log-in.
ResultCode ReadLoginAnswer(std::string_view answer) {
  for (const Refusal& refusal : kRefusals) {
    if (answer.find(refusal.marker) != std::string_view::npos) return refusal.code;
  }
  if (answer.find("fail|") != std::string_view::npos) return rc::kLoginOther;
  if (answer.find("ok") != std::string_view::npos) return rc::kOk;
  return rc::kLoginOther;
}

}  // namespace

ResultCode CTaobaoWebService::WebRequest(tstring_view hostSetting, const char16_t* verb,
                                         const char16_t* path, const char16_t* headers,
                                         const char16_t* cookieLine, std::string_view body,
                                         bool captureCookies, std::string& answer,
                                         AbortHandle abort, tstring_view refererPath,
                                         std::vector<tstring>* redirects) {
  CHttpSession* session = webSession();
  if (session == nullptr) return rc::kConnectFailed;
  const pelmora::HostSetting host = pelmora::ParseHostSetting(hostSetting);
  const tstring referer = refererPath.empty() ? tstring() : host.Origin() + tstring(refererPath);
  return session->Request(cookieLine, headers, host.host.c_str(), verb, path,
                          referer.empty() ? nullptr : referer.c_str(), body.data(),
                          static_cast<uint32_t>(body.size()), answer, abort, host.secure,
                          captureCookies, redirects != nullptr, redirects);
}

ResultCode CTaobaoWebService::WebGet(tstring_view hostSetting, const char16_t* path,
                                     std::string& answer, AbortHandle abort) {
  return WebRequest(hostSetting, u"GET", path, CHttpSession::kGetHeaders, nullptr, {}, false,
                    answer, abort);
}

ResultCode CTaobaoWebService::WebLogin(tstring_view user, tstring_view password,
                                       tstring_view checkCode, AbortHandle abort) {
  const std::string body =
      pelmora::WideToCodePage(BuildLoginBody(checkCode, user, password), platform::kSystemCodePage);
  std::string answer;
  const ResultCode sent =
      WebRequest(Settings().login, u"POST", kLoginPath, CHttpSession::kFormHeaders, nullptr,
                 body, true, answer, abort);
  if (sent != rc::kOk) return sent;
  const ResultCode verdict = ReadLoginAnswer(answer);
  if (verdict != rc::kOk) SetThreadLastErrorText(pelmora::AnsiToWString(answer));
  return verdict;
}

ResultCode CTaobaoWebService::GetCheckCodePicture(std::string& picture, AbortHandle abort) {
  return WebRequest(Settings().checkcode, u"GET", kCheckCodePath, kAcceptAnything, nullptr, {},
                    false, picture, abort);
}

ResultCode CTaobaoWebService::WebLogout(AbortHandle abort) {
  std::string answer;
  const ResultCode result = WebGet(Settings().login, kLogoutPath, answer, abort);
  // The marketplace cookies go even when the page could not be reached: the program is logged
  // out as far as it is concerned.
  if (CHttpSession* session = webSession()) session->RemoveTaobaoGroup();
  return result;
}

tstring CTaobaoWebService::UpdateCookieHeader() {
  CHttpSession* session = webSession();
  const tstring line =
      u"Cookie: " + (session != nullptr ? session->GetTaobaoCookieText() : tstring());
  SetCookieLine(line);
  return line;
}

ResultCode CTaobaoWebService::CheckQuickMenu(AbortHandle abort) {
  const tstring line = UpdateCookieHeader();
  std::string answer;
  const ResultCode sent =
      WebRequest(Settings().shop, u"GET", kQuickMenuPath, CHttpSession::kGetHeaders,
                 line.c_str(), {}, true, answer, abort);
  if (sent != rc::kOk) return sent;
  // The data of a live session is an object or list whose first member is "quickMenu".
  static constexpr std::string_view kMarker = "quickMenu";
  if (answer.size() > kMarker.size() &&
      std::string_view(answer).substr(1, kMarker.size()) == kMarker) {
    return rc::kOk;
  }
  return rc::kFail;
}
