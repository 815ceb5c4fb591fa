// Saving an item the marketplace does not have: the add with its SKUs, then its pictures and
// property pictures one by one; and the publishing check that keeps a faulty item from being sent.
#include <gtest/gtest.h>

#include <cstdlib>

#include "pelmora/last_error.h"
#include "platform/event.h"
#include "tools/marketsim/canned_answer.h"
#include "test_save_support.h"

namespace savetest {
namespace {

using Lines = std::vector<std::string>;
using marketsim::InjectedFault;

const std::vector<SkuSpec> kSkus = {{kWhiteS, "5", "99.00", "301"}, {kBlackS, "3", "109.00", ""}};
const Lines kUploads = {"img.upload position=0 is_major=true +file", "joint.img position=1 is_major=false pic_path=x",
                        std::string("joint.propimg properties=") + kRed + " pic_path=w"};

class SaveAddTest : public SaveTest {
 protected:
  // A main picture from a file, a second one from the picture space and a property picture.
  CTOPItem NewItem(const std::string& numIid) {
    CTOPItem item = GivenItem(numIid, kSkus, {{0, "main", 0}, {0, "x", 1}}, {{0, "w", kRed}});
    item.item_imgs.front().url = LocalPicture("主图.jpg");
    return item;
  }
};

TEST_F(SaveAddTest, ANewOrUnknownItemIsAddedWithItsPictures) {
  struct Case {
    const char* label;
    std::string numIid;
    Lines firstCalls;
  };
  const Case cases[] = {
      {"without a num_iid", "", {"add"}},
      {"with a num_iid the marketplace does not know", kUnknownItemId, {"get", "add"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ClearCalls();
    gateway->faults().Clear();
    const size_t items = ShopItemCount();
    const Saved saved = Save(NewItem(c.numIid));
    ASSERT_EQ(Hex(saved.code), Hex(rc::kOk));

    Lines expected = c.firstCalls;
    expected.insert(expected.end(), kUploads.begin(), kUploads.end());
    EXPECT_EQ(Calls(), expected);
    ASSERT_EQ(ShopItemCount(), items + 1);
    const marketsim::ItemCall add = gateway->itemCalls().All()[c.firstCalls.size() - 1];
    // The SKUs travel in the add itself, which carries no picture.
    EXPECT_EQ(add.Param("sku_properties"), std::string(kWhiteS) + "," + kBlackS + ",");
    EXPECT_EQ(add.Param("sku_quantities"), "5,3,");
    EXPECT_EQ(add.Param("pic_url"), "");
    EXPECT_FALSE(add.withPicture);

    const std::string newId = U8(saved.record->num_iid);
    EXPECT_EQ(newId, add.numIid);
    EXPECT_NE(newId, c.numIid);
    const uint64_t id = std::strtoull(newId.c_str(), nullptr, 10);
    EXPECT_EQ(ShopTitle(id), "新款雪纺连衣裙 夏季");
    EXPECT_EQ(ShopSkus(id), (Lines{std::string(kWhiteS) + " 5 99.00", std::string(kBlackS) + " 3 109.00"}));
    EXPECT_EQ(ShopPictures(id), (Lines{"0 file @0", "new x @1"}));
    EXPECT_EQ(ShopProps(id), (Lines{std::string("new w ") + kRed}));
    // The marketplace lists its main picture without an id.
    EXPECT_EQ(RecordPictures(*saved.record), (Lines{"0 file @0", "new x @1"}));
    EXPECT_EQ(RecordProps(*saved.record), (Lines{std::string("new w ") + kRed}));
    EXPECT_TRUE(saved.record->skus.empty());
  }
}

// A save that added the item hands out its id also when a later step failed, so that its caller
// never adds it again; a save that added nothing hands out nothing.
TEST_F(SaveAddTest, AFailedAddUploadsNothingAndAFailedUploadFailsTheSave) {
  struct Case {
    const char* label;
    std::string method;
    InjectedFault fault;
    ResultCode code;
    Lines calls;
    size_t itemsAdded;
    Lines recordPictures = {};  // of the record handed out with the failure; none when empty
  };
  const Case cases[] = {
      {"the add refused",
       "taobao.item.add",
       InjectedFault::Error(marketsim::ServiceRefusal("isv.item-add-fail", "发布失败")),
       rc::kServiceError,
       {"add"},
       0},
      {"the add accepted without the new item",
       "taobao.item.add",
       InjectedFault::Raw("<item_add_response></item_add_response>"),
       rc::kServiceError,
       {"add"},
       0},
      {"a picture refused: the others still go up",
       "taobao.item.joint.img",
       InjectedFault::Error(marketsim::ServiceRefusal("isv.invalid-picture", "图片不合法")),
       rc::kServiceError,
       {"add", kUploads[0], kUploads[1], kUploads[2]},
       1,
       {"0 file @0", "0 - @1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ClearCalls();
    gateway->faults().Clear();
    gateway->faults().Add(c.method, c.fault);
    const size_t items = ShopItemCount();
    const Saved saved = Save(NewItem(""));
    EXPECT_EQ(Hex(saved.code), Hex(c.code));
    EXPECT_EQ(Calls(), c.calls);
    EXPECT_EQ(ShopItemCount(), items + c.itemsAdded);
    if (c.itemsAdded == 0) {
      EXPECT_EQ(saved.record, nullptr);
      continue;
    }
    ASSERT_NE(saved.record, nullptr) << "the added item's id was not handed out";
    EXPECT_EQ(U8(saved.record->num_iid), gateway->itemCalls().All().front().numIid);
    EXPECT_EQ(RecordPictures(*saved.record), c.recordPictures);
  }
}

// The abort is set while a picture of the new item is on its way: the save ends there with the
// abort's code, and hands out the item it added.
TEST_F(SaveAddTest, AnAbortDuringThePicturesHandsOutTheAddedItem) {
  platform::Event abort;
  gateway->faults().Add("taobao.item.joint.img", InjectedFault::Delay(marketsim::kForever));
  gateway->itemCalls().SetHook([&abort](const marketsim::ItemCall& call) {
    if (call.method == "taobao.item.joint.img") abort.Set();
  });
  ClearCalls();
  const size_t items = ShopItemCount();
  const Saved saved = Save(NewItem(""), &abort);
  gateway->itemCalls().SetHook({});
  EXPECT_TRUE(rc::IsNetworkCode(saved.code)) << Hex(saved.code);
  EXPECT_EQ(Calls(), (Lines{"add", kUploads[0], kUploads[1]}));
  ASSERT_EQ(ShopItemCount(), items + 1);
  ASSERT_NE(saved.record, nullptr);
  EXPECT_EQ(U8(saved.record->num_iid), gateway->itemCalls().All().front().numIid);
  EXPECT_EQ(RecordPictures(*saved.record), (Lines{"0 file @0", "0 - @1"}));
  EXPECT_TRUE(saved.record->prop_imgs.empty()) << "nothing was tried after the abort";
}

// The marketplace may not show an item at once: a save of an item the service added itself is told
// that there is no such item, and adds nothing, until a read has shown the item. From then on that
// answer means the item is gone, and the save adds it.
TEST_F(SaveAddTest, AnItemTheServiceAddedIsNotAddedAgainBeforeAReadShowedIt) {
  const Saved added = Save(NewItem(""));
  ASSERT_EQ(Hex(added.code), Hex(rc::kOk));
  const std::string id = U8(added.record->num_iid);
  const auto notThere = [&] {
    gateway->faults().Add("taobao.item.get",
                          InjectedFault::Error(marketsim::ServiceRefusal("item-not-exist", "宝贝不存在")));
  };
  const size_t items = ShopItemCount();
  ClearCalls();
  notThere();
  const Saved unseen = Save(NewItem(id));
  EXPECT_EQ(Hex(unseen.code), Hex(rc::kServiceError));
  EXPECT_EQ(U8(ThreadLastErrorText()), "15:Remote service error; item-not-exist:宝贝不存在");
  EXPECT_EQ(unseen.record, nullptr);
  EXPECT_EQ(Calls(), Lines{"get"});
  EXPECT_EQ(ShopItemCount(), items);

  ClearCalls();
  const Saved shown = Save(NewItem(id));
  ASSERT_EQ(Hex(shown.code), Hex(rc::kOk));
  EXPECT_EQ(Calls().front(), "get");
  EXPECT_EQ(U8(shown.record->num_iid), id);

  ClearCalls();
  notThere();
  const Saved gone = Save(NewItem(id));
  ASSERT_EQ(Hex(gone.code), Hex(rc::kOk));
  EXPECT_EQ((Lines{Calls().at(0), Calls().at(1)}), (Lines{"get", "add"}));
  EXPECT_NE(U8(gone.record->num_iid), id);
  EXPECT_EQ(ShopItemCount(), items + 1);
}

TEST_F(SaveAddTest, AnItemThatFailsTheCheckIsNotSent) {
  for (const std::string& numIid : {std::string(), std::string(kItemIdText)}) {
    SCOPED_TRACE(numIid);
    CTOPItem item = NewItem(numIid);
    item.title.clear();
    const Saved saved = Save(item);
    EXPECT_EQ(Hex(saved.code), Hex(rc::kFail));
    EXPECT_EQ(U8(ThreadLastErrorText()), "【宝贝标题】不能为空");
    EXPECT_TRUE(sim.Requests().empty());
  }
}

}  // namespace
}  // namespace savetest
