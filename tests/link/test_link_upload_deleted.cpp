// 删除 of a record while its upload runs, at each request of the upload: from the deletion on the
// upload sends nothing more, and when it made the record's item the seller is told the item's id
// in a box as well as on the status line, so the id is still there after the next status text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/event.h"
#include "tests/link/link_recorders.h"
#include "tests/link/upload_step_support.h"
#include "tests/wait_until.h"
#include "velqor/link/upload_step.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_lists.h"
#include "velqor/store/upload_states.h"

namespace linktest {
namespace {

constexpr char kAddMethod[] = "taobao.item.add";

class DeletedUploadTest : public UploadStepTest {
 protected:
  // Each upload below ends with two pictures going up, so that a request follows every one held.
  enum class Kind {
    kNew,        // a new record with two pictures: the add, then the save of its item
    kChange,     // a record on the shop given two more pictures
    kAfterLook,  // a new record whose add's answer was lost: the look finds the item, the save follows
  };

  // The record, queued for the upload of that kind.
  tag_TbGoods* Queued(Kind kind, const std::string& title) {
    auto made = NewGoods();
    made->title = T(title);
    AddGoodsItemImg(*made, NewLocalPicture(), 0, 0, u"");
    if (kind != Kind::kChange) AddGoodsItemImg(*made, NewLocalPicture(), 0, 1, u"");
    tag_TbGoods* record = Store(std::move(made));
    EXPECT_EQ(queue.QueueGoodsUpload(seller, record), 1);
    if (kind == Kind::kChange) {
      EXPECT_TRUE(step.UploadNext(*seller, seller, nullptr));
      EXPECT_EQ(record->uploadState, kUploadInStep) << U8(record->failed_reason);
      AddGoodsItemImg(*record, NewLocalPicture(), 0, 1, u"");
      AddGoodsItemImg(*record, NewLocalPicture(), 0, 2, u"");
      queue.SetUploadState(seller, record, kUploadChanged);
      EXPECT_EQ(queue.QueueGoodsUpload(seller, record), 1);
    } else if (kind == Kind::kAfterLook) {
      {
        // The upload stops while its add is on its way; the marketplace acts on it afterwards.
        HeldAnswers held(itemCalls(), {kAddMethod});
        platform::Event abort;
        std::thread uploading([&] { step.UploadNext(*seller, seller, &abort); });
        EXPECT_TRUE(held.WaitFor(kAddMethod));
        abort.Set();
        uploading.join();
      }
      EXPECT_TRUE(test_wait::WaitUntil([&] { return ShopItemTitled(title) != 0; }));
      EXPECT_EQ(queue.ResetFailedUpload(record), 1);
      EXPECT_EQ(queue.QueueGoodsUpload(seller, record), 1);
    }
    return record;
  }
  // The id of the shop's item of that title; 0 when there is none.
  uint64_t ShopItemTitled(const std::string& title) {
    return shop().With([&](marketsim::ShopData& data) {
      for (const marketsim::Item& item : data.items)
        if (item.title == title) return item.numIid;
      return uint64_t{0};
    });
  }
};

TEST_F(DeletedUploadTest, ADeletedRecordsUploadSendsNothingMoreAndTellsTheItemItMade) {
  struct Case {
    const char* title;
    Kind kind;
    const char* method;  // the request held while the record is deleted
    int occurrence;      // of the method in the upload
  };
  const Case cases[] = {
      {"雪纺连衣裙 修改时读取中删除", Kind::kChange, "taobao.item.get", 1},
      {"雪纺连衣裙 修改时保存读取中删除", Kind::kChange, "taobao.item.get", 2},
      {"雪纺连衣裙 修改时更新中删除", Kind::kChange, "taobao.item.update", 1},
      {"雪纺连衣裙 修改时传图中删除", Kind::kChange, "taobao.item.img.upload", 1},
      {"雪纺连衣裙 发布后读取中删除", Kind::kNew, "taobao.item.get", 1},
      {"雪纺连衣裙 发布后更新中删除", Kind::kNew, "taobao.item.update", 1},
      {"雪纺连衣裙 发布后传图中删除", Kind::kNew, "taobao.item.img.upload", 1},
      {"雪纺连衣裙 找到后更新中删除", Kind::kAfterLook, "taobao.item.update", 1},
  };
  RecordingPrompt prompt;
  CUploadStep told{accounts, queue, link, goods, &prompt};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    tag_TbGoods* record = Queued(c.kind, c.title);
    itemCalls().Clear();
    view.Clear();
    const size_t boxes = prompt.Boxes().size();
    size_t sentBefore = 0;
    {
      HeldAnswers held(itemCalls(), {c.method}, c.occurrence);
      std::thread uploading([&] { told.UploadNext(*seller, seller, nullptr); });
      EXPECT_TRUE(held.WaitFor(c.method)) << "the upload never came to the request";
      sentBefore = itemCalls().All().size();
      EXPECT_EQ(goods.RemoveGoods(seller, record, true), 1);
      // The held request ends either way: stopped, or answered before the upload saw the stop.
      held.Release(c.method);
      uploading.join();
    }
    std::vector<std::string> after;
    const std::vector<marketsim::ItemCall> calls = itemCalls().All();
    for (size_t i = sentBefore; i < calls.size(); ++i) after.push_back(calls[i].method);
    EXPECT_THAT(after, ::testing::IsEmpty()) << "sent after the deletion";
    EXPECT_EQ(CUploadQueue::QueueLength(*seller), 0);

    const std::vector<tstring> texts = view.StatusTexts();
    ASSERT_FALSE(texts.empty());
    if (c.kind == Kind::kChange) {
      EXPECT_EQ(U8(texts.back()), std::string(c.title) + " 已从本地删除，上传已停止");
      EXPECT_EQ(prompt.Boxes().size(), boxes);
      continue;
    }
    // The upload made the item: its id is told, and kept in a box.
    const std::string itemId = std::to_string(ShopItemTitled(c.title));
    EXPECT_THAT(U8(texts.back()), ::testing::HasSubstr(itemId));
    ASSERT_EQ(prompt.Boxes().size(), boxes + 1);
    EXPECT_EQ(U8(prompt.Boxes().back().text),
              std::string(c.title) + " 已从本地删除，但上传已把它发布到淘宝网（宝贝编号" + itemId + "）");
  }
}

}  // namespace
}  // namespace linktest
