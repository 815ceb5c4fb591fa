#include "pelmora/buy_context.h"

#include "pelmora/html_parse.h"
#include "pelmora/last_error.h"
#include "pelmora/text_util.h"
#include "pelmora/top_host.h"
#include "pelmora/web_service.h"
#include "platform/ini_file.h"
#include "shared/http/http_session.h"

namespace {

// The order pages of the buy host live below this folder; a relative picture address on one of
// them is read from there.
constexpr char16_t kOrderPageFolder[] = u"/auction/";

// Whether a failed request may have reached the marketplace: every transport failure after the
// connection stood and the request's header texts were accepted.
bool PostMayHaveArrived(ResultCode code) {
  return rc::IsNetworkCode(code) && code != rc::kConnectFailed && code != rc::kOpenRequestFailed;
}

// Whether the address begins with a scheme ("letters:" before any "/", "?" or "#").
bool HasScheme(tstring_view address) {
  const size_t colon = address.find(u':');
  if (colon == tstring_view::npos || colon == 0) return false;
  return address.substr(0, colon).find_first_of(u"/?#") == tstring_view::npos;
}

}  // namespace

namespace pelmora {

tstring ResolveCheckCodeAddress(tstring_view address, tstring_view buyHostSetting) {
  if (address.empty()) return {};
  if (HasScheme(address)) {
    // Only a web address is fetched: any other scheme could make the request read a local file
    // or reach a service that is not the marketplace's.
    if (platform::StartsWithNoCaseAscii(address, u"http://") ||
        platform::StartsWithNoCaseAscii(address, u"https://")) {
      return tstring(address);
    }
    return {};
  }
  const HostSetting buy = ParseHostSetting(buyHostSetting);
  if (buy.host.empty()) return {};
  if (address.starts_with(u"//")) return (buy.secure ? u"https:" : u"http:") + tstring(address);
  const tstring origin = buy.Origin();
  if (address.front() == u'/') return origin + tstring(address);
  return origin + kOrderPageFolder + tstring(address);
}

}  // namespace pelmora

ResultCode CBuyContext::FetchCheckCodePicture(std::string& bytes, AbortHandle abort) {
  bytes.clear();
  CHttpSession* session = client_->webSession();
  if (pictureUrl_.empty() || session == nullptr) return rc::kFail;
  return session->Get(pictureUrl_.c_str(), nullptr, bytes, abort, false);
}

ResultCode CBuyContext::BuyHostRequest(const char16_t* verb, tstring_view path,
                                       const char16_t* headers, tstring_view body,
                                       std::string& answer, AbortHandle abort,
                                       tstring_view refererPath) {
  const tstring pathText(path);
  return client_->WebRequest(client_->Settings().buy, verb, pathText.c_str(), headers, nullptr,
                             pelmora::WideToCodePage(body, platform::kSystemCodePage), false,
                             answer, abort, refererPath);
}

ResultCode CBuyContext::PlaceOrder(const char16_t* path, const pelmora::CParamMap& fields,
                                   std::unique_ptr<TaobaoWebBuyResult>& result, AbortHandle abort) {
  if (orderState_ == OrderState::kOutcomeUnknown) {
    SetThreadLastErrorText(kOrderOutcomeUnknown);
    return lostAnswer_;
  }
  if (orderState_ == OrderState::kOpen) {
    std::string page;
    const ResultCode sent =
        BuyHostRequest(u"POST", path, CHttpSession::kFormHeaders, fields.BuildQuery(), page, abort);
    if (sent != rc::kOk) {
      if (PostMayHaveArrived(sent)) {
        orderState_ = OrderState::kOutcomeUnknown;
        lostAnswer_ = sent;
        SetThreadLastErrorText(kOrderOutcomeUnknown);
      }
      return sent;
    }
    pelmora::CTaobaoHtmlParse parser;
    const ResultCode read = parser.ParseOrderResult(page, payUrl_);
    if (read != rc::kOk) return read;
    orderState_ = OrderState::kPlaced;
  }
  result = std::make_unique<TaobaoWebBuyResult>();
  return pelmora::ParsePayUrl(payUrl_, *result);
}

void* CBuyContexts::Keep(std::unique_ptr<CBuyContext> context) {
  void* handle = context->Handle();
  std::lock_guard<std::mutex> guard(lock_);
  live_[handle] = std::move(context);
  return handle;
}

CBuyContext* CBuyContexts::Find(void* handle, BuyContextKind kind) const {
  std::lock_guard<std::mutex> guard(lock_);
  const auto found = live_.find(handle);
  if (found == live_.end() || found->second->Kind() != kind) return nullptr;
  return found->second.get();
}

bool CBuyContexts::Release(void* handle, BuyContextKind kind) {
  std::unique_ptr<CBuyContext> released;
  {
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = live_.find(handle);
    if (found == live_.end() || found->second->Kind() != kind) return false;
    released = std::move(found->second);
    live_.erase(found);
  }
  return true;  // freed here, outside the lock
}
