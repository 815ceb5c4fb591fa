#pragma once
// The batch field form ("宝贝明细更换") without widgets: what its controls hold, and which fields
// of every selected record they set, in the form's fixed order of 18 steps. A text left empty, a
// list left on its empty entry and a three-state box left undetermined leave their field alone;
// whatever the user filled is written into every record.
#include <cstdint>
#include <optional>

#include "shared/tstring.h"
#include "velqor/foundation/dates.h"
#include "velqor/foundation/wait.h"
#include "velqor/ui/batch/batch_records.h"
#include "velqor/ui/editor/goods_form.h"

struct tag_Dict;
struct tag_TBZone;

// The three listing radios: "立刻发布", "放入仓库", "定时发布". None is chosen when the form opens:
// a listing choice writes the listing of every record (on sale, or in the stock), which a seller
// who changed a quantity did not ask for.
enum class BatchListing { kNone, kNow, kInStock, kTimed };

struct BatchFormValues {
  tstring title;                      // "宝贝名称"
  tstring postFee;                    // "平邮"
  tstring expressFee;                 // "快递"
  tstring emsFee;                     // "EMS"
  tstring price;                      // "起拍价"
  tstring num;                        // "数量": applied when its number is above 0
  std::optional<bool> hasWarranty;    // "有保修"; nothing: undetermined
  std::optional<bool> hasInvoice;     // "有发票"
  tstring stuffStatusKey;             // "新旧程度": the key of the "GoodsStatus" entry chosen
  tstring freightPayerKey;            // the "ShippingOption" key chosen
  int32_t cid = 0;                    // "宝贝分类"
  int32_t provinceId = 0;             // "省", "市": ids of the zone table
  int32_t cityId = 0;
  tstring props;                      // the property page's three texts
  tstring inputPids;
  tstring inputStr;
  std::optional<bool> hasDiscount;    // "会员打折"
  std::optional<bool> hasShowcase;    // "橱窗推荐"
  tstring auctionTypeKey;             // "出价方式"
  tstring sellerCids;                 // the shop directories chosen; empty: none chosen
  std::optional<bool> usePostage;     // "使用邮费模板"
  int32_t postageId = 0;              // the template chosen
  std::optional<bool> autoRepost;     // "自动重发"
  std::optional<bool> customIncrement;  // "自定义加价幅度"
  tstring increment;
  tstring validThruKey;               // "有效期": the "Duration" key chosen
  BatchListing listing = BatchListing::kNone;
  SystemTime listDate;                // "定时发布": the date of one picker, the time of the other
  SystemTime listTime;

  bool operator==(const BatchFormValues&) const = default;
};

struct BatchFormSources {
  const tag_Dict* dict = nullptr;    // "goods.dic", for the condition's marketplace code
  const tag_TBZone* zone = nullptr;  // provinces and cities, for their names
};

// What the form's three-state boxes mean, as the form says it: a line over the form, and each box's
// tooltip for its state ("caption" is the box's own text). Left undetermined, a box leaves every
// record's own value alone; ticked it sets the field on every record, unticked it clears it.
inline constexpr char16_t kBatchTickHint[] = u"复选框显示为“－”的项不更改，每个宝贝保留原来的设置；勾选或取消勾选则所有宝贝都改成一样。";
tstring BatchTickMeaning(tstring_view caption, std::optional<bool> state);

// The postage controls of the batch form as the freight payer says: without a payer, or with
// "seller", the template tick and list are off and the fees read-only; otherwise both are on and
// the fees are read-only only while the tick is set. The fees stay shown: a field left empty
// leaves each record's own fee alone.
FreightControls BatchFreightRules(tstring_view payer, bool usePostage);

// The body of the form's save job. The range is 0 to 24 times the number of records; every
// field that is filled goes, in the fixed order, into every record in list order, the position
// advancing by one per record. The result is the number of fields applied; with any, the
// records are stamped (those already changed, when the job was cancelled part way) and written,
// the bar counting the records written from 0 again.
//
// Choosing a category clears the SKUs, property aliases and property pictures of the records
// whose category it changes: they belong to the old category. A record already in that category
// keeps them.
//
// "数量" is left to the SKUs of goods whose SKUs carry quantities (CSkuQuantityRule): the number
// of those records goes to `leftToSkus` (when given).
int ApplyBatchForm(const BatchFormValues& values, const BatchFormSources& sources, CBatchRecords& records,
                   IWait& wait, platform::Event& stop, int* leftToSkus = nullptr);
// Whether the form holds anything ApplyBatchForm would write.
bool BatchFormFilled(const BatchFormValues& values);

// The save job ("保存" on the field form).
class CBatchEditSave final : public CWaitObject {
 public:
  CBatchEditSave(BatchFormValues values, BatchFormSources sources, CBatchRecords& records)
      : values_(std::move(values)), sources_(sources), records_(records) {}
  void Run(IWait& wait, platform::Event& stop) override;
  int FieldsApplied() const { return applied_; }
  // The records whose SKUs kept their quantity when "数量" was filled.
  int LeftToSkus() const { return leftToSkus_; }

 private:
  BatchFormValues values_;
  BatchFormSources sources_;
  CBatchRecords& records_;
  int applied_ = 0;
  int leftToSkus_ = 0;
};
