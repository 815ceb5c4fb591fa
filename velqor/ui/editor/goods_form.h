#pragma once
// CGoodsForm: the goods editor's form without widgets. It says what the form shows of a goods
// record (Load), what a new record starts with (NewRecord), and what record the form's values
// make (Save); and it holds the rules of the form's controls that the editor page and the batch
// field form share: the auction type, freight and postage rules, the dictionary lists, the shop
// directories, the upload state a save leaves.
//
// The form never touches a record of the store. Save builds on a private copy of the record it
// replaces (CopyGoods): every field the form does not carry stays as the copy has it, and every
// field it carries is written as the form holds it. A field the form shows as Load gave it is
// given back as the record holds it, also where the form cannot show it (a location the zone
// table lacks, a dictionary text the list lacks, a postage template or a shop directory the
// account's tables lack, the list time of an item on sale, SKUs of a category whose sale
// properties cannot be had). What cannot be saved as typed (a text its list cannot carry, a NUL, a title too long,
// a picture that cannot be put into the store) is refused with a message, and nothing is saved.
// The caller hands the result to the store (StoreGoods).
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "shared/tstring.h"
#include "velqor/foundation/dates.h"
#include "velqor/store/goods_record.h"
#include "velqor/ui/editor/property_grid_items.h"
#include "velqor/ui/editor/sku_table.h"
#include "velqor/ui/editor/tb_res_lookup.h"

class CPictureStore;
class CResMgr;
class CTBResManager;
class IGoodsAccount;
struct tag_Dict;
struct tag_DictEntry;
struct tag_TbUser;

// The goods dictionary's lists behind the form's choice controls.
namespace goods_dict {
inline constexpr char16_t kStuffStatus[] = u"TB_StuffStatus";
inline constexpr char16_t kAuctionType[] = u"AuctionType";
inline constexpr char16_t kShippingOption[] = u"ShippingOption";
inline constexpr char16_t kDuration[] = u"Duration";
}  // namespace goods_dict

// The three publish radios: "立刻发布", "定时发布" (at the pickers' time), "放入仓库".
enum class PublishChoice { kNone, kNow, kTimed, kInStore };

// One slot of the picture strip.
struct PictureSlotValue {
  tstring file;
  tstring pictureId;
  tstring address;

  bool operator==(const PictureSlotValue&) const = default;
};


// What the form's controls hold. Dictionary lists hold the chosen entry's key (empty: the empty
// entry); id lists hold the chosen id (0: none).
struct GoodsFormValues {
  static constexpr size_t kPictureSlots = 5;

  tstring title;              // "宝贝名称"
  int32_t cid = 0;            // "宝贝分类": the record's category, also one the account's classes lack
  int32_t provinceId = 0;     // "宝贝所在" province and city, ids of the zone table
  int32_t cityId = 0;
  tstring stuffStatus;        // "新旧程度", dictionary "TB_StuffStatus"
  bool hasWarranty = true;    // "有保修"
  bool hasInvoice = true;     // "有发票"
  tstring auctionType;        // "出价方式", dictionary "AuctionType"
  tstring price;              // "一口价" / "起拍价"
  tstring num;                // "数量": the SKUs' sum for goods they count (CSkuQuantityRule)
  bool customIncrement = false;  // "自定义加价幅度"
  tstring increment;
  tstring freightPayer;       // "运费", dictionary "ShippingOption"
  bool usePostage = false;    // "使用邮费模板"
  int32_t postageId = 0;      // the template chosen
  tstring postFee;            // "平邮"
  tstring expressFee;         // "快递"
  tstring emsFee;             // "EMS"
  bool hasDiscount = false;   // "会员打折"
  bool hasShowcase = false;   // "橱窗推荐"
  bool autoRepost = true;     // "自动重发"
  tstring validThru;          // "有效期", dictionary "Duration"
  PublishChoice publish = PublishChoice::kNone;
  SystemTime listTime;        // the date and time pickers
  tstring outerId;            // "商家编码"
  tstring failedText;         // "上传失败原因：%s", or empty
  tstring sellerCids;         // the shop-directory ids, as the record holds them
  tstring shopDirNames;       // "店内类目": "name," for each known directory
  tstring props;              // the property page: the record's texts; the grid that shows them
  tstring inputPids;          // writes them back as it holds them (without sale-property pairs)
  tstring inputStr;
  std::vector<FreeTextValue> freeTexts;  // the free texts typed on the property page, checked at save
  CSkuTable sku;              // the SKU page
  std::array<PictureSlotValue, kPictureSlots> pictures;  // the picture strip
};

// Where the form finds what it shows and what it needs to save.
struct GoodsFormSources {
  const tag_Dict* dict = nullptr;        // "goods.dic"; null: the dictionary lists stay empty
  CTBResManager* tables = nullptr;       // provinces and cities, shop directories
  TbResLookup tbRes;                     // a category's properties and values (the SKU page)
  CResMgr* resources = nullptr;          // the account's postage templates
  CPictureStore* pictures = nullptr;     // the picture index the saved pictures enter
  const tag_TbUser* account = nullptr;   // the current account (its name, province and city)
  IGoodsAccount* goodsAccount = nullptr; // new goods ids; null: unique within this run only
};

// Label and visibility of the price controls for an auction type.
struct AuctionTypeView {
  std::optional<tstring> priceLabel;  // "一口价" or "起拍价"; nothing: unchanged
  bool priceShown = false;            // the price and quantity controls
  bool incrementShown = false;        // "自定义加价幅度" and its edit
};

// The postage controls; nothing stands for "as they are".
struct FreightControls {
  std::optional<bool> postageCheckEnabled;  // "使用邮费模板"
  bool postageListEnabled = false;          // the template list
  bool feesReadOnly = true;                 // "平邮", "快递", "EMS"
  std::optional<bool> feesShown;            // the fee edits with their labels
};

class CGoodsForm {
 public:
  static constexpr char16_t kFailedReasonPattern[] = u"上传失败原因：%s";

  explicit CGoodsForm(GoodsFormSources sources);

  // The form cleared: nothing chosen or typed, "有保修", "有发票" and "自动重发" ticked, no publish
  // radio, the pickers at the program clock, no pictures, no properties, no SKUs.
  GoodsFormValues Cleared() const;
  // The cleared form with a new record's defaults: "定时发布", "有效期" 14, "一口价", the first
  // freight payer and condition, no warranty or invoice, the account's province and city.
  GoodsFormValues NewRecord() const;
  // What the form shows of the record. The record is only read.
  GoodsFormValues Load(const tag_TbGoods& record) const;
  // The record the form's values make. `base` is a private copy (CopyGoods) of the record being
  // replaced, or null for a new record; the result is built on it and stamped with the program
  // clock. A new record gets a new id. The pictures the record uses are copied into the picture
  // folder and entered in the picture index under its id. Null when the values cannot be saved
  // (Refusal) or a picture could not be put into the store; `failure` (optional) then tells why,
  // and nothing was entered in the index.
  //
  // `shown` (optional) is what the form showed when it was filled (Load of the record as it was
  // then). A choice the values hold as it was shown is the seller's to have left alone, and the
  // record keeps its own value of it as `base` holds it now, also where the record changed since
  // the form was filled (an upload that ended meanwhile changes its state, list time, postage
  // template and shop directories). Without `shown` the choices are compared with `base`.
  std::unique_ptr<tag_TbGoods> Save(const GoodsFormValues& values, std::unique_ptr<tag_TbGoods> base,
                                    tstring* failure = nullptr, const GoodsFormValues* shown = nullptr) const;

  // The upload state of a saved record, from the state of the one it replaces: 3 and 0 give 1;
  // 4, 5 and 8 give 6; 1, 2, 6 and 7 stay. Without a replaced record, 1.
  static int32_t UploadStateAfterSave(std::optional<int32_t> oldState);
  static AuctionTypeView AuctionTypeViewOf(tstring_view typeKey);
  // The freight payer changed (or the form became editable): the template tick and list and the
  // fees follow the payer (no payer counts as "seller") and the tick.
  static FreightControls FreightRules(tstring_view payer, bool usePostage);
  // The template tick clicked.
  static FreightControls PostageRules(bool usePostage);
  // The date and time pickers: off for "立刻发布" and "放入仓库", on for "定时发布", as they are
  // without a radio.
  static std::optional<bool> PickersEnabled(PublishChoice publish);
  // Whether the pickers show at all: not for "立刻发布" and "放入仓库", which write no time (a
  // time shown beside them, the listing time such a record may still hold, would read as when it
  // goes on sale).
  static bool PickersShown(PublishChoice publish);

  // A dictionary list's entry (null without dictionary or entry), and the key of an entry that
  // equals a text without regard to case (empty when none: the list shows the empty entry).
  const tag_DictEntry* DictEntry(tstring_view name) const;
  tstring DictKey(tstring_view name, tstring_view text) const;
  // "name," for each id of the text that names a directory of the account's shop directories.
  tstring ShopDirNames(tstring_view ids) const;
  // The shop-directory ids to save of ids the seller chose: those the account's directories know,
  // each followed by ",", when the text names one they do not know; the text as it is when all
  // are known, or when the account has no shop directories at all. (Ids the seller left alone are
  // saved as the record holds them.)
  tstring ShopDirIdsToSave(tstring_view ids) const;
  // The postage template a record's id stands for in the template list: the id when the account
  // has that template, 0 when its templates lack it; the id as it is when the account has no
  // templates at all (not downloaded yet). (A save keeps the record's id while the seller leaves
  // the template controls alone.)
  int32_t PostageIdOf(int32_t id) const;

 private:
  // Why the values cannot be saved as they are, or nothing: a typed text holding a NUL or a
  // character its list cannot carry, a changed title over saved_text::kMaxTitleLength characters.
  // `base` is the record being replaced (null for a new one); `writeSku` tells whether the SKU
  // page's lists are written (a new record, or a page the user changed).
  std::optional<tstring> Refusal(const GoodsFormValues& values, const tag_TbGoods* base, bool writeSku) const;
  // The values of the record's fields that the form shows as choices (dictionary lists, province
  // and city, the postage template, the shop directories, the publish radios and the pickers).
  // Load shows them; Save compares the values with them to tell what the seller left alone.
  void LoadChoices(const tag_TbGoods& record, GoodsFormValues& values) const;
  void LoadPictures(const tag_TbGoods& record, GoodsFormValues& values) const;
  void SavePictures(const GoodsFormValues& values, tstring_view oldItemImgs, tag_TbGoods& record,
                    std::vector<PictureToStore>& toStore) const;
  // Copies the pictures into the picture folder, then enters them in the index under the goods
  // key; a message and nothing entered when one could not be copied.
  std::optional<tstring> StorePictures(const std::vector<PictureToStore>& toStore, tstring_view goodsKey) const;
  // The province and city ids the form shows for a record's location (0 for a name the zone
  // table lacks).
  std::pair<int32_t, int32_t> LocationIds(const tag_TbGoods& record) const;
  SystemTime ClockTime() const;

  GoodsFormSources sources_;
};
