/*
 * Builds the environment the plug-in reads. There is one PELMORA_ variable for each entry of
 * kHostKinds, whose value is the loopback URL of that host name on the given port. It also sets
 * the cookie and picture domains, the default application key, secret and log-in constant, the
 * update host and the folders pictures may be uploaded from.
 */
#include "tools/marketsim/plugin_environment.h"

#include <stdlib.h>

#include "tools/marketsim/gateway.h"
#include "tools/marketsim/web_login.h"

namespace marketsim {

namespace {

// The host kinds of the plug-in's settings and the name each gets below ".taobao.localhost".
struct HostKind {
  const char* key;
  const char* name;
};
constexpr HostKind kHostKinds[] = {
    {"GATEWAY", "gw"},       {"CONTAINER", "container"},
    {"LOGIN", "login"},      {"CHECKCODE", "checkcode"},
    {"SHOP", "shop"},        {"TRADE", "trade"},
    {"PAYMENT", "pay"},      {"HOME", "www"},
    {"SEARCH", "search"},    {"PROMOTION", "promotion"},
    {"ITEM", "item"},        {"BUY", "buy"},
    {"CHECKOUT_CHECKCODE", "checkout-checkcode"},
    {"PUBLISH", "publish"},  {"SELLER", "seller"},
    {"LOGISTICS", "wuliu"},
};

}  // namespace

std::string PluginHostUrl(std::string_view name, int port) {
  return "http://" + std::string(name) + ".taobao.localhost:" + std::to_string(port);
}

void SetPluginEnvironment(int port, const std::string& storeRoot) {
  // The overwrite flag 1 replaces any value that is already set in the environment.
  for (const HostKind& kind : kHostKinds)
    setenv((std::string("PELMORA_") + kind.key).c_str(), PluginHostUrl(kind.name, port).c_str(), 1);
  // Default-constructed options supply the values the simulator itself uses when it is started
  // without --app-key or --app-secret.
  const GatewayOptions gateway;
  const WebLoginOptions login;
  setenv("PELMORA_COOKIE_DOMAIN", login.cookieDomain.c_str(), 1);
  setenv("PELMORA_PICTURE_DOMAIN", ".taobao.localhost", 1);
  setenv("PELMORA_APP_KEY", gateway.appKey.c_str(), 1);
  setenv("PELMORA_APP_SECRET", gateway.appSecret.c_str(), 1);
  setenv("PELMORA_LOGIN_CONSTANT", login.loginConstant.c_str(), 1);
  // Velqor's update check asks the simulator too (which answers it only with an update site).
  setenv("PELMORA_UPDATE", ("http://update.velqor.localhost:" + std::to_string(port)).c_str(), 1);
  // Two folders joined by a colon: the store's picture folder and its temporary folder.
  setenv("PELMORA_PICTURE_FOLDERS", (storeRoot + "/data/__pictures:" + storeRoot + "/TMP").c_str(), 1);
}

}  // namespace marketsim
