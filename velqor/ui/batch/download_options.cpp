/*
 * Turns the option dialogs' inputs into their choices and checks them, with no widgets involved,
 * so the dialogs only read their fields and act on the result.
 */
#include "velqor/ui/batch/download_options.h"

#include "platform/format.h"

GetListChoices MakeGetListChoice(bool skipExisting, int64_t categoryId, tstring_view keyword,
                                 std::optional<int32_t> shopDirectoryId) {
  GetListChoices choice;
  choice.skipExisting = skipExisting;
  choice.categoryId = static_cast<int32_t>(categoryId);
  choice.keyword = keyword;
  // The directory id is stored as decimal text, e.g. 57 becomes "57"; with no id the directory
  // stays at its default.
  if (shopDirectoryId) choice.shopDirectory = platform::Format(u"%d", *shopDirectoryId);
  return choice;
}

PageInput<SampleChoices> CheckSampleInput(tstring_view address, bool skipExisting, bool saleProperties) {
  // The address is only checked for length here: 31 characters are refused and 32 are accepted.
  if (address.size() < 32) return PageInput<SampleChoices>::Refused(kSampleAddressTooShort);
  return PageInput<SampleChoices>::Accepted(SampleChoices{tstring(address), skipExisting, saleProperties});
}

SampleShopOk CheckSampleShopInput(tstring_view nick, bool byCategory, tstring_view checkedIds, bool skipExisting,
                                  bool saleProperties) {
  SampleShopOk ok;
  if (nick.empty()) return ok;
  ok.choice = SampleShopChoices{tstring(nick), skipExisting, byCategory ? tstring(checkedIds) : tstring(), saleProperties};
  // The choice is filled even when asking, with an empty category list, so that answering Yes
  // takes the whole shop.
  ok.step = byCategory && checkedIds.empty() ? SampleShopStep::kAskWithoutCategory : SampleShopStep::kAccepted;
  return ok;
}
