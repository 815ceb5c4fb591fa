#include "pelmora/top_item_check.h"

#include <initializer_list>

#include "pelmora/last_error.h"

namespace pelmora {
namespace {

// Texts are compared exactly; lengths count UTF-16 code units.
constexpr size_t kMinDescLength = 10;
constexpr size_t kMaxTitleLength = 60;

bool IsOneOf(const tstring& text, std::initializer_list<tstring_view> allowed) {
  for (const tstring_view value : allowed) {
    if (text == value) return true;
  }
  return false;
}

struct Check {
  bool failed;
  const char16_t* message;
};

}  // namespace

bool CheckItemForPublish(const CTOPItem& item) {
  const Check checks[] = {
      {item.approve_status.empty(), u"请确定是立即发布、定时发布还是放入仓库？"},
      {!IsOneOf(item.approve_status, {u"onsale", u"instock"}), u"【发布设置】设置错误"},
      {item.cid == 0, u"【宝贝类目】未设置"},
      {item.desc.empty(), u"【宝贝描述】不能为空"},
      {item.desc.size() < kMinDescLength, u"【宝贝描述】最少10字节"},
      {item.freight_payer.empty(), u"【运费承担】未设置"},
      {!IsOneOf(item.freight_payer, {u"buyer", u"seller"}), u"【运费承担】设置错误"},
      {item.location_city.empty(), u"【所在城市】未设置"},
      {item.location_state.empty(), u"【所在省】未设置"},
      {item.num == 0, u"【宝贝数量】不能为零"},
      {item.stuff_status.empty(), u"【新旧程度】未设置"},
      {!IsOneOf(item.stuff_status, {u"new", u"unused", u"second"}), u"【新旧程度】设置错误"},
      {item.title.empty(), u"【宝贝标题】不能为空"},
      {item.title.size() > kMaxTitleLength, u"【宝贝标题】字数太多，限定为30个汉字"},
      {item.type.empty(), u"【出价方式】未设置"},
      {!IsOneOf(item.type, {u"fixed", u"auction"}), u"【出价方式】设置错误"},
  };
  for (const Check& check : checks) {
    if (check.failed) {
      SetThreadLastErrorText(check.message);
      return false;
    }
  }
  return true;
}

}  // namespace pelmora
