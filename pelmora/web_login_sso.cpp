// Single-sign-on addresses: the marketplace's instant-messaging sign-in, which logs a browser in
// with the kept nick and credential and sends it on to a target page.
#include <ctime>
#include <string>

#include "pelmora/digest.h"
#include "pelmora/text_util.h"
#include "pelmora/web_service.h"

namespace {

constexpr char16_t kSignInPath[] = u"/member/loginByIm.do?_input_charset=utf-8";

}  // namespace

ResultCode CTaobaoWebService::BuildSsoParameters(const SsoIdentity& who, tstring_view target,
                                                 tstring& parameters) const {
  // Without a nick or credential this gives 0x80000000 and leaves parameters untouched.
  if (who.nick.empty() || who.credential.empty()) return rc::kFail;
  const PelmoraSettings& settings = Settings();
  const std::string nick = pelmora::WideToUtf8(who.nick);
  // One clock reading in seconds goes into both the token and the time field, so the two agree.
  const std::string time = std::to_string(static_cast<long long>(std::time(nullptr)));
  // The token is the lowercase hex MD5 of "cntaobao", the UTF-8 nick, the seconds and the
  // credential, joined without separators.
  const std::string token =
      pelmora::Md5HexLower("cntaobao" + nick + time + pelmora::WideToUtf8(who.credential));

  // The nick is encoded from its UTF-8 bytes with UrlEncode, while target and home go through
  // UrlEncodeAnsi.
  parameters = u"uid=cntaobao" + pelmora::UrlEncode(nick);
  parameters += u"&token=" + pelmora::AnsiToWString(token);
  parameters += u"&act=SignIn&time=" + pelmora::AnsiToWString(time);
  parameters +=
      u"&asker=VuzivaDedodorav&asker_version=4.1.0.3&url=" + pelmora::UrlEncodeAnsi(target);
  parameters += u"&errurl=" + pelmora::UrlEncodeAnsi(settings.home);
  return rc::kOk;
}

ResultCode CTaobaoWebService::BuildSsoUrl(const SsoIdentity& who, tstring_view target,
                                          tstring& url) const {
  tstring parameters;
  const ResultCode built = BuildSsoParameters(who, target, parameters);
  // On failure url is left unchanged.
  if (built != rc::kOk) return built;
  // kSignInPath already carries a '?' query, so the parameters are joined with '&'.
  url = Settings().login + kSignInPath + u"&" + parameters;
  return rc::kOk;
}

ResultCode CTaobaoWebService::BuildSsoPost(const SsoIdentity& who, tstring_view target,
                                           tstring& address, std::string& body) const {
  tstring parameters;
  const ResultCode built = BuildSsoParameters(who, target, parameters);
  if (built != rc::kOk) return built;
  // Here the address has no SSO parameters; they travel in the body, converted to the system code
  // page.
  address = Settings().login + kSignInPath;
  body = pelmora::WideToCodePage(parameters, platform::kSystemCodePage);
  return rc::kOk;
}
