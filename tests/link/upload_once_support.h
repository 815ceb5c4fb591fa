#pragma once
// The fixture of the tests of a record's way onto the marketplace: the upload step's fixture with
// the goods files holding every field the program keeps, and helpers that stop the upload at its
// add, look at the simulator's calls and items, and read the store's files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/event.h"
#include "tests/link/upload_step_support.h"
#include "tests/wait_until.h"
#include "tools/marketsim/gateway_clock.h"
#include "velqor/foundation/xml_node.h"
#include "velqor/store/column_sets.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_lists.h"

namespace linktest {

inline constexpr char kAdd[] = "taobao.item.add";
inline constexpr char kPictureUpload[] = "taobao.item.img.upload";

class UploadOnceTest : public UploadStepTest {
 protected:
  // The goods files hold every field the program keeps, as the shipped key set names them: the
  // next start reads whole records from them.
  UploadOnceTest() {
    const std::unique_ptr<tag_XmlNode> keys = LoadXmlFile(T(std::string(VELQOR_SOURCE_DIR) + "/res/TbGoods.xml"));
    const tag_XmlNode* table = keys ? FindXmlChild(*keys, u"table") : nullptr;
    goodsKeys.columns.clear();
    EXPECT_TRUE(table && ReadColumnSet(*table, goodsKeys));
  }

  // A new record with one local picture (so its upload adds the item, then uploads the picture),
  // stored and queued.
  tag_TbGoods* QueueNewWithPicture(std::string_view title, int32_t cid = kLeafCid) {
    auto made = NewGoods();
    made->title = T(title);
    made->cid = cid;
    AddGoodsItemImg(*made, NewLocalPicture(), 0, 0, u"");
    tag_TbGoods* record = Store(std::move(made));
    EXPECT_EQ(queue.QueueGoodsUpload(seller, record), 1);
    return record;
  }
  // The upload of the next queued record is closed while its add is on its way (its abort ends
  // the call); the marketplace acts on the add once `whileHeld` has looked at what the upload left.
  void AbortTheUploadAtTheAdd(const std::function<void()>& whileHeld = {}) {
    HeldAnswers held(itemCalls(), {kAdd});
    platform::Event abort;
    std::thread uploading([&] { step.UploadNext(*seller, seller, &abort); });
    EXPECT_TRUE(held.WaitFor(kAdd)) << "the add was not sent";
    abort.Set();
    uploading.join();
    if (whileHeld) whileHeld();
  }
  size_t Calls(std::string_view method) {
    const std::vector<std::string> methods = ItemMethods();
    return size_t(std::count(methods.begin(), methods.end(), method));
  }
  // The id the marketplace gave the item of the last add; empty before its answer.
  std::string AddedId() {
    std::string id;
    for (const marketsim::ItemCall& call : itemCalls().All())
      if (call.method == kAdd) id = call.numIid;
    return id;
  }
  // The same once the call log holds it: the marketplace makes the item first and notes its id in
  // the log afterwards, so a test that saw the item on the shop waits for this before it reads.
  // Empty when the add never made an item.
  std::string WaitForAddedId() {
    test_wait::WaitUntil([&] { return !AddedId().empty(); });
    return AddedId();
  }
  // An item the seller makes on the shop's web pages, outside the program: on sale, with the
  // title, category and price given, a description and quantity of its own, made now by the
  // marketplace's clock. Its id.
  uint64_t ItemMadeOnTheWeb(std::string_view title, uint64_t cid, std::string_view price) {
    return shop().With([&](marketsim::ShopData& data) {
      marketsim::Item made;
      made.numIid = data.NextId();
      made.nick = kSeller;
      made.title = title;
      made.cid = cid;
      made.price = price;
      made.num = 3;
      made.desc = "<p>卖家在网页上发布的宝贝</p>";
      made.approveStatus = "onsale";
      made.created = made.modified = marketsim::MarketTimeText(marketsim::SystemSeconds());
      data.items.push_back(made);
      return made.numIid;
    });
  }
  std::string GoodsFolder() { return U8(DataFolder()) + "/" + U8(seller->name) + "/Goods"; }
  bool HasGoodsFile(std::string_view id) { return fs::exists(GoodsFolder() + "/" + std::string(id) + ".csv"); }
  // The folder of what unanswered adds sent, and whether it holds a file of the record of that id.
  std::string AddSentFolder() { return U8(DataFolder()) + "/" + U8(seller->name) + "/AddSent"; }
  bool HasAddSentFile(std::string_view id) { return fs::exists(AddSentFolder() + "/" + std::string(id) + ".csv"); }
  // The goods file of that id as the store reads it; null when there is none.
  std::unique_ptr<tag_TbGoods> OnDisk(std::string_view id) {
    return LoadGoodsCsv(T(GoodsFolder() + "/" + std::string(id) + ".csv"));
  }
  // The shop's items of that title.
  size_t ShopItemsTitled(std::string_view title) {
    return shop().With([&](marketsim::ShopData& data) {
      return size_t(std::count_if(data.items.begin(), data.items.end(),
                                  [&](const marketsim::Item& item) { return item.title == title; }));
    });
  }
  // The upload runs in a child of this process that is killed with SIGKILL as soon as the gateway
  // holds its request of `method`; the child works through a store, a queue and a step of its own
  // (a forked child has none of this process's threads). What went wrong; empty when it was killed
  // there. The held answer is let go afterwards, so the marketplace acts on the request then.
  std::string KillTheUploadAt(const std::string& method) {
    goods.WaitForWrites();
    HeldAnswers held(itemCalls(), {method});
    return forked_child::KillWhen(
        [&] {
          CGoodsStore store{accounts, pictures, goodsKeys};
          SetGoodsFilesHost(&store);
          CUploadQueue childQueue{accounts, nullptr};
          CUploadStep childStep{accounts, childQueue, link, store};
          childStep.UploadNext(*seller, seller, nullptr);
        },
        [&] { return held.Arrived(method); });
  }
};

}  // namespace linktest
