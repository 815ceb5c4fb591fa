#include "pelmora/top_post.h"

#include <cstdint>
#include <string>

#include "pelmora/last_error.h"
#include "pelmora/text_util.h"
#include "pelmora/top_check.h"
#include "pelmora/top_host.h"
#include "shared/http/http_session.h"

namespace pelmora {
namespace {

constexpr char16_t kGatewayPath[] = u"/router/rest?";

// Sends the body to the gateway and checks the answer. Without an HTTP session nothing can be
// connected; a body whose length the request cannot carry is not sent at all.
ResultCode Exchange(const CTOPService& service, const tstring& headers, const std::string& body,
                    AbortHandle abort, CXmlNodeRef& tree) {
  CHttpSession* session = service.TopHttpSession();
  if (session == nullptr) return rc::kConnectFailed;
  if (body.size() > UINT32_MAX) return rc::kFail;
  const HostSetting gateway = ParseHostSetting(service.Settings().gateway);
  std::string answer;
  const ResultCode sent = session->Request(
      nullptr, headers.c_str(), gateway.host.c_str(), u"POST", kGatewayPath, nullptr, body.data(),
      static_cast<uint32_t>(body.size()), answer, abort, gateway.secure, false, false);
  if (sent != rc::kOk) return sent;
  if (answer.empty()) return rc::kEmptyAnswer;
  return CheckTopAnswer(answer.data(), answer.size(), tree);
}

}  // namespace

ResultCode PostTopForm(const CTOPService& service, tstring_view query, AbortHandle abort,
                       CXmlNodeRef& tree, LastCodeRule rule) {
  tree = CXmlNodeRef();
  ResultCode result = rc::kNoRequestText;
  if (!query.empty()) {
    // The query is pure ASCII (every other byte is percent-encoded), the same in any code page.
    const std::string body = WideToUtf8(query);
    result = Exchange(service, CHttpSession::kFormHeaders, body, abort, tree);
  }
  if (rule == LastCodeRule::kRecord) SetThreadLastCode(result);
  return result;
}

ResultCode SendTopQuery(const CTOPService& service, tstring_view query, AbortHandle abort,
                        CXmlNodeRef& tree, LastCodeRule rule) {
  if (query.empty()) {
    tree = CXmlNodeRef();
    return rc::kFail;
  }
  return PostTopForm(service, query, abort, tree, rule);
}

ResultCode PostTopMultipart(const CTOPService& service, const MultipartForm& form,
                            AbortHandle abort, CXmlNodeRef& tree) {
  tree = CXmlNodeRef();
  const MultipartBody body = EncodeMultipartSafely(form);
  if (body.boundary.empty()) return rc::kFail;
  const ResultCode result =
      Exchange(service, MultipartHeaders(body.boundary), body.bytes, abort, tree);
  SetThreadLastCode(result);
  return result;
}

}  // namespace pelmora
