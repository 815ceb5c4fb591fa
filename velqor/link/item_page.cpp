/*
 * Builds an item's marketplace address from the configured host and a digits-only id, then opens
 * it through the logged-in session or, failing that, in the plain browser.
 */
#include "velqor/link/item_page.h"

#include <algorithm>
#include <optional>

#include "platform/codepage.h"
#include "platform/ini_file.h"
#include "velqor/foundation/browser.h"
#include "velqor/foundation/folders.h"
#include "velqor/link/plug_taobao.h"
#include "velqor/link/plugin_settings.h"

namespace {

bool StartsWithNoCase(tstring_view text, tstring_view prefix) {
  return text.size() >= prefix.size() && platform::EqualsNoCaseAscii(text.substr(0, prefix.size()), prefix);
}

bool IsDecimalDigits(tstring_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

tstring ItemPageHost(tstring_view programFolder) {
  tstring host = PluginSetting(programFolder, "item").value_or(tstring());
  while (!host.empty() && host.back() == u'/') host.pop_back();
  if (host.empty()) return host;
  if (!StartsWithNoCase(host, u"http://") && !StartsWithNoCase(host, u"https://")) host.insert(0, u"http://");
  return host;
}

tstring FormatItemUrl(tstring_view id) {
  // An empty id passes all_of, giving the address ending in "id=".
  if (!IsDecimalDigits(id)) return tstring();
  const tstring host = ItemPageHost(ProgramFolder());
  if (host.empty()) return tstring();
  return host + u"/item.htm?id=" + tstring(id);
}

int OpenItemPage(tstring_view id, bool loggedIn, CPlugTaobao* link) {
  const tstring address = FormatItemUrl(id);
  if (address.empty()) return 0;
  // A session open that returns 0 falls through to the browser.
  if (loggedIn && link != nullptr && link->OpenSsoPage(address) != 0) return 1;
  OpenUrlInIE(address);
  return 0;
}
