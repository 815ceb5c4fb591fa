// Never guess which item is the record's: the mark of an add stands only while the add may be on
// the marketplace, and a look (or a download of the shop) takes an item only when it can be that
// add's: made after the mark, held by no record, now or before, and the only one. The seller's own
// listings made on the web are never overwritten.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/link/upload_once_support.h"
#include "tools/marketsim/canned_answer.h"
#include "velqor/foundation/headless_wait.h"
#include "velqor/link/goods_downloader.h"
#include "velqor/store/id_table_files.h"

namespace linktest {
namespace {

using ::testing::HasSubstr;

constexpr int32_t kShirtCid = 162104;
constexpr char kWebDesc[] = "<p>卖家在网页上发布的宝贝</p>";

class AddedItemTest : public UploadOnceTest {
 protected:
  // The record failed as new: queued again, as 重新上传 does, and one step run.
  void Retry(tag_TbGoods* record) {
    ASSERT_EQ(queue.ResetFailedUpload(record), 1);
    ASSERT_EQ(queue.QueueGoodsUpload(seller, record), 1);
    itemCalls().Clear();
    ASSERT_TRUE(step.UploadNext(*seller, seller, nullptr));
  }
  // A download of the shop's goods on sale, replacing the records of the same ids.
  void DownloadOnSale(CGoodsGetList& download) {
    CHeadlessWait wait;
    ASSERT_EQ(wait.Run(download), 1);
  }
  // Whether no call of the upload named the item (nothing of it was changed).
  bool Untouched(uint64_t item) { return itemCalls().Of(std::to_string(item)).empty(); }
};

// An add that made nothing: the marketplace refused it, it never left (the program was closing),
// or the plug-in's publish check refused the record before sending anything. No mark of it stays,
// on disk or in the record; the seller then makes the same goods on the web, and the retry adds the
// record's own item beside that one, which it never touches.
TEST_F(AddedItemTest, AnAddThatMadeNothingLeavesNoMarkAndItsRetryNeverTakesTheSellersWebItem) {
  enum class Why { kRefused, kNeverLeft, kCheckRefused };
  struct Case {
    const char* title;
    Why why;
    const char* reason;  // in the failure text
  };
  const Case cases[] = {{"雪纺衬衫 发布被拒后网页发布同款", Why::kRefused, "isv.invalid-parameter"},
                        {"雪纺衬衫 发布未发出后网页发布同款", Why::kNeverLeft, "用户取消操作"},
                        {"雪纺衬衫 描述太短后网页发布同款", Why::kCheckRefused, "【宝贝描述】最少10字节"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    tag_TbGoods* record = QueueNewWithPicture(c.title, kShirtCid);
    const std::string localId = U8(record->num_iid);
    const tstring description = record->desc;
    if (c.why == Why::kCheckRefused) record->desc = T("太短");
    itemCalls().Clear();
    platform::Event abort;
    if (c.why == Why::kRefused)
      faults().Add(kAdd, marketsim::InjectedFault::Error(marketsim::ServiceRefusal(c.reason, "参数错误")));
    if (c.why == Why::kNeverLeft) abort.Set();
    ASSERT_TRUE(step.UploadNext(*seller, seller, &abort));
    EXPECT_EQ(record->uploadState, kUploadNewFailed);
    EXPECT_THAT(U8(record->failed_reason), HasSubstr(c.reason));
    EXPECT_EQ(Calls(kAdd), c.why == Why::kRefused ? 1u : 0u);
    EXPECT_FALSE(record->s_flags & kGoodsAddSent) << "the mark of an add that made nothing";
    const std::unique_ptr<tag_TbGoods> onDisk = OnDisk(localId);
    ASSERT_NE(onDisk, nullptr);
    EXPECT_FALSE(onDisk->s_flags & kGoodsAddSent) << "the mark of an add that made nothing is on disk";
    EXPECT_FALSE(HasAddSentFile(localId));

    const uint64_t webItem = ItemMadeOnTheWeb(c.title, kShirtCid, "129.00");
    record->desc = description;
    Retry(record);
    EXPECT_EQ(record->uploadState, kUploadInStep) << U8(record->failed_reason);
    EXPECT_EQ(Calls(kAdd), 1u);
    EXPECT_NE(uint64_t(record->numIidNumber), webItem);
    EXPECT_EQ(ShopItemsTitled(c.title), 2u);
    EXPECT_TRUE(Untouched(webItem)) << "the seller's own item was changed";
    EXPECT_EQ(ShopItem(webItem)->desc, kWebDesc);
  }
}

// A record whose add got no answer (the marketplace never acted on it), and the item of another
// record of the same title, category and price, made after that add and left on the shop when the
// seller deleted its record. The item was a record's: no look takes it, also when a download of the
// shop met it first (it then makes a record of its own). The retry adds the record's own item.
TEST_F(AddedItemTest, TheItemOfADeletedRecordIsNeverTakenByAnotherRecordsLostAdd) {
  struct Case {
    const char* title;
    bool downloadFirst;
  };
  const Case cases[] = {{"雪纺衬衫 删除的宝贝同款", false}, {"雪纺衬衫 删除的宝贝同款再下载", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    tag_TbGoods* record = QueueNewWithPicture(c.title, kShirtCid);
    faults().Add(kAdd, marketsim::InjectedFault::Raw(""));
    ASSERT_TRUE(step.UploadNext(*seller, seller, nullptr));
    ASSERT_TRUE(record->s_flags & kGoodsAddSent);
    ASSERT_EQ(ShopItemsTitled(c.title), 0u);

    tag_TbGoods* deleted = QueueNewWithPicture(c.title, kShirtCid);
    ASSERT_TRUE(step.UploadNext(*seller, seller, nullptr));
    ASSERT_EQ(deleted->uploadState, kUploadInStep) << U8(deleted->failed_reason);
    const uint64_t left = uint64_t(deleted->numIidNumber);
    ASSERT_EQ(goods.RemoveGoods(seller, deleted, true), 1);

    if (c.downloadFirst) {
      CGoodsGetList download(DownloadStore{link, accounts, goods, pictures}, ExistingGoods::kReplace, false);
      DownloadOnSale(download);
      EXPECT_EQ(download.TakenByUnansweredAdds(), 0);
      const tag_TbGoods* downloaded = goods.FindUserGoods(seller, int64_t(left));
      EXPECT_TRUE(downloaded && downloaded != record) << "the deleted record's item made no record of its own";
      EXPECT_TRUE(record->s_flags & kGoodsAddSent);
    }
    Retry(record);
    EXPECT_EQ(record->uploadState, kUploadInStep) << U8(record->failed_reason);
    EXPECT_NE(uint64_t(record->numIidNumber), left);
    EXPECT_EQ(Calls(kAdd), 1u);
    EXPECT_TRUE(Untouched(left)) << "the deleted record's item was changed";
    EXPECT_EQ(ShopItemsTitled(c.title), 2u);
  }
}

// The add made the record's own item but its answer was lost, and the seller made a newer item of
// the same title, category and price on the web. Both can be the add's: neither is taken or
// changed, nothing is added, and the record fails naming both, as a download of the shop tells
// them without storing either. Once the seller deleted the web item, the retry takes its own.
TEST_F(AddedItemTest, SeveralItemsThatCanBeTheAddsAreNeverTakenAndTheSellerDecides) {
  struct Case {
    const char* title;
    bool downloadFirst;
  };
  const Case cases[] = {{"雪纺衬衫 发布未回复后又网页发布", false}, {"雪纺衬衫 发布未回复后又网页发布再下载", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    tag_TbGoods* record = QueueNewWithPicture(c.title, kShirtCid);
    itemCalls().Clear();
    AbortTheUploadAtTheAdd();
    const std::string own = WaitForAddedId();
    ASSERT_FALSE(own.empty()) << "the marketplace never acted on the add";
    const uint64_t web = ItemMadeOnTheWeb(c.title, kShirtCid, "129.00");
    const std::string webId = std::to_string(web);

    if (c.downloadFirst) {
      CGoodsGetList download(DownloadStore{link, accounts, goods, pictures}, ExistingGoods::kReplace, false);
      DownloadOnSale(download);
      EXPECT_EQ(download.TakenByUnansweredAdds(), 0);
      EXPECT_EQ(download.Failed(), 2);
      EXPECT_THAT(U8(download.FirstFailure()), AllOf(HasSubstr(own), HasSubstr(webId)));
      EXPECT_EQ(goods.FindUserGoods(seller, std::stoll(own)), nullptr);
      EXPECT_EQ(goods.FindUserGoods(seller, int64_t(web)), nullptr);
    }
    Retry(record);
    EXPECT_EQ(record->uploadState, kUploadNewFailed);
    EXPECT_TRUE(record->s_flags & kGoodsAddSent);
    EXPECT_THAT(U8(record->failed_reason), AllOf(HasSubstr(own), HasSubstr(webId)));
    EXPECT_TRUE(itemCalls().All().empty()) << "an item was added or changed";
    EXPECT_EQ(ShopItem(web)->desc, kWebDesc);

    shop().With([&](marketsim::ShopData& data) {
      std::erase_if(data.items, [&](const marketsim::Item& item) { return item.numIid == web; });
    });
    Retry(record);
    EXPECT_EQ(record->uploadState, kUploadInStep) << U8(record->failed_reason);
    EXPECT_EQ(U8(record->num_iid), own);
    EXPECT_EQ(Calls(kAdd), 0u);
  }
}

// The application may not list the shop's items: the look is refused every time. The record does
// not stay stuck without a word: its reason names the way out the program has, and a download of
// the shop's goods hands it the item its add made, which its retry then changes.
TEST_F(AddedItemTest, ALookRefusedEveryTimeTellsTheWayOutAndADownloadEndsIt) {
  const char* title = "雪纺衬衫 无权查询店内宝贝";
  tag_TbGoods* record = QueueNewWithPicture(title, kShirtCid);
  itemCalls().Clear();
  AbortTheUploadAtTheAdd();
  const std::string made = WaitForAddedId();
  ASSERT_FALSE(made.empty()) << "the marketplace never acted on the add";
  const marketsim::GatewayError noRight{11, "Insufficient isv permissions", "isv.permission-api-package-limit",
                                        "没有调用该接口的权限"};
  for (const char* list : {"taobao.items.onsale.get", "taobao.items.inventory.get"})
    faults().Add(list, marketsim::InjectedFault::Error(noRight, marketsim::kEveryTime));

  Retry(record);
  EXPECT_EQ(record->uploadState, kUploadNewFailed);
  EXPECT_EQ(Calls(kAdd), 0u);
  EXPECT_THAT(U8(record->failed_reason),
              AllOf(HasSubstr("isv.permission-api-package-limit"), HasSubstr("下载线上在售宝贝"),
                    HasSubstr("复制粘贴为新本地仓库宝贝")));

  CGoodsGetList download(DownloadStore{link, accounts, goods, pictures}, ExistingGoods::kReplace, false);
  DownloadOnSale(download);
  EXPECT_EQ(download.TakenByUnansweredAdds(), 1);
  EXPECT_EQ(U8(record->num_iid), made);
  Retry(record);
  EXPECT_EQ(record->uploadState, kUploadInStep) << U8(record->failed_reason);
  EXPECT_EQ(Calls(kAdd), 0u);
  EXPECT_EQ(ShopItemsTitled(title), 1u);
  faults().Clear();
}


// The goods folder fills up while the add is on its way, after the seller saved an edit of the
// record's title, and so may the folder of the pairs of ids; then the program restarts with room
// again. What the add sent stayed on disk beside the record, which is still under its local id:
// the retry finds the item the add made by those values, or, where the pair of ids reached the
// disk, takes that item without looking (the shop's lists refuse every look then). Never a second
// add.
TEST_F(AddedItemTest, AFullDiskAtTheAddsAnswerThenARestartTakesTheItemTheAddMade) {
  struct Case {
    const char* title;
    bool pairToo;  // the folder of the pairs of ids fills up too; else only the goods folder
  };
  const Case cases[] = {{"雪纺衬衫 回复时宝贝和编号目录已满", true}, {"雪纺衬衫 回复时宝贝目录已满", false}};
  constexpr char kEdited[] = "雪纺衬衫 发布时改过的标题";
  const std::string pairs = U8(DataFolder()) + "/" + U8(seller->name) + "/" + U8(kMovedIds.folderName);
  std::filesystem::create_directories(pairs);
  const std::string filled = U8(DataFolder()) + "/filled";
  const std::string result = U8(DataFolder()) + "/result";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    std::filesystem::remove(filled);
    tag_TbGoods* record = QueueNewWithPicture(c.title, kShirtCid);
    const int64_t localNumber = record->numIidNumber;
    const std::string localId = U8(record->num_iid);
    std::vector<std::string> full{GoodsFolder()};
    if (c.pairToo) full.push_back(pairs);
    for (const std::string& folder : full) std::filesystem::remove_all(folder + ".saved");
    const size_t shopItems = shop().With([](marketsim::ShopData& data) { return data.items.size(); });
    itemCalls().Clear();
    faults().Clear();
    if (!c.pairToo)
      for (const char* list : {"taobao.items.onsale.get", "taobao.items.inventory.get"})
        faults().Add(list, marketsim::InjectedFault::Error(marketsim::ServiceRefusal("isv.no-look", "不应查找"),
                                                           marketsim::kEveryTime));
    // Outside the child's small file system: the gateway holds the add's answer until it is full.
    itemCalls().SetHook([&filled](const marketsim::ItemCall& call) {
      if (call.method == kAdd) test_wait::WaitUntil([&] { return std::filesystem::exists(filled); });
    });
    goods.WaitForWrites();
    const std::string wrong = forked_child::Run([&]() -> std::string {
      for (const std::string& folder : full)
        if (std::string wrong = forked_child::MountSmallFileSystem(folder, folder + ".saved"); !wrong.empty())
          return wrong;
      std::string wrong;
      const auto expect = [&wrong](bool holds, const std::string& what) {
        if (!holds) wrong += what + "; ";
      };
      // A forked child has none of this process's threads: a store, a queue and a step of its own.
      CGoodsStore store{accounts, pictures, goodsKeys};
      SetGoodsFilesHost(&store);
      CUploadQueue childQueue{accounts, nullptr};
      CUploadStep childStep{accounts, childQueue, link, store};
      std::thread uploading([&] { childStep.UploadNext(*seller, seller, nullptr); });
      expect(test_wait::WaitUntil([&] {
               const std::unique_ptr<tag_TbGoods> onDisk = OnDisk(localId);
               return onDisk && (onDisk->s_flags & kGoodsAddSent);
             }),
             "the mark of the add did not reach the disk");
      tag_TbGoods* live = nullptr;
      std::unique_ptr<tag_TbGoods> edit = store.CopyUserGoods(seller, localNumber, &live);
      expect(edit != nullptr, "no copy to edit");
      if (edit) {
        edit->title = T(kEdited);
        StampGoods(*edit);
        expect(store.StoreGoods(live, std::move(edit), CGoodsStore::Tell::kAlways) != nullptr, "the edit was not stored");
      }
      for (const std::string& folder : full) forked_child::FillUp(folder);
      std::ofstream(filled) << "full";
      uploading.join();
      store.WaitForWrites();

      for (const std::string& folder : full) std::filesystem::remove(folder + "/filler");
      NextStart next(link, goodsKeys, store, seller->name);
      next.accounts.SelectUser(seller->name);
      tag_TbGoods* loaded = next.account ? next.goods.FindUserGoods(next.account, localNumber) : nullptr;
      expect(loaded != nullptr, "the record is not under its local id after the restart");
      if (!loaded) return wrong;
      expect(loaded->s_flags & kGoodsAddSent, "the mark of the add is not on disk");
      expect(U8(loaded->title) == kEdited, "the edit is lost");
      expect(loaded->uploadState == kUploadNewQueued, "the record is not queued again at the start");
      expect(next.Upload(), "nothing was uploaded");
      expect(loaded->uploadState == kUploadInStep, "the retry failed: " + U8(loaded->failed_reason));
      expect(!(loaded->s_flags & kGoodsAddSent), "the record still carries the mark");
      std::ofstream(result) << U8(loaded->num_iid);
      return wrong;
    });
    itemCalls().SetHook({});
    faults().Clear();
    if (wrong.starts_with(forked_child::kNoNameSpace)) GTEST_SKIP() << wrong;
    EXPECT_EQ(wrong, "");
    EXPECT_EQ(Calls(kAdd), 1u) << "the item was added a second time";
    EXPECT_EQ(shop().With([](marketsim::ShopData& data) { return data.items.size(); }), shopItems + 1);
    std::string taken;
    std::ifstream(result) >> taken;
    EXPECT_EQ(taken, AddedId());
    EXPECT_EQ(ShopItem(std::stoull(AddedId()))->title, kEdited) << "the retry did not change the item";
  }
}

}  // namespace
}  // namespace linktest
