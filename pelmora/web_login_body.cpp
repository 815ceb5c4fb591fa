// What the password becomes before it leaves the program: the one-time ticket of the login body
// and the credential kept for single sign-on. Both start from the digest of the login constant
// followed by the password, in the system code page.
#include <ctime>
#include <string>

#include "pelmora/digest.h"
#include "pelmora/text_util.h"
#include "pelmora/web_service.h"

namespace {

std::string InnerDigest(tstring_view loginConstant, tstring_view password) {
  tstring text(loginConstant);
  text.append(password);
  return pelmora::Md5HexLower(pelmora::WideToCodePage(text, platform::kSystemCodePage));
}

// The body's values go in as they are, except the few characters that would split or change
// the form itself; a standard form reader reads the same value back either way.
tstring FormValue(tstring_view value) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  tstring out;
  out.reserve(value.size());
  for (const char16_t c : value) {
    if (c == u'%' || c == u'&' || c == u'=' || c == u'+' || c < 0x20 || c == 0x7f) {
      out.push_back(u'%');
      out.push_back(kHex[(c >> 4) & 0x0F]);
      out.push_back(kHex[c & 0x0F]);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

tstring CTaobaoWebService::BuildLoginBody(tstring_view checkCode, tstring_view user,
                                          tstring_view password) const {
  // A millisecond count whose last three digits are zero.
  const std::string stamp = std::to_string(static_cast<long long>(std::time(nullptr))) + "000";
  const std::string ticket =
      pelmora::Md5HexLower(stamp + InnerDigest(Settings().loginConstant, password));

  tstring body = u"TPL_username=" + FormValue(user) + u"&ticket=" + pelmora::AnsiToWString(ticket);
  if (!checkCode.empty()) {
    body += u"&TPL_checkcode=" + FormValue(checkCode) + u"&need_check_code=1";
  } else {
    body += u"&TPL_checkcode=&need_check_code=";
  }
  body += u"&version==4.6.0.4&from=devorirozuzud&_input_charset=utf-8&timestamp=" +
          pelmora::AnsiToWString(stamp);
  return body;
}

tstring CTaobaoWebService::BuildCredential(tstring_view password) const {
  return pelmora::AnsiToWString(
      pelmora::Md5HexLower(InnerDigest(Settings().loginConstant, password)));
}
