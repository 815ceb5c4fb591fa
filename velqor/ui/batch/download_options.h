#pragma once
// What the three download option dialogs hand back on OK, and the checks on the way, without
// widgets: the own shop's download ("下载店内宝贝"), one item by the address of its page ("单个宝贝
// 采集"), and another seller's whole shop ("从其它淘宝店获取宝贝数据"). The dispatcher checks the
// single item's address further and takes the item id from it (velqor/ui/item_id.h).
#include <cstdint>
#include <optional>

#include "shared/tstring.h"
#include "velqor/ui/batch/page_input.h"
#include "velqor/ui/download_choices.h"

// The own shop. The category and shop directory are those chosen (0 and none for the empty
// entries), the keyword as typed.
GetListChoices MakeGetListChoice(bool skipExisting, int64_t categoryId, tstring_view keyword,
                                 std::optional<int32_t> shopDirectoryId);

// One item by its address. The dialog takes an address of 32 characters or more.
inline constexpr char16_t kSampleAddressTooShort[] = u"请输入合法的淘宝商品链接";
PageInput<SampleChoices> CheckSampleInput(tstring_view address, bool skipExisting, bool saleProperties);

// Another seller's shop. `checkedIds`: the shop-category ids ticked, each followed by ",".
inline constexpr char16_t kAskShopNick[] = u"请输入淘宝用户名";
inline constexpr char16_t kAskWithoutShopCategory[] = u"没有选择店内类目，要继续吗？";
enum class SampleShopStep {
  kRefused,              // no nick: kAskShopNick, the dialog stays
  kAskWithoutCategory,   // by category but none ticked: ask; Yes takes the whole shop
  kAccepted,
};
struct SampleShopOk {
  SampleShopStep step = SampleShopStep::kRefused;
  SampleShopChoices choice;  // with kAskWithoutCategory, what Yes takes
};
SampleShopOk CheckSampleShopInput(tstring_view nick, bool byCategory, tstring_view checkedIds, bool skipExisting,
                                  bool saleProperties);
