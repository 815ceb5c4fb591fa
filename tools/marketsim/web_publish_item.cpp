/*
 * Turns the parts of a posted multipart publish form into an Item, reading each value through
 * Field, which converts it from GBK to UTF-8 and treats a missing part like an empty one.
 * Category, title, price and quantity are checked in that order. The first check that fails
 * returns its refusal, and the fields set before it stay in the item. Once all four pass, the
 * optional fields fall back to defaults. ReadProperties and ReadPostage then add the property and
 * freight fields to the same item.
 */
#include "tools/marketsim/web_publish_item.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "tools/marketsim/web_seller_session.h"

namespace marketsim {
namespace {

// The first part of that name as UTF-8; empty when absent.
std::string Field(const httplib::MultipartFormDataMap& parts, const std::string& name) {
  const auto found = parts.find(name);
  return found == parts.end() ? std::string() : FromGbk(found->second.content);
}

// Accepts digits with at most one point anywhere and at least one digit. "12.5", "12." and ".5"
// pass, while "", "." and "1.2.3" fail, because a second point falls through to the refusing
// branch.
bool IsAmount(std::string_view text) {
  bool digits = false;
  bool point = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

// A decimal number, or -1 when the text is not one.
int64_t Number(std::string_view text) {
  // With at most 18 digits the value stays below 10^18, so value * 10 cannot overflow int64_t.
  // Empty, longer, signed or spaced text gives -1.
  if (text.empty() || text.size() > 18) return -1;
  int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::string JoinWith(const std::string& joined, const std::string& piece, char separator) {
  return joined.empty() ? piece : joined + separator + piece;
}

// "cp_<pid>" parts are property values "pid:vid"; the input property's own part is "pid:-1",
// and its typed texts come as "cpi_<pid>" and "cpi_<pid>_<n>".
void ReadProperties(const httplib::MultipartFormDataMap& parts, Item& item) {
  // Texts are gathered first and kept in order of n, so the second pass can join them whatever
  // order the parts arrive in.
  std::map<std::string, std::map<int64_t, std::string>> typedTexts;  // pid → n → text
  for (const auto& [name, part] : parts) {
    if (name.rfind("cpi_", 0) != 0) continue;
    const std::string rest = name.substr(4);
    const size_t underscore = rest.find('_');
    const std::string pid = rest.substr(0, underscore);
    // "cpi_13" counts as n 0 and "cpi_13_2" as n 2. A suffix that is not a plain number gives -1,
    // and that part is dropped.
    const int64_t n = underscore == std::string::npos ? 0 : Number(rest.substr(underscore + 1));
    if (n >= 0) typedTexts[pid][n] = FromGbk(part.content);
  }
  for (const auto& [name, part] : parts) {
    if (name.rfind("cp_", 0) != 0) continue;
    const std::string pid = name.substr(3);
    const std::string value = FromGbk(part.content);
    // The "pid:-1" placeholder counts only when typed texts exist for that pid; otherwise it joins
    // props like any other value. For example, cp_13 = "13:-1" with cpi_13 "abc" and cpi_13_1
    // "def" gives inputPids "13" and inputStr "abc;def".
    if (value == pid + ":-1" && typedTexts.count(pid) != 0) {
      item.inputPids = JoinWith(item.inputPids, pid, ',');
      for (const auto& [n, text] : typedTexts[pid]) item.inputStr = JoinWith(item.inputStr, text, ';');
    } else {
      item.props = JoinWith(item.props, value, ';');
    }
  }
}

// Only "1" in "_fma.pu._0.sh" makes the buyer pay. Then a positive number in "_fma.pu._0.po"
// becomes postageId and the three fee fields stay untouched; otherwise the fees are copied as
// typed, without any check.
void ReadPostage(const httplib::MultipartFormDataMap& parts, Item& item) {
  if (Field(parts, "_fma.pu._0.sh") != "1") {
    item.freightPayer = "seller";
    return;
  }
  item.freightPayer = "buyer";
  const int64_t postage = Number(Field(parts, "_fma.pu._0.po"));
  if (postage > 0) {
    item.postageId = static_cast<uint64_t>(postage);
    return;
  }
  item.postFee = Field(parts, "_fma.pu._0.se");
  item.expressFee = Field(parts, "_fma.pu._0.sec");
  item.emsFee = Field(parts, "_fma.pu._0.secu");
}

}  // namespace

std::string ItemFromPublishForm(const httplib::MultipartFormDataMap& parts, const ShopData& shop,
                                Item& item) {
  // Number gives -1 for missing or non-numeric text, so cid > 0 filters those out as well as 0
  // before the lookup.
  const int64_t cid = Number(Field(parts, "_fma.pu._0.ca"));
  const ItemCat* category = cid > 0 ? shop.FindItemCat(static_cast<uint64_t>(cid)) : nullptr;
  if (category == nullptr || category->isParent) return "类目不存在或不是叶子类目，请重新选择类目";
  item.cid = static_cast<uint64_t>(cid);
  item.title = Field(parts, "_fma.pu._0.ti");
  if (item.title.empty()) return "宝贝标题不能为空";
  item.price = Field(parts, "_fma.pu._0.b");
  if (!IsAmount(item.price)) return "宝贝价格填写错误";
  // An empty or non-numeric quantity gives -1 and meets the same refusal as 0.
  item.num = Number(Field(parts, "_fma.pu._0.q"));
  if (item.num < 1) return "宝贝数量必须大于零";

  item.type = Field(parts, "_fma.pu._0.a") == "a" ? "auction" : "fixed";
  item.desc = Field(parts, "_fma.pu._0.d");
  item.sellerCids = Field(parts, "_fma.pu._0.sho");
  const std::string stuff = Field(parts, "_fma.pu._0.stu");
  // Only "6" and "8" map to "unused" and "second"; any other value, empty included, reads as
  // "new".
  item.stuffStatus = stuff == "6" ? "unused" : stuff == "8" ? "second" : "new";
  item.state = Field(parts, "_fma.pu._0.prov");
  item.city = Field(parts, "_fma.pu._0.c");
  ReadProperties(parts, item);
  ReadPostage(parts, item);
  item.hasDiscount = Field(parts, "_fma.pu._0.isop") == "true";
  // Only "14" is kept; every other value, empty included, gives 7.
  item.validThru = Field(parts, "_fma.pu._0.du") == "14" ? 14 : 7;
  item.hasInvoice = Field(parts, "_fma.pu._0.h") == "1";
  item.hasWarranty = Field(parts, "_fma.pu._0.ha") == "1";
  item.autoRepost = Field(parts, "_fma.pu._0.r") == "A";
  // Number's -1 for missing or invalid text is clamped to 0.
  item.auctionPoint = std::max<int64_t>(0, Number(Field(parts, "_fma.pu._0.auct")));
  // The increment is read only when "at" is "2"; otherwise item.increment keeps whatever it held.
  if (Field(parts, "at") == "2") item.increment = Field(parts, "_fma.pu._0.in");
  return std::string();
}

}  // namespace marketsim
