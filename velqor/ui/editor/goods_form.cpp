#include "velqor/ui/editor/goods_form.h"

#include <cerrno>
#include <mutex>
#include <tuple>
#include <utility>

#include "platform/format.h"
#include "platform/ini_file.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/numbers.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/foundation/system_reason.h"
#include "velqor/store/accounts.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_ids.h"
#include "velqor/store/goods_list_text.h"
#include "velqor/store/goods_lists.h"
#include "velqor/store/picture_store.h"
#include "velqor/store/res_manager.h"
#include "velqor/store/tb_res_manager.h"
#include "velqor/ui/editor/picture_files.h"
#include "velqor/ui/editor/saved_text_rules.h"
#include "velqor/ui/editor/sku_quantity_rule.h"

using namespace goods_dict;

namespace {

bool Same(tstring_view a, tstring_view b) { return platform::EqualsNoCaseAscii(a, b); }

tstring Decimal(int64_t number) { return platform::Format(u"%lld", number); }

// The auction type a record's type stands for: an empty one is a fixed price.
tstring_view ShownType(tstring_view type) { return type.empty() ? tstring_view(u"fixed") : type; }

// Calls `visit` with each non-empty piece of a comma-separated id text.
template <typename Visit>
void ForEachId(tstring_view ids, Visit&& visit) {
  for (size_t start = 0; start <= ids.size();) {
    size_t end = ids.find(u',', start);
    if (end == tstring_view::npos) end = ids.size();
    const tstring_view piece = ids.substr(start, end - start);
    start = end + 1;
    if (!piece.empty()) visit(TextToInt(piece));
  }
}

}  // namespace

CGoodsForm::CGoodsForm(GoodsFormSources sources) : sources_(std::move(sources)) {}

SystemTime CGoodsForm::ClockTime() const { return ParseDateTime(FormatTime(ProgramClockNow())); }

// ---- the rules of the controls ----

int32_t CGoodsForm::UploadStateAfterSave(std::optional<int32_t> oldState) {
  if (!oldState) return 1;
  switch (*oldState) {
    case 1: case 2: case 6: case 7: return *oldState;
    case 4: case 5: case 8: return 6;
    default: return 1;  // 3, and 0: a record that was never counted is a new one
  }
}

AuctionTypeView CGoodsForm::AuctionTypeViewOf(tstring_view typeKey) {
  AuctionTypeView view;
  if (Same(typeKey, u"fixed")) {
    view.priceLabel = u"一口价";
    view.priceShown = true;
  } else if (Same(typeKey, u"auction")) {
    view.priceLabel = u"起拍价";
    view.priceShown = true;
    view.incrementShown = true;
  }
  return view;
}

FreightControls CGoodsForm::FreightRules(tstring_view payer, bool usePostage) {
  FreightControls controls;
  controls.postageCheckEnabled = false;
  if (payer.empty() || Same(payer, u"seller")) return controls;
  controls.postageCheckEnabled = true;
  if (usePostage) {
    controls.postageListEnabled = true;
    controls.feesShown = false;
  } else {
    controls.feesReadOnly = false;
    controls.feesShown = true;
  }
  return controls;
}

FreightControls CGoodsForm::PostageRules(bool usePostage) {
  FreightControls controls;
  controls.postageListEnabled = usePostage;
  controls.feesReadOnly = usePostage;
  controls.feesShown = !usePostage;
  return controls;
}

std::optional<bool> CGoodsForm::PickersEnabled(PublishChoice publish) {
  switch (publish) {
    case PublishChoice::kNow:
    case PublishChoice::kInStore: return false;
    case PublishChoice::kTimed: return true;
    default: return std::nullopt;
  }
}

bool CGoodsForm::PickersShown(PublishChoice publish) { return PickersEnabled(publish).value_or(true); }

// ---- tables ----

const tag_DictEntry* CGoodsForm::DictEntry(tstring_view name) const { return FindDictEntry(name, sources_.dict); }

tstring CGoodsForm::DictKey(tstring_view name, tstring_view text) const {
  const tag_DictPair* pair = FindDictValue(sources_.dict, name, text);
  return pair ? tstring(pair->key) : tstring();
}

tstring CGoodsForm::ShopDirNames(tstring_view ids) const {
  if (!sources_.tables || !sources_.account) return {};
  tag_TbShopDirTable* table = sources_.tables->GetUserShopDirs(sources_.account->name);
  if (!table) return {};
  std::lock_guard<std::mutex> guard(table->lock);
  tstring names;
  ForEachId(ids, [&](int32_t id) {
    const tag_TbShopDir* dir = id > 0 ? FindShopDir(table->root.get(), id) : nullptr;
    if (dir && !dir->name.empty()) names += dir->name + u",";
  });
  return names;
}

tstring CGoodsForm::ShopDirIdsToSave(tstring_view ids) const {
  if (!sources_.tables || !sources_.account) return tstring(ids);
  tag_TbShopDirTable* table = sources_.tables->GetUserShopDirs(sources_.account->name);
  if (!table) return tstring(ids);
  std::lock_guard<std::mutex> guard(table->lock);
  // Without any directory nothing can be told apart from a directory not downloaded yet.
  if (!table->root) return tstring(ids);
  tstring known;
  bool dropped = false;
  ForEachId(ids, [&](int32_t id) {
    // The root stands for the shop itself and holds id 0: it is not a directory.
    if (id > 0 && FindShopDir(table->root.get(), id)) {
      known += Decimal(id) + u",";
    } else {
      dropped = true;
    }
  });
  return dropped ? known : tstring(ids);
}

int32_t CGoodsForm::PostageIdOf(int32_t id) const {
  if (id == 0 || !sources_.resources || !sources_.account) return id;
  const std::shared_ptr<const tag_Postage> templates = sources_.resources->GetUserPostages(sources_.account->name);
  // Without any template nothing can be told apart from a template not downloaded yet.
  if (!templates || templates->rows.empty()) return id;
  for (const tag_PostageRow& row : templates->rows)
    if (row.id == id) return id;
  return 0;
}

// ---- the form ----

GoodsFormValues CGoodsForm::Cleared() const {
  GoodsFormValues values;
  values.listTime = ClockTime();
  values.sku = CSkuTable(sources_.tbRes);
  return values;
}

GoodsFormValues CGoodsForm::NewRecord() const {
  GoodsFormValues values = Cleared();
  values.publish = PublishChoice::kTimed;
  const auto first = [this](tstring_view name) {
    const tag_DictEntry* entry = DictEntry(name);
    return entry ? tstring(entry->pairs.front().key) : tstring();
  };
  values.stuffStatus = first(kStuffStatus);
  values.freightPayer = first(kShippingOption);
  values.auctionType = DictKey(kAuctionType, u"fixed");
  values.validThru = DictKey(kDuration, u"14");
  values.hasWarranty = false;
  values.hasInvoice = false;
  if (sources_.tables && sources_.account) {
    values.provinceId = sources_.tables->FindProvinceId(sources_.account->province);
    values.cityId = sources_.tables->FindCityId(values.provinceId, sources_.account->city);
  }
  return values;
}

GoodsFormValues CGoodsForm::Load(const tag_TbGoods& record) const {
  GoodsFormValues values = Cleared();
  values.title = record.title;
  values.price = record.price;
  values.num = Decimal(record.num);
  values.postFee = record.post_fee;
  values.expressFee = record.express_fee;
  values.emsFee = record.ems_fee;
  values.outerId = record.outer_id;
  values.hasWarranty = record.has_warranty;
  values.hasInvoice = record.has_invoice;
  values.cid = record.cid;

  values.props = record.props;
  values.inputPids = record.input_pids;
  values.inputStr = record.input_str;
  // The lists are read from their texts as the record would write them; the record's own
  // chains are neither parsed nor flushed.
  values.sku.LoadRecord(record.cid, CurrentGoodsListText(record, kFieldSkus),
                        CurrentGoodsListText(record, kFieldPropImgs), record.property_alias);
  // Goods sold by SKU show what the marketplace will count: their SKUs' sum.
  values.num = CSkuQuantityRule::ForEditor(values.num, values.sku.Quantities()).text;
  LoadPictures(record, values);

  values.increment = record.increment;
  values.customIncrement = !record.increment.empty();
  values.shopDirNames = ShopDirNames(record.seller_cids);
  values.hasShowcase = record.has_showcase;
  values.hasDiscount = record.has_discount;
  values.autoRepost = record.auto_repost;
  LoadChoices(record, values);
  if (!record.failed_reason.empty()) values.failedText = platform::Format(kFailedReasonPattern, record.failed_reason);
  return values;
}

void CGoodsForm::LoadChoices(const tag_TbGoods& record, GoodsFormValues& values) const {
  values.stuffStatus = DictKey(kStuffStatus, record.stuff_status);
  values.freightPayer = DictKey(kShippingOption, record.freight_payer);
  values.auctionType = DictKey(kAuctionType, ShownType(record.type));
  values.validThru = DictKey(kDuration, Decimal(record.valid_thru));
  std::tie(values.provinceId, values.cityId) = LocationIds(record);
  values.usePostage = record.postage_id != 0;
  values.postageId = PostageIdOf(record.postage_id);
  values.sellerCids = record.seller_cids;

  if (record.uploadState >= 4 && Same(record.approve_status, u"instock")) {
    values.publish = PublishChoice::kInStore;
  } else if (record.listTime.year != 0) {
    values.publish =
        SystemTimeToTime(record.listTime) >= ProgramClockNow() ? PublishChoice::kTimed : PublishChoice::kNow;
  } else {
    values.publish = PublishChoice::kNow;
  }
  if (record.listTime.year != 0) values.listTime = record.listTime;
}

std::pair<int32_t, int32_t> CGoodsForm::LocationIds(const tag_TbGoods& record) const {
  if (record.location_0_state.empty() || !sources_.tables) return {0, 0};
  const int32_t province = sources_.tables->FindProvinceId(record.location_0_state);
  return {province, sources_.tables->FindCityId(province, record.location_0_city)};
}

void CGoodsForm::LoadPictures(const tag_TbGoods& record, GoodsFormValues& values) const {
  const GoodsImgList pictures = ParseItemImgs(CurrentGoodsListText(record, kFieldItemImgs));
  size_t slot = 0;
  for (auto picture = pictures.begin(); picture != pictures.end() && slot < values.pictures.size();
       ++picture, ++slot) {
    if (picture->localId.empty()) continue;
    const std::optional<tstring> file = PictureFilePath(picture->localId);
    values.pictures[slot] = PictureSlotValue{file.value_or(tstring()), picture->localId, picture->url};
  }
}

std::unique_ptr<tag_TbGoods> CGoodsForm::Save(const GoodsFormValues& values, std::unique_ptr<tag_TbGoods> base,
                                              tstring* failure, const GoodsFormValues* shownWhenFilled) const {
  // An untouched SKU page gives back the record's texts, which it may not be able to show: its
  // lists are neither checked nor written.
  const bool writeSku = !base || values.sku.Changed();
  if (std::optional<tstring> refusal = Refusal(values, base.get(), writeSku)) {
    if (failure) *failure = std::move(*refusal);
    return nullptr;
  }
  const std::optional<int32_t> oldState = base ? std::optional<int32_t>(base->uploadState) : std::nullopt;
  std::unique_ptr<tag_TbGoods> record = base ? std::move(base) : std::make_unique<tag_TbGoods>();
  // What the old record held, before the form's values take its place.
  const tstring oldItemImgs = CurrentGoodsListText(*record, kFieldItemImgs);
  const tstring oldSkus = CurrentGoodsListText(*record, kFieldSkus);
  const tstring oldPropImgs = CurrentGoodsListText(*record, kFieldPropImgs);
  // What the form showed of the record's choices. One the values still show as it was shown is
  // the seller's to have left alone: the record keeps its own text of it, also one the form
  // cannot show (a dictionary text or a place the lists lack, a template or a shop directory the
  // account's tables no longer have, the list time of an item put on sale).
  GoodsFormValues loaded;
  if (oldState && !shownWhenFilled) LoadChoices(*record, loaded);
  const GoodsFormValues& shown = shownWhenFilled ? *shownWhenFilled : loaded;
  const auto chosen = [&](auto... fields) { return !oldState || (... || !(values.*fields == shown.*fields)); };
  if (!oldState) SetGoodsField(kFieldNumIid, Decimal(NewGoodsId(ProgramClockNow(), sources_.goodsAccount)), *record);
  record->changeStamp = ProgramClockNow();

  record->title = values.title;
  record->post_fee = values.postFee;
  record->express_fee = values.expressFee;
  record->ems_fee = values.emsFee;
  record->outer_id = values.outerId;
  record->price = values.price;
  record->num = CSkuQuantityRule::CountedBySkus(values.sku.Quantities()).value_or(TextToInt(values.num));
  record->has_warranty = values.hasWarranty;
  record->has_invoice = values.hasInvoice;
  if (chosen(&GoodsFormValues::stuffStatus)) record->stuff_status = values.stuffStatus;
  if (chosen(&GoodsFormValues::freightPayer)) record->freight_payer = values.freightPayer;
  record->cid = values.cid;

  if (chosen(&GoodsFormValues::provinceId, &GoodsFormValues::cityId)) {
    record->location_0_state.clear();
    record->location_0_city.clear();
    if (const tag_TBProvince* province = sources_.tables ? sources_.tables->FindProvince(values.provinceId) : nullptr) {
      record->location_0_state = province->name;
      for (const tag_TBCity& city : province->cities)
        if (city.id == values.cityId) record->location_0_city = city.name;
    }
  }

  std::vector<PictureToStore> toStore;
  SavePictures(values, oldItemImgs, *record, toStore);

  record->props = values.props;
  record->input_pids = values.inputStr.empty() ? tstring() : values.inputPids;
  record->input_str = values.inputStr;
  if (writeSku) {
    record->property_alias = values.sku.GetPropertyAlias();
    ReplaceGoodsListText(*record, kFieldSkus, values.sku.GetSkus(oldSkus));
    ReplaceGoodsListText(*record, kFieldPropImgs, values.sku.GetPropImgs(oldPropImgs, toStore));
  }

  record->has_discount = values.hasDiscount;
  record->has_showcase = values.hasShowcase;
  record->auto_repost = values.autoRepost;
  if (chosen(&GoodsFormValues::auctionType))
    record->type = values.auctionType.empty() ? tstring(u"fixed") : values.auctionType;
  if (chosen(&GoodsFormValues::validThru))
    record->valid_thru = values.validThru.empty() ? 14 : TextToInt(values.validThru);
  if (chosen(&GoodsFormValues::usePostage, &GoodsFormValues::postageId))
    record->postage_id = values.usePostage && values.postageId != 0 ? values.postageId : 0;
  if (chosen(&GoodsFormValues::sellerCids)) record->seller_cids = ShopDirIdsToSave(values.sellerCids);
  record->increment = values.customIncrement ? values.increment : tstring();

  // The pickers' time counts only with "定时发布": the other radios write no time.
  const bool timeChosen = values.publish == PublishChoice::kTimed && chosen(&GoodsFormValues::listTime);
  if (chosen(&GoodsFormValues::publish) || timeChosen) {
    switch (values.publish) {
      case PublishChoice::kNow:
        record->approve_status = u"onsale";
        SetGoodsField(kFieldListTime, u"", *record);
        break;
      case PublishChoice::kInStore:
        record->approve_status = u"instock";
        SetGoodsField(kFieldListTime, u"", *record);
        break;
      default:
        record->approve_status = u"onsale";
        SetGoodsField(kFieldListTime, FormatSystemTime(values.listTime), *record);
        break;
    }
  }
  record->failed_reason.clear();
  record->uploadState = UploadStateAfterSave(oldState);

  if (std::optional<tstring> why = StorePictures(toStore, record->num_iid)) {
    if (failure) *failure = std::move(*why);
    return nullptr;
  }
  return record;
}

std::optional<tstring> CGoodsForm::Refusal(const GoodsFormValues& values, const tag_TbGoods* base,
                                           bool writeSku) const {
  // A stored title is never cut, nor refused: only one the user typed.
  if ((!base || values.title != base->title) && values.title.size() > saved_text::kMaxTitleLength)
    return platform::Format(u"宝贝名称有%u个字符，最多只能保存%u个字符，请删减后再保存。", values.title.size(),
                            saved_text::kMaxTitleLength);
  const struct {
    const char16_t* field;
    const tstring& text;
  } texts[] = {{u"宝贝名称", values.title},       {u"价格", values.price},         {u"数量", values.num},
               {u"加价幅度", values.increment},   {u"平邮运费", values.postFee},   {u"快递运费", values.expressFee},
               {u"EMS运费", values.emsFee},       {u"商家编码", values.outerId}};
  for (const auto& text : texts)
    if (std::optional<tstring> refusal = saved_text::Refusal(text.field, text.text)) return refusal;
  for (const FreeTextValue& free : values.freeTexts) {
    tstring_view caption = free.caption;
    if (!caption.empty() && caption.back() == u'*') caption.remove_suffix(1);
    const tstring field = platform::Format(u"宝贝属性“%s”", caption);
    if (std::optional<tstring> refusal = saved_text::Refusal(field, free.text, saved_text::kListSeparators))
      return refusal;
  }
  if (writeSku) return values.sku.Refusal();
  return std::nullopt;
}

std::optional<tstring> CGoodsForm::StorePictures(const std::vector<PictureToStore>& toStore,
                                                 tstring_view goodsKey) const {
  // The files this save put into the folder, taken out again when a later one fails; a file
  // that was there before may belong to other goods.
  PicIdList added;
  for (const PictureToStore& picture : toStore) {
    // A picture without an id could not be read: it is refused for that reason.
    int error = picture.readError;
    bool created = false;
    if (error == 0 && CopyPictureIntoStore(picture.file, picture.id, &error, &created)) {
      if (created) added.push_back(picture.id);
      continue;
    }
    // Through the index's lock: meanwhile other goods may have entered a file this save put there.
    if (sources_.pictures)
      sources_.pictures->DeleteDroppedPictures(added, {});
    else
      DeletePictureFiles(added);
    return platform::Format(u"图片“%s”无法存入图片库，宝贝没有保存。\r\n%s", picture.file,
                            GetSystemErrorText(error != 0 ? error : EIO));
  }
  if (sources_.pictures)
    for (const PictureToStore& picture : toStore) sources_.pictures->AddPicture(goodsKey, picture.id);
  return std::nullopt;
}

void CGoodsForm::SavePictures(const GoodsFormValues& values, tstring_view oldItemImgs, tag_TbGoods& record,
                              std::vector<PictureToStore>& toStore) const {
  GoodsImgList old = ParseItemImgs(oldItemImgs);
  GoodsImgList pictures;
  int32_t position = 0;
  for (const PictureSlotValue& slot : values.pictures) {
    if (slot.file.empty()) continue;
    std::optional<tag_GoodsImg> before = TakeItemImgByPosition(position, old);
    if (before && platform::EqualsNoCaseAscii(before->localId, slot.pictureId)) {
      // The record's own picture at its own place, kept as it is.
      pictures.push_back(std::move(*before));
    } else {
      // A new picture must reach the store, or the save fails: its file is copied when it is
      // saved (StorePictures).
      int readError = 0;
      const tstring id =
          IsPictureId(slot.pictureId) ? slot.pictureId : PictureIdOfFile(slot.file, &readError).value_or(tstring());
      toStore.push_back(PictureToStore{slot.file, id, readError});
      pictures.push_back(tag_GoodsImg{before ? before->id : 0, position, id, slot.address});
    }
    ++position;
  }
  ReplaceGoodsListText(record, kFieldItemImgs, FormatItemImgs(pictures, false));
}
