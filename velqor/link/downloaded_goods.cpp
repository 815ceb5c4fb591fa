/*
 * Turns an item fetched from the marketplace into a local goods record. ItemToGoods copies the
 * plain fields and non-empty texts, then the SKUs and property alias when asked, then fetches the
 * pictures through a PictureFetcher. That fetcher stops after the first failed download and
 * reports its address. Callers then apply MarkOwnGoods or MarkCollectedGoods to set what differs
 * between the own shop's goods and goods collected from another seller.
 */
#include "velqor/link/downloaded_goods.h"

#include <cstdint>
#include <optional>

#include "velqor/foundation/numbers.h"
#include "velqor/link/goods_conversion.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_lists.h"

namespace {

// Keeps the bits, not the value: an unsigned number above 2147483647 comes out negative, e.g.
// 4294967295 gives -1.
int32_t Signed(uint32_t value) { return static_cast<int32_t>(value); }

void CopyFields(tag_TbGoods& record, const CTOPItem& item) {
  // Empty texts are skipped, so the record keeps whatever it held for that field; non-empty ones
  // go through SetGoodsField by field id rather than straight into a member.
  const auto text = [&](int field, const tstring& value) {
    if (!value.empty()) SetGoodsField(field, value, record);
  };
  text(kFieldPostFee, item.post_fee);
  text(kFieldExpressFee, item.express_fee);
  text(kFieldEmsFee, item.ems_fee);
  record.has_invoice = item.has_invoice != 0;
  record.has_warranty = item.has_warranty != 0;
  record.has_showcase = item.has_showcase != 0;
  record.has_discount = item.has_discount != 0;
  record.auto_repost = item.auto_repost != 0;
  text(kFieldIncrement, item.increment);
  record.postage_id = Signed(item.postage_id);
  record.num = Signed(item.num);
  text(kFieldPrice, item.price);
  record.desc = item.desc;
  // Unlike the texts, the description is copied even when empty, and the record is flagged as
  // having it loaded and changed.
  record.flags |= kGoodsDescLoaded | kGoodsDescChanged;
  text(kFieldFreightPayer, item.freight_payer);
  text(kFieldTitle, item.title);
  text(kFieldType, item.type);
  text(kFieldStuffStatus, item.stuff_status);
  text(kFieldSellerCids, item.seller_cids);
  text(kFieldModified, item.modified);
  text(kFieldListTime, item.list_time);
  text(kFieldDelistTime, item.delist_time);
  text(kFieldLocationCity, item.location_city);
  text(kFieldLocationState, item.location_state);
  text(kFieldProps, item.props);
  record.valid_thru = Signed(item.valid_thru);
  text(kFieldApproveStatus, item.approve_status);
  record.cid = Signed(item.cid);
  text(kFieldInputStr, item.input_str);
  text(kFieldInputPids, item.input_pids);
  text(kFieldOuterId, item.outer_id);
  record.is_virtual = item.is_virtual != 0;
  record.is_taobao = item.is_taobao != 0;
  record.is_ex = item.is_ex != 0;
  record.is_3d = item.is_3D != 0;
  record.one_station = item.one_station != 0;
  record.product_id = Signed(item.product_id);
  record.auction_point = Signed(item.auction_point);
}

void CopySaleProperties(tag_TbGoods& record, const CTOPItem& item, bool own) {
  if (!item.property_alias.empty()) SetGoodsField(kFieldPropertyAlias, item.property_alias, record);
  for (const CTOPItem::item_sku& sku : item.skus) {
    // SKU ids are kept only for the own shop, and a collected item's SKUs get 0. A sku_id that is
    // not 1 to 19 decimal digits, or is too large for int64, also becomes 0.
    const int64_t skuId = own ? ParseDecimalId(sku.sku_id).value_or(0) : 0;
    AddGoodsSku(record, sku.price, TextToInt(sku.quantity), sku.outer_id, sku.properties, skuId);
  }
}

// Fetches the record's pictures one after the other until one fails: a record that lacks a
// picture is not the item, so the pictures after a failure are not fetched.
class PictureFetcher {
 public:
  // The key is copied from num_iid when the fetcher is built, so the record's id must be set
  // before then; every picture is stored under it.
  PictureFetcher(tag_TbGoods& record, CPictureStore& pictures, AbortHandle stop)
      : key_(record.num_iid), pictures_(pictures), stop_(stop) {}

  // The local picture id of the address; none for an empty address, or when this or an earlier
  // picture could not be had.
  std::optional<tstring> Fetch(const tstring& address) {
    // After one failure every later call returns nothing at once, without a download, so one
    // failed picture cuts off all that follow in CopyPictures' order.
    if (address.empty() || !failed_.empty()) return std::nullopt;
    tstring localId;
    if (pictures_.DownloadPicture(key_, address, stop_, localId)) return localId;
    failed_ = address;
    return std::nullopt;
  }
  // The first address that could not be fetched; empty while none failed.
  const tstring& Failed() const { return failed_; }

 private:
  const tstring key_;
  CPictureStore& pictures_;
  AbortHandle stop_;
  tstring failed_;
};

tstring CopyPictures(tag_TbGoods& record, const CTOPItem& item, const DownloadedGoodsOptions& options,
                     CPictureStore& pictures, AbortHandle stop) {
  const bool own = options.own;
  // Own goods keep each picture's and video's marketplace address; collected goods get an empty
  // one.
  const auto kept = [own](const tstring& url) { return own ? url : tstring(); };
  PictureFetcher fetcher(record, pictures, stop);
  // The fetch order is main picture, item pictures, property pictures, then videos. A failed main
  // picture therefore leaves the record with no pictures at all, while an empty pic_url is simply
  // skipped.
  if (const auto localId = fetcher.Fetch(item.pic_url)) SetGoodsMainPic(record, *localId, kept(item.pic_url));
  for (const CTOPItem::item_img& picture : item.item_imgs) {
    if (const auto localId = fetcher.Fetch(picture.url))
      AddGoodsItemImg(record, *localId, own ? picture.id : 0, Signed(picture.position), kept(picture.url));
  }
  // Property pictures are fetched only with sale properties, so without them they cannot cause a
  // failure.
  if (options.saleProperties) {
    for (const CTOPItem::prop_img& picture : item.prop_imgs) {
      if (const auto localId = fetcher.Fetch(picture.url))
        AddGoodsPropImg(record, kept(picture.url), own ? picture.id : 0, Signed(picture.position), *localId,
                        picture.properties);
    }
  }
  for (const CTOPItem::video& video : item.videos) {
    if (const auto localId = fetcher.Fetch(video.url))
      AddGoodsVideo(record, *localId, own ? video.id : 0, video.video_id, kept(video.url));
  }
  return fetcher.Failed();
}

}  // namespace

bool ItemToGoods(tag_TbGoods& record, const CTOPItem& item, const DownloadedGoodsOptions& options,
                 CPictureStore& pictures, AbortHandle stop, tstring* failedPicture) {
  // The steps run as fields, then sale properties, then pictures. A picture failure does not undo
  // what was already copied, so on false the record is filled but incomplete.
  CopyFields(record, item);
  if (options.saleProperties) CopySaleProperties(record, item, options.own);
  const tstring failed = CopyPictures(record, item, options, pictures, stop);
  if (failedPicture) *failedPicture = failed;
  return failed.empty();
}

void MarkOwnGoods(tag_TbGoods& record, bool stock) {
  record.s_flags |= kGoodsOnMarketplace;
  // The marketplace flag is set in both cases; only the upload state depends on stock.
  record.uploadState = stock ? 5 : 4;
}

void MarkCollectedGoods(tag_TbGoods& record, const tag_TbUser* account) {
  // A null account, or one without a province or city, leaves the location as it was copied from
  // the item.
  if (account && !account->province.empty()) record.location_0_state = account->province;
  if (account && !account->city.empty()) record.location_0_city = account->city;
  record.seller_cids.clear();
  record.postage_id = 0;
  record.post_fee = u"20";
  record.express_fee = u"10";
  record.ems_fee = u"30";
  record.approve_status = u"instock";
}
