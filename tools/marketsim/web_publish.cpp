/*
 * Plays the two-step web publishing of an item, and each step needs a live web session or the
 * log-in page is answered. The category page's one-time token is kept in steps_ with its auction
 * type, and the category POST uses up that token and answers the publish form. That form's id and
 * token are kept in forms_ with the nick. The multipart POST uses up the form, builds the item
 * from its parts inside shop_.With and redirects to the item page. mutex_ guards steps_, forms_
 * and the random engine.
 */
#include "tools/marketsim/web_publish.h"

#include <string_view>
#include <utility>
#include <vector>

#include "tools/marketsim/gateway_item_access.h"
#include "tools/marketsim/gateway_request.h"
#include "tools/marketsim/server.h"
#include "tools/marketsim/shop.h"
#include "tools/marketsim/web_publish_item.h"

namespace marketsim {
namespace {

constexpr char kPublishPath[] = "/auction/publish/publish\\.htm";
// A hidden field of the category step whose value the page writes with an entity: the step is
// passed only when it comes back decoded.
constexpr char kStepTitle[] = "选择类目 & 发布";
constexpr char kCategoryName[] = "女装/女士精品";

// A missing part gives an empty string; a part that is present is decoded from the system code
// page.
std::string PartText(const httplib::MultipartFormDataMap& parts, const std::string& name) {
  const auto found = parts.find(name);
  return found == parts.end() ? std::string() : FromGbk(found->second.content);
}

}  // namespace

WebPublishHost::WebPublishHost(Server& server, Shop& shop, SellerPageOptions options)
    : shop_(shop), options_(std::move(options)) {
  server.RegisterHandler("GET", kPublishPath, [this](const httplib::Request& req, httplib::Response& res) {
    OnCategoryPage(req, res);
  });
  server.RegisterHandler("POST", kPublishPath, [this](const httplib::Request& req, httplib::Response& res) {
    OnPost(req, res);
  });
}

size_t WebPublishHost::OpenForms() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return forms_.size();
}

void WebPublishHost::OnCategoryPage(const httplib::Request& req, httplib::Response& res) {
  if (RequestNick(options_, req).empty()) {
    AnswerLoginPage(res);
    return;
  }
  AnswerCategoryPage(req.get_param_value("auction_type") == "a" ? "a" : "b", "", res);
}

void WebPublishHost::OnPost(const httplib::Request& req, httplib::Response& res) {
  const std::string nick = RequestNick(options_, req);
  if (nick.empty()) {
    AnswerLoginPage(res);
  } else if (req.is_multipart_form_data()) {
    OnPublish(req, nick, res);
  } else {
    OnCategoryStep(req, nick, res);
  }
}

void WebPublishHost::OnCategoryStep(const httplib::Request& req, const std::string& nick,
                                    httplib::Response& res) {
  const auto pairs = ParseFormPairs(req.body);
  std::string auctionType;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // The token is erased as soon as it is found, so each category page can be submitted once; an
    // unknown or replayed token leaves auctionType empty and the step fails.
    const auto step = steps_.find(FormValue(pairs, "_tb_token_"));
    if (step != steps_.end()) {
      auctionType = step->second;
      steps_.erase(step);
    }
  }
  // Besides the token, the fixed hidden fields must come back unchanged, with stepTitle decoded to
  // its literal text, and auction_type must match the type stored with the token.
  const bool passed = !auctionType.empty() &&
                      FormValue(pairs, "event_submit_do_choose_category") == "anything" &&
                      FromGbk(FormValue(pairs, "stepTitle")) == kStepTitle &&
                      FormValue(pairs, "remember") == "true" &&
                      FormValue(pairs, "auction_type") == auctionType;
  if (!passed) {
    // A failed step starts over with a fresh token and type "b".
    AnswerCategoryPage("b", "页面已过期，请重新选择类目", res);
    return;
  }
  AnswerPublishForm(nick, auctionType, "", res);
}

void WebPublishHost::OnPublish(const httplib::Request& req, const std::string& nick,
                               httplib::Response& res) {
  const httplib::MultipartFormDataMap& parts = req.files;
  const std::string auctionType = PartText(parts, "_fma.pu._0.a") == "a" ? "a" : "b";
  bool known = false;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // The form is erased even when the token or nick doesn't match, so a form id is spent by its
    // first submission.
    const auto form = forms_.find(PartText(parts, "_fma.pu._0.i"));
    if (form != forms_.end()) {
      known = form->second.token == PartText(parts, "_tb_token_") && form->second.nick == nick;
      forms_.erase(form);
    }
  }
  // The submit button's value is compared after decoding from the code page.
  if (!known || PartText(parts, "event_submit_do_publish") != "发布") {
    AnswerPublishForm(nick, auctionType, "页面已过期，请重新发布宝贝", res);
    return;
  }

  const std::string now = NowText(options_);
  std::string refusal;
  std::string location;
  shop_.With([&](ShopData& data) {
    Item item;
    // A refusal leaves before NextId is called and before anything is pushed to items.
    refusal = ItemFromPublishForm(parts, data, item);
    if (!refusal.empty()) return;
    item.numIid = data.NextId();
    item.nick = nick;
    // The detail address uses "id" while the redirect below uses "item_num_id"; the item page
    // answers both.
    item.detailUrl = data.itemBaseUrl + "/item.htm?id=" + std::to_string(item.numIid);
    item.created = item.modified = now;
    const std::string when = PartText(parts, "_now");
    // A "_now" of "0" lists the item at once and delists it validThru days later; any other value
    // stores it in stock, and "1" records the requested start time as given.
    if (when == "0") {
      item.approveStatus = "onsale";
      item.listTime = now;
      item.delistTime = MarketTimeAfterDays(now, item.validThru);
    } else {
      // Into the warehouse, or on sale at the time given (the simulator runs no schedule).
      item.approveStatus = "instock";
      if (when == "1") item.listTime = PartText(parts, "_fma.pu._0.sta");
    }
    const bool wantsShowcase = PartText(parts, "_fma.pu._0.prom") == "1";
    // A showcase is granted only to an item going on sale while one remains free; otherwise the
    // wish is dropped without a refusal.
    item.hasShowcase = wantsShowcase && item.approveStatus == "onsale" && data.RemainShowcase() > 0;
    const auto picture = parts.find("_fma.pu._0.ima");
    // An empty file field means no picture was chosen, and the item keeps none.
    if (picture != parts.end() && !picture->second.content.empty()) {
      const std::string key = data.StorePicture(data.PictureFolderOf(nick), picture->second.content);
      SetMainPicture(item, data.ItemPictureUrl(key), now);
    }
    location = data.itemBaseUrl + "/item.htm?item_num_id=" + std::to_string(item.numIid);
    // Pushed last because the item is moved; the redirect address was taken first.
    data.items.push_back(std::move(item));
  });
  if (!refusal.empty()) {
    AnswerPublishForm(nick, auctionType, refusal, res);
    return;
  }
  res.set_redirect(location, 302);
}

void WebPublishHost::AnswerCategoryPage(const std::string& auctionType, const std::string& notice,
                                        httplib::Response& res) {
  // NewToken takes mutex_ itself, so the token is made before the guard below; std::mutex is not
  // recursive.
  const std::string token = NewToken(12);
  {
    std::lock_guard<std::mutex> guard(mutex_);
    steps_[token] = auctionType;
  }
  std::string page =
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">"
      "<title>发布宝贝 - 选择类目</title></head><body>\n";
  if (!notice.empty()) page += "<div class=\"notice\">" + HtmlEscape(notice) + "</div>\n";
  page +=
      "<div class=\"category-filter\">\n"
      "<form method=\"post\" action=\"/auction/publish/publish.htm\">\n" +
      HiddenInput("_tb_token_", token) + HiddenInput("auction_type", auctionType) +
      HiddenInput("event_submit_do_choose_category", "anything") + HiddenInput("stepTitle", kStepTitle) +
      "<label><input type=\"radio\" name=\"catType\" value=\"1\" checked>一口价</label>\n"
      "<label><input type=\"radio\" name=\"catType\" value=\"2\">拍卖</label>\n"
      "<label><input type=\"checkbox\" name=\"agreement\" value=\"on\">我已阅读发布规则</label>\n"
      "<label><input type=\"checkbox\" name=\"remember\" value=\"true\" checked>记住选择</label>\n"
      "<input type=\"submit\" value=\"好了，去发布宝贝\">\n"
      "</form>\n</div>\n</body></html>";
  AnswerGbkPage(res, page);
}

void WebPublishHost::AnswerPublishForm(const std::string& nick, const std::string& auctionType,
                                       const std::string& refusal, httplib::Response& res) {
  // Sixteen hex digits for the form id and twelve for its token, both made before the lock for the
  // same reason.
  const std::string formId = NewToken(16);
  const std::string token = NewToken(12);
  {
    std::lock_guard<std::mutex> guard(mutex_);
    forms_[formId] = Form{token, nick};
  }
  std::string page =
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">"
      "<title>发布宝贝</title></head><body>\n";
  if (!refusal.empty()) page += "<div class=\"error\">" + HtmlEscape(refusal) + "</div>\n";
  page +=
      "<form id=\"J_MainForm\" name=\"J_MainForm\" method=\"post\" "
      "action=\"/auction/publish/publish.htm\" enctype=\"multipart/form-data\">\n" +
      HiddenInput("_tb_token_", token) + HiddenInput("_fma.pu._0.i", formId) +
      HiddenInput("_fma.pu._0.au", auctionType) + HiddenInput("catName", kCategoryName) +
      "<label>宝贝标题<input type=\"text\" name=\"_fma.pu._0.ti\" value=\"\"></label>\n"
      "<label>一口价<input type=\"text\" name=\"_fma.pu._0.b\" value=\"\"></label>\n"
      "<label><input type=\"radio\" name=\"_fma.pu._0.stu\" value=\"5\" checked>全新</label>\n"
      "<input type=\"file\" name=\"_fma.pu._0.ima\">\n"
      "<input type=\"submit\" name=\"event_submit_do_publish\" value=\"发布\">\n"
      "</form>\n</body></html>";
  AnswerGbkPage(res, page);
}

std::string WebPublishHost::NewToken(size_t hexDigits) {
  static constexpr char kHex[] = "0123456789abcdef";
  // random_ is shared by the request threads, so drawing from it needs the lock.
  std::lock_guard<std::mutex> guard(mutex_);
  std::string token;
  // Each digit is random_() % 16, so twelve digits give 48 random bits.
  for (size_t i = 0; i < hexDigits; ++i) token.push_back(kHex[random_() % 16]);
  return token;
}

}  // namespace marketsim
