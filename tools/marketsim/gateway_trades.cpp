// Trades with their orders, logistics orders, and postage templates.
#include "tools/marketsim/gateway_error.h"
#include "tools/marketsim/gateway_methods.h"

namespace marketsim {

namespace {

// The default and largest page size passed to call.Page for trade and logistics listings.
constexpr int64_t kDefaultTradePageSize = 40;
constexpr int64_t kMaxTradePageSize = 100;

// Writes each field as a text element named after it, in the order fields.All() gives.
void WriteFields(XmlWriter& xml, const TextFields& fields) {
  for (const auto& [name, value] : fields.All()) xml.Text(name, value);
}

// A trade holds its own fields, then an orders element, which is written even when the trade has
// no orders.
void WriteTrade(XmlWriter& xml, const Trade& trade) {
  xml.Open("trade");
  WriteFields(xml, trade.fields);
  xml.Open("orders");
  for (const TextFields& order : trade.orders) {
    xml.Open("order");
    WriteFields(xml, order);
    xml.Close();
  }
  xml.Close();
  xml.Close();
}

// Texts that must equal the request's parameter of the same name when it is sent.
bool MatchesSent(Call& call, const TextFields& fields, std::initializer_list<std::string_view> names) {
  for (const std::string_view name : names) {
    const std::string wanted = call.Text(name);
    // A parameter that is not sent puts no condition on its field; each one that is sent must
    // match exactly.
    if (!wanted.empty() && fields.Get(name) != wanted) return false;
  }
  return true;
}

// The member's trades on the given side ("seller_nick" or "buyer_nick"), filtered by the texts
// sent and the creation time.
void TradeList(Call& call, XmlWriter& xml, std::string_view side, std::initializer_list<std::string_view> filters) {
  // start_created and end_created bound the trade's created field through InTimeRange. Paging is
  // applied only after every match has been gathered.
  const std::string start = call.Text("start_created");
  const std::string end = call.Text("end_created");
  const Paging paging = call.Page(kDefaultTradePageSize, kMaxTradePageSize);
  std::vector<const Trade*> found;
  for (const Trade& trade : call.shop.trades) {
    // The side field must equal the caller's nick, so a seller sees only sold trades and a buyer
    // only bought ones.
    if (trade.fields.Get(side) == call.nick() && MatchesSent(call, trade.fields, filters) &&
        InTimeRange(trade.fields.Get("created"), start, end)) {
      found.push_back(&trade);
    }
  }
  const std::vector<const Trade*> page = PageOf(found, paging);
  if (!page.empty()) {
    xml.Open("trades");
    for (const Trade* trade : page) WriteTrade(xml, *trade);
    xml.Close();
  }
  // Counts every match, not just the page; the trades element is left out when the page is empty.
  xml.Unsigned("total_results", found.size());
}

// For sold trades the buyer's nick is one of the filters; TradesBoughtGet filters on the seller's
// nick in the same place.
void TradesSoldGet(Call& call, XmlWriter& xml) {
  TradeList(call, xml, "seller_nick", {"status", "buyer_nick", "type"});
}

void TradesBoughtGet(Call& call, XmlWriter& xml) {
  TradeList(call, xml, "buyer_nick", {"status", "seller_nick", "type"});
}

// A trade that the member sold or bought.
void TradeFullinfoGet(Call& call, XmlWriter& xml) {
  // The tid is compared as text, so the number is turned back into its decimal string. A trade the
  // caller neither sold nor bought is refused just like a missing one.
  const std::string tid = std::to_string(call.RequiredId("tid"));
  for (const Trade& trade : call.shop.trades) {
    if (trade.fields.Get("tid") == tid &&
        (trade.fields.Get("seller_nick") == call.nick() || trade.fields.Get("buyer_nick") == call.nick())) {
      WriteTrade(xml, trade);
      return;
    }
  }
  throw ServiceRefusal("trade-not-exist", "交易不存在");
}

// The seller's logistics orders: the one of "tid", or those that match the other filters.
void LogisticsOrdersGet(Call& call, XmlWriter& xml) {
  const std::string tid = call.Text("tid");
  const std::string start = call.Text("start_created");
  const std::string end = call.Text("end_created");
  const Paging paging = call.Page(kDefaultTradePageSize, kMaxTradePageSize);
  std::vector<const TextFields*> found;
  for (const TextFields& shipping : call.shop.shippings) {
    // Only logistics orders whose seller is the caller are looked at.
    if (shipping.Get("seller_nick") != call.nick()) continue;
    // When tid is sent, only that trade's shipping matches and every other filter and the time
    // range are ignored. Without tid, all six text filters and the creation range apply.
    const bool matches =
        !tid.empty()
            ? shipping.Get("tid") == tid
            : MatchesSent(call, shipping,
                          {"buyer_nick", "status", "seller_confirm", "receiver_name", "freight_payer", "type"}) &&
                  InTimeRange(shipping.Get("created"), start, end);
    if (matches) found.push_back(&shipping);
  }
  const std::vector<const TextFields*> page = PageOf(found, paging);
  if (!page.empty()) {
    xml.Open("shippings");
    for (const TextFields* shipping : page) {
      xml.Open("shipping");
      WriteFields(xml, *shipping);
      xml.Close();
    }
    xml.Close();
  }
  // As in TradeList, total_results counts every match and the shippings element is left out when
  // the page is empty.
  xml.Unsigned("total_results", found.size());
}

// The postage_modes element is written only when the template has at least one mode.
void WritePostage(XmlWriter& xml, const Postage& postage) {
  xml.Open("postage");
  xml.Unsigned("postage_id", postage.postageId);
  xml.Text("name", postage.name);
  xml.Text("memo", postage.memo);
  xml.Text("post_price", postage.postPrice);
  xml.Text("post_increase", postage.postIncrease);
  xml.Text("express_price", postage.expressPrice);
  xml.Text("express_increase", postage.expressIncrease);
  xml.Text("ems_price", postage.emsPrice);
  xml.Text("ems_increase", postage.emsIncrease);
  xml.Text("created", postage.created);
  xml.Text("modified", postage.modified);
  if (!postage.modes.empty()) {
    xml.Open("postage_modes");
    for (const PostageMode& mode : postage.modes) {
      xml.Open("postage_mode");
      xml.Unsigned("id", mode.id);
      xml.Text("type", mode.type);
      xml.Text("dests", mode.dests);
      xml.Text("price", mode.price);
      xml.Text("increase", mode.increase);
      xml.Close();
    }
    xml.Close();
  }
  xml.Close();
}

// This method is registered with kNone, so the owner is named by the required nick parameter
// rather than by the session. A template must match both id and nick.
void PostageGet(Call& call, XmlWriter& xml) {
  const uint64_t id = call.RequiredId("postage_id");
  const std::string& nick = call.Required("nick");
  for (const Postage& postage : call.shop.postages) {
    if (postage.postageId == id && postage.nick == nick) {
      WritePostage(xml, postage);
      return;
    }
  }
  throw ServiceRefusal("postage-not-exist", "运费模板不存在");
}

// The postages element is opened at the first match and closed only if it was opened, so a member
// with no templates gets just total_results 0.
void PostagesGet(Call& call, XmlWriter& xml) {
  int64_t count = 0;
  for (const Postage& postage : call.shop.postages) {
    if (postage.nick != call.nick()) continue;
    if (count++ == 0) xml.Open("postages");
    WritePostage(xml, postage);
  }
  if (count > 0) xml.Close();
  xml.Number("total_results", count);
}

}  // namespace

// Every trade method except taobao.postage.get needs a session.
std::vector<MethodEntry> TradeMethods() {
  return {
      {"taobao.trades.sold.get", SessionRule::kRequired, TradesSoldGet},
      {"taobao.trades.bought.get", SessionRule::kRequired, TradesBoughtGet},
      {"taobao.trade.fullinfo.get", SessionRule::kRequired, TradeFullinfoGet},
      {"taobao.logistics.orders.get", SessionRule::kRequired, LogisticsOrdersGet},
      {"taobao.postage.get", SessionRule::kNone, PostageGet},
      {"taobao.postages.get", SessionRule::kRequired, PostagesGet},
  };
}

}  // namespace marketsim
