// The buyer's read-only pages: the search of items on a time-limited promotion, the promotion
// text, the item page with its buy form, and the log-in indicator.
#include <algorithm>

#include "tools/marketsim/web_buying.h"
#include "tools/marketsim/web_buying_support.h"

namespace marketsim {

namespace {

// Used when n is missing or 0; any n above kLargestPageSize is cut down to 100.
constexpr int64_t kDefaultSearchPageSize = 40;
constexpr int64_t kLargestPageSize = 100;
constexpr char kScriptType[] = "text/javascript; charset=GBK";

// The words of a search text, split at blanks.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// Byte-wise, case-sensitive substring tests: the title must contain every wanted word and none of
// the excluded ones. Two empty lists match every title.
bool Matches(const std::string& title, const std::vector<std::string>& wanted,
             const std::vector<std::string>& excluded) {
  for (const std::string& word : wanted) {
    if (title.find(word) == std::string::npos) return false;
  }
  for (const std::string& word : excluded) {
    if (title.find(word) != std::string::npos) return false;
  }
  return true;
}

// When the buyer pays, only the post option's fare ("1") is shown, not the express or EMS fares.
std::string PostageText(const WebBuyingHost::Goods& goods) {
  return goods.sellerPaysPostage ? "卖家承担" : YuanText(goods.postCents);
}

// One result row. It shows the price with the promotion taken off next to the struck-through list
// price, links to the item page on itemBase, and links to the discount details on promotionBase,
// with the item and its seller id as parameters.
std::string SearchRow(const WebBuyingHost::Goods& goods, const std::string& itemBase,
                      const std::string& promotionBase) {
  const std::string link = itemBase + "/item.htm?id=" + std::to_string(goods.numIid);
  const std::string title = HtmlEscape(goods.title);
  return "      <li class=\"list-item\">\n"
         "        <h3 class=\"summary\"><a href=\"" +
         link + "\" title=\"" + title + "\" target=\"_blank\">" + title +
         "</a></h3>\n"
         "        <div class=\"photo\"><a href=\"" +
         link + "\" target=\"_blank\"><img src=\"" + HtmlEscape(goods.picUrl) +
         "\" alt=\"\" /></a></div>\n"
         "        <ul class=\"attribute\">\n"
         "          <li class=\"price\"><em>" +
         YuanText(goods.UnitCents()) + "</em> <del>" + YuanText(goods.priceCents) +
         "</del></li>\n"
         "          <li class=\"discount\"><span>限时</span> " +
         DiscountText(goods.discountTenths) +
         " 折</li>\n"
         "          <li class=\"legend\">剩余 <span>" +
         std::to_string(goods.promotionLeft) +
         "</span> 件</li>\n"
         "          <li class=\"info\">\n"
         "            <span class=\"seller\">" +
         HtmlEscape(goods.shopTitle) +
         "</span>\n"
         "            <span class=\"fee\">运费： " +
         PostageText(goods) +
         "</span>\n"
         "            <span class=\"sold\">最近成交 " +
         std::to_string(goods.sold) +
         " 笔</span>\n"
         "            <span class=\"ww\" data-auctionid=\"" +
         std::to_string(goods.numIid) + "\" data-userid=\"" + std::to_string(goods.sellerId) +
         "\"><a href=\"#\">和我联系</a></span>\n"
         "          </li>\n"
         "        </ul>\n"
         "        <p class=\"more\"><a href=\"" +
         promotionBase + "/limit_promotion_item.htm?auctionId=" + std::to_string(goods.numIid) +
         "&amp;userId=" + std::to_string(goods.sellerId) +
         "\">查看 折扣详情</a></p>\n"
         "      </li>\n";
}

// The item's sale properties as the page offers them, and the script's map from the chosen
// values to the SKU.
std::string SkuChoices(const WebBuyingHost::Goods& goods) {
  std::string html;
  for (const SaleProperty& property : goods.saleProperties) {
    html += "      <dl class=\"prop clearfix\">\n        <dt>" + HtmlEscape(property.name) +
            "</dt>\n        <dd><ul class=\"tb-clearfix\">";
    for (const auto& [pair, name] : property.values) {
      html += "<li data-value=\"" + pair + "\"><a href=\"#\"><span>" + HtmlEscape(name) +
              "</span></a></li>";
    }
    html += "</ul></dd>\n      </dl>\n";
  }
  if (goods.skus.empty()) return html;
  html += "      <script type=\"text/javascript\">var skuMap = {";
  bool first = true;
  for (const Sku& sku : goods.skus) {
    if (!first) html += ",";
    first = false;
    html += "\";" + sku.properties + ";\":{\"skuId\":\"" + std::to_string(sku.skuId) +
            "\",\"stock\":\"" + std::to_string(sku.quantity) + "\"}";
  }
  html += "};</script>\n";
  return html;
}

// A GBK page with status 404, used when OnItemPage finds no item.
void AnswerNotFound(httplib::Response& res) {
  res.status = 404;
  AnswerGbkPage(
      res, PageHead("页面找不到了") +
               "<div id=\"page\">\n  <div class=\"error-notice\">\n"
               "    <h2>很抱歉，您查看的宝贝不存在，可能已下架或者被转移。</h2>\n  </div>\n</div>\n"
               "</body>\n</html>\n");
}

}  // namespace

// Both the q and ex_q texts are decoded from GBK before they are split into words. Goods are kept
// when they match the words, and, when limitPromotion is "true", only if on promotion. They may
// then be sorted by unit price, and one slice becomes the page.
void WebBuyingHost::OnSearch(const httplib::Request& req, httplib::Response& res) {
  const std::vector<std::string> wanted = Words(FromGbk(req.get_param_value("q")));
  const std::vector<std::string> excluded = Words(FromGbk(req.get_param_value("ex_q")));
  const bool promotionsOnly = req.get_param_value("limitPromotion") == "true";
  std::vector<Goods> found;
  for (Goods& goods : AllGoods()) {
    if ((!promotionsOnly || goods.OnPromotion()) && Matches(goods.title, wanted, excluded)) {
      found.push_back(std::move(goods));
    }
  }
  const std::string sort = req.get_param_value("sort");
  if (sort == "price-asc" || sort == "price-desc") {
    // stable_sort keeps the AllGoods order among equal unit prices; any other sort value leaves
    // that order untouched.
    std::stable_sort(found.begin(), found.end(), [&](const Goods& a, const Goods& b) {
      return sort == "price-asc" ? a.UnitCents() < b.UnitCents() : a.UnitCents() > b.UnitCents();
    });
  }
  // s is the zero-based index of the first row shown. For example, s=40 and n=20 show rows 40 to
  // 59. A start past the end shows no rows, while the count still gives the full total.
  const uint64_t start = NumberOf(req.get_param_value("s"));
  const uint64_t asked = NumberOf(req.get_param_value("n"));
  const uint64_t size = asked == 0 ? kDefaultSearchPageSize : std::min<uint64_t>(asked, kLargestPageSize);

  const std::string itemBase = BaseUrl(req, options_.itemBaseUrl);
  // Promotion links point back to this server's own base, where OnPromotion answers them.
  const std::string promotionBase = BaseUrl(req, "");
  std::string page =
      PageHead("限时折扣 搜索结果") +
      "<div id=\"page\">\n  <div class=\"result-info\">\n    <div class=\"result-count\">共找到 "
      "<em>" +
      std::to_string(found.size()) +
      "</em> 件宝贝</div>\n  </div>\n  <div class=\"list-view\">\n"
      "    <ul id=\"list:content\" class=\"list\">\n"
      "      <li class=\"list-header\"><span>宝贝</span><span>价格</span><span>折扣</span></li>\n";
  for (uint64_t i = start; i < found.size() && i < start + size; ++i) {
    page += SearchRow(found[i], itemBase, promotionBase);
  }
  page += "    </ul>\n  </div>\n</div>\n</body>\n</html>\n";
  AnswerGbkPage(res, page);
}

// Answers a script that the item page loads. auctionId and userId must name the same item and its
// seller; otherwise, or with no promotion, the text is null. For example, 10000 cents at 85 tenths
// gives UnitCents 10000*85/100 = 8500, written as 85.00 yuan.
void WebBuyingHost::OnPromotion(const httplib::Request& req, httplib::Response& res) {
  Goods goods;
  const bool known = FindGoods(NumberOf(req.get_param_value("auctionId")), goods) &&
                     std::to_string(goods.sellerId) == req.get_param_value("userId");
  std::string text = "var limitPromotion = null;";
  if (known && goods.OnPromotion()) {
    text = "var limitPromotion = '限时折扣 " + DiscountText(goods.discountTenths) + " 折，剩余 " +
           std::to_string(goods.promotionLeft) + " 件，折后 " + YuanText(goods.UnitCents()) +
           " 元';";
  }
  res.set_content(ToGbk(text), kScriptType);
}

// The page id in item_id is tried first, and item_num_id only when item_id is empty.
void WebBuyingHost::OnItemPage(const httplib::Request& req, httplib::Response& res) {
  Goods goods;
  const std::string itemId = req.get_param_value("item_id");
  const bool found = !itemId.empty()
                         ? FindGoodsByPageId(itemId, goods)
                         : FindGoods(NumberOf(req.get_param_value("item_num_id")), goods);
  if (!found) {
    AnswerNotFound(res);
    return;
  }
  // The marketplace's pages vouch for the requests made from them with the cookie "t".
  res.headers.emplace("Set-Cookie",
                      "t=" + NewToken(32) + "; Domain=" + options_.cookieDomain + "; Path=/");

  // The buy form carries item_id, x_id and the title, which OnBuyNowForm compares with the item as
  // it is then. The page is sent through AnswerGbkPage, so the title comes back in GBK and is
  // decoded there. quantity starts at 1 and skuId is empty as written.
  const std::string title = HtmlEscape(goods.title);
  std::string page = PageHead(goods.title) +
                     "<div id=\"detail\">\n  <div class=\"tb-property\">\n    <h3>" + title +
                     "</h3>\n"
                     "    <ul class=\"tb-meta\">\n"
                     "      <li><span>价格：</span><strong class=\"tb-price\">" +
                     YuanText(goods.priceCents) + "</strong> 元</li>\n";
  if (goods.OnPromotion()) {
    page += "      <li class=\"tb-promo\"><span>限时折扣：</span>" + YuanText(goods.UnitCents()) +
            " 元</li>\n";
  }
  page += "      <li><span>运费：</span>" + PostageText(goods) +
          "</li>\n"
          "      <li><span>库存：</span>" +
          std::to_string(goods.stock) +
          " 件</li>\n"
          "    </ul>\n    <div class=\"tb-skin\">\n" +
          SkuChoices(goods) + "    <form id=\"J_FrmBid\" name=\"bidForm\" action=\"" +
          BaseUrl(req, "") + "/auction/buy_now.jhtml\" method=\"post\">\n" +
          HiddenInput("item_id", ItemPageId(goods.numIid)) +
          HiddenInput("item_id_num", std::to_string(goods.numIid)) +
          HiddenInput("auction_type", "b") + HiddenInput("x_id", ItemXId(goods.numIid)) +
          HiddenInput("quantity", "1") +
          "<input type=\"hidden\" name=\"skuId\" value=\"\" id=\"J_SkuId\">\n" +
          HiddenInput("title", goods.title) + HiddenInput("from", "itemDetail") +
          "      <input type=\"text\" name=\"memo\" />\n"
          "      <input type=\"submit\" value=\"立刻购买\" />\n"
          "    </form>\n    </div>\n  </div>\n</div>\n</body>\n</html>\n";
  AnswerGbkPage(res, page);
}

// success is true only when item_id and x_id name the same item; hasLoggedIn comes from the
// buyer's session and does not depend on the item.
void WebBuyingHost::OnLoginIndicator(const httplib::Request& req, httplib::Response& res) {
  Goods goods;
  const bool known = FindGoodsByPageId(req.get_param_value("item_id"), goods) &&
                     req.get_param_value("x_id") == ItemXId(goods.numIid);
  const bool loggedIn = !BuyerOf(req).empty();
  res.set_content(std::string("var login_indicator = { hasLoggedIn: ") +
                      (loggedIn ? "true" : "false") + ", success: " + (known ? "true" : "false") +
                      " };",
                  kScriptType);
}

}  // namespace marketsim
