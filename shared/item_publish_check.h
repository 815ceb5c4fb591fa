#pragma once
// The check an item passes before it is published: the listing fields the marketplace would
// refuse when missing or malformed are tested in a fixed order. Both sides run it: the plug-in
// before it sends an add, Velqor before it marks a record's add as sent, so that an item the
// plug-in refuses without sending anything never leaves a mark of an add behind.
#include <initializer_list>

#include "shared/service_records.h"

namespace publish_check {

// Texts are compared exactly; lengths count UTF-16 code units.
inline constexpr size_t kMinDescLength = 10;
inline constexpr size_t kMaxTitleLength = 60;

inline bool IsOneOf(const tstring& text, std::initializer_list<tstring_view> allowed) {
  for (const tstring_view value : allowed) {
    if (text == value) return true;
  }
  return false;
}

}  // namespace publish_check

// The message of the first check the item fails (a field named as the publish form names it);
// null when it passes.
inline const char16_t* PublishCheckRefusal(const CTOPItem& item) {
  using publish_check::IsOneOf;
  struct Check {
    bool failed;
    const char16_t* message;
  };
  const Check checks[] = {
      {item.approve_status.empty(), u"请确定是立即发布、定时发布还是放入仓库？"},
      {!IsOneOf(item.approve_status, {u"onsale", u"instock"}), u"【发布设置】设置错误"},
      {item.cid == 0, u"【宝贝类目】未设置"},
      {item.desc.empty(), u"【宝贝描述】不能为空"},
      {item.desc.size() < publish_check::kMinDescLength, u"【宝贝描述】最少10字节"},
      {item.freight_payer.empty(), u"【运费承担】未设置"},
      {!IsOneOf(item.freight_payer, {u"buyer", u"seller"}), u"【运费承担】设置错误"},
      {item.location_city.empty(), u"【所在城市】未设置"},
      {item.location_state.empty(), u"【所在省】未设置"},
      {item.num == 0, u"【宝贝数量】不能为零"},
      {item.stuff_status.empty(), u"【新旧程度】未设置"},
      {!IsOneOf(item.stuff_status, {u"new", u"unused", u"second"}), u"【新旧程度】设置错误"},
      {item.title.empty(), u"【宝贝标题】不能为空"},
      {item.title.size() > publish_check::kMaxTitleLength, u"【宝贝标题】字数太多，限定为30个汉字"},
      {item.type.empty(), u"【出价方式】未设置"},
      {!IsOneOf(item.type, {u"fixed", u"auction"}), u"【出价方式】设置错误"},
  };
  for (const Check& check : checks) {
    if (check.failed) return check.message;
  }
  return nullptr;
}
