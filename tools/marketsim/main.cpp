// The marketplace simulator as a program: serves on 127.0.0.1 until SIGINT or SIGTERM.
#include <pthread.h>
#include <signal.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/marketsim/gateway.h"
#include "tools/marketsim/plugin_environment.h"
#include "tools/marketsim/server.h"
#include "tools/marketsim/shop_collect_seller.h"
#include "tools/marketsim/update_site.h"
#include "tools/marketsim/web_login.h"
#include "tools/marketsim/web_buying.h"
#include "tools/marketsim/web_login_tls.h"
#include "tools/marketsim/web_pages.h"
#include "tools/marketsim/web_picture_space.h"
#include "tools/marketsim/web_publish.h"
#include "tools/marketsim/web_seller.h"

namespace {

// The web log-ins of the seeded seller, of another seller of the seeded marketplace who is
// always asked for a check code, and of a buyer.
constexpr char kSellerPassword[] = "seller123";
constexpr char kCodeUser[] = "优品数码旗舰店";
constexpr char kCodeUserPassword[] = "code123";
constexpr char kBuyerPassword[] = "buyer123";

bool ReadPort(const char* text, int& port) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (*end != '\0' || value < 0 || value > 65535) {
    std::fprintf(stderr, "marketsim: bad port \"%s\"\n", text);
    return false;
  }
  port = static_cast<int>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 18080;
  int securePort = 18443;  // the check-code host, the one secure host kind
  std::string versionText = marketsim::UpdateSite::kCurrentStamp;
  marketsim::GatewayOptions gatewayOptions;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
      if (!ReadPort(argv[++i], port)) return 2;
    } else if (std::strcmp(argv[i], "--secure-port") == 0 && i + 1 < argc) {
      if (!ReadPort(argv[++i], securePort)) return 2;
    } else if (std::strcmp(argv[i], "--app-key") == 0 && i + 1 < argc) {
      gatewayOptions.appKey = argv[++i];
    } else if (std::strcmp(argv[i], "--app-secret") == 0 && i + 1 < argc) {
      gatewayOptions.appSecret = argv[++i];
    } else if (std::strcmp(argv[i], "--version-text") == 0 && i + 1 < argc) {
      versionText = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: marketsim [--port N] [--secure-port N] [--app-key KEY] "
                   "[--app-secret SECRET] [--version-text STAMP]\n");
      return 2;
    }
  }

  // Block the stop signals before any thread starts, so that only sigwait below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  marketsim::Server server;
  if (!server.Start(port)) {
    std::fprintf(stderr, "marketsim: cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  marketsim::Gateway gateway(server, gatewayOptions);
  // Another seller's clothing shop, whose goods the collect dialogs list and download.
  gateway.shop().With([](marketsim::ShopData& data) { marketsim::AddCollectSeller(data); });
  marketsim::WebLoginHost webLogin(server, gateway.shop().sessions());
  webLogin.AddAccount({std::string(marketsim::Shop::kSellerNick), kSellerPassword, false, false, ""});
  webLogin.AddAccount({kCodeUser, kCodeUserPassword, true, false, ""});
  // The check-code picture is served on the plain port too, for settings that name it there.
  marketsim::SecureServer secure(MARKETSIM_TLS_CERT_FILE, MARKETSIM_TLS_KEY_FILE);
  webLogin.ServeCheckCode(secure);
  // The seller's pages: publishing, the shop window and the logistics trace.
  // They act only for a live web session of the log-in host.
  marketsim::SellerPageOptions sellerPages;
  sellerPages.webSessionNick = [&webLogin](std::string_view cookies) {
    return webLogin.WebSessionNick(cookies);
  };
  marketsim::WebPublishHost webPublish(server, gateway.shop(), sellerPages);
  marketsim::WebSellerHost webSeller(server, gateway.shop(), sellerPages);
  // The buyer's pages: search, item pages, buy-now, the cart and its checkout.
  marketsim::WebBuyingHost webBuying(server, gateway.shop(),
                                     {sellerPages.webSessionNick, marketsim::PluginHostUrl("item", port),
                                      marketsim::PluginHostUrl("checkcode", port), marketsim::PluginHostUrl("pay", port)});
  webLogin.PassCheckoutPictures([&webBuying](const auto& req, auto& res) { webBuying.OnCheckCode(req, res); });
  webLogin.AddAccount({"买家小王", kBuyerPassword, false, false, ""});
  marketsim::WebPictureSpaceHost pictureSpace(server, gateway.shop(), webLogin, sellerPages);
  // The pages the program opens in a browser, and the maker's update site.
  marketsim::WebPagesHost webPages(server, gateway.shop());
  marketsim::UpdateSite updateSite(server, versionText);
  std::printf("marketsim listening on %s\n", server.BaseUrl().c_str());
  if (secure.Start(securePort)) {
    std::printf("check-code host on %s (CA file %s)\n", secure.BaseUrl().c_str(),
                MARKETSIM_TLS_CA_FILE);
  } else {
    std::fprintf(stderr, "marketsim: no secure check-code host on 127.0.0.1:%d\n", securePort);
  }
  std::fflush(stdout);

  int signal = 0;
  sigwait(&stopSignals, &signal);
  secure.Stop();
  server.Stop();
  return 0;
}
