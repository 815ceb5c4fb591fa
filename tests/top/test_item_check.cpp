// The item check before publishing: each failing field with its message, and their order.
#include <functional>

#include "pelmora/last_error.h"
#include "pelmora/top_item_check.h"
#include "tests/top/test_top_request_support.h"

namespace {

using pelmora::CheckItemForPublish;
using toptest::U8;

// Sentinel stored as the thread's last error text before each check, so a test can tell whether
// the check wrote its own message or left the text alone.
constexpr char16_t kUntouched[] = u"error text before the check";

// Fills every field the check looks at with a value it accepts; NamesEachFailingField spoils one
// field of a fresh copy per row, so only that field's rule can fail.
CTOPItem PublishableItem() {
  CTOPItem item;
  item.approve_status = u"onsale";
  item.cid = 50010850;
  item.desc = u"<p>纯棉布</p>";  // exactly 10 code units
  item.freight_payer = u"buyer";
  item.location_city = u"杭州";
  item.location_state = u"浙江";
  item.num = 1;
  item.stuff_status = u"second";
  // Sixty code units is the longest title that passes; the "title of 61" row shows that one more
  // unit fails, with a message that speaks of 30 characters.
  item.title = tstring(60, u'裙');
  item.type = u"auction";
  return item;
}

// One table row: a label for failure output, a mutation that breaks exactly one field, and the
// exact message the check must leave in the thread's error text.
struct Failure {
  const char* what;
  std::function<void(CTOPItem&)> spoil;
  const char16_t* message;
};

// Row order matters: ReportsTheFirstFailureInItsOrder walks this table by index alongside its own
// mends array, so moving, adding or removing a row needs the matching change there; the two arrays
// must keep the same length (16 entries now). The "OnSale" and "Fixed" rows show that these values
// are compared case-sensitively.
const Failure kFailures[] = {
    {"no approve_status", [](CTOPItem& i) { i.approve_status.clear(); },
     u"请确定是立即发布、定时发布还是放入仓库？"},
    {"approve_status in other case", [](CTOPItem& i) { i.approve_status = u"OnSale"; },
     u"【发布设置】设置错误"},
    {"no cid", [](CTOPItem& i) { i.cid = 0; }, u"【宝贝类目】未设置"},
    {"no desc", [](CTOPItem& i) { i.desc.clear(); }, u"【宝贝描述】不能为空"},
    {"desc of 9", [](CTOPItem& i) { i.desc = u"123456789"; }, u"【宝贝描述】最少10字节"},
    {"no freight_payer", [](CTOPItem& i) { i.freight_payer.clear(); }, u"【运费承担】未设置"},
    {"freight_payer unknown", [](CTOPItem& i) { i.freight_payer = u"both"; },
     u"【运费承担】设置错误"},
    {"no city", [](CTOPItem& i) { i.location_city.clear(); }, u"【所在城市】未设置"},
    {"no state", [](CTOPItem& i) { i.location_state.clear(); }, u"【所在省】未设置"},
    {"num 0", [](CTOPItem& i) { i.num = 0; }, u"【宝贝数量】不能为零"},
    {"no stuff_status", [](CTOPItem& i) { i.stuff_status.clear(); }, u"【新旧程度】未设置"},
    {"stuff_status unknown", [](CTOPItem& i) { i.stuff_status = u"used"; },
     u"【新旧程度】设置错误"},
    {"no title", [](CTOPItem& i) { i.title.clear(); }, u"【宝贝标题】不能为空"},
    {"title of 61", [](CTOPItem& i) { i.title = tstring(61, u'裙'); },
     u"【宝贝标题】字数太多，限定为30个汉字"},
    {"no type", [](CTOPItem& i) { i.type.clear(); }, u"【出价方式】未设置"},
    {"type unknown", [](CTOPItem& i) { i.type = u"Fixed"; }, u"【出价方式】设置错误"},
};

// Tries each accepted approve_status with each accepted stuff_status, 2 × 3 = 6 items, with
// freight_payer and type switched to their other accepted values. Each item must pass, and the
// sentinel text must survive.
TEST(ItemCheck, PassesACompleteItemAndLeavesTheErrorText) {
  for (const char16_t* status : {u"onsale", u"instock"}) {
    for (const char16_t* stuff : {u"new", u"unused", u"second"}) {
      CTOPItem item = PublishableItem();
      item.approve_status = status;
      item.stuff_status = stuff;
      item.freight_payer = u"seller";
      item.type = u"fixed";
      SetThreadLastErrorText(kUntouched);
      EXPECT_TRUE(CheckItemForPublish(item)) << U8(status) << " " << U8(stuff);
      EXPECT_EQ(ThreadLastErrorText(), kUntouched);
    }
  }
}

TEST(ItemCheck, NamesEachFailingField) {
  for (const Failure& f : kFailures) {
    CTOPItem item = PublishableItem();
    f.spoil(item);
    // Reset the sentinel on every row, so a message left by an earlier row cannot make a later row
    // pass.
    SetThreadLastErrorText(kUntouched);
    EXPECT_FALSE(CheckItemForPublish(item)) << f.what;
    EXPECT_EQ(U8(ThreadLastErrorText()), U8(f.message)) << f.what;
  }
}

TEST(ItemCheck, ReportsTheFirstFailureInItsOrder) {
  // An item with every field missing, mended one step at a time (a wrong value first where the
  // field has one), brings up the table's messages in the table's order.
  CTOPItem item;
  // item starts as a default CTOPItem, so the test relies on its text fields being empty and its
  // numbers zero; that is what makes the first check fail on approve_status.
  const CTOPItem good = PublishableItem();
  const std::function<void(CTOPItem&)> mends[] = {
      [&](CTOPItem& i) { i.approve_status = u"OnSale"; },
      [&](CTOPItem& i) { i.approve_status = good.approve_status; },
      [&](CTOPItem& i) { i.cid = good.cid; },
      [&](CTOPItem& i) { i.desc = u"short"; },
      [&](CTOPItem& i) { i.desc = good.desc; },
      [&](CTOPItem& i) { i.freight_payer = u"both"; },
      [&](CTOPItem& i) { i.freight_payer = good.freight_payer; },
      [&](CTOPItem& i) { i.location_city = good.location_city; },
      [&](CTOPItem& i) { i.location_state = good.location_state; },
      [&](CTOPItem& i) { i.num = good.num; },
      [&](CTOPItem& i) { i.stuff_status = u"used"; },
      [&](CTOPItem& i) { i.stuff_status = good.stuff_status; },
      [&](CTOPItem& i) { i.title = tstring(61, u'裙'); },
      [&](CTOPItem& i) { i.title = good.title; },
      [&](CTOPItem& i) { i.type = u"Fixed"; },
      [&](CTOPItem& i) { i.type = good.type; },
  };
  // Step n checks the item after mends 0..n-1 have been applied, then applies mend n. At step 0,
  // the empty item fails on approve_status. After mend 0 sets "OnSale", step 1 expects the
  // "setting wrong" message. Each wrong-value mend is followed by the good value, so every table
  // row comes up in turn.
  for (size_t step = 0; step < std::size(kFailures); ++step) {
    EXPECT_FALSE(CheckItemForPublish(item)) << kFailures[step].what;
    EXPECT_EQ(U8(ThreadLastErrorText()), U8(kFailures[step].message)) << "step " << step;
    mends[step](item);
  }
  // After the last mend, every checked field holds PublishableItem's value, so the check must now
  // pass.
  EXPECT_TRUE(CheckItemForPublish(item));
}

}  // namespace
