/*
 * Turns the batch field form's values into an ordered list of steps, each one closure that writes
 * one field into a record, and runs them over the dialog's records. FieldSteps decides what each
 * step writes. BatchFormFilled builds that list only to see whether it is empty. ApplyBatchForm
 * runs it under an upload hold, applying each step to every record before the next step starts. It
 * then stamps the records it reached. CBatchEditSave is the job that carries the values, the
 * tables and the records into ApplyBatchForm.
 */
#include "velqor/ui/batch/batch_form_rule.h"

#include <functional>
#include <vector>

#include "platform/format.h"
#include "platform/ini_file.h"
#include "velqor/foundation/numbers.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_lists.h"
#include "velqor/store/goods_store.h"
#include "velqor/store/goods_stuff_status.h"
#include "velqor/store/tb_tables.h"
#include "velqor/ui/editor/sku_quantity_rule.h"

namespace {

using FieldStep = std::function<void(tag_TbGoods&)>;

// The wait bar's range is sized at this many positions per record, and each applied field advances
// the position by one per record.
constexpr int kRangePerRecord = 24;

// Returns null for a null zone or an unknown id, so the lookup can be chained straight into
// FindZoneCity.
const tag_TBProvince* FindZoneProvince(const tag_TBZone* zone, int32_t id) {
  if (!zone) return nullptr;
  for (const tag_TBProvince& province : zone->provinces)
    if (province.id == id) return &province;
  return nullptr;
}

const tag_TBCity* FindZoneCity(const tag_TBProvince* province, int32_t id) {
  if (!province) return nullptr;
  for (const tag_TBCity& city : province->cities)
    if (city.id == id) return &city;
  return nullptr;
}

// The text is made once: every record changed shares it.
void AddText(std::vector<FieldStep>& steps, const tstring& text, CSharedText tag_TbGoods::*field) {
  if (!text.empty()) steps.push_back([shared = CSharedText(text), field](tag_TbGoods& record) { record.*field = shared; });
}

// An undetermined box gives no optional value, and so adds no step.
void AddFlag(std::vector<FieldStep>& steps, std::optional<bool> state, bool tag_TbGoods::*field) {
  if (state) steps.push_back([value = *state, field](tag_TbGoods& record) { record.*field = value; });
}

// The fields the form sets, in the form's order; a listing state set is counted in `account`, a
// quantity left to the record's SKUs in `leftToSkus`.
std::vector<FieldStep> FieldSteps(const BatchFormValues& v, const BatchFormSources& sources, tag_TbUser* account,
                                  int* leftToSkus) {
  std::vector<FieldStep> steps;
  AddText(steps, v.title, &tag_TbGoods::title);
  AddText(steps, v.postFee, &tag_TbGoods::post_fee);
  AddText(steps, v.expressFee, &tag_TbGoods::express_fee);
  AddText(steps, v.emsFee, &tag_TbGoods::ems_fee);
  AddText(steps, v.price, &tag_TbGoods::price);
  // Only a number above 0 makes a step, so both an empty quantity and "0" leave every quantity as
  // it is.
  if (const int num = TextToInt(v.num); num > 0) {
    steps.push_back([num, leftToSkus](tag_TbGoods& record) {
      // When the SKU rule does not take the number, the record's SKUs keep their own quantities,
      // and that record is counted as left to them.
      if (!CSkuQuantityRule::ApplyBatchQuantity(record, num) && leftToSkus) ++*leftToSkus;
    });
  }
  AddFlag(steps, v.hasWarranty, &tag_TbGoods::has_warranty);
  AddFlag(steps, v.hasInvoice, &tag_TbGoods::has_invoice);
  if (!v.stuffStatusKey.empty()) {
    steps.push_back([code = GetStuffStatusName(v.stuffStatusKey, sources.dict)](tag_TbGoods& record) {
      record.stuff_status = code;
    });
  }
  AddText(steps, v.freightPayerKey, &tag_TbGoods::freight_payer);
  if (v.cid != 0) {
    steps.push_back([cid = v.cid](tag_TbGoods& record) {
      // Returning early keeps the SKUs, property pictures and aliases of records already in the
      // chosen category.
      if (record.cid == cid) return;
      record.cid = cid;
      ReplaceGoodsListText(record, kFieldSkus, u"");
      ReplaceGoodsListText(record, kFieldPropImgs, u"");
      record.property_alias.clear();
    });
  }
  // A province without a city still writes an empty city. For example, a province id with city 0
  // finds no city and sets location_0_city to "". An id missing from the zone table likewise
  // writes an empty name.
  if (v.provinceId != 0 || v.cityId != 0) {
    const tag_TBProvince* province = FindZoneProvince(sources.zone, v.provinceId);
    const tag_TBCity* city = FindZoneCity(province, v.cityId);
    steps.push_back([state = province ? province->name : tstring(), name = city ? city->name : tstring()](
                        tag_TbGoods& record) {
      record.location_0_state = state;
      record.location_0_city = name;
    });
  }
  if (!v.props.empty() || !v.inputPids.empty() || !v.inputStr.empty()) {
    // The lambda refers to `v` rather than copying it, so these steps may only run while the
    // values passed in are still alive, as they are within ApplyBatchForm.
    steps.push_back([&v](tag_TbGoods& record) {
      record.props = v.props;
      record.input_pids = v.inputPids;
      record.input_str = v.inputStr;
    });
  }
  AddFlag(steps, v.hasDiscount, &tag_TbGoods::has_discount);
  AddFlag(steps, v.hasShowcase, &tag_TbGoods::has_showcase);
  AddText(steps, v.auctionTypeKey, &tag_TbGoods::type);
  AddText(steps, v.sellerCids, &tag_TbGoods::seller_cids);
  if (v.usePostage) {
    // Ticked, the step writes the chosen template. Unticked, it writes template 0 to every record.
    steps.push_back([id = *v.usePostage ? v.postageId : 0](tag_TbGoods& record) { record.postage_id = id; });
  }
  AddFlag(steps, v.autoRepost, &tag_TbGoods::auto_repost);
  if (v.customIncrement) {
    // Unticking custom increment writes "0", not an empty text.
    steps.push_back([text = *v.customIncrement ? v.increment : tstring(u"0")](tag_TbGoods& record) {
      record.increment = text;
    });
  }
  if (!v.validThruKey.empty()) {
    steps.push_back([days = TextToInt(v.validThruKey)](tag_TbGoods& record) { record.valid_thru = days; });
  }
  switch (v.listing) {
    case BatchListing::kNow:
    case BatchListing::kTimed: {
      // A timed listing takes its date from the date picker and its hour, minute and second from
      // the time picker. "Now" reads the program clock once, when the steps are built, so every
      // record gets the same time.
      SystemTime at = v.listDate;
      at.hour = v.listTime.hour;
      at.minute = v.listTime.minute;
      at.second = v.listTime.second;
      const tstring text = v.listing == BatchListing::kNow ? FormatTime(ProgramClockNow()) : FormatSystemTime(at);
      steps.push_back([text, account](tag_TbGoods& record) {
        SetApproveStatusCounted(record, u"onsale", account);
        SetGoodsField(kFieldListTime, text, record);
      });
      break;
    }
    case BatchListing::kInStock:
      steps.push_back([account](tag_TbGoods& record) {
        SetApproveStatusCounted(record, u"instock", account);
        SetGoodsField(kFieldListTime, u"", record);
      });
      break;
    case BatchListing::kNone:
      break;
  }
  return steps;
}

}  // namespace

tstring BatchTickMeaning(tstring_view caption, std::optional<bool> state) {
  if (!state) return platform::Format(u"不更改：每个宝贝的“%s”保持原样", tstring(caption));
  return platform::Format(*state ? u"所有宝贝都设为“%s”" : u"所有宝贝都取消“%s”", tstring(caption));
}

FreightControls BatchFreightRules(tstring_view payer, bool usePostage) {
  FreightControls controls;
  // An empty payer counts as the seller, and "seller" is matched case-insensitively in ASCII.
  const bool sellerPays = payer.empty() || platform::EqualsNoCaseAscii(payer, u"seller");
  controls.postageCheckEnabled = !sellerPays;
  controls.postageListEnabled = !sellerPays;
  controls.feesReadOnly = sellerPays || usePostage;
  return controls;
}

bool BatchFormFilled(const BatchFormValues& values) { return !FieldSteps(values, {}, nullptr, nullptr).empty(); }

int ApplyBatchForm(const BatchFormValues& values, const BatchFormSources& sources, CBatchRecords& records,
                   IWait& wait, platform::Event& stop, int* leftToSkus) {
  const std::vector<tag_TbGoods*>& list = records.Records();
  wait.SetRange(0, kRangePerRecord * static_cast<int>(list.size()), true);
  // The hold lives until the function returns, so uploads stay held through the field steps and
  // through the stamping.
  const std::unique_ptr<CUploadHold> hold = records.HoldUploads(stop);
  if (!hold->Held()) return 0;  // cancelled while an upload of one of them ran: nothing changed
  int position = 0;
  int applied = 0;
  // Each step ends having walked either all the records or, once stopped, only the first ones.
  // Taking the maximum gives how many leading records any step reached. For example, with 10
  // records, a finished first step and a second step stopped at 4, this gives 10.
  size_t changed = 0;  // the first records, changed by at least one field so far
  int left = 0;
  for (const FieldStep& step : FieldSteps(values, sources, records.Account(), &left)) {
    // The stop is checked before each step, and `applied` counts only the steps that started.
    if (stop.IsSet()) break;
    ++applied;
    size_t walked = 0;
    for (; walked < list.size() && !stop.IsSet(); ++walked) {
      step(*list[walked]);
      wait.SetPos(++position);
    }
    changed = std::max(changed, walked);
  }
  // Stamping happens only when at least one step ran, and it covers just the first `changed`
  // records.
  if (applied > 0) records.StampModified(changed, &wait);
  if (leftToSkus) *leftToSkus = left;
  return applied;
}

void CBatchEditSave::Run(IWait& wait, platform::Event& stop) {
  applied_ = ApplyBatchForm(values_, sources_, records_, wait, stop, &leftToSkus_);
}
