// The look for the item an unanswered add may have made (added_item.h).
#include <algorithm>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "shared/result_codes.h"
#include "velqor/link/added_item.h"
#include "velqor/link/goods_conversion.h"
#include "velqor/link/plug_taobao.h"
#include "velqor/link/upload_progress.h"
#include "velqor/store/add_sent_values.h"

namespace {

// Items asked for per page: the title narrows the lists to a few pages at most.
constexpr int32_t kLookPageSize = 100;
constexpr char16_t kLookFields[] = u"num_iid,title,cid,price,outer_id";

// An amount as a text without the zeros that do not change it: "99.00" and "99" read "99",
// "99.50" reads "99.5".
tstring_view PlainAmount(tstring_view text) {
  const size_t point = text.find(u'.');
  if (point == tstring_view::npos) return text;
  size_t end = text.size();
  while (end > point + 1 && text[end - 1] == u'0') --end;
  if (end == point + 1) end = point;
  return text.substr(0, end);
}

}  // namespace

CTOPItem AddedItemValues(const tag_TbGoods& goods) {
  CTOPItem sent;
  sent.title = goods.title;
  sent.cid = static_cast<uint32_t>(goods.cid);
  sent.price = goods.price;
  sent.outer_id = goods.outer_id;
  return sent;
}

bool MayBeAddedItem(const CTOPItem& sent, const CTOPItem& item) {
  return item.title == sent.title && item.cid == sent.cid && PlainAmount(item.price) == PlainAmount(sent.price) &&
         item.outer_id == sent.outer_id;
}

std::vector<CTOPItem> MayHaveSent(const tag_TbGoods& goods, const tag_TbGoods* newItemTemplate) {
  std::vector<CTOPItem> sent;
  // The add that got no answer sent what the record held then; the seller may have changed it since.
  if (std::optional<CTOPItem> kept = ReadAddSentValues(goods.owner, goods.num_iid)) sent.push_back(std::move(*kept));
  // It went through the gateway or through the publish form, whichever the setting chose then; the
  // form's item has the template's values where the template does not take the record's (its
  // category among them) until the save after it.
  sent.push_back(AddedItemValues(goods));
  if (newItemTemplate) {
    const std::unique_ptr<tag_TbGoods> own = CopyGoods(goods);
    if (!own) return {};
    BuildAddRequest(*newItemTemplate, sent.emplace_back(), *own);
  }
  return sent;
}

bool MayBeAddedItem(std::span<const CTOPItem> sent, const CTOPItem& item) {
  return std::any_of(sent.begin(), sent.end(), [&item](const CTOPItem& one) { return MayBeAddedItem(one, item); });
}

tag_TbGoods* UnansweredAddOf(tag_TbUser& account, const CTOPItem& item, const tag_TbGoods* newItemTemplate) {
  // Copied under the lock, compared outside it: the sent values are read from disk.
  std::vector<std::pair<tag_TbGoods*, std::unique_ptr<tag_TbGoods>>> marked;
  {
    std::lock_guard<std::mutex> lock(account.goodsLock);
    for (const std::unique_ptr<tag_TbGoods>& goods : account.goods) {
      if ((goods->s_flags & (kGoodsAddSent | kGoodsOnMarketplace)) != kGoodsAddSent) continue;
      if (std::unique_ptr<tag_TbGoods> copy = CopyGoodsAsIs(*goods)) marked.emplace_back(goods.get(), std::move(copy));
    }
  }
  for (const auto& [record, copy] : marked)
    if (MayBeAddedItem(MayHaveSent(*copy, newItemTemplate), item)) return record;
  return nullptr;
}

int32_t CPlugTaobao::FindAddedItem(AbortHandle stop, const tag_TbGoods& goods, IUploadProgress& progress,
                                   tstring& numIid) {
  numIid.clear();
  IPelmora2* service = Service();
  if (!service) return rc::kFail;
  const std::vector<CTOPItem> sent = MayHaveSent(goods, NewItemTemplate());
  if (sent.empty()) return rc::kFail;
  int64_t newest = 0;
  // One of the shop's lists, asked for the items of a title, page by page.
  const auto lookThrough = [&](tstring_view title, bool onSale) -> ResultCode {
    for (int32_t page = 1;; ++page) {
      int32_t total = 0;
      ServiceReturned<std::list<CTOPItem>> items(*service, u"list_CTOPItem");
      ResultCode result = 0;
      if (onSale) {
        tag_ItemsOnsaleQuery query;
        query.fields = kLookFields;
        query.q = title;
        query.page_no = page;
        query.page_size = kLookPageSize;
        result = service->GetItemsOnsale(&query, &total, items.out(), stop);
      } else {
        tag_ItemsInventoryQuery query;
        query.fields = kLookFields;
        query.q = title;
        query.page_no = page;
        query.page_size = kLookPageSize;
        result = service->GetItemsInventory(&query, &total, items.out(), stop);
      }
      if (result != 0 || !items || items->empty()) return result;
      for (const CTOPItem& item : *items) {
        const std::optional<int64_t> id = ParseDecimalId(item.num_iid);
        if (!id || *id <= newest || !MayBeAddedItem(sent, item) || progress.IsOtherRecordsItem(*id)) continue;
        newest = *id;
      }
      if (int64_t{page} * kLookPageSize >= total) return 0;
    }
  };
  // The lists are asked by title: by each title an add may have sent. The add asked for the item on
  // sale or in stock: both lists are looked through.
  std::vector<tstring_view> titles;
  for (const CTOPItem& one : sent)
    if (std::find(titles.begin(), titles.end(), one.title) == titles.end()) titles.push_back(one.title);
  for (const tstring_view title : titles) {
    for (const bool onSale : {true, false})
      if (const ResultCode result = lookThrough(title, onSale); result != 0) return result;
  }
  if (newest != 0) numIid = DecimalText(newest);
  return 0;
}
