// Saving when steps fail: a failing step of the update path, a marketplace copy that cannot be
// read (which must never lead to adding the item a second time), and an abort in the middle.
#include <gtest/gtest.h>

#include <functional>

#include "pelmora/last_error.h"
#include "platform/event.h"
#include "test_save_support.h"

namespace savetest {
namespace {

using Lines = std::vector<std::string>;
using marketsim::InjectedFault;
using marketsim::ServiceRefusal;

// The marketplace's item and the given one of every case here: one SKU added and one changed,
// the main picture changed, one kept and one new, one property picture changed and one new.
const MarketItem kMarket{
    .skus = {{kWhiteS, "5", "99.00"}}, .pictures = {{0, "a", 0}, {101, "b", 1}}, .props = {{201, "p", kWhite}}};
// Against kMarket's single white SKU, the first spec is new and goes out as sku.add. The second is
// matched to the white SKU, as the sku.update line of kEveryCall shows, and changes it to 8 at
// 88.00.
const std::vector<SkuSpec> kFailingSkus = {{kBlackS, "7", "109.00", ""}, {"20509:28314;1627207:28320", "8", "88.00", "301"}};
// The main picture changes from a to x and goes out as joint.img with id 0. Picture 101 keeps b at
// position 1 and causes no call, and d at position 2 has no id, so it is added.
const std::vector<PictureSpec> kPictures = {{0, "x", 0}, {101, "b", 1}, {0, "d", 2}};
// z replaces the existing property picture 201 of kWhite, and w is a new one for kRed.
const std::vector<PropSpec> kProps = {{0, "z", kWhite}, {0, "w", kRed}};

// The full call order of a save in which nothing fails: the read, the SKU changes, the item
// update, the pictures, then the property pictures. The cases slice its first 3, 4 or 5 lines to
// show where a save stopped.
const Lines kEveryCall = {"get",
                          std::string("sku.add properties=") + kBlackS + " quantity=7 price=109.00",
                          std::string("sku.update properties=") + kWhiteS + " quantity=8 price=88.00",
                          "update",
                          "joint.img id=0 position=0 is_major=true pic_path=x",
                          "joint.img position=2 is_major=false pic_path=d",
                          std::string("joint.propimg id=201 properties=") + kWhite + " pic_path=z",
                          std::string("joint.propimg properties=") + kRed + " pic_path=w"};

struct Fault {
  std::string method;
  InjectedFault fault;
};

// The expected outcome of one case; the shop fields are what the shop holds after the save. The
// defaults let each case name only the fields it sets.
struct FailingStepCase {
  const char* label = {};
  std::vector<Fault> faults = {};
  ResultCode code = {};
  std::string errorText = {};
  Lines calls = {};
  Lines shopSkus = {};
  Lines shopPictures = {};
  Lines shopProps = {};
  std::string shopTitle = {};
};

// Each case resets the item, injects its faults and saves the same given item. A refused update or
// an expired session stops before any picture. A refused SKU or picture still lets every later
// step run, and of several failures the first one is reported.
TEST_F(SaveTest, AFailingStepFailsTheSaveAfterEveryStepItCouldMake) {
  const std::string kOldTitle = "旧款雪纺连衣裙";
  const std::string kNewTitle = "新款雪纺连衣裙 夏季";
  const FailingStepCase cases[] = {
      {.label = "a refused update: the SKU calls are made, no picture is touched",
       .faults = {{"taobao.item.update", InjectedFault::Error(ServiceRefusal("isv.item-update-fail", "宝贝更新失败"))}},
       .code = rc::kServiceError,
       .errorText = "15:Remote service error; isv.item-update-fail:宝贝更新失败",
       .calls = {kEveryCall.begin(), kEveryCall.begin() + 4},
       .shopSkus = {std::string(kWhiteS) + " 8 88.00", std::string(kBlackS) + " 7 109.00"},
       .shopPictures = {"0 a @0", "101 b @1"},
       .shopProps = {std::string("201 p ") + kWhite},
       .shopTitle = kOldTitle},
      {.label = "a refused picture: the pictures and property pictures after it still go up",
       .faults = {{"taobao.item.joint.img", InjectedFault::Error(ServiceRefusal("isv.picture-fail", "图片替换失败"))}},
       .code = rc::kServiceError,
       .errorText = "15:Remote service error; isv.picture-fail:图片替换失败",
       .calls = kEveryCall,
       .shopSkus = {std::string(kWhiteS) + " 8 88.00", std::string(kBlackS) + " 7 109.00"},
       .shopPictures = {"0 a @0", "101 b @1", "new d @2"},
       .shopProps = {std::string("201 z ") + kWhite, std::string("new w ") + kRed},
       .shopTitle = kNewTitle},
      {.label = "a refused SKU: the item and its pictures are saved all the same",
       .faults = {{"taobao.item.sku.add", InjectedFault::Error(ServiceRefusal("isv.sku-fail", "SKU添加失败"))}},
       .code = rc::kServiceError,
       .errorText = "15:Remote service error; isv.sku-fail:SKU添加失败",
       .calls = kEveryCall,
       .shopSkus = {std::string(kWhiteS) + " 8 88.00"},
       .shopPictures = {"0 x @0", "101 b @1", "new d @2"},
       .shopProps = {std::string("201 z ") + kWhite, std::string("new w ") + kRed},
       .shopTitle = kNewTitle},
      {.label = "of several failing steps the first one is reported",
       .faults = {{"taobao.item.sku.update", InjectedFault::Error(ServiceRefusal("isv.first", "第一个"))},
                  {"taobao.item.joint.propimg", InjectedFault::Error(ServiceRefusal("isv.second", "第二个"))}},
       .code = rc::kServiceError,
       .errorText = "15:Remote service error; isv.first:第一个",
       .calls = kEveryCall,
       .shopSkus = {std::string(kWhiteS) + " 5 99.00", std::string(kBlackS) + " 7 109.00"},
       .shopPictures = {"0 x @0", "101 b @1", "new d @2"},
       .shopProps = {std::string("201 p ") + kWhite, std::string("new w ") + kRed},
       .shopTitle = kNewTitle},
      {.label = "a picture accepted without its address counts as failed",
       .faults = {{"taobao.item.joint.img", InjectedFault::Raw("<item_joint_img_response></item_joint_img_response>")}},
       .code = rc::kServiceError,
       .errorText = "",
       .calls = kEveryCall,
       .shopSkus = {std::string(kWhiteS) + " 8 88.00", std::string(kBlackS) + " 7 109.00"},
       .shopPictures = {"0 a @0", "101 b @1", "new d @2"},
       .shopProps = {std::string("201 z ") + kWhite, std::string("new w ") + kRed},
       .shopTitle = kNewTitle},
      {.label = "an expired session at the update ends the save there",
       .faults = {{"taobao.item.update", InjectedFault::Error(marketsim::InvalidSession())}},
       .code = rc::kSessionInvalid,
       .errorText = "27:Invalid session; :",
       .calls = {kEveryCall.begin(), kEveryCall.begin() + 4},
       .shopSkus = {std::string(kWhiteS) + " 8 88.00", std::string(kBlackS) + " 7 109.00"},
       .shopPictures = {"0 a @0", "101 b @1"},
       .shopProps = {std::string("201 p ") + kWhite},
       .shopTitle = kOldTitle},
  };
  for (const FailingStepCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Removing the item and putting kMarket back gives each case the same starting copy, since
    // earlier cases changed the shop.
    gateway->shop().With([](marketsim::ShopData& data) {
      std::erase_if(data.items, [](const marketsim::Item& item) { return item.numIid == kItemId; });
    });
    PutItem(kMarket);
    ClearCalls();
    gateway->faults().Clear();
    // The faults are added per method name, so one case can fail two different steps.
    for (const Fault& fault : c.faults) gateway->faults().Add(fault.method, fault.fault);

    const Saved saved = Save(GivenItem(kItemIdText, kFailingSkus, kPictures, kProps));
    EXPECT_EQ(Hex(saved.code), Hex(c.code));
    // Even when every step but one succeeded, an update that failed hands out no record.
    EXPECT_EQ(saved.record, nullptr) << "an update that failed hands out no record";
    // The thread's last code must agree with the returned one.
    EXPECT_EQ(Hex(ThreadLastCode()), Hex(c.code));
    EXPECT_EQ(U8(ThreadLastErrorText()), c.errorText);
    EXPECT_EQ(Calls(), c.calls);
    EXPECT_EQ(ShopSkus(), c.shopSkus);
    EXPECT_EQ(ShopPictures(), c.shopPictures);
    EXPECT_EQ(ShopProps(), c.shopProps);
    // The title comes only from the item update, so the old title shows that the update never took
    // effect.
    EXPECT_EQ(ShopTitle(), c.shopTitle);
  }
}

TEST_F(SaveTest, EveryStepSucceedingHandsOutTheRecord) {
  PutItem(kMarket);
  ClearCalls();
  const Saved saved = Save(GivenItem(kItemIdText, kFailingSkus, kPictures, kProps));
  ASSERT_EQ(Hex(saved.code), Hex(rc::kOk));
  EXPECT_EQ(Calls(), kEveryCall);
  // With no faults, the record holds the marketplace's result: the main picture replaced by x, b
  // kept and d added as new.
  EXPECT_EQ(RecordPictures(*saved.record), (Lines{"0 x @0", "101 b @1", "new d @2"}));
  EXPECT_EQ(RecordProps(*saved.record), (Lines{std::string("201 z ") + kWhite, std::string("new w ") + kRed}));
}

// Whether the marketplace has the item is known only from its own answer that it has not; any
// other failure to read the copy ends the save, so an item is never listed twice.
struct CopyFailureCase {
  // Sets up the failure, given the fixture and the abort event that is later passed to Save.
  const char* label;
  std::function<void(SaveTest&, platform::Event&)> arrange;
  ResultCode code;
  // The item calls the gateway logged; empty when no read reached the item service.
  Lines calls;
};

// The read of the marketplace's copy refused with that error.
std::function<void(SaveTest&, platform::Event&)> ReadRefused(marketsim::GatewayError error) {
  // The error is captured by value, so the returned function stays valid after ReadRefused
  // returns.
  return [error](SaveTest& t, platform::Event&) {
    t.gateway->faults().Add("taobao.item.get", InjectedFault::Error(error));
  };
}

// Every way the read can fail other than the marketplace saying the item does not exist ends the
// save. No case adds an item or changes the title.
TEST_F(SaveTest, OnlyAnUnknownItemIsAdded) {
  const CopyFailureCase cases[] = {
      {"a connection dropped in the answer",
       [](SaveTest& t, platform::Event&) {
         marketsim::CannedAnswer dropped = marketsim::CannedAnswer::Page("<item_get_response><item></item>");
         dropped.closeAfterBytes = 0;
         // The scripted answer is served at the REST path with closeAfterBytes set to 0. No item
         // call is logged, and the read ends with kReadFailed.
         t.sim.Script("/router/rest", dropped);
       },
       rc::kReadFailed,
       {}},
      {"an expired session", ReadRefused(marketsim::InvalidSession()), rc::kSessionInvalid, {"get"}},
      {"a fault of the platform", ReadRefused(ServiceRefusal("isp.remote-service-timeout", "服务繁忙")),
       rc::kServiceError, {"get"}},
      {"an invalid parameter", ReadRefused(ServiceRefusal("isv.invalid-parameter", "参数不合法")), rc::kServiceError,
       {"get"}},
      {"another refusal of the item service", ReadRefused(ServiceRefusal("isv.item-is-delete", "invalid-numIid")),
       rc::kServiceError, {"get"}},
      {"a permission refused",
       ReadRefused({11, "Insufficient isv permissions", "isv.permission-ip-whitelist-limit", "无权访问"}),
       rc::kServiceError, {"get"}},
      {"an answer that is no XML",
       [](SaveTest& t, platform::Event&) {
         // A plain text answer is taken as a bad answer, not as a sign that the item is missing.
         t.gateway->faults().Add("taobao.item.get", InjectedFault::Raw("服务器忙，请稍后再试"));
       },
       rc::kBadAnswer,
       {"get"}},
      {"a picture id the record cannot hold",
       [](SaveTest& t, platform::Event&) {
         // The read succeeds, but the answer holds a picture id the record cannot hold. That too
         // ends the save with kBadAnswer instead of leading to an add.
         t.gateway->shop().With([](marketsim::ShopData& data) { data.FindItem(kItemId)->images[1].id = 5000000000; });
       },
       rc::kBadAnswer,
       {"get"}},
      {"an abort set before the save", [](SaveTest&, platform::Event& abort) { abort.Set(); }, rc::kConnectFailed, {}},
      {"the gateway gone", [](SaveTest& t, platform::Event&) { t.sim.Stop(); }, rc::kConnectFailed, {}},
  };
  for (const CopyFailureCase& c : cases) {
    SCOPED_TRACE(c.label);
    gateway->shop().With([](marketsim::ShopData& data) {
      std::erase_if(data.items, [](const marketsim::Item& item) { return item.numIid == kItemId; });
    });
    PutItem(kMarket);
    ClearCalls();
    gateway->faults().Clear();
    const size_t items = ShopItemCount();
    // A fresh event in each case, so an abort set by one case does not carry over to the next.
    platform::Event abort;
    c.arrange(*this, abort);

    const Saved saved = Save(GivenItem(kItemIdText, kFailingSkus, kPictures, kProps), &abort);
    EXPECT_EQ(Hex(saved.code), Hex(c.code));
    EXPECT_EQ(Hex(ThreadLastCode()), Hex(c.code));
    EXPECT_EQ(Calls(), c.calls);
    // The old title is kMarket's own, so neither an add nor an update took place.
    EXPECT_EQ(ShopItemCount(), items);
    EXPECT_EQ(ShopTitle(), "旧款雪纺连衣裙");
  }
}

// The abort is set while the named call is on its way; the gateway holds that call's answer back
// until it stops, so only the abort can end the save. The save ends with the abort's code, also
// when a step before it had failed.
TEST_F(SaveTest, AnAbortInTheMiddleEndsTheSaveAtOnce) {
  struct Case {
    const char* method;
    Lines calls;
    Lines shopSkus;
    std::string shopTitle;
    // The third case refuses sku.add before the abort, so the test can check that the abort's
    // code, not the earlier refusal, is what the save returns.
    const char* refusedBefore = nullptr;  // a method refused before the abort
  };
  // The first case blocks at sku.update, after get and sku.add, before the title changes. The
  // other two block at the first joint.img, after the update has taken effect.
  const Case cases[] = {
      {"taobao.item.sku.update",
       {kEveryCall.begin(), kEveryCall.begin() + 3},
       {std::string(kWhiteS) + " 5 99.00", std::string(kBlackS) + " 7 109.00"},
       "旧款雪纺连衣裙"},
      {"taobao.item.joint.img",
       {kEveryCall.begin(), kEveryCall.begin() + 5},
       {std::string(kWhiteS) + " 8 88.00", std::string(kBlackS) + " 7 109.00"},
       "新款雪纺连衣裙 夏季"},
      {"taobao.item.joint.img",
       {kEveryCall.begin(), kEveryCall.begin() + 5},
       {std::string(kWhiteS) + " 8 88.00"},
       "新款雪纺连衣裙 夏季",
       "taobao.item.sku.add"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    gateway->shop().With([](marketsim::ShopData& data) {
      std::erase_if(data.items, [](const marketsim::Item& item) { return item.numIid == kItemId; });
    });
    PutItem(kMarket);
    ClearCalls();
    gateway->faults().Clear();
    platform::Event abort;
    // A std::string copy of the method, captured by value in the hook.
    const std::string method = c.method;
    // The delayed call never gets its answer while the gateway runs, so only the abort can end the
    // save.
    gateway->faults().Add(method, InjectedFault::Delay(marketsim::kForever));
    if (c.refusedBefore) {
      gateway->faults().Add(c.refusedBefore, InjectedFault::Error(ServiceRefusal("isv.refused", "拒绝")));
    }
    // The hook fires when the gateway logs the call, so the abort is set while that call is still
    // waiting for its answer.
    gateway->itemCalls().SetHook([&abort, method](const marketsim::ItemCall& call) {
      if (call.method == method) abort.Set();
    });

    const Saved saved = Save(GivenItem(kItemIdText, kFailingSkus, kPictures, kProps), &abort);
    // Cleared before the checks because the hook holds a reference to this iteration's abort,
    // which goes out of scope at its end.
    gateway->itemCalls().SetHook({});
    // Only the class of the code is fixed, any network code, not one value.
    EXPECT_TRUE(rc::IsNetworkCode(saved.code)) << Hex(saved.code);
    EXPECT_EQ(saved.record, nullptr);
    EXPECT_EQ(Hex(ThreadLastCode()), Hex(saved.code));
    EXPECT_EQ(Calls(), c.calls);
    EXPECT_EQ(ShopSkus(), c.shopSkus);
    // In no case is a picture changed: the first case never reaches the pictures, and in the
    // others the first joint.img never completes.
    EXPECT_EQ(ShopPictures(), (Lines{"0 a @0", "101 b @1"}));
    EXPECT_EQ(ShopTitle(), c.shopTitle);
  }
}

}  // namespace
}  // namespace savetest
