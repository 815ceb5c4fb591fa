// The service link's item reading, listings and searches, listing and shop-window operations.
#include <algorithm>
#include <limits>
#include <list>
#include <optional>
#include <vector>

#include "platform/ini_file.h"
#include "shared/service_error_text.h"
#include "velqor/foundation/dates.h"
#include "velqor/link/goods_conversion.h"
#include "velqor/link/plug_taobao.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_lists.h"

namespace {

// The field lists the requests ask for. A downloaded item's time of making decides whether an
// unanswered add of a record can have made it (new_item_way.h).
constexpr char16_t kFullItemFields[] =
    u"num_iid,title,nick,type,cid,seller_cids,props,pic_url,desc,num,valid_thru,list_time,delist_time,"
    u"stuff_status,location,price,post_fee,express_fee,ems_fee,has_discount,freight_payer,has_invoice,"
    u"has_warranty,has_showcase,modified,increment,auto_repost,approve_status,postage_id,auction_point,"
    u"property_alias,item_img,prop_img,sku,input_pids,input_str,delist_time,product_id,created";
// A search asks only for what an item reference shows; SearchItems copies volume and price into
// the reference beside the id, nick, title and delist time.
constexpr char16_t kSearchFields[] = u"num_iid,nick,delist_time,title,price,post_fee,volume";
// The on-sale listing adds num, which GetItemsOnsale copies as the reference's quantity.
constexpr char16_t kOnsaleFields[] = u"num_iid,title,delist_time,num";

// Listings and searches come in pages of this many items.
constexpr int32_t kPageSize = 20;

// The listing states of DownloadItems, by state index.
constexpr const char16_t* kApproveStates[] = {u"onsale", u"instock", u"irregular"};

// The id is kept both as the marketplace's text and as a number; text that does not parse as a
// decimal id leaves the number 0 while numIidText keeps the text.
tag_GoodsItem ItemReference(const tstring& numIid, const tstring& nick, const tstring& title,
                            const tstring& delistTime) {
  tag_GoodsItem reference;
  reference.numIidText = numIid;
  reference.numIid = ParseDecimalId(numIid).value_or(0);
  reference.nick = nick;
  reference.title = title;
  reference.delistTime = delistTime;
  return reference;
}

// A SKU's property pairs as a set: their order and empty pieces make no difference.
std::vector<tstring_view> PairSet(tstring_view properties) {
  // Pieces are split at ';'. Looping while start <= size takes the piece after the last ';' too,
  // and empty pieces are skipped: "20:1;;10:2;" gives "20:1" and "10:2".
  std::vector<tstring_view> pairs;
  for (size_t start = 0; start <= properties.size();) {
    size_t end = properties.find(u';', start);
    if (end == tstring_view::npos) end = properties.size();
    if (end > start) pairs.push_back(properties.substr(start, end - start));
    start = end + 1;
  }
  // Sorting and then dropping neighbours that are equal makes "10:2;20:1;10:2" and "20:1;10:2" the
  // same set {"10:2","20:1"}.
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  return pairs;
}

// Whether a failed call may have been carried out by the marketplace all the same: its answer was
// lost on the way (a network failure, an answer that is no answer) or the platform failed after
// the item service took the call (an "isp." sub-code: busy, timed out). A refusal of the gateway or
// of the item service itself is an answer: nothing was done.
bool MayHaveBeenCarriedOut(ResultCode code, tstring_view errorText) {
  // These codes mean no readable answer reached the link, so the marketplace may have acted on the
  // call.
  if (rc::IsNetworkCode(code) || code == rc::kBadAnswer || code == rc::kEmptyAnswer || code == rc::kNotAResponse)
    return true;
  // A service error counts only when its text names a platform fault; any other service error is
  // the marketplace's refusal.
  return code == rc::kServiceError && ErrorTextSaysPlatformFault(errorText);
}

// Values above INT32_MAX are held at it: 3000000000 becomes 2147483647, and 5 stays 5.
int32_t ClampedSigned(uint32_t value) {
  return value > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                             : static_cast<int32_t>(value);
}

}  // namespace

// Wrappers run on any thread, so the counter is atomic; only rc::kSessionInvalid raises it, and
// every other code passes through unchanged.
ResultCode CPlugTaobao::Noted(ResultCode code) {
  if (code == rc::kSessionInvalid) sessionRefusals_.fetch_add(1);
  return code;
}

ResultCode CPlugTaobao::FetchItem(IPelmora2& service, const tag_ItemGetQuery& query, AbortHandle stop,
                                  ServiceReturned<CTOPItem>& item) {
  // The code is noted before anything else, so a refused session is counted even when the caller
  // only sees the failure.
  const ResultCode result = Noted(service.GetItem(&query, item.out(), stop));
  if (result != 0) return result;
  // A call that reports success but hands out no object becomes rc::kFail, so callers may
  // dereference the item whenever 0 comes back.
  return item ? 0 : rc::kFail;
}

int32_t CPlugTaobao::GetItem(AbortHandle stop, tstring_view nick, tstring_view numIid, CTOPItem& item) {
  IPelmora2* service = Service();
  if (!service) return rc::kFail;
  tag_ItemGetQuery query;
  query.fields = kFullItemFields;
  query.nick = nick;
  query.num_iid = numIid;
  ServiceReturned<CTOPItem> answer(*service, u"CTOPItem");
  if (const ResultCode result = FetchItem(*service, query, stop, answer); result != 0) return result;
  // The item is copied before `answer` goes out of scope and gives the object back to the service;
  // on failure `item` is not touched.
  item = *answer;
  return 0;
}

std::optional<CPlugTaobao::ListTimes> CPlugTaobao::GetListTimes(int64_t numIid) {
  IPelmora2* service = Service();
  if (!service) return std::nullopt;
  tag_ItemGetQuery query;
  query.fields = u"list_time,delist_time";
  // A zero id is not written into the query, so num_iid keeps the query's default.
  if (numIid != 0) query.num_iid = DecimalText(numIid);
  ServiceReturned<CTOPItem> answer(*service, u"CTOPItem");
  // No stop event is passed: this read cannot be stopped.
  if (FetchItem(*service, query, nullptr, answer) != 0) return std::nullopt;
  return ListTimes{answer->list_time, answer->delist_time};
}

int CPlugTaobao::RefreshListTimes(tag_TbGoods& goods) {
  // A record without a numeric id makes no call and returns 0.
  const std::optional<ListTimes> times = goods.numIidNumber != 0 ? GetListTimes(goods.numIidNumber) : std::nullopt;
  if (!times) return 0;
  SetGoodsField(kFieldListTime, times->listTime, goods);
  SetGoodsField(kFieldDelistTime, times->delistTime, goods);
  return 1;
}

int CPlugTaobao::RefreshAfterUpload(tag_TbGoods& goods) {
  IPelmora2* service = Service();
  if (!service) return 0;
  tag_ItemGetQuery query;
  query.fields = u"list_time,delist_time,num,sku";
  query.num_iid = goods.num_iid;
  ServiceReturned<CTOPItem> answer(*service, u"CTOPItem");
  if (FetchItem(*service, query, nullptr, answer) != 0) return 0;
  SetGoodsField(kFieldListTime, answer->list_time, goods);
  SetGoodsField(kFieldDelistTime, answer->delist_time, goods);
  // The marketplace's unsigned quantity is clamped into the record's signed field.
  goods.num = ClampedSigned(answer->num);
  bool changed = false;
  // A SKU that already has an id is matched by that id; one without is matched by its property
  // pairs as sets, so "20:1;10:2" matches "10:2;20:1". A SKU with no match keeps its values.
  for (tag_GoodsSku& sku : GoodsSkus(goods)) {
    // The marketplace's SKU of the same id, else of the same property pairs.
    const auto same = [&](const CTOPItem::item_sku& held) {
      const std::optional<int64_t> id = ParseDecimalId(held.sku_id);
      return sku.skuId != 0 ? id == sku.skuId : PairSet(held.properties) == PairSet(sku.properties);
    };
    const auto held = std::find_if(answer->skus.begin(), answer->skus.end(), same);
    if (held == answer->skus.end()) continue;
    // An id or quantity that does not parse keeps the SKU's current value.
    const int64_t id = ParseDecimalId(held->sku_id).value_or(sku.skuId);
    const int32_t quantity = static_cast<int32_t>(ParseDecimalId(held->quantity).value_or(sku.quantity));
    // Only a SKU whose id or quantity really changed sets the flag below.
    if (id == sku.skuId && quantity == sku.quantity) continue;
    sku.skuId = id;
    sku.quantity = quantity;
    changed = true;
  }
  if (changed) goods.flags |= kGoodsSkusChanged;
  return 1;
}

int CPlugTaobao::SearchItems(int32_t& total, AbortHandle stop, tstring_view nick, tstring_view keyword, int64_t cid,
                             int32_t page, tstring_view order, int32_t minimumVolume,
                             std::vector<tag_GoodsItem>& list, ResultCode* failure) {
  IPelmora2* service = Service();
  // Preset, so an early return reports the general failure, as the header promises.
  if (failure) *failure = rc::kFail;
  // The query's category field is 32-bit; a category outside 0 to INT32_MAX is refused without a
  // call.
  if (!service || cid < 0 || cid > std::numeric_limits<int32_t>::max()) return 0;
  tag_ItemsQuery query;
  query.fields = kSearchFields;
  query.nicks = nick;
  query.q = keyword;
  query.cid = static_cast<int32_t>(cid);
  query.page_no = page;
  query.page_size = kPageSize;
  query.order_by = order;
  // A minimum of zero or less leaves start_volume unset, so the volume does not limit the search.
  if (minimumVolume > 0) query.start_volume = minimumVolume;
  int32_t count = 0;
  // The category answer is asked for and never read; the holder still gives it back to the
  // service.
  ServiceReturned<std::list<CResultCategorySearchItems>> categories(*service,
                                                                    u"list_TaobaoSearchItemsResultCategory");
  ServiceReturned<std::list<CTOPItemReference>> items(*service, u"list_TaobaoGoodsItemReference");
  if (const ResultCode result = Noted(service->SearchItems(&query, &count, categories.out(), items.out(), stop));
      result != 0) {
    if (failure) *failure = result;
    return 0;
  }
  // `total` and `list` change only after a successful call; references are appended, not replacing
  // the caller's.
  total = count;
  if (items) {
    for (const CTOPItemReference& item : *items) {
      tag_GoodsItem reference = ItemReference(item.num_iid, item.nick, item.title, item.delist_time);
      reference.volume = ClampedSigned(item.volume);
      reference.price = item.price;
      list.push_back(std::move(reference));
    }
  }
  return 1;
}

int CPlugTaobao::DownloadItems(int32_t& total, int32_t page, int32_t stateIndex, AbortHandle stop,
                               std::vector<tag_GoodsItem>& list, ResultCode* failure) {
  IPelmora2* service = Service();
  if (failure) *failure = rc::kFail;
  // The index must address kApproveStates (0 to 2); any other value fails without a call.
  if (!service || stateIndex < 0 || stateIndex > 2) return 0;
  tag_ItemsDownloadQuery query;
  query.approve_status = kApproveStates[stateIndex];
  query.page_no = page;
  query.page_size = kPageSize;
  int32_t count = 0;
  ServiceReturned<std::list<CTOPItemReference>> items(*service, u"list_TaobaoGoodsItemReference");
  if (const ResultCode result = Noted(service->DownloadItems(&query, &count, items.out(), stop)); result != 0) {
    if (failure) *failure = result;
    return 0;
  }
  total = count;
  if (items) {
    for (const CTOPItemReference& item : *items) {
      tag_GoodsItem reference = ItemReference(item.num_iid, item.nick, item.title, item.delist_time);
      // Only the on-sale state marks its references as on sale; in stock and irregular both give
      // 0.
      reference.onSale = stateIndex == 0 ? 1 : 0;
      list.push_back(std::move(reference));
    }
  }
  return 1;
}

int CPlugTaobao::GetItemsOnsale(int32_t& total, int32_t page, AbortHandle stop, std::vector<tag_GoodsItem>& list) {
  IPelmora2* service = Service();
  if (!service) return 0;
  tag_ItemsOnsaleQuery query;
  query.fields = kOnsaleFields;
  // Listed soonest-delisted first; unlike the other listings, a failure here gives no result code
  // back.
  query.order_by = u"delist_time:asc";
  query.page_no = page;
  query.page_size = kPageSize;
  int32_t count = 0;
  ServiceReturned<std::list<CTOPItem>> items(*service, u"list_CTOPItem");
  if (Noted(service->GetItemsOnsale(&query, &count, items.out(), stop)) != 0) return 0;
  total = count;
  if (items) {
    for (const CTOPItem& item : *items) {
      tag_GoodsItem reference = ItemReference(item.num_iid, item.nick, item.title, item.delist_time);
      reference.num = ClampedSigned(item.num);
      reference.onSale = 1;
      list.push_back(std::move(reference));
    }
  }
  return 1;
}

int32_t CPlugTaobao::DelistItem(int64_t numIid, AbortHandle stop) {
  IPelmora2* service = Service();
  // An unbound link answers rc::kFail without calling the service.
  return service ? Noted(service->DelistItem(DecimalText(numIid).c_str(), stop)) : rc::kFail;
}

int32_t CPlugTaobao::ListItem(int64_t numIid, int32_t quantity, AbortHandle stop) {
  IPelmora2* service = Service();
  if (!service) return rc::kFail;
  const tstring id = DecimalText(numIid);
  const ResultCode listed = Noted(service->ListItem(id.c_str(), quantity, stop));
  // The error text is read straight after the call, since it is the calling thread's last error. A
  // success, or a failure that is a definite answer, is returned as it is.
  if (listed == 0 || !MayHaveBeenCarriedOut(listed, GetLastErrorText().value_or(tstring()))) return listed;
  // Only the listing state is read back, with the caller's stop event.
  tag_ItemGetQuery query;
  query.fields = u"approve_status";
  query.num_iid = id;
  ServiceReturned<CTOPItem> item(*service, u"CTOPItem");
  // The item is on sale, so the listing took effect although its answer was lost: success.
  if (FetchItem(*service, query, stop, item) == 0 && platform::EqualsNoCaseAscii(item->approve_status, u"onsale"))
    return 0;
  // When the read-back fails or shows another state, the listing's own code stands.
  return listed;
}

int32_t CPlugTaobao::RecommendItem(int64_t numIid, AbortHandle stop) {
  IPelmora2* service = Service();
  return service ? Noted(service->RecommendItem(DecimalText(numIid).c_str(), stop)) : rc::kFail;
}

int32_t CPlugTaobao::UnrecommendItem(int64_t numIid, AbortHandle stop) {
  IPelmora2* service = Service();
  return service ? Noted(service->UnrecommendItem(DecimalText(numIid).c_str(), stop)) : rc::kFail;
}

int32_t CPlugTaobao::WebRecommendItems(int64_t numIid, AbortHandle stop) {
  IPelmora2* service = Service();
  // The web call takes a list of ids; one id is passed.
  return service ? Noted(service->WebRecommendItems({DecimalText(numIid)}, stop)) : rc::kFail;
}

int32_t CPlugTaobao::WebUnrecommendItems(int64_t numIid, AbortHandle stop) {
  IPelmora2* service = Service();
  // Same as WebRecommendItems: one id, and rc::kFail when the link is not bound.
  return service ? Noted(service->WebUnrecommendItems({DecimalText(numIid)}, stop)) : rc::kFail;
}
