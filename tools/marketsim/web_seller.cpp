/*
 * Serves the seller's shop-window posts and the logistics trace query, each first finding the
 * request's nick through RequestNick. A shop-window post collects the listed ids from the form
 * pairs, changes the items inside one shop_.With call and answers a GBK page with the counts. The
 * trace query looks up the trade and its shipping inside another With call and builds its JSON by
 * hand with Json. The whole JSON text is converted to GBK at the end.
 */
#include "tools/marketsim/web_seller.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/marketsim/gateway_request.h"
#include "tools/marketsim/server.h"
#include "tools/marketsim/shop.h"

namespace marketsim {
namespace {

constexpr char kRecommendPath[] = "/auction/goods/goods_excellent_item\\.jhtml";
constexpr char kUnrecommendPath[] = "/auction/goods/goods_recommend_item\\.jhtml";
constexpr char kTracePath[] = "/user/json_trace_query\\.do";

std::string Json(std::string_view utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof(escaped), "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out.push_back(c);
    }
  }
  return out + "\"";
}

std::string TraceRefusal(std::string_view message) {
  return "{\"isSuccess\":false,\"errorMessage\":" + Json(message) + "}";
}

// The trace of a shipped trade: who carries it under which number, and what happened when.
std::string TraceOf(const TextFields& shipping) {
  // The pickup step is always written, even when delivery_start is empty. The signed-for step is
  // added only when delivery_end is non-empty.
  std::string steps = "{\"time\":" + Json(shipping.Get("delivery_start")) + ",\"desc\":" +
                      Json("卖家已发货，" + shipping.Get("company_name") + "已揽收") + "}";
  if (!shipping.Get("delivery_end").empty()) {
    steps += ",{\"time\":" + Json(shipping.Get("delivery_end")) + ",\"desc\":" +
             Json("已签收，签收人：" + shipping.Get("receiver_name")) + "}";
  }
  return "{\"isSuccess\":true,\"tradeId\":" + Json(shipping.Get("tid")) +
         ",\"companyName\":" + Json(shipping.Get("company_name")) +
         ",\"mailNo\":" + Json(shipping.Get("out_sid")) + ",\"status\":" +
         Json(shipping.Get("status")) + ",\"traces\":[" + steps + "]}";
}

}  // namespace

// The lambdas capture this, which is why the host has to outlive the server's serving.
WebSellerHost::WebSellerHost(Server& server, Shop& shop, SellerPageOptions options)
    : shop_(shop), options_(std::move(options)) {
  server.RegisterHandler("POST", kRecommendPath, [this](const httplib::Request& req, httplib::Response& res) {
    OnShopWindow(req, true, res);
  });
  server.RegisterHandler("POST", kUnrecommendPath, [this](const httplib::Request& req, httplib::Response& res) {
    OnShopWindow(req, false, res);
  });
  server.RegisterHandler("POST", kTracePath, [this](const httplib::Request& req, httplib::Response& res) {
    OnTrace(req, res);
  });
}

// One handler serves both paths: into picks which event field must be present and whether items go
// into the window or come out of it.
void WebSellerHost::OnShopWindow(const httplib::Request& req, bool into, httplib::Response& res) {
  const std::string nick = RequestNick(options_, req);
  if (nick.empty()) {
    AnswerLoginPage(res);
    return;
  }
  std::vector<std::string> ids;
  bool asked = false;
  // Every productID pair is kept, duplicates included, so a repeated id is handled and counted
  // twice.
  for (const auto& [name, value] : ParseFormPairs(req.body)) {
    if (name == "productID") ids.push_back(value);
    if (name == (into ? "event_submit_do_recommend" : "event_submit_do_unrecommend")) {
      // If the event field appears more than once, its last value decides.
      asked = !value.empty();
    }
  }
  // Without a non-empty event field nothing changes, even when ids were sent.
  if (!asked) {
    AnswerGbkPage(res, "<html><body><div class=\"error\">操作失败：未指定操作</div></body></html>");
    return;
  }
  const std::string now = NowText(options_);
  int changed = 0;
  int refused = 0;
  shop_.With([&](ShopData& data) {
    for (const std::string& id : ids) {
      Item* item = nullptr;
      char* end = nullptr;
      // Only an id that is entirely a decimal number is looked up. "12a" or an empty id leaves
      // item null and counts as refused.
      const unsigned long long numIid = std::strtoull(id.c_str(), &end, 10);
      if (!id.empty() && *end == '\0') item = data.FindItem(numIid);
      // Ids that are unknown or belong to another nick are counted as refused and left untouched.
      if (item == nullptr || item->nick != nick) {
        ++refused;
      } else if (!into) {
        // Only items that were in the window count, but every item of this seller gets its flag
        // cleared and its modified time stamped.
        if (item->hasShowcase) ++changed;
        item->hasShowcase = false;
        item->modified = now;
      } else if (item->hasShowcase) {
        ++changed;
      } else if (item->approveStatus == "onsale" && data.RemainShowcase() > 0) {
        item->hasShowcase = true;
        item->modified = now;
        ++changed;
      } else {
        ++refused;
      }
    }
  });
  // For example, putting in three ids where one is foreign and two are already in the window
  // answers "推荐成功 2 件，未能处理 1 件".
  AnswerGbkPage(res, "<html><body><div class=\"result\">" +
                         std::string(into ? "推荐" : "取消推荐") + "成功 " +
                         std::to_string(changed) + " 件，未能处理 " + std::to_string(refused) +
                         " 件</div></body></html>");
}

// Unlike the shop-window pages, a request without a session gets a JSON refusal here, not the
// login page.
void WebSellerHost::OnTrace(const httplib::Request& req, httplib::Response& res) {
  const std::string nick = RequestNick(options_, req);
  std::string answer;
  if (nick.empty()) {
    answer = TraceRefusal("请先登录");
  } else {
    const std::string tid = req.get_param_value("taobaoTradeId");
    answer = shop_.With([&](const ShopData& data) {
      for (const Trade& trade : data.trades) {
        if (trade.fields.Get("tid") != tid) continue;
        // Only the first trade with that tid is checked. For a nick that is neither its seller nor
        // its buyer, the break leads to the same answer as a tid with no trade.
        if (trade.fields.Get("seller_nick") != nick && trade.fields.Get("buyer_nick") != nick) break;
        for (const TextFields& shipping : data.shippings) {
          // The first shipping record with the tid answers; the trade's own status is not
          // consulted.
          if (shipping.Get("tid") == tid) return TraceOf(shipping);
        }
        return TraceRefusal("该交易还没有物流信息");
      }
      return TraceRefusal("没有找到该交易");
    });
  }
  // The answer is built in UTF-8 and converted as a whole, matching the charset in the content
  // type.
  res.set_content(ToGbk(answer), "application/json; charset=GBK");
}

}  // namespace marketsim
