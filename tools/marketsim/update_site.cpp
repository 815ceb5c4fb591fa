/*
 * Serves a replaceable version text and a fixed download page through two handlers registered at
 * construction. The version handler reads the text under the mutex on every request, so
 * SetVersionText changes what later requests get.
 */
#include "tools/marketsim/update_site.h"

#include "tools/marketsim/server.h"

namespace marketsim {

UpdateSite::UpdateSite(Server& server, std::string versionText) : versionText_(std::move(versionText)) {
  // Patterns escape the dot because routes are matched as regular expressions.
  server.RegisterHandler("GET", "/velqor/new\\.txt", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(VersionText(), "text/plain");
  });
  server.RegisterHandler("GET", "/velqor/download\\.html", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(
        "<html><head><meta charset=\"utf-8\"><title>Velqor 下载</title></head>"
        "<body><h1>Velqor 最新版本</h1><p>请下载最新安装包。</p></body></html>",
        "text/html; charset=utf-8");
  });
}

void UpdateSite::SetVersionText(std::string text) {
  std::lock_guard guard(mutex_);
  versionText_ = std::move(text);
}

std::string UpdateSite::VersionText() const {
  std::lock_guard guard(mutex_);
  return versionText_;
}

}  // namespace marketsim
