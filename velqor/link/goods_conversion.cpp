#include "velqor/link/goods_conversion.h"

#include <iterator>
#include <limits>
#include <memory>
#include <string>

#include "platform/ini_file.h"
#include "platform/paths.h"
#include "shared/result_codes.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/my_string.h"
#include "velqor/link/service_failure.h"
#include "velqor/link/upload_progress.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_file.h"
#include "velqor/store/goods_lists.h"

namespace {

// The item record keeps 32 bits of a picture or video id.
uint32_t Low32(int64_t id) { return static_cast<uint32_t>(static_cast<uint64_t>(id) & 0xffffffffu); }

uint32_t Unsigned(int32_t value) { return static_cast<uint32_t>(value); }

// The record's text fields that a template marks "*" to be taken from the record, with the item
// record's member each fills.
struct TextFieldTarget {
  int fieldId;
  tstring CTOPItem::*member;
};
constexpr TextFieldTarget kAddRequestTexts[] = {
    {kFieldTitle, &CTOPItem::title},
    {kFieldType, &CTOPItem::type},
    {kFieldSellerCids, &CTOPItem::seller_cids},
    {kFieldProps, &CTOPItem::props},
    {kFieldInputPids, &CTOPItem::input_pids},
    {kFieldInputStr, &CTOPItem::input_str},
    {kFieldDesc, &CTOPItem::desc},
    {kFieldPicUrl, &CTOPItem::pic_url},
    {kFieldStuffStatus, &CTOPItem::stuff_status},
    {kFieldLocationState, &CTOPItem::location_state},
    {kFieldLocationCity, &CTOPItem::location_city},
    {kFieldPrice, &CTOPItem::price},
    {kFieldPostFee, &CTOPItem::post_fee},
    {kFieldExpressFee, &CTOPItem::express_fee},
    {kFieldEmsFee, &CTOPItem::ems_fee},
    {kFieldFreightPayer, &CTOPItem::freight_payer},
    {kFieldIncrement, &CTOPItem::increment},
    {kFieldApproveStatus, &CTOPItem::approve_status},
    {kFieldPropertyAlias, &CTOPItem::property_alias},
    {kFieldOuterId, &CTOPItem::outer_id},
};

// The field's text; nothing when the field is not a text field.
std::optional<tstring> TextField(int fieldId, tag_TbGoods& record) {
  tag_GoodsValue value;
  if (!GetGoodsField(fieldId, record, value) || value.kind != tag_GoodsValue::kText) return std::nullopt;
  return tstring(value.text);
}

void AddLists(tag_TbGoods& goods, CTOPItem& item) {
  for (const tag_GoodsSku& sku : GoodsSkus(goods)) {
    item.skus.push_back(CTOPItem::item_sku{DecimalText(sku.skuId), sku.properties, DecimalText(sku.quantity),
                                           sku.price, sku.outer_id});
  }
  for (const tag_GoodsVideo& video : GoodsVideos(goods))
    item.videos.push_back(CTOPItem::video{Low32(video.recordId), Low32(video.videoId), video.url});
  for (const tag_GoodsImg& picture : GoodsItemImgs(goods)) {
    const std::optional<tstring> source = PictureSource(picture.url, picture.localId);
    if (!source) continue;
    item.item_imgs.push_back(CTOPItem::item_img{Low32(picture.id), *source, Unsigned(picture.position)});
  }
  for (const tag_GoodsPropImg& picture : GoodsPropImgs(goods)) {
    const std::optional<tstring> source = PictureSource(picture.url, picture.localId);
    if (!source) continue;
    item.prop_imgs.push_back(
        CTOPItem::prop_img{Low32(picture.id), *source, picture.properties, Unsigned(picture.position)});
  }
}

// The record's pictures that were sent, in order: those with a source.
template <typename Picture>
bool WasSent(const Picture& picture) {
  return PictureSource(picture.url, picture.localId).has_value();
}

// The marketplace answers the pictures that were sent in the order they were sent; each answer
// with an address gives the record's picture its id, position and address.
template <typename Pictures, typename Answers>
void TakeAnsweredPictures(tag_TbGoods& goods, Pictures& pictures, const Answers& answers, uint32_t changedFlag) {
  auto answered = answers.begin();
  for (auto& picture : pictures) {
    if (answered == answers.end()) break;
    if (!WasSent(picture)) continue;
    if (!answered->url.empty()) {
      picture.id = answered->id;
      picture.position = static_cast<int32_t>(answered->position);
      picture.url = answered->url;
      goods.flags |= changedFlag;
    }
    ++answered;
  }
}

}  // namespace

tstring DecimalText(int64_t id) {
  const std::string digits = std::to_string(id);
  return tstring(digits.begin(), digits.end());
}

std::optional<int64_t> ParseDecimalId(tstring_view text) {
  if (text.empty() || text.size() > 19) return std::nullopt;
  uint64_t value = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - u'0');
  }
  if (value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
  return static_cast<int64_t>(value);
}

std::optional<tstring> PictureSource(tstring_view url, tstring_view localId) {
  if (!url.empty()) return tstring(url);
  // The local id names a file of the picture index; nothing else may be sent from the disk.
  if (localId.empty() || !platform::IsSafePathName(localId)) return std::nullopt;
  return FormatPath(u"%s/__pictures/%s.jpg", DataFolder(), localId);
}

void GoodsToTopItem(tag_TbGoods& goods, CTOPItem& item, bool withLists) {
  item.cid = Unsigned(goods.cid);
  item.num = Unsigned(goods.num);
  item.valid_thru = Unsigned(goods.valid_thru);
  item.postage_id = Unsigned(goods.postage_id);
  item.auction_point = Unsigned(goods.auction_point);
  item.auto_repost = goods.auto_repost;
  item.has_discount = goods.has_discount;
  item.has_invoice = goods.has_invoice;
  item.has_warranty = goods.has_warranty;
  item.is_virtual = goods.is_virtual;
  item.is_taobao = goods.is_taobao;
  item.is_ex = goods.is_ex;
  item.is_3D = goods.is_3d;
  item.one_station = goods.one_station;

  item.title = goods.title;
  item.input_str = goods.input_str;
  item.input_pids = goods.input_pids;
  item.seller_cids = goods.seller_cids;
  item.price = goods.price;
  item.post_fee = goods.post_fee;
  item.express_fee = goods.express_fee;
  item.ems_fee = goods.ems_fee;
  item.location_state = goods.location_0_state;
  item.location_city = goods.location_0_city;
  item.increment = goods.increment;
  item.property_alias = goods.property_alias;
  item.type = goods.type;
  item.stuff_status = goods.stuff_status;
  item.approve_status = goods.approve_status;
  item.freight_payer = goods.freight_payer;
  item.list_time = goods.list_time;
  item.delist_time = goods.delist_time;
  item.desc = GetGoodsDesc(goods);
  item.num_iid = goods.num_iid;
  item.outer_id = goods.outer_id;

  // The SKUs' property pairs are item properties too; the marketplace wants them in `props`.
  item.props = GetPropsWithSkus(goods);

  if (withLists) AddLists(goods, item);
}

void BuildAddRequest(const tag_TbGoods& newItemTemplate, CTOPItem& item, tag_TbGoods& goods) {
  // Reading fields brings list texts up to date, so the shared template is read through a copy.
  const std::unique_ptr<tag_TbGoods> shape = CopyGoods(newItemTemplate);
  GoodsToTopItem(*shape, item, false);
  for (const TextFieldTarget& target : kAddRequestTexts) {
    const std::optional<tstring> marked = TextField(target.fieldId, *shape);
    if (!marked || !platform::EqualsNoCaseAscii(*marked, u"*")) continue;
    if (std::optional<tstring> own = TextField(target.fieldId, goods)) item.*target.member = std::move(*own);
  }
}

void ApplySaveResult(tag_TbGoods& goods, const CTOPItem& result) {
  TakeAnsweredPictures(goods, GoodsItemImgs(goods), result.item_imgs, kGoodsItemImgsChanged);
  TakeAnsweredPictures(goods, GoodsPropImgs(goods), result.prop_imgs, kGoodsPropImgsChanged);

  auto answeredSku = result.skus.begin();
  for (tag_GoodsSku& sku : GoodsSkus(goods)) {
    if (answeredSku == result.skus.end()) break;
    // An empty id is a SKU the marketplace has not numbered; anything but digits is no id.
    const std::optional<int64_t> id =
        answeredSku->sku_id.empty() ? std::optional<int64_t>(0) : ParseDecimalId(answeredSku->sku_id);
    if (id && *id != sku.skuId) {
      sku.skuId = *id;
      goods.flags |= kGoodsSkusChanged;
    }
    ++answeredSku;
  }

  auto answeredVideo = result.videos.begin();
  for (tag_GoodsVideo& video : GoodsVideos(goods)) {
    if (answeredVideo == result.videos.end()) break;
    if (!answeredVideo->url.empty()) {
      video.recordId = answeredVideo->id;
      video.videoId = answeredVideo->video_id;
      video.url = answeredVideo->url;
      goods.flags |= kGoodsVideosChanged;
    }
    ++answeredVideo;
  }
}

void DropUnsyncedEntries(tag_TbGoods& goods) {
  GoodsImgList& pictures = GoodsItemImgs(goods);
  for (auto it = pictures.begin(); it != pictures.end();) {
    const auto next = std::next(it);
    if (it->id != 0 && it->localId.empty()) RemoveGoodsItemImg(goods, &*it);
    it = next;
  }
  GoodsPropImgList& propPictures = GoodsPropImgs(goods);
  for (auto it = propPictures.begin(); it != propPictures.end();) {
    const auto next = std::next(it);
    if (it->id != 0 && it->localId.size() != 32) RemoveGoodsPropImg(goods, &*it);
    it = next;
  }
  GoodsSkuList& skus = GoodsSkus(goods);
  for (auto it = skus.begin(); it != skus.end();) {
    const auto next = std::next(it);
    if (it->skuId != 0 && it->quantity == 0) RemoveGoodsSku(goods, &*it);
    it = next;
  }
}

bool TakeNewItemId(tag_TbGoods& goods, tstring_view numIid, IUploadProgress* progress) {
  if (!ParseDecimalId(numIid)) return false;
  CRecordOnlyProgress recordOnly;
  return (progress ? *progress : static_cast<IUploadProgress&>(recordOnly)).ItemCreated(goods, numIid);
}

int32_t ApplyWebCreation(tag_TbGoods& goods, int32_t result, const tstring* newId, bool stopped,
                         tstring_view errorText, CMyString& message, IUploadProgress* progress) {
  if (result != 0) {
    if (stopped) {
      message.Append(u"新建商品失败，操作被终止");
    } else {
      message.AppendFormat(u"新建商品失败，%s", ServiceFailureReason(result, errorText));
    }
    return result;
  }
  if (!newId) {
    message.Append(u"新建商品失败，系统内部错误");
    return rc::kFail;
  }
  // The item exists on the marketplace from here on: a record that cannot name it must not be
  // saved, which would create it a second time.
  if (newId->empty() || !TakeNewItemId(goods, *newId, progress)) {
    message.Append(u"新建商品成功，系统内部错误2");
    return rc::kFail;
  }
  return 0;
}

int32_t ApplySaveOutcome(tag_TbGoods& goods, int32_t result, const CTOPItem* saved, bool isNew, bool stopped,
                         tstring_view errorText, CMyString& message, IUploadProgress* progress) {
  // An add went through: the record names the item from here on, whatever failed after the add.
  // A save over the record's item adds one as well when the marketplace no longer has that item
  // (deleted on the shop after the upload looked for it): the record names the new one then.
  bool idTaken = true;
  const bool added = isNew || (saved && ParseDecimalId(saved->num_iid) != ParseDecimalId(goods.num_iid));
  if (added && saved && !saved->num_iid.empty()) idTaken = TakeNewItemId(goods, saved->num_iid, progress);
  if (result != 0) {
    if (stopped) {
      message.Append(u"更新商品失败，用户取消操作");
    } else {
      message.Format(u"更新商品失败，%s", ServiceFailureReason(result, errorText));
    }
    // The pictures that went up before the failure are the item's.
    if (saved && idTaken) ApplySaveResult(goods, *saved);
    return result;
  }
  if (!saved) {
    message.Append(u"更新商品失败，系统内部错误");
    return rc::kFail;
  }
  if (!idTaken) {
    message.Append(u"新建商品成功，系统内部错误2");
    return rc::kFail;
  }
  ApplySaveResult(goods, *saved);
  return 0;
}
