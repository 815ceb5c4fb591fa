#pragma once
// What the three download option dialogs hand back on OK, and the checks on the way, without
// widgets: the own shop's download ("下载店内宝贝"), one item by the address of its page ("单个宝贝
// 采集"), and another seller's whole shop ("从其它淘宝店获取宝贝数据").
#include <cstdint>
#include <optional>

#include "shared/tstring.h"
#include "velqor/ui/batch/page_input.h"
#include "velqor/ui/item_id.h"

// The own shop. The category and shop directory are those chosen (0 and none for the empty
// entries), the keyword as typed.
struct GetListChoice {
  bool skipExisting = true;
  int32_t categoryId = 0;
  tstring keyword;
  std::optional<tstring> shopDirectory;  // the directory's id in decimal

  bool operator==(const GetListChoice&) const = default;
};
GetListChoice MakeGetListChoice(bool skipExisting, int64_t categoryId, tstring_view keyword,
                                std::optional<int32_t> shopDirectoryId);

// One item by its address. The dialog takes an address of 32 characters or more.
struct SampleChoice {
  tstring address;
  bool skipExisting = true;
  bool saleProperties = false;

  bool operator==(const SampleChoice&) const = default;
};
inline constexpr char16_t kSampleAddressTooShort[] = u"请输入合法的淘宝商品链接";
PageInput<SampleChoice> CheckSampleInput(tstring_view address, bool skipExisting, bool saleProperties);

// The id to download for an address the dialog took: only an address of exactly 32 characters
// (an id alone) or of 40 or more (a page address) is taken; one without an id (none, or an empty
// run after "ID=") is refused.
inline constexpr char16_t kAddressRefused[] = u"请输入合法淘宝网址";
inline constexpr char16_t kAddressWithoutId[] = u"您输入的淘宝网址不合法！";
PageInput<tstring> ItemIdOfAddress(tstring_view address);

// Another seller's shop. `categoryFilter`: the shop-category ids chosen, each followed by ",";
// empty for the whole shop.
struct SampleShopChoice {
  tstring nick;
  tstring categoryFilter;
  bool skipExisting = true;
  bool saleProperties = false;

  bool operator==(const SampleShopChoice&) const = default;
};
inline constexpr char16_t kAskShopNick[] = u"请输入淘宝用户名";
inline constexpr char16_t kAskWithoutShopCategory[] = u"没有选择店内类目，要继续吗？";
enum class SampleShopStep {
  kRefused,              // no nick: kAskShopNick, the dialog stays
  kAskWithoutCategory,   // by category but none ticked: ask; Yes takes the whole shop
  kAccepted,
};
struct SampleShopOk {
  SampleShopStep step = SampleShopStep::kRefused;
  SampleShopChoice choice;  // with kAskWithoutCategory, what Yes takes
};
SampleShopOk CheckSampleShopInput(tstring_view nick, bool byCategory, tstring_view checkedIds, bool skipExisting,
                                  bool saleProperties);
