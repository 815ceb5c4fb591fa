// The goods lists after the seller's local commands: deleting in each list, taking goods out of
// the upload queue, copying, importing, restoring, batch changes, scheduled listings, goods of
// another account and an open search result. After each, every list holds each record of its kind
// once, with the record's texts, and the count the panes show for a list is its number of rows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QWidget>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/ui/workspace/lists_fixture.h"
#include "velqor/foundation/folders.h"
#include "velqor/store/goods_store.h"
#include "velqor/store/res_manager.h"
#include "velqor/store/tb_res_manager.h"
#include "velqor/store/upload_states.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/editor/tb_detail.h"
#include "velqor/ui/workspace/tb_list.h"

namespace workspacetest {
namespace {

namespace fs = std::filesystem;
using namespace workspace_ids;
// Not a command of the list: the local-goods pane's 取消所有上传, by this test's own number.
constexpr int kCancelAllUploads = -1;
using editor_ids::kIdPrice;
using editor_ids::kIdPublishInStore;
using editor_ids::kIdPublishNow;
using editor_ids::kIdTitle;

class LocalListsTest : public ListsTest {
 protected:
  // One record of every upload state, those waiting with their queue entries; by title.
  void AddEveryState() {
    tag_TbUser& account = ShownAccount();
    const auto add = [&](const GoodsSpec& spec) { records_[spec.title] = AddGoods(spec); };
    add({.title = "新品", .state = kUploadNew, .price = "1.00"});
    add({.title = "新品待传", .state = kUploadNew, .price = "2.00"});
    ASSERT_EQ(manager.Queue().QueueGoodsUpload(&account, records_["新品待传"]), 1);
    add({.title = "新品失败", .state = kUploadNewFailed, .price = "3.00"});
    add({.title = "在售", .state = kUploadInStep, .onMarketplace = true, .approve = "onsale", .price = "4.00"});
    add({.title = "仓库", .state = kUploadInStock, .onMarketplace = true, .approve = "instock", .price = "5.00"});
    add({.title = "仓库待上架", .state = kUploadInStock, .onMarketplace = true, .approve = "instock", .price = "5.50"});
    ASSERT_EQ(manager.Queue().QueueGoodsListing(&account, records_["仓库待上架"]), 1);
    add({.title = "改过", .state = kUploadChanged, .onMarketplace = true, .approve = "onsale", .price = "6.00"});
    add({.title = "改过待传", .state = kUploadChanged, .onMarketplace = true, .approve = "onsale", .price = "7.00"});
    ASSERT_EQ(manager.Queue().QueueGoodsUpload(&account, records_["改过待传"]), 1);
    add({.title = "改过失败", .state = kUploadChangedFailed, .onMarketplace = true, .approve = "instock", .price = "8.00"});
  }

  tag_TbGoods* Titled(const std::string& title) { return records_.at(title); }
  std::string IdOf(const std::string& title) { return linktest::U8(Titled(title)->num_iid); }
  std::set<std::string> IdsOf(const std::vector<std::string>& titles) {
    std::set<std::string> ids;
    for (const std::string& title : titles) ids.insert(IdOf(title));
    return ids;
  }
  bool Holds(const std::string& id) { return Record(id) != nullptr; }

  // Every record, checked in the list of all goods, written by the exchange command (an export or
  // a backup) to the file the chooser answers, `chosen` in a folder of its own beside the data;
  // the path of that file as written (`written`, which the command may have given an extension).
  tstring WriteEveryRow(int command, const char16_t* folderName, tstring_view chosen, tstring_view written) {
    const tstring folder = DataFolder() + u"/../" + folderName;
    fs::create_directories(linktest::U8(folder));
    Page().SetListType(kListAll, {}, {});
    Page().OnCommand(kCheckAll);
    files.answers.push_back(folder + u"/" + tstring(chosen));
    Page().RunExchangeCommand(command);
    const tstring path = folder + u"/" + tstring(written);
    EXPECT_TRUE(fs::exists(linktest::U8(path)));
    return path;
  }

  // Every record of the shown account deleted, for the next case of a table.
  void EmptyTheStore() {
    std::vector<tag_TbGoods*> left;
    {
      std::lock_guard lock(ShownAccount().goodsLock);
      for (const std::unique_ptr<tag_TbGoods>& record : ShownAccount().goods) left.push_back(record.get());
    }
    for (tag_TbGoods* record : left) manager.Goods().RemoveGoods(&ShownAccount(), record, true);
    records_.clear();
    scripted.Clear();
    Pump();
    feed.Drain();
  }

  std::map<std::string, tag_TbGoods*> records_;
};

// 删除 in each list: on the lists of the store the checked goods go with their rows; on the
// waiting list they leave the upload queue, on the failed list their failure is reset, and in
// both they stay in the store, in the lists of their new state.
TEST_F(LocalListsTest, DeletingInEachListLeavesEveryListAsTheStoreHoldsIt) {
  struct Case {
    int type;
    std::vector<std::string> checked;
    bool stayInStore;
    int32_t stateAfter;  // of the first checked, when it stays
  };
  const Case cases[] = {
      {kListAll, {"新品"}, false, 0},
      {kListAll, {"新品待传", "改过", "仓库待上架"}, false, 0},
      {kListOnSale, {"在售", "改过待传"}, false, 0},
      {kListInStock, {"仓库", "改过失败"}, false, 0},
      {kListWaiting, {"改过待传"}, true, kUploadChanged},
      {kListWaiting, {"新品待传", "改过待传"}, true, kUploadNew},
      {kListFailed, {"改过失败"}, true, kUploadChanged},
      {kListFailed, {"新品失败", "改过失败"}, true, kUploadNew},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("list type " + std::to_string(c.type) + ", first " + c.checked.front());
    AddEveryState();
    const std::set<std::string> ids = IdsOf(c.checked);
    Page().SetListType(c.type, {}, {});
    CheckIds(ids);
    scripted.Answer({kIdYes});
    Page().OnCommand(kDelete);
    for (const std::string& id : ids) EXPECT_EQ(Holds(id), c.stayInStore) << id;
    if (c.stayInStore) {
      EXPECT_EQ(Titled(c.checked.front())->uploadState, c.stateAfter);
    }
    ExpectListsAsTheStoreHoldsThem();

    EmptyTheStore();
  }
}

// 取消所有上传, with the waiting list shown and with another: every entry goes, the goods waiting
// for their upload are new or changed again, the goods waiting for their listing stay in stock.
TEST_F(LocalListsTest, CancellingEveryUploadLeavesEveryListAsTheStoreHoldsIt) {
  for (int type : {kListWaiting, kListOnSale, kListAll}) {
    SCOPED_TRACE("list type " + std::to_string(type));
    AddEveryState();
    Page().SetListType(type, {}, {});
    prompt.answer = kIdYes;
    EXPECT_EQ(manager.Queue().CancelAllUploads(&ShownAccount()), 3);
    EXPECT_EQ(CUploadQueue::QueueLength(ShownAccount()), 0);
    EXPECT_EQ(Titled("新品待传")->uploadState, kUploadNew);
    EXPECT_EQ(Titled("改过待传")->uploadState, kUploadChanged);
    EXPECT_EQ(Titled("仓库待上架")->uploadState, kUploadInStock);
    ExpectListsAsTheStoreHoldsThem();
    EmptyTheStore();
  }
}

// 复制粘贴为新本地仓库宝贝 from each list: the copy is a new local record, in the lists of new goods
// only, whatever the list it was copied from.
TEST_F(LocalListsTest, ACopyAsNewJoinsTheListsOfNewGoodsOnly) {
  AddEveryState();
  for (int type : {kListAll, kListOnSale, kListInStock, kListWaiting, kListFailed}) {
    SCOPED_TRACE("list type " + std::to_string(type));
    Page().SetListType(type, {}, {});
    ASSERT_GT(Page().VisibleModel()->rowCount(), 0);
    const size_t before = ShownAccount().goods.size();
    Page().RunRowCommand(kRowCopyAsNew, Page().VisibleModel()->RowAt(0).key);
    EXPECT_EQ(ShownAccount().goods.size(), before + 1);
    EXPECT_EQ(ShownAccount().goods.back()->uploadState, kUploadNew);
    ExpectShownListAsTheStoreHoldsIt();
  }
  ExpectListsAsTheStoreHoldsThem();
}

// 导入CSV文件 of goods exported from every list: each imported record is new and joins the lists of
// new goods once, whatever list is shown while the import's thread adds them.
TEST_F(LocalListsTest, ImportedGoodsJoinTheListsOfNewGoodsOnce) {
  AddEveryState();
  const tstring exported = WriteEveryRow(kExportCsv, u"exchange", u"goods.csv", u"goods.csv");
  for (int type : {kListOnSale, kListWaiting, kListAll}) {
    SCOPED_TRACE("list type " + std::to_string(type));
    Page().SetListType(type, {}, {});
    const size_t before = ShownAccount().goods.size();
    files.answers.push_back(exported);
    scripted.Answer({}, kIdOk);
    Page().RunExchangeCommand(kImportCsv);
    ASSERT_TRUE(PumpUntil([&] {
      std::lock_guard lock(ShownAccount().goodsLock);
      return ShownAccount().goods.size() == before + records_.size();
    }));
    ExpectShownListAsTheStoreHoldsIt();
  }
  ExpectListsAsTheStoreHoldsThem();
}

// A backup restored over the goods it was taken of, changed since (deleted, queued, failed, put in
// stock), and restored once more keeping what the store holds: every record is in the lists of the
// state it has after the restore, once.
TEST_F(LocalListsTest, RestoredGoodsAreInTheListsOfTheirRestoredStateOnce) {
  AddEveryState();
  const tstring backup = WriteEveryRow(kBackupChecked, u"backups", u"all", u"all.tdb");

  tag_TbUser& account = ShownAccount();
  ASSERT_EQ(manager.Goods().RemoveGoods(&account, Titled("在售"), true), 1);
  ASSERT_EQ(manager.Goods().RemoveGoods(&account, Titled("改过待传"), true), 1);
  ASSERT_EQ(manager.Queue().QueueGoodsUpload(&account, Titled("新品")), 1);
  ASSERT_EQ(manager.Queue().CancelGoodsUpload(Titled("新品待传"), &account), 1);
  ASSERT_EQ(manager.Queue().ResetFailedUpload(Titled("改过失败")), 1);
  {
    std::lock_guard lock(account.goodsLock);
    manager.Goods().SetGoodsInstock(*Titled("改过"));
  }
  for (int type : {kListWaiting, kListOnSale}) {
    SCOPED_TRACE("list type " + std::to_string(type));
    Page().SetListType(type, {}, {});
    files.answers.push_back(backup);
    Page().RunExchangeCommand(type == kListWaiting ? kRestoreReplacing : kRestoreKeeping);
    ExpectShownListAsTheStoreHoldsIt();
    ExpectListsAsTheStoreHoldsThem();
  }
  EXPECT_EQ(account.goods.size(), records_.size());
}

// The batch dialog's changes over goods in every state (their states moved as a batch job moves
// them, some put in stock): the checked rows are drawn again or leave the list, and every list is
// as the store holds it.
TEST_F(LocalListsTest, BatchChangesOverEveryStateLeaveEveryListAsTheStoreHoldsIt) {
  for (int type : {kListAll, kListOnSale, kListWaiting, kListFailed}) {
    SCOPED_TRACE("list type " + std::to_string(type));
    AddEveryState();
    GoodsListHost host = Host();
    host.runBatchDialog = [&](const std::vector<tag_TbGoods*>& goods, int) {
      tag_TbUser* account = &ShownAccount();
      for (tag_TbGoods* record : goods) {
        record->price = u"66.00";
        if (record->s_flags & kGoodsOnMarketplace) SetApproveStatusCounted(*record, u"instock", account);
        const int32_t state = record->uploadState;
        if (state == kUploadInStep || state == kUploadInStock || state == kUploadChangedFailed)
          manager.Queue().SetUploadState(account, record, kUploadChanged);
        else if (state == kUploadNewFailed)
          manager.Queue().SetUploadState(account, record, kUploadNew);
        else
          StampGoods(*record);
      }
      manager.Queue().ShowCounts(account);
      return true;
    };
    window = std::make_unique<QWidget>();
    page = new CTbList(host, window.get());
    Page().SetListType(type, {}, {});
    Page().OnCommand(kCheckAll);
    Page().OnCommand(kBatchModify);
    ExpectListsAsTheStoreHoldsThem();
    EmptyTheStore();
  }
}

// Goods queued a second time, from the same list and from another: each has one queue entry, the
// waiting list shows it once and the counts count it once.
TEST_F(LocalListsTest, GoodsQueuedTwiceAreWaitingOnce) {
  LogInThroughManager();
  AddEveryState();
  const int entries = CUploadQueue::QueueLength(ShownAccount());
  struct Step {
    int type;
    std::vector<std::string> checked;
    int command;
  };
  const Step steps[] = {
      {kListAll, {"新品"}, kQueueUpload},
      {kListAll, {"新品", "改过"}, kQueueUpload},
      {kListOnSale, {"改过", "改过待传"}, kQueueUpload},
      {kListInStock, {"仓库"}, kQueueListing},
      {kListInStock, {"仓库", "仓库待上架"}, kQueueListing},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE("list type " + std::to_string(step.type) + ", first " + step.checked.front());
    Page().SetListType(step.type, {}, {});
    CheckIds(IdsOf(step.checked));
    scripted.Answer({kIdYes});
    Page().OnCommand(step.command);
    ExpectShownListAsTheStoreHoldsIt();
  }
  // 新品, 改过 and 仓库 joined the queue, each once.
  EXPECT_EQ(CUploadQueue::QueueLength(ShownAccount()), entries + 3);
  ExpectListsAsTheStoreHoldsThem();
}

// A list narrowed by a goods class or a shop category, whose checked goods a batch change moves to
// another class or out of every category: they leave the list, the others stay, and the count is
// the list's rows.
TEST_F(LocalListsTest, ANarrowedListFollowsTheBatchChangesOfItsFilterFields) {
  struct Case {
    std::vector<int64_t> shopCategories;
    std::vector<int64_t> goodsClasses;
  };
  const Case cases[] = {{{}, {16}}, {{11}, {}}, {{11, 12}, {16, 17}}};
  for (const Case& c : cases) {
    AddGoods({.title = "甲", .state = kUploadNew, .cid = 16, .sellerCids = "11,"});
    AddGoods({.title = "乙", .state = kUploadInStep, .onMarketplace = true, .approve = "onsale", .cid = 16, .sellerCids = "12,11"});
    AddGoods({.title = "丙", .state = kUploadChanged, .onMarketplace = true, .approve = "instock", .cid = 17, .sellerCids = "12"});
    AddGoods({.title = "丁", .state = kUploadNewFailed, .cid = 16, .sellerCids = ""});
    GoodsListHost host = Host();
    host.runBatchDialog = [&](const std::vector<tag_TbGoods*>& goods, int) {
      for (tag_TbGoods* record : goods) {
        if (record->title == u"甲") continue;  // left as it was
        record->cid = 18;
        record->seller_cids = u"13,";
        StampGoods(*record);
      }
      return true;
    };
    window = std::make_unique<QWidget>();
    page = new CTbList(host, window.get());
    for (int type : {kListOnSale, kListAll}) {
      SCOPED_TRACE("list type " + std::to_string(type));
      Page().SetListType(type, c.shopCategories, c.goodsClasses);
      ASSERT_GT(Page().VisibleModel()->rowCount(), 0);
      Page().OnCommand(kCheckAll);
      Page().OnCommand(kBatchModify);
      ExpectShownListAsTheStoreHoldsIt();
    }
    ExpectListsAsTheStoreHoldsThem();
    EmptyTheStore();
  }
}

// The store loaded while no account is current (the accounts file was lost, the account folders
// are there): the lists show no goods, and neither do the panes' counts; they show an account's
// once it is chosen.
TEST_F(LocalListsTest, AStoreLoadedWithoutACurrentAccountCountsNoGoods) {
  AddEveryState();
  manager.Goods().WaitForWrites();
  const fs::path data = linktest::U8(DataFolder());
  fs::copy(data / linktest::kSeller, data / "旧帐号", fs::copy_options::recursive);
  EmptyTheStore();
  manager.Accounts().SelectUser(u"");
  ASSERT_EQ(manager.Accounts().Current(), nullptr);
  Page().SetListType(kListAll, {}, {});

  EXPECT_EQ(manager.Goods().InitializeStore(nullptr), 9);
  Pump();
  feed.Drain();
  EXPECT_EQ(Page().VisibleModel()->rowCount(), 0);
  EXPECT_TRUE(feedView.ShownCounts() == GoodsCountTextsOf(nullptr)) << linktest::U8(feedView.ShownCounts().local);

  tag_TbUser* chosen = manager.Accounts().SelectUser(u"旧帐号");
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->localCount.load(), 9);
  ExpectListsAsTheStoreHoldsThem();
}

// Goods of the logged-in shop uploaded while the workspace shows another account: that account's
// lists gain no row of them, and its counts stay its own.
TEST_F(LocalListsTest, UploadsOfTheLoggedInShopLeaveTheListsOfAnotherAccountAlone) {
  LogInThroughManager();
  tag_TbUser& seller = SellerAccount();
  tag_TbGoods* fresh = manager.Goods().StoreGoods(nullptr, NewGoods());
  ASSERT_NE(fresh, nullptr);
  ASSERT_EQ(manager.Queue().QueueGoodsUpload(&seller, fresh), 1);
  tag_TbUser* other = manager.Accounts().SelectUser(u"另一个帐号");
  ASSERT_NE(other, nullptr);
  ASSERT_NE(other, &seller);
  AddEveryState();
  for (int type : {kListAll, kListOnSale}) {
    SCOPED_TRACE("list type " + std::to_string(type));
    Page().SetListType(type, {}, {});
    if (type == kListOnSale) {
      ASSERT_EQ(manager.Queue().QueueGoodsUpload(&seller, fresh), 1);
    }
    WorkTheQueueOf(seller);
    ASSERT_EQ(fresh->uploadState, kUploadInStep) << linktest::U8(fresh->failed_reason);
    // The next upload changes the item.
    manager.Queue().SetUploadState(&seller, fresh, kUploadChanged);
    ExpectListsAsTheStoreHoldsThem();
  }
}

// Commands over the checked rows of an open search result: the result keeps only rows of the
// list, with their records' texts, and the list and every count are as the store holds them.
TEST_F(LocalListsTest, CommandsOverAnOpenSearchResultLeaveTheResultAndTheListsRight) {
  struct Case {
    int type;
    const char* search;
    std::vector<std::string> checked;
    int command;
  };
  const Case cases[] = {
      {kListAll, "待", {"新品待传", "仓库待上架"}, kDelete},
      {kListOnSale, "改过", {"改过待传"}, kDelete},
      {kListWaiting, "待传", {"新品待传", "改过待传"}, kDelete},
      {kListFailed, "失败", {"改过失败"}, kDelete},
      {kListAll, "新品", {"新品"}, kQueueUpload},
      {kListInStock, "仓库", {"仓库"}, kQueueListing},
      {kListAll, "改过", {"改过"}, kRowCopyAsNew},
  };
  LogInThroughManager();
  for (const Case& c : cases) {
    SCOPED_TRACE("list type " + std::to_string(c.type) + ", first " + c.checked.front());
    AddEveryState();
    Page().SetListType(c.type, {}, {});
    Page().Search(Q(c.search), false);
    ASSERT_EQ(Page().VisibleModel(), Page().SearchModel());
    CheckIds(IdsOf(c.checked));
    scripted.Answer({kIdYes});
    if (c.command == kRowCopyAsNew) Page().RunRowCommand(c.command, Titled(c.checked.front()));
    else Page().OnCommand(c.command);
    ExpectShownListAsTheStoreHoldsIt();
    ExpectListsAsTheStoreHoldsThem();
    EmptyTheStore();
  }
}

// The commands while the list still reads its rows' texts a record at a time: every list ends as
// the store holds it.
TEST_F(LocalListsTest, CommandsWhileTheListStillFillsLeaveEveryListAsTheStoreHoldsIt) {
  struct Case {
    int type;
    std::vector<std::string> checked;
    int command;
  };
  const Case cases[] = {
      {kListAll, {"新品", "改过待传", "在售"}, kDelete},
      {kListAll, {"改过失败"}, kDelete},
      {kListWaiting, {"改过待传", "新品待传"}, kDelete},
      {kListFailed, {"改过失败", "新品失败"}, kDelete},
      {kListAll, {"新品", "改过"}, kQueueUpload},
      {kListInStock, {"仓库", "改过失败"}, kQueueListing},
      {kListOnSale, {"在售"}, kRowCopyAsNew},
      {kListWaiting, {}, kCancelAllUploads},
  };
  LogInThroughManager();
  feed.SetFillPace(SlicePace{1, 1});
  commandPace = SlicePace{1, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE("list type " + std::to_string(c.type) + ", command " + std::to_string(c.command));
    AddEveryState();
    Page().SetListType(c.type, {}, {});
    EXPECT_TRUE(feed.Filling());
    std::vector<const tag_TbGoods*> checked;
    for (const std::string& title : c.checked) checked.push_back(Titled(title));
    CheckRecords(checked);
    scripted.Answer({kIdYes});
    prompt.answer = kIdYes;
    if (c.command == kRowCopyAsNew) Page().RunRowCommand(c.command, checked.front());
    else if (c.command == kCancelAllUploads) manager.Queue().CancelAllUploads(&ShownAccount());
    else Page().OnCommand(c.command);
    ExpectShownListAsTheStoreHoldsIt();
    ExpectListsAsTheStoreHoldsThem();
    EmptyTheStore();
  }
}

// The editor's saves, each while a list is shown: a new record, records changed in every list, one
// in the shop's stock put on sale: each record is in the lists of the state its save leaves, once,
// with the texts saved.
TEST_F(LocalListsTest, TheEditorsSavesLeaveEveryListAsTheStoreHoldsIt) {
  struct Case {
    int type;
    const char* edited;  // null: a new record
    int publish;         // a publish radio clicked; 0 for none
    int32_t stateAfter;
  };
  const Case cases[] = {
      {kListAll, nullptr, 0, kUploadNew},
      {kListOnSale, "在售", 0, kUploadChanged},
      {kListInStock, "仓库", kIdPublishNow, kUploadChanged},
      {kListOnSale, "改过", kIdPublishInStore, kUploadChanged},
      {kListInStock, "仓库待上架", 0, kUploadChanged},
      {kListFailed, "新品失败", 0, kUploadNew},
      {kListFailed, "改过失败", 0, kUploadChanged},
      {kListWaiting, "改过待传", 0, kUploadChangedQueued},
  };
  ShownAccount().province = linktest::T("浙江");
  ShownAccount().city = linktest::T("杭州");
  TbResMgr().UseFolders(TbResFolders{StoreRoot(), DataFolder(), BinFolder() + u"/res"});
  AddEveryState();
  QWidget holder;
  auto* editor = new CTbDetail(DetailHost{manager, scripted, files, jobs, TbResMgr(), ResMgr(), {}, {}}, &holder);
  editor->Fill();
  const auto type = [&](int id, const std::string& text) {
    auto* edit = editor->findChild<QLineEdit*>(QString::number(id));
    ASSERT_NE(edit, nullptr) << id;
    edit->setText(QString::fromStdString(text));
  };
  int saves = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("list type ") + std::to_string(c.type) + ", " + (c.edited ? c.edited : "new"));
    Page().SetListType(c.type, {}, {});
    if (c.edited) {
      editor->ShowGoods(Titled(c.edited)->numIidNumber);
      editor->LoadNow();
      ASSERT_TRUE(editor->BeginEdit(CEditorPage::EditMode::kEdit, nullptr));
    } else {
      ASSERT_TRUE(editor->BeginEdit(CEditorPage::EditMode::kNew, nullptr));
      type(kIdTitle, "编辑新建");
    }
    const std::string price = std::to_string(50 + ++saves) + ".00";
    type(kIdPrice, price);
    if (c.publish) {
      auto* radio = editor->findChild<QAbstractButton*>(QString::number(c.publish));
      ASSERT_NE(radio, nullptr);
      radio->click();
    }
    ASSERT_TRUE(editor->SaveRecord());
    const tag_TbGoods* saved = manager.Goods().FindUserGoods(&ShownAccount(), editor->GoodsId());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->uploadState, c.stateAfter);
    EXPECT_EQ(linktest::U8(saved->price), price);
    ExpectShownListAsTheStoreHoldsIt();
  }
  ExpectListsAsTheStoreHoldsThem();
  TbResMgr().FreeTbResCaches();
}

}  // namespace
}  // namespace workspacetest
