#include "velqor/ui/app/update_check.h"

#include <string>

#include "platform/codepage.h"
#include "shared/http/http_session.h"
#include "velqor/ui/shell/command_dispatcher.h"

namespace {

constexpr size_t kVersionLength = 16;
constexpr char16_t kNewVersionQuestion[] = u"有新版本，访问网页下载最新安装包？";

bool IsWebAddress(tstring_view server) {
  return server.substr(0, 7) == u"http://" || server.substr(0, 8) == u"https://";
}

}  // namespace

int CheckNewVersion(const UpdateCheck& check, AbortHandle abort) {
  const std::string stamp = platform::Utf16ToGb936(check.buildStamp);
  if (stamp.empty()) return kUpdateCheckFailed;
  tstring server = check.server;
  while (!server.empty() && server.back() == u'/') server.pop_back();
  if (!IsWebAddress(server)) return kUpdateCheckFailed;

  CHttpSession session;
  std::string body;
  const tstring address = server + kVersionFilePath;
  if (session.Get(address.c_str(), nullptr, body, abort, false) != rc::kOk) return kUpdateCheckFailed;
  if (body.size() != kVersionLength) return kUpdateCheckFailed;
  if (body == stamp) return kUpdateUpToDate;

  if (check.prompt.MessageBox(kNewVersionQuestion, u"", kMbYesNo | kMbIconInformation) != kIdYes)
    return kUpdateDeclined;
  if (check.accepted) check.accepted(server + kDownloadPagePath);
  return kUpdateAccepted;
}
