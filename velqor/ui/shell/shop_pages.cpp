/*
 * Maps menu command ids to marketplace page addresses, each built from a configured host and a
 * fixed path. FindPage looks the command up in a static table. Host reads the plug-in setting
 * named by the row's host key and strips trailing slashes, so joining it to a path that starts
 * with "/" gives exactly one slash. DistributionPageAddress builds its address from two settings
 * and takes the supplier id only when it is all decimal digits.
 */
#include "velqor/ui/shell/shop_pages.h"

#include <string_view>

#include "velqor/link/plugin_settings.h"
#include "velqor/ui/command_ids.h"

namespace {

// The path is appended verbatim after the host. Every path starts with "/", which Host's slash
// stripping relies on.
struct Page {
  int commandId;
  std::string_view hostKey;
  const char16_t* path;
};

// The seller pages want a "nekot" value: a token of 20 base64 characters and 13 digits.
constexpr Page kPages[] = {
    {kCmdPageHome, "home", u"/"},
    {kCmdPageMyTaobao, "mytaobao", u"/my_taobao.htm"},
    {kCmdPageOnSale, "seller", u"/auction/goods/goods_on_sale.htm?nekot=VmVscW9yR29vZHNMaXN01330144230000"},
    {kCmdPageSold, "trade", u"/trade/itemlist/list_sold_items.htm?nekot=VmVscW9yR29vZHNMaXN01330144230001"},
    {kCmdPageSellerAdmin, "mytaobao", u"/seller_admin.htm"},
    {kCmdPageShopDesign, "design", u"/shop/design.htm?siteId=1"},
    {kCmdPagePictureSpace, "picture_space", u"/picture/pictureIndex.htm"},
};

// Linear scan; the first row with the id wins. An id that is absent gives nullptr.
const Page* FindPage(int commandId) {
  for (const Page& page : kPages)
    if (page.commandId == commandId) return &page;
  return nullptr;
}

// The host setting without trailing slashes; nothing when it is not set.
std::optional<tstring> Host(tstring_view programFolder, std::string_view key) {
  std::optional<tstring> host = PluginSetting(programFolder, key);
  if (!host) return std::nullopt;
  while (!host->empty() && host->back() == u'/') host->pop_back();
  if (host->empty()) return std::nullopt;
  return host;
}

}  // namespace

bool IsTaobaoPageCommand(int commandId) { return FindPage(commandId) != nullptr; }

std::optional<tstring> TaobaoPageAddress(int commandId, tstring_view programFolder) {
  const Page* page = FindPage(commandId);
  if (!page) return std::nullopt;
  const std::optional<tstring> host = Host(programFolder, page->hostKey);
  if (!host) return std::nullopt;
  return *host + page->path;
}

std::optional<tstring> DistributionPageAddress(tstring_view programFolder) {
  const std::optional<tstring> host = Host(programFolder, "distribution");
  const std::optional<tstring> supplier = PluginSetting(programFolder, "supplier_id");
  // An empty supplier id counts as unset, like a missing one.
  if (!host || !supplier || supplier->empty()) return std::nullopt;
  // The supplier id goes into the address as it stands: digits only.
  for (char16_t c : *supplier)
    if (c < u'0' || c > u'9') return std::nullopt;
  // For a supplier id "123" this gives the host followed by "/shop_home.htm?supplierId=123".
  return *host + u"/shop_home.htm?supplierId=" + *supplier;
}
