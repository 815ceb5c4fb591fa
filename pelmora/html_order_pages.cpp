// The buy-now order page (order form and check-code picture), the page that follows a placed
// order (the pay address in its script) and the pay address itself.
#include "pelmora/html_parse.h"
#include "pelmora/text_util.h"

namespace pelmora {
namespace {

using Parse = CTaobaoHtmlParse;

// What the page after a placed order says while the marketplace prepares the payment.
constexpr tstring_view kOrderProcessing = u"正在处理中，请稍候...";

// A script's code: its text as the page has it, blanks kept.
std::string ScriptCode(HtmlNode script) {
  std::string code;
  if (!script) return code;
  for (HtmlNode part = script->first_child; part; part = part->next_sibling) {
    if (!part->data.isTag() && !part->data.isComment()) code += part->data.text();
  }
  return code;
}

// The address the script sends the browser to: from the first "http://" after "window.location"
// up to the next double quote (or the end). Empty when either mark is missing.
std::string RedirectAddress(const std::string& code) {
  constexpr std::string_view kLocation = "window.location";
  const size_t location = code.find(kLocation);
  if (location == std::string::npos) return {};
  const size_t start = code.find("http://", location + kLocation.size());
  if (start == std::string::npos) return {};
  const size_t end = code.find('"', start);
  return code.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

ResultCode CTaobaoHtmlParse::ParseOrderForm(const std::string& page, CParamMap& fields) {
  const HtmlNode root = ParsePage(page);
  if (!root) return rc::kBadAnswer;
  const HtmlNode form = FindTagByAttr(root, "", "id", "J_OrderForm", kHtmlSearchDepth);
  if (!form) {
    TakePageError(root);
    return rc::kFail;
  }
  CollectInputsW(form, fields);
  return rc::kOk;
}

tstring CTaobaoHtmlParse::ParseCheckCodeImage(const std::string& page) {
  const HtmlNode root = ParsePage(page);
  if (!root) return {};
  return GetAttributeW(FindTagByAttr(root, "", "id", "checkCodeImg", kHtmlSearchDepth), "src");
}

ResultCode CTaobaoHtmlParse::ParseOrderResult(const std::string& page, tstring& payUrl) {
  const HtmlNode root = ParsePage(page);
  if (!root) return rc::kBadAnswer;
  const HtmlNode content = FindTagByAttr(root, "", "id", "Content", kHtmlSearchDepth);
  if (!content) {
    TakePageError(root);
    return rc::kFail;
  }
  const HtmlNode notice = FindTag(content, "center", kHtmlSearchDepth);
  if (!notice || GetInnerTextW(notice, kHtmlSearchDepth) != kOrderProcessing) return rc::kFail;
  // The order went through even when the script names no address; the caller then has none.
  const std::string address = RedirectAddress(ScriptCode(FindTag(content, "script", kHtmlSearchDepth)));
  if (!address.empty()) payUrl = AnsiToWString(address);
  return rc::kOk;
}

ResultCode ParsePayUrl(tstring_view payUrl, TaobaoWebBuyResult& result) {
  constexpr tstring_view kTrades = u"tradeList=";
  constexpr tstring_view kAccount = u"sign_account_no=";
  const size_t trades = payUrl.find(kTrades);
  const size_t account = payUrl.find(kAccount);
  if (trades == tstring_view::npos || account == tstring_view::npos || trades > account) return rc::kFail;

  // The ids run up to the "&" that joins the two parameters; it is not part of the last id.
  const size_t idsStart = trades + kTrades.size();
  tstring_view ids = payUrl.substr(idsStart, account > idsStart ? account - idsStart : 0);
  if (!ids.empty()) ids.remove_suffix(1);

  constexpr tstring_view kSeparator = u"%3B";
  size_t pieceStart = 0;
  for (size_t separator = ids.find(kSeparator); separator != tstring_view::npos;
       separator = ids.find(kSeparator, pieceStart)) {
    result.trade_ids.emplace_back(ids.substr(pieceStart, separator - pieceStart));
    pieceStart = separator + kSeparator.size();
  }
  // A trailing separator leaves no empty id behind it.
  if (pieceStart < ids.size()) result.trade_ids.emplace_back(ids.substr(pieceStart));
  result.pay_account_no.assign(payUrl.substr(account + kAccount.size()));
  return rc::kOk;
}

}  // namespace pelmora
