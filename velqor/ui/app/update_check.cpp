/*
 * Fetches the version file from the update server and compares its body byte for byte with the
 * build stamp converted to GB936. Every failure maps to kUpdateCheckFailed. CheckNewVersion offers
 * the download only on kUpdateAvailable; otherwise it returns the read result unchanged.
 */
#include "velqor/ui/app/update_check.h"

#include <optional>
#include <string>

#include "platform/codepage.h"
#include "shared/http/http_session.h"
#include "velqor/link/plugin_settings.h"
#include "velqor/ui/shell/command_dispatcher.h"

namespace {

constexpr size_t kVersionLength = 16;
constexpr char16_t kNewVersionQuestion[] = u"有新版本，访问网页下载最新安装包？";
constexpr char kUpdateHostKey[] = "update";

bool IsWebAddress(tstring_view server) {
  // The prefixes are case-sensitive; substr on a shorter view yields that view, so short strings
  // compare false.
  return server.substr(0, 7) == u"http://" || server.substr(0, 8) == u"https://";
}

tstring WithoutTrailingSlashes(tstring server) {
  while (!server.empty() && server.back() == u'/') server.pop_back();
  return server;
}

}  // namespace

tstring UpdateServerAddress(tstring_view setting, tstring_view programFolder) {
  // A non-empty setting wins; otherwise the plug-in key, which gives empty when it is absent.
  if (!setting.empty()) return tstring(setting);
  return PluginSetting(programFolder, kUpdateHostKey).value_or(tstring());
}

int ReadNewestVersion(const UpdateCheck& check, AbortHandle abort) {
  const std::string stamp = platform::Utf16ToGb936(check.buildStamp);
  // An empty stamp fails before any request, so nothing is compared against an empty body.
  if (stamp.empty()) return kUpdateCheckFailed;
  const tstring server = WithoutTrailingSlashes(check.server);
  if (!IsWebAddress(server)) return kUpdateCheckFailed;

  CHttpSession session;
  std::string body;
  const tstring address = server + kVersionFilePath;
  if (session.Get(address.c_str(), nullptr, body, abort, false) != rc::kOk) return kUpdateCheckFailed;
  // The length is checked first, so a 17-byte body, such as the stamp plus a newline, fails
  // instead of counting as newer.
  if (body.size() != kVersionLength) return kUpdateCheckFailed;
  return body == stamp ? kUpdateUpToDate : kUpdateAvailable;
}

int OfferNewVersion(const UpdateCheck& check) {
  if (check.prompt.MessageBox(kNewVersionQuestion, u"", kMbYesNo | kMbIconInformation) != kIdYes)
    return kUpdateDeclined;
  // The download page is built from the same slash-trimmed server; without an accepted callback,
  // acceptance is still reported.
  if (check.accepted) check.accepted(WithoutTrailingSlashes(check.server) + kDownloadPagePath);
  return kUpdateAccepted;
}

int CheckNewVersion(const UpdateCheck& check, AbortHandle abort) {
  const int newest = ReadNewestVersion(check, abort);
  return newest == kUpdateAvailable ? OfferNewVersion(check) : newest;
}
