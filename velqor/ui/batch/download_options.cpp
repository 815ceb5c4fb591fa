#include "velqor/ui/batch/download_options.h"


#include "platform/format.h"

GetListChoice MakeGetListChoice(bool skipExisting, int64_t categoryId, tstring_view keyword,
                                std::optional<int32_t> shopDirectoryId) {
  GetListChoice choice;
  choice.skipExisting = skipExisting;
  choice.categoryId = static_cast<int32_t>(categoryId);
  choice.keyword = keyword;
  if (shopDirectoryId) choice.shopDirectory = platform::Format(u"%d", *shopDirectoryId);
  return choice;
}

PageInput<SampleChoice> CheckSampleInput(tstring_view address, bool skipExisting, bool saleProperties) {
  if (address.size() < 32) return PageInput<SampleChoice>::Refused(kSampleAddressTooShort);
  return PageInput<SampleChoice>::Accepted(SampleChoice{tstring(address), skipExisting, saleProperties});
}

PageInput<tstring> ItemIdOfAddress(tstring_view address) {
  if (!IsItemAddressLength(address.size())) return PageInput<tstring>::Refused(kAddressRefused);
  std::optional<tstring> id = ParseItemId(address);
  if (!id || id->empty()) return PageInput<tstring>::Refused(kAddressWithoutId);
  return PageInput<tstring>::Accepted(std::move(*id));
}

SampleShopOk CheckSampleShopInput(tstring_view nick, bool byCategory, tstring_view checkedIds, bool skipExisting,
                                  bool saleProperties) {
  SampleShopOk ok;
  if (nick.empty()) return ok;
  ok.choice = SampleShopChoice{tstring(nick), byCategory ? tstring(checkedIds) : tstring(), skipExisting, saleProperties};
  ok.step = byCategory && checkedIds.empty() ? SampleShopStep::kAskWithoutCategory : SampleShopStep::kAccepted;
  return ok;
}
