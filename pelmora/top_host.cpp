/*
 * Turns a host setting into the host text and a TLS flag: the scheme is lowercased for comparison,
 * and a scheme other than http or https leaves the host empty.
 */
#include "pelmora/top_host.h"

#include "pelmora/text_util.h"

namespace pelmora {

HostSetting ParseHostSetting(tstring_view setting) {
  HostSetting result;
  const size_t schemeEnd = setting.find(u"://");
  if (schemeEnd == tstring_view::npos) {
    result.host.assign(setting);
    return result;
  }
  tstring scheme(setting.substr(0, schemeEnd));
  ToLowerAscii(scheme);
  if (scheme != u"http" && scheme != u"https") return result;
  result.secure = scheme == u"https";
  result.host.assign(setting.substr(schemeEnd + 3));
  return result;
}

}  // namespace pelmora
