// The batch field form's 18 steps as a table over form values: what a filled control writes into
// every record, what an empty text, an empty entry or an undetermined box leaves alone, what each
// listing choice writes (none is chosen when the form opens), and a category that clears only
// what belongs to another.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "tests/link/link_fixture.h"
#include "velqor/foundation/headless_wait.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_lists.h"
#include "velqor/store/res_manager.h"
#include "velqor/store/tb_tables.h"
#include "velqor/ui/batch/batch_form_rule.h"

namespace {

using linktest::T;
using linktest::U8;

// Fixed clock for every test here, so the stamps checked below (changeStamp, ModificationStamp,
// the "now" listing time) all come out as this exact value.
constexpr int64_t kClock = 1330144230;  // 2012-02-25 12:30:30

// Two condition lists in the dictionary's text form, one keyed by the record's values and one by
// the form's keys; both give 二手 for used goods, and the "condition" case expects form key 1 to
// become record value second.
const char16_t kDict[] =
    u"#TB_StuffStatus%新旧程度;new%全新;second%二手;#\r\n"
    u"#GoodsStatus%宝贝状态;0%全新;1%二手;#";

// Drives ApplyBatchForm directly over records this fixture owns, with no dialog; each Apply builds
// a fresh batch over the current records and reuses one CHeadlessWait whose recorded calls later
// tests read.
class BatchFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must be set before any Apply, since a record's changeStamp and the batch's stamp are checked
    // against kClock.
    SetProgramClock(kClock);
    dict = ParseDict(kDict);
    // Beijing has one city and Zhejiang two; the "province without a city of it" case pairs
    // Beijing with Ningbo's id to show that a city outside the province is dropped.
    zone.provinces.push_back(tag_TBProvince{110000, u"北京", {tag_TBCity{110100, u"北京市"}}});
    zone.provinces.push_back(tag_TBProvince{330000, u"浙江", {tag_TBCity{330100, u"杭州"}, tag_TBCity{330200, u"宁波"}}});
  }

  // Two records that differ in everything the form can set; the first of category 16 with SKUs.
  void MakeRecords() {
    // Each case calls this again, so clearing is what gives every case two untouched records
    // instead of six.
    records.clear();
    for (int i = 0; i < 2; ++i) {
      auto record = std::make_unique<tag_TbGoods>();
      record->title = u"原标题";
      record->price = u"10.00";
      record->num = 7;
      // The first record is already category 16 and the second is not; the category test needs
      // exactly this difference.
      record->cid = i == 0 ? 16 : 50010850;
      record->has_warranty = true;
      record->has_invoice = false;
      record->freight_payer = u"seller";
      record->postage_id = 5200001;
      record->increment = u"2";
      record->valid_thru = 7;
      record->approve_status = u"instock";
      record->property_alias = u"1627207:28320:米白";
      record->seller_cids = u",1001,";
      // A SKU without a quantity yet: the form's "数量" is the goods' own (goods whose SKUs carry
      // quantities keep them, as the batch jobs' table of quantities shows).
      AddGoodsSku(*record, u"10.00", 0, u"", u"1627207:28320;", 0);
      AddGoodsPropImg(*record, u"", 0, 0, u"", u"1627207:28320");
      records.push_back(std::move(record));
    }
  }

  // Returns the number of form steps that wrote something, which the tests compare with each
  // case's expected field count.
  int Apply(const BatchFormValues& values) {
    std::vector<tag_TbGoods*> list;
    for (const auto& record : records) list.push_back(record.get());
    batch = std::make_unique<CBatchRecords>(list);
    // Never signalled, so the form always runs to the end.
    platform::Event stop;
    return ApplyBatchForm(values, BatchFormSources{dict.get(), &zone}, *batch, wait, stop);
  }

  std::unique_ptr<tag_Dict> dict;
  tag_TBZone zone;
  std::vector<std::unique_ptr<tag_TbGoods>> records;
  std::unique_ptr<CBatchRecords> batch;
  CHeadlessWait wait;
};

TEST_F(BatchFormTest, EachFilledControlSetsItsFieldOnEveryRecord) {
  struct Case {
    const char* name;
    std::function<void(BatchFormValues&)> fill;
    std::function<void(const tag_TbGoods&)> check;
    int fields;
  };
  // Each case fills only its own values on a form with no listing choice, and gives the number of
  // steps it should count: 0 where the value is rejected or left alone (quantity 0 or -3, no shop
  // directory), and 2 where two independent controls are set.
  const std::vector<Case> cases = {
      {"title", [](BatchFormValues& v) { v.title = u"新标题"; },
       [](const tag_TbGoods& r) { EXPECT_EQ(U8(r.title), "新标题"); }, 1},
      {"fees", [](BatchFormValues& v) { v.postFee = u"5"; v.emsFee = u"20"; },
       [](const tag_TbGoods& r) {
         // Only the fees that were filled are written, so the express fee stays empty.
         EXPECT_EQ(r.post_fee, u"5");
         EXPECT_TRUE(r.express_fee.empty());
         EXPECT_EQ(r.ems_fee, u"20");
       }, 2},
      {"price", [](BatchFormValues& v) { v.price = u"88.00"; }, [](const tag_TbGoods& r) { EXPECT_EQ(r.price, u"88.00"); }, 1},
      {"quantity", [](BatchFormValues& v) { v.num = u"5"; }, [](const tag_TbGoods& r) { EXPECT_EQ(r.num, 5); }, 1},
      {"quantity 0", [](BatchFormValues& v) { v.num = u"0"; }, [](const tag_TbGoods& r) { EXPECT_EQ(r.num, 7); }, 0},
      {"quantity negative", [](BatchFormValues& v) { v.num = u"-3"; }, [](const tag_TbGoods& r) { EXPECT_EQ(r.num, 7); }, 0},
      {"warranty off, invoice on", [](BatchFormValues& v) { v.hasWarranty = false; v.hasInvoice = true; },
       [](const tag_TbGoods& r) {
         EXPECT_FALSE(r.has_warranty);
         EXPECT_TRUE(r.has_invoice);
       }, 2},
      {"condition", [](BatchFormValues& v) { v.stuffStatusKey = u"1"; },
       [](const tag_TbGoods& r) { EXPECT_EQ(r.stuff_status, u"second"); }, 1},
      {"freight payer", [](BatchFormValues& v) { v.freightPayerKey = u"buyer"; },
       [](const tag_TbGoods& r) { EXPECT_EQ(r.freight_payer, u"buyer"); }, 1},
      {"location", [](BatchFormValues& v) { v.provinceId = 330000; v.cityId = 330200; },
       [](const tag_TbGoods& r) {
         EXPECT_EQ(U8(r.location_0_state), "浙江");
         EXPECT_EQ(U8(r.location_0_city), "宁波");
       }, 1},
      {"province without a city of it", [](BatchFormValues& v) { v.provinceId = 110000; v.cityId = 330200; },
       [](const tag_TbGoods& r) {
         EXPECT_EQ(U8(r.location_0_state), "北京");
         // Ningbo's id does not belong to Beijing, so no city is written, yet the step still
         // counts as one field.
         EXPECT_TRUE(r.location_0_city.empty());
       }, 1},
      {"properties", [](BatchFormValues& v) { v.inputStr = u"YS2012"; },
       [](const tag_TbGoods& r) {
         // Typed properties go to input_str and leave props empty.
         EXPECT_TRUE(r.props.empty());
         EXPECT_EQ(r.input_str, u"YS2012");
       }, 1},
      {"discount and showcase", [](BatchFormValues& v) { v.hasDiscount = true; v.hasShowcase = false; },
       [](const tag_TbGoods& r) {
         EXPECT_TRUE(r.has_discount);
         EXPECT_FALSE(r.has_showcase);
       }, 2},
      {"auction type", [](BatchFormValues& v) { v.auctionTypeKey = u"auction"; },
       [](const tag_TbGoods& r) { EXPECT_EQ(r.type, u"auction"); }, 1},
      {"shop directories", [](BatchFormValues& v) { v.sellerCids = u"1002,1003,"; },
       [](const tag_TbGoods& r) { EXPECT_EQ(r.seller_cids, u"1002,1003,"); }, 1},
      {"no shop directory chosen", [](BatchFormValues&) {},
       [](const tag_TbGoods& r) { EXPECT_EQ(r.seller_cids, u",1001,"); }, 0},
      {"postage template", [](BatchFormValues& v) { v.usePostage = true; v.postageId = 5200002; },
       [](const tag_TbGoods& r) { EXPECT_EQ(r.postage_id, 5200002); }, 1},
      {"no postage template", [](BatchFormValues& v) { v.usePostage = false; v.postageId = 5200002; },
       [](const tag_TbGoods& r) { EXPECT_EQ(r.postage_id, 0); }, 1},
      {"auto repost", [](BatchFormValues& v) { v.autoRepost = true; },
       [](const tag_TbGoods& r) { EXPECT_TRUE(r.auto_repost); }, 1},
      {"own increment", [](BatchFormValues& v) { v.customIncrement = true; v.increment = u"5"; },
       [](const tag_TbGoods& r) { EXPECT_EQ(r.increment, u"5"); }, 1},
      {"no own increment", [](BatchFormValues& v) { v.customIncrement = false; v.increment = u"5"; },
       [](const tag_TbGoods& r) { EXPECT_EQ(r.increment, u"0"); }, 1},
      {"valid days", [](BatchFormValues& v) { v.validThruKey = u"14"; },
       [](const tag_TbGoods& r) { EXPECT_EQ(r.valid_thru, 14); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh records per case, so one case's writes cannot satisfy the next case's check.
    MakeRecords();
    BatchFormValues values;
    values.listing = BatchListing::kNone;  // the fields alone
    c.fill(values);
    EXPECT_EQ(Apply(values), c.fields);
    for (const auto& record : records) {
      c.check(*record);
      EXPECT_EQ(record->approve_status, u"instock") << "no listing choice, no listing change";
      // A record is stamped only when at least one step changed it; a 0-field case leaves the
      // stamp at 0.
      EXPECT_EQ(record->changeStamp, c.fields > 0 ? kClock : 0);
    }
    EXPECT_EQ(batch->ModificationStamp(), c.fields > 0 ? kClock : 0);
  }
}

TEST_F(BatchFormTest, OnlyTheQuantityFilledSetsItAndNothingElse) {
  MakeRecords();
  records[0]->list_time = u"2012-01-01 00:00:00";
  // No listing field is set here, unlike the other tests, to show that an unset choice also keeps
  // each record's status and list time.
  BatchFormValues values;  // as the form opens: no listing choice
  values.num = u"5";
  EXPECT_EQ(Apply(values), 1);
  for (const auto& record : records) {
    EXPECT_EQ(record->num, 5);
    EXPECT_EQ(U8(record->title), "原标题");
    EXPECT_EQ(record->price, u"10.00");
    // Goods in the stock stay there, with their own list time.
    EXPECT_EQ(record->approve_status, u"instock");
  }
  EXPECT_EQ(U8(records[0]->list_time), "2012-01-01 00:00:00");
  EXPECT_TRUE(records[1]->list_time.empty());
  // The range covers 24 fields per record; the position advanced once per record and field.
  const std::vector<CHeadlessWait::Call> calls = wait.Calls();
  EXPECT_EQ(calls.front().kind, CHeadlessWait::Call::Kind::kSetRange);
  // 24 fields for each of the 2 records.
  EXPECT_EQ(calls.front().high, 48);
  EXPECT_EQ(calls.back().kind, CHeadlessWait::Call::Kind::kSetPos);
  // The last report before return is the final position, 2, the number of records.
  EXPECT_EQ(calls.back().low, 2);
}

// What each listing choice writes into every record; without a choice (as the form opens) the
// listing fields stay each record's own.
TEST_F(BatchFormTest, ListingChoices) {
  struct Case {
    std::optional<BatchListing> listing;  // nothing: the form as it opens
    const char* status;
    const char* listTime;
    int fields;
  };
  // An unset choice and kNone both write nothing: a status of instock and the preset list time
  // stay, and the count is 0.
  for (const Case& c : {Case{std::nullopt, "instock", "2012-01-01 00:00:00", 0},
                        Case{BatchListing::kNone, "instock", "2012-01-01 00:00:00", 0},
                        Case{BatchListing::kNow, "onsale", "2012-02-25 12:30:30", 1},
                        Case{BatchListing::kInStock, "instock", "", 1},
                        Case{BatchListing::kTimed, "onsale", "2012-03-02 09:15:00", 1}}) {
    SCOPED_TRACE(c.listing ? static_cast<int>(*c.listing) : -1);
    MakeRecords();
    // A shared preset list time, so any listing step that rewrites it shows in the check.
    for (const auto& record : records) record->list_time = u"2012-01-01 00:00:00";
    BatchFormValues values;
    if (c.listing) values.listing = *c.listing;
    values.listDate = ParseDateTime(u"2012-03-02 23:00:00");
    values.listTime = ParseDateTime(u"2000-01-01 09:15:00");
    EXPECT_EQ(Apply(values), c.fields);
    for (const auto& record : records) {
      EXPECT_EQ(U8(record->approve_status), c.status);
      EXPECT_EQ(U8(record->list_time), c.listTime);
      EXPECT_EQ(record->changeStamp, c.fields > 0 ? kClock : 0);
    }
  }
}

TEST_F(BatchFormTest, ACategoryClearsSkusAliasesAndPropertyPicturesOnlyWhereItChanges) {
  MakeRecords();
  BatchFormValues values;
  values.listing = BatchListing::kNone;
  values.cid = 16;
  // One field, though only the second record moves to category 16.
  EXPECT_EQ(Apply(values), 1);
  // The first record was of category 16 already: its SKUs still belong to it.
  EXPECT_EQ(GoodsSkus(*records[0]).size(), 1u);
  EXPECT_EQ(GoodsPropImgs(*records[0]).size(), 1u);
  EXPECT_FALSE(records[0]->property_alias.empty());
  EXPECT_EQ(records[1]->cid, 16);
  EXPECT_TRUE(GoodsSkus(*records[1]).empty());
  EXPECT_TRUE(GoodsPropImgs(*records[1]).empty());
  EXPECT_TRUE(records[1]->property_alias.empty());
  // The record's SKU list text is emptied as well, not only the parsed SKUs.
  EXPECT_TRUE(CurrentGoodsListText(*records[1], kFieldSkus).empty());
}

// A three-state box says what it does, and does what it says: undetermined leaves each record's own
// value, ticked sets it on every record, unticked clears it.
TEST_F(BatchFormTest, EachStateOfAThreeStateBoxDoesWhatItsTooltipSays) {
  const struct {
    std::optional<bool> state;
    const char* meaning;
    bool first;
    bool second;
  } cases[] = {
      {std::nullopt, "不更改：每个宝贝的“有保修”保持原样", true, false},
      {true, "所有宝贝都设为“有保修”", true, true},
      {false, "所有宝贝都取消“有保修”", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.meaning);
    EXPECT_EQ(U8(BatchTickMeaning(u"有保修", c.state)), c.meaning);
    MakeRecords();
    // The two records now differ, so the undetermined case can show each keeping its own value:
    // true for the first, false for the second.
    records[1]->has_warranty = false;
    BatchFormValues values;
    values.hasWarranty = c.state;
    // The test is on whether the optional holds a value, so an unticked box (false) still counts
    // as one written field.
    EXPECT_EQ(Apply(values), c.state ? 1 : 0);
    EXPECT_EQ(records[0]->has_warranty, c.first);
    EXPECT_EQ(records[1]->has_warranty, c.second);
  }
}

TEST_F(BatchFormTest, UndeterminedAndEmptyEverywhereChangesNothing) {
  MakeRecords();
  BatchFormValues values;
  values.listing = BatchListing::kNone;
  // All fields empty and every box undetermined: no step writes, so neither record nor batch is
  // stamped.
  EXPECT_EQ(Apply(values), 0);
  EXPECT_EQ(records[0]->changeStamp, 0);
  EXPECT_EQ(batch->ModificationStamp(), 0);
}

TEST(BatchFreightRulesTest, ThePostageControlsFollowThePayerAndTheTick) {
  struct Case {
    const char16_t* payer;
    bool ticked;
    bool postageOn;
    bool feesReadOnly;
  };
  // An empty payer, "seller" and "SELLER" keep the postage controls off and the fees read-only,
  // ticked or not; only "buyer" turns them on, and then the fees are read-only just while the
  // template tick is set.
  for (const Case& c : {Case{u"", false, false, true}, Case{u"seller", false, false, true},
                        Case{u"SELLER", true, false, true}, Case{u"buyer", false, true, false},
                        Case{u"buyer", true, true, true}}) {
    SCOPED_TRACE(U8(c.payer) + (c.ticked ? " ticked" : ""));
    const FreightControls controls = BatchFreightRules(c.payer, c.ticked);
    // The tick's enabled state is an optional, so it is compared as a value that must be present.
    EXPECT_EQ(controls.postageCheckEnabled, std::optional<bool>(c.postageOn));
    EXPECT_EQ(controls.postageListEnabled, c.postageOn);
    EXPECT_EQ(controls.feesReadOnly, c.feesReadOnly);
    EXPECT_FALSE(controls.feesShown.has_value()) << "a batch form's fees are never hidden";
  }
}

}  // namespace
