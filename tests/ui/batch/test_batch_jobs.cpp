// The batch jobs as tables over records: what each does to a record and its SKUs, that every
// selected record is stamped (and, when cancelled part way, those already changed), the states a
// record takes when the dialog is left after a change, descriptions read from their files, and
// the bar counting the records' writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "tests/link/link_fixture.h"
#include "tests/link/link_store_support.h"
#include "velqor/foundation/headless_wait.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_file.h"
#include "velqor/store/goods_lists.h"
#include "velqor/store/upload_states.h"
#include "velqor/ui/batch/batch_form_rule.h"
#include "velqor/ui/batch/batch_jobs.h"
#include "velqor/ui/editor/goods_form.h"
#include "velqor/ui/editor/sku_quantity_rule.h"

namespace {

using linktest::T;
using linktest::U8;

constexpr int64_t kJobsClock = 1330144230;  // 2012-02-25 12:30:30 in the shop's zone

std::unique_ptr<tag_TbGoods> Record(const char* title, const char* price, int32_t num) {
  auto record = std::make_unique<tag_TbGoods>();
  record->title = T(title);
  record->price = T(price);
  record->num = num;
  return record;
}

class BatchJobsTest : public ::testing::Test {
 protected:
  void SetUp() override { SetProgramClock(kJobsClock); }

  // Runs the job to its end (or as far as the wait lets it) and returns the runner's result.
  int Run(CBatchJob job) { return wait.Run(job); }
  CBatchRecords& Batch() {
    std::vector<tag_TbGoods*> list;
    for (const auto& record : records) list.push_back(record.get());
    batch = std::make_unique<CBatchRecords>(list);
    return *batch;
  }

  std::vector<std::unique_ptr<tag_TbGoods>> records;
  std::unique_ptr<CBatchRecords> batch;
  CHeadlessWait wait;
};

TEST_F(BatchJobsTest, PriceChangesReachEverySkuAndStampEveryRecord) {
  records.push_back(Record("a", "99.9", 1));
  records.push_back(Record("b", "", 1));
  AddGoodsSku(*records[0], u"99.90", 3, u"a-1", u"1627207:28320;20509:28314;", 0);
  AddGoodsSku(*records[0], u"120", 4, u"a-2", u"1627207:28341;20509:28314;", 0);
  FlushSkus(*records[0]);
  // The SKU list is read from its text, as a record fresh from its file has it.
  const tstring skuText = records[0]->skus;
  ReplaceGoodsListText(*records[0], kFieldSkus, skuText);

  struct Case {
    BatchOperation operation;
    const char* operand;
    const char* price;     // of the first record after the change
    const char* sku1;
    const char* sku2;
    const char* noPrice;   // the second record, which had no price
  };
  using enum BatchOperation;
  for (const Case& c : {Case{kAdd, "10", "109.90", "109.90", "130.00", "10.00"},
                        Case{kSubtract, "200", "0.00", "0.00", "0.00", "0.00"},
                        Case{kMultiply, "3", "299.70", "299.70", "360.00", "0.00"}}) {
    SCOPED_TRACE(c.operand);
    records[0]->price = u"99.9";
    records[1]->price.clear();
    const tstring text = skuText;
    ReplaceGoodsListText(*records[0], kFieldSkus, text);
    const PriceChange change{c.operation, *ParseDecimalOperand(T(c.operand))};
    ASSERT_EQ(Run(PriceJob(Batch(), change)), 1);
    EXPECT_EQ(U8(records[0]->price), c.price);
    EXPECT_EQ(U8(records[1]->price), c.noPrice);
    EXPECT_FALSE(records[0]->flags & kGoodsSkusParsed) << "parsed only for the change";
    const GoodsSkuList& skus = GoodsSkus(*records[0]);
    ASSERT_EQ(skus.size(), 2u);
    EXPECT_EQ(U8(skus.front().price), c.sku1);
    EXPECT_EQ(U8(skus.back().price), c.sku2);
    EXPECT_EQ(skus.front().quantity, 3) << "quantities stay";
    EXPECT_EQ(batch->ModificationStamp(), kJobsClock);
    for (const auto& record : records) EXPECT_EQ(record->changeStamp, kJobsClock);
  }
}

TEST_F(BatchJobsTest, EachJobChangesItsFieldsOnEveryRecord) {
  struct Case {
    const char* name;
    std::function<CBatchJob(CBatchRecords&)> job;
    std::function<void(const tag_TbGoods& record, size_t index)> check;
  };
  const std::vector<Case> cases = {
      {"title prefix and suffix", [](CBatchRecords& r) { return TitleFixJob(r, u"【新】", u"包邮"); },
       [](const tag_TbGoods& record, size_t index) {
         EXPECT_EQ(U8(record.title), "【新】" + std::string(index == 0 ? "连衣裙 雪纺" : "T恤 雪纺 雪纺") + "包邮");
       }},
      {"title replace", [](CBatchRecords& r) { return TitleReplaceJob(r, u"雪纺", u"真丝"); },
       [](const tag_TbGoods& record, size_t index) {
         EXPECT_EQ(U8(record.title), index == 0 ? "连衣裙 真丝" : "T恤 真丝 真丝");
       }},
      {"title replace not found", [](CBatchRecords& r) { return TitleReplaceJob(r, u"羊毛", u"真丝"); },
       [](const tag_TbGoods& record, size_t index) {
         EXPECT_EQ(U8(record.title), index == 0 ? "连衣裙 雪纺" : "T恤 雪纺 雪纺");
       }},
      {"amounts", [](CBatchRecords& r) { return AmountJob(r, AmountChange{BatchOperation::kSubtract, 5}); },
       [](const tag_TbGoods& record, size_t index) { EXPECT_EQ(record.num, index == 0 ? 0 : 15); }},
      {"amounts divided by 0", [](CBatchRecords& r) { return AmountJob(r, AmountChange{BatchOperation::kDivide, 0}); },
       [](const tag_TbGoods& record, size_t index) { EXPECT_EQ(record.num, index == 0 ? 3 : 20); }},
      {"postage", [](CBatchRecords& r) { return PostageJob(r, PostageFees{u"8", u"12", u"25"}); },
       [](const tag_TbGoods& record, size_t) {
         EXPECT_EQ(record.postage_id, 0);
         EXPECT_EQ(record.post_fee, u"8");
         EXPECT_EQ(record.express_fee, u"12");
         EXPECT_EQ(record.ems_fee, u"25");
         EXPECT_EQ(record.freight_payer, u"buyer");
       }},
      {"shop directories", [](CBatchRecords& r) { return ShopDirClearJob(r); },
       [](const tag_TbGoods& record, size_t) { EXPECT_TRUE(record.seller_cids.empty()); }},
      {"description", [](CBatchRecords& r) { return DescSaveJob(r, u"<p>新描述</p>"); },
       [](const tag_TbGoods& record, size_t) {
         EXPECT_EQ(U8(record.desc), "<p>新描述</p>");
         EXPECT_EQ(record.flags & (kGoodsDescLoaded | kGoodsDescChanged), kGoodsDescLoaded | kGoodsDescChanged);
       }},
      {"description replace", [](CBatchRecords& r) { return DescReplaceJob(r, u"旧", u"新"); },
       [](const tag_TbGoods& record, size_t) {
         EXPECT_EQ(U8(record.desc), "<p>新款新品</p>");
         EXPECT_TRUE(record.flags & kGoodsDescChanged);
       }},
      {"description prefix and suffix", [](CBatchRecords& r) { return DescFixJob(r, u"<h1>", u"</h1>"); },
       [](const tag_TbGoods& record, size_t) {
         EXPECT_EQ(U8(record.desc), "<h1><p>旧款旧品</p></h1>");
         EXPECT_TRUE(record.flags & kGoodsDescChanged);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    records.clear();
    records.push_back(Record("连衣裙 雪纺", "10", 3));
    records.push_back(Record("T恤 雪纺 雪纺", "20", 20));
    for (const auto& record : records) {
      record->postage_id = 5200001;
      record->seller_cids = u",1002,1003,";
      record->desc = T("<p>旧款旧品</p>");
      record->flags |= kGoodsDescLoaded;
    }
    SetProgramClock(kJobsClock);
    ASSERT_EQ(Run(c.job(Batch())), 1);
    for (size_t i = 0; i < records.size(); ++i) {
      c.check(*records[i], i);
      EXPECT_EQ(records[i]->changeStamp, kJobsClock) << "every record is stamped, changed or not";
    }
    EXPECT_EQ(wait.Calls().front().kind, CHeadlessWait::Call::Kind::kSetText);
  }
}

// Goods sold by SKU are counted by their SKUs: where the SKUs carry quantities, the editor shows
// their sum, takes no other and saves it, and every batch change of "数量" (the field form's, and
// the four operations of the adjustment page) leaves those goods to their SKUs and counts them.
// Goods without SKUs, or whose SKUs carry no quantity yet, take the change.
TEST_F(BatchJobsTest, GoodsCountedByTheirSkusKeepTheirQuantityToTheSkus) {
  enum class Skus { kNone, kWithQuantities, kWithoutQuantities };
  const auto record = [](Skus skus) {
    std::unique_ptr<tag_TbGoods> goods = Record("连衣裙", "10", 7);
    if (skus != Skus::kNone) {
      const int32_t quantity = skus == Skus::kWithQuantities ? 3 : 0;
      AddGoodsSku(*goods, u"10.00", quantity, u"", u"1627207:28320;", 0);
      AddGoodsSku(*goods, u"10.00", quantity == 0 ? 0 : 5, u"", u"1627207:28341;", 0);
      FlushSkus(*goods);
    }
    return goods;
  };
  // Each batch mode as it changes the record's quantity of 7; nothing for the editor.
  struct Mode {
    const char* name;
    std::function<int(int& left)> apply;  // the runner's result
    int32_t changed;
  };
  const auto amount = [this](BatchOperation operation) {
    return [this, operation](int& left) {
      std::atomic<int> count{0};
      const int result = Run(AmountJob(Batch(), AmountChange{operation, 2}, &count));
      left = count.load();
      return result;
    };
  };
  const std::vector<Mode> modes = {
      {"field form 5",
       [this](int& left) {
         BatchFormValues values;
         values.num = u"5";
         platform::Event stop;
         // The form's result is the number of fields it applied: 1.
         return ApplyBatchForm(values, BatchFormSources{}, Batch(), wait, stop, &left);
       },
       5},
      {"add 2", amount(BatchOperation::kAdd), 9},
      {"subtract 2", amount(BatchOperation::kSubtract), 5},
      {"multiply by 2", amount(BatchOperation::kMultiply), 14},
      {"divide by 2", amount(BatchOperation::kDivide), 3},
  };
  const struct {
    const char* name;
    Skus skus;
    const char* editorShows;
    bool editorTakesNone;
  } kinds[] = {
      {"no SKUs", Skus::kNone, "7", false},
      {"SKUs with quantities", Skus::kWithQuantities, "8", true},
      {"SKUs without quantities", Skus::kWithoutQuantities, "7", false},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const bool counted = kind.skus == Skus::kWithQuantities;
    // The editor: the quantity shown, whether it can be typed, and what a save with another
    // number typed writes.
    const std::unique_ptr<tag_TbGoods> shown = record(kind.skus);
    const CSkuQuantityRule::EditorQuantity editor =
        CSkuQuantityRule::ForEditor(u"7", CSkuQuantityRule::SkuQuantitiesOf(*shown));
    EXPECT_EQ(U8(editor.text), kind.editorShows);
    EXPECT_EQ(editor.countedBySkus, kind.editorTakesNone);
    const CGoodsForm form(GoodsFormSources{});
    GoodsFormValues values = form.Load(*shown);
    EXPECT_EQ(U8(values.num), kind.editorShows);
    values.num = u"20";
    const std::unique_ptr<tag_TbGoods> saved = form.Save(values, CopyGoods(*shown));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->num, counted ? 8 : 20);
    // The batch's modes, each over a record of this kind.
    for (const Mode& mode : modes) {
      SCOPED_TRACE(mode.name);
      records.clear();
      records.push_back(record(kind.skus));
      int left = -1;
      EXPECT_EQ(mode.apply(left), 1);
      EXPECT_EQ(records[0]->num, counted ? 7 : mode.changed);
      EXPECT_EQ(left, counted ? 1 : 0);
      EXPECT_EQ(CSkuQuantityRule::SkuQuantitiesOf(*records[0]).size(), kind.skus == Skus::kNone ? 0u : 2u);
    }
  }
}

TEST_F(BatchJobsTest, TimedListingGoesOnSaleOneIntervalApartInListOrder) {
  for (const char* title : {"a", "b", "c"}) records.push_back(Record(title, "1", 1));
  records[1]->approve_status = u"instock";
  const int64_t start = ParseDateTimeToTime(u"2012-03-01 10:00:00");
  ASSERT_EQ(Run(AutoTimeJob(Batch(), start, 30 * 60)), 1);
  const char* expected[] = {"2012-03-01 10:00:00", "2012-03-01 10:30:00", "2012-03-01 11:00:00"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(U8(records[i]->list_time), expected[i]);
    EXPECT_EQ(SystemTimeToTime(records[i]->listTime), start + static_cast<int64_t>(i) * 1800) << "parsed date follows";
    EXPECT_EQ(records[i]->approve_status, u"onsale");
  }
}

TEST_F(BatchJobsTest, ACancelledJobStillStampsTheRecordsItChanged) {
  for (const char* title : {"a", "b", "c", "d"}) records.push_back(Record(title, "10.00", 1));
  wait.OnCall([this](const CHeadlessWait::Call& call) {
    if (call.kind == CHeadlessWait::Call::Kind::kSetPos && call.low == 2) wait.Cancel();
  });
  CBatchJob job = PriceJob(Batch(), PriceChange{BatchOperation::kAdd, DecimalOperand{1, 0}});
  EXPECT_EQ(wait.Run(job), 2);
  EXPECT_EQ(job.Walked(), 2u);
  EXPECT_EQ(U8(records[0]->price), "11.00");
  EXPECT_EQ(U8(records[1]->price), "11.00");
  EXPECT_EQ(U8(records[2]->price), "10.00");
  EXPECT_EQ(records[0]->changeStamp, kJobsClock);
  EXPECT_EQ(records[1]->changeStamp, kJobsClock);
  EXPECT_EQ(records[2]->changeStamp, 0);
  EXPECT_EQ(batch->ModificationStamp(), kJobsClock) << "leaving the dialog will move the changed records";
}

TEST_F(BatchJobsTest, LeavingAfterAChangeMovesEachStateSoTheRecordIsUploadedAgain) {
  struct Case {
    int32_t state;
    int32_t after;
    bool failureForgotten;
  };
  const std::vector<Case> cases = {{0, 0, false}, {1, 1, false}, {2, 2, false}, {3, 1, true}, {4, 6, false},
                                   {5, 6, false}, {6, 6, false}, {7, 7, false}, {8, 6, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    EXPECT_EQ(StateAfterBatch(c.state).value_or(c.state), c.after);
  }

  CAccountStore accounts(nullptr, nullptr);
  tag_TbUser* account = accounts.FindOrAddUser(u"seller");
  CUploadQueue queue(accounts, nullptr);
  for (const Case& c : cases) {
    records.push_back(Record("x", "1", 1));
    records.back()->uploadState = c.state;
    records.back()->failed_reason = u"上传失败";
  }
  SetProgramClock(kJobsClock + 60);
  CBatchJob job = FinishBatchJob(Batch(), queue, account);
  ASSERT_EQ(wait.Run(job), 1);
  EXPECT_EQ(wait.Texts().front(), kFinishBatchText);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].state);
    EXPECT_EQ(records[i]->uploadState, cases[i].after);
    EXPECT_EQ(records[i]->failed_reason.empty(), cases[i].failureForgotten);
    EXPECT_EQ(records[i]->changeStamp, kJobsClock + 60);
  }
}

// The move of the states cannot be cancelled part way: every record ends in a state that
// uploads it, wherever the cancel came.
TEST_F(BatchJobsTest, LeavingMovesEveryRecordEvenWhenCancelledPartWay) {
  CAccountStore accounts(nullptr, nullptr);
  tag_TbUser* account = accounts.FindOrAddUser(u"seller");
  CUploadQueue queue(accounts, nullptr);
  for (int32_t state : {4, 5, 4, 8, 5}) {
    records.push_back(Record("x", "1", 1));
    records.back()->uploadState = state;
  }
  for (const int cancelAt : {1, 3, 5}) {
    SCOPED_TRACE(cancelAt);
    for (const auto& record : records) record->uploadState = kUploadInStep;
    wait.OnCall([this, cancelAt](const CHeadlessWait::Call& call) {
      if (call.kind == CHeadlessWait::Call::Kind::kSetPos && call.low == cancelAt) wait.Cancel();
    });
    CBatchJob job = FinishBatchJob(Batch(), queue, account);
    wait.Run(job);
    EXPECT_TRUE(job.WalkedAll());
    for (const auto& record : records) EXPECT_EQ(record->uploadState, kUploadChanged);
  }
  wait.OnCall(nullptr);
  bool cancelDisabled = false;
  for (const CHeadlessWait::Call& call : wait.Calls())
    cancelDisabled = cancelDisabled || (call.kind == CHeadlessWait::Call::Kind::kEnableCancel && !call.flag);
  EXPECT_TRUE(cancelDisabled) << "the wait offers no cancel once the records are held";
}

// Descriptions kept in files: read before they are changed, and never written over when they
// cannot be read.
class BatchDescriptionFilesTest : public linktest::LinkStoreTest {
 protected:
  BatchDescriptionFilesTest() : LinkStoreTest({u"num_iid", u"title", u"flagtaobao"}) {}
};

TEST_F(BatchDescriptionFilesTest, TheStoredDescriptionIsReadFirstAndAnUnreadableOneIsLeftAlone) {
  tag_TbGoods* stored = Store(NewGoods());
  SetGoodsField(kFieldDesc, u"<p>文件里的描述</p>", *stored);
  stored->flags |= kGoodsDescChanged;
  ASSERT_TRUE(SaveGoodsDesc(*stored));
  // A record fresh from its file: the description is not loaded yet.
  stored->flags &= ~kGoodsDescLoaded;
  stored->desc.clear();

  tag_TbGoods unreadable;  // no owner and no id: no file to read
  std::vector<tag_TbGoods*> list{stored, &unreadable};
  CBatchRecords batch(list);
  CHeadlessWait wait;
  CBatchJob job = DescFixJob(batch, u"<b>", u"</b>");
  ASSERT_EQ(wait.Run(job), 1);
  EXPECT_EQ(U8(stored->desc), "<b><p>文件里的描述</p></b>");
  EXPECT_TRUE(stored->flags & kGoodsDescChanged);
  EXPECT_FALSE(unreadable.flags & kGoodsDescChanged) << "nothing is written over a description not seen";
  ASSERT_TRUE(SaveGoodsDesc(*stored));
  stored->flags &= ~kGoodsDescLoaded;
  EXPECT_EQ(U8(GetGoodsDesc(*stored)), "<b><p>文件里的描述</p></b>");
}

// Writing the changed records takes a store's disk far longer than the walk over them: after the
// walk the bar counts the records written, and it is full only once every file holds the change.
TEST_F(BatchDescriptionFilesTest, TheBarCountsTheWritesAfterTheWalk) {
  constexpr int kRecords = 70;  // more than the writer is handed at a time between two reports
  std::vector<tag_TbGoods*> list;
  for (int i = 0; i < kRecords; ++i) list.push_back(Store(NewGoods()));
  // The store's files hold the title among their fields.
  struct Case {
    const char* what;
    const char16_t* title;  // every record's title after the job
    std::function<int(CBatchRecords&, CHeadlessWait&)> run;
  };
  const Case cases[] = {
      {"a job of one step a record", u"【新】2012春装新款 雪纺碎花连衣裙",
       [](CBatchRecords& batch, CHeadlessWait& wait) {
         CBatchJob job = TitleFixJob(batch, u"【新】", u"");
         return wait.Run(job);
       }},
      {"the form's save", u"新标题",
       [](CBatchRecords& batch, CHeadlessWait& wait) {
         BatchFormValues values;
         values.title = u"新标题";
         CBatchEditSave job(values, BatchFormSources{}, batch);
         return wait.Run(job);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CBatchRecords batch(list, seller, &goods);
    CHeadlessWait wait;
    int ranges = 0;
    int fullWhenWritten = -1;  // files holding the change when the write phase's bar was full
    wait.OnCall([&](const CHeadlessWait::Call& call) {
      if (call.kind == CHeadlessWait::Call::Kind::kSetRange) ++ranges;
      if (ranges != 2 || call.kind != CHeadlessWait::Call::Kind::kSetPos || call.low != kRecords) return;
      fullWhenWritten = 0;
      for (tag_TbGoods* record : list) {
        const std::unique_ptr<tag_TbGoods> onDisk = LoadGoodsCsv(*GoodsFilePath(*record));
        if (onDisk && onDisk->title == c.title) ++fullWhenWritten;
      }
    });
    ASSERT_EQ(c.run(batch, wait), 1);
    ASSERT_EQ(ranges, 2) << "the walk's range, then the writes'";
    const std::vector<CHeadlessWait::Call> calls = wait.Calls();
    const auto second = std::find_if(calls.begin(), calls.end(), [seen = 0](const auto& call) mutable {
      return call.kind == CHeadlessWait::Call::Kind::kSetRange && ++seen == 2;
    });
    EXPECT_EQ(second->low, 0);
    EXPECT_EQ(second->high, kRecords);
    EXPECT_TRUE(second->flag) << "the bar starts again for the writes";
    EXPECT_EQ(fullWhenWritten, kRecords);
  }
}

}  // namespace
