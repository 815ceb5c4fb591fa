// The look for the item an unanswered add may have made (added_item.h).
#include <list>
#include <memory>
#include <optional>
#include <vector>

#include "shared/result_codes.h"
#include "velqor/foundation/preferences.h"
#include "velqor/link/added_item.h"
#include "velqor/link/goods_conversion.h"
#include "velqor/link/plug_taobao.h"
#include "velqor/link/upload_progress.h"
#include "velqor/store/new_item_way.h"

namespace {

// Items asked for per page: the title narrows the lists to a few pages at most.
constexpr int32_t kLookPageSize = 100;
constexpr char16_t kLookFields[] = u"num_iid,title,cid,price,outer_id,created";

}  // namespace

AddSentValues LostAddOf(const tag_TbGoods& goods, const tag_TbGoods* newItemTemplate) {
  if (std::optional<AddSentValues> kept = ReadAddSentValues(goods.owner, goods.num_iid)) return std::move(*kept);
  AddSentValues now;
  now.sent = AddedItemValues(goods);
  if (newItemTemplate && GetPreferences().TbAdvanceUpload) {
    if (const std::unique_ptr<tag_TbGoods> own = CopyGoods(goods)) {
      now.sent = CTOPItem();
      BuildAddRequest(*newItemTemplate, now.sent, *own);
    }
  }
  return now;
}

int32_t CPlugTaobao::FindAddedItem(AbortHandle stop, const AddSentValues& lost, IUploadProgress& progress,
                                   std::vector<int64_t>& candidates) {
  candidates.clear();
  IPelmora2* service = Service();
  if (!service) return rc::kFail;
  std::vector<CTOPItem> titled;
  // One of the shop's lists, asked for the items of the title the add sent, page by page.
  const auto lookThrough = [&](bool onSale) -> ResultCode {
    for (int32_t page = 1;; ++page) {
      int32_t total = 0;
      ServiceReturned<std::list<CTOPItem>> items(*service, u"list_CTOPItem");
      ResultCode result = 0;
      if (onSale) {
        tag_ItemsOnsaleQuery query;
        query.fields = kLookFields;
        query.q = lost.sent.title;
        query.page_no = page;
        query.page_size = kLookPageSize;
        result = service->GetItemsOnsale(&query, &total, items.out(), stop);
      } else {
        tag_ItemsInventoryQuery query;
        query.fields = kLookFields;
        query.q = lost.sent.title;
        query.page_no = page;
        query.page_size = kLookPageSize;
        result = service->GetItemsInventory(&query, &total, items.out(), stop);
      }
      if (result != 0 || !items || items->empty()) return result;
      titled.insert(titled.end(), items->begin(), items->end());
      if (int64_t{page} * kLookPageSize >= total) return 0;
    }
  };
  // The add asked for the item on sale or in stock, and the seller may have moved it since: both
  // lists are looked through.
  for (const bool onSale : {true, false})
    if (const ResultCode result = lookThrough(onSale); result != 0) return result;
  candidates = AddedItemCandidates(lost, titled, [&progress](int64_t id) { return progress.IsHeld(id); });
  return 0;
}
