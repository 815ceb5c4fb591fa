// Loading the store at start-up: the account folders of the data folder with their goods files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>

#include "test_goods_store_support.h"
#include "velqor/foundation/headless_wait.h"
#include "velqor/foundation/system_reason.h"
#include "velqor/store/goods_file.h"
#include "velqor/store/goods_ids.h"
#include "velqor/store/goods_store.h"
#include "velqor/store/id_table_files.h"

namespace accounts_test {
namespace {

// The start-up job's work: the store loaded with the job's progress.
class LoadStoreJob : public CWaitObject {
 public:
  explicit LoadStoreJob(CGoodsStore& store) : store_(store) {}
  void Run(IWait& wait, platform::Event&) override { loaded = store_.InitializeStore(&wait); }
  int loaded = -1;

 private:
  CGoodsStore& store_;
};

class StoreLoadTest : public StoreRootTest {
 protected:
  void SetUp() override {
    StoreRootTest::SetUp();
    accounts_.SetView(&view_);
  }

  std::vector<tstring> IdsOf(tag_TbUser& user) {
    std::vector<tstring> ids;
    for (const auto& goods : user.goods) ids.push_back(goods->num_iid);
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  std::vector<tstring> QueuedIdsOf(tag_TbUser& user) {
    std::vector<tstring> ids;
    for (const auto& entry : user.uploadQueue) ids.push_back(entry->goods->num_iid);
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  RecordingView view_;
  CAccountStore accounts_{nullptr, nullptr};
  CPictureStore pictures_;
  tag_PageLvColumnSet keys_;
  CGoodsStore store_{accounts_, pictures_, keys_};
};

TEST_F(StoreLoadTest, TwoAccountFixtureLoadsWithItsCounters) {
  CopyFixtureData();
  fs::create_directories(DataPath("emptyshop/Goods"));  // a folder without goods makes no account
  fs::create_directories(DataPath("__pictures"));
  accounts_.LoadUsers();
  ASSERT_EQ(accounts_.CurrentName(), u"shopb");
  view_.Clear();

  CHeadlessWait wait;
  LoadStoreJob job(store_);
  ASSERT_EQ(wait.Run(job, true), 1);
  EXPECT_EQ(job.loaded, 8);

  const std::vector<tag_TbUser*> users = accounts_.Users();
  ASSERT_EQ(users.size(), 2u);  // the file's accounts; the empty folder added none
  tag_TbUser& hangzhou = *users[0];
  tag_TbUser& shopb = *users[1];
  EXPECT_EQ(hangzhou.name, u"杭州小店");
  EXPECT_EQ(IdsOf(hangzhou), (std::vector<tstring>{u"1001", u"1002", u"1003", u"1004", u"1005", u"1006"}));
  EXPECT_EQ(CountsOf(hangzhou), (Counts{.local = 5, .onSale = 2, .inStock = 1, .waiting = 2, .failed = 1}));
  EXPECT_EQ(QueuedIdsOf(hangzhou), (std::vector<tstring>{u"1003", u"1004"}));
  for (const auto& goods : hangzhou.goods) {
    EXPECT_EQ(goods->owner, u"杭州小店");
    EXPECT_EQ(goods->changeStamp, 0);  // nothing changed by loading
  }

  EXPECT_EQ(IdsOf(shopb), (std::vector<tstring>{u"2001", u"2002"}));
  // "OnSale" counts as on sale: the status compares without letter case.
  EXPECT_EQ(CountsOf(shopb), (Counts{.local = 2, .onSale = 1, .inStock = 0, .waiting = 0, .failed = 1}));
  EXPECT_TRUE(shopb.uploadQueue.empty());

  // No row was added while loading; afterwards the current account's counters and a refill.
  const std::vector<tstring> calls = view_.Calls();
  EXPECT_TRUE(std::none_of(calls.begin(), calls.end(), [](const tstring& c) { return c.starts_with(u"add"); }));
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), u"list");
  ASSERT_FALSE(view_.counts.empty());
  EXPECT_EQ(view_.counts.back(), GoodsCountTextsOf(&shopb));

  // The folder bar counts every folder but the pictures; the detail bar each account's goods files.
  int folderRange = -1;
  std::vector<int> detailRanges;
  std::vector<tstring> folderTexts;
  for (const CHeadlessWait::Call& call : wait.Calls()) {
    if (call.kind == CHeadlessWait::Call::Kind::kSetRange) folderRange = call.high;
    if (call.kind == CHeadlessWait::Call::Kind::kSetRange2) detailRanges.push_back(call.high);
  }
  EXPECT_EQ(folderRange, 4);  // 杭州小店, shopb, emptyshop, and the store's own "Market"
  std::sort(detailRanges.begin(), detailRanges.end());
  EXPECT_EQ(detailRanges, (std::vector<int>{0, 0, 2, 7}));  // broken.csv counts; notes.txt does not
  const std::vector<tstring> texts = wait.Texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), u"杭州小店"), texts.end());
}

// The local ids an account's records left for their items' ids come back with the account's
// folder. A file of them that does not read whole, or cannot be read at all, stops nothing: the
// records load, the other files' pairs are known, and only its own are not.
TEST_F(StoreLoadTest, TheLocalIdsRecordsLeftComeBackWithTheFolderAndADamagedFileStopsNothing) {
  CopyFixtureData();
  const std::string folder = DataPath("杭州小店/MovedIds");
  const auto write = [&] {
    fs::remove_all(folder);
    ASSERT_TRUE(WriteIdTableFile(u"杭州小店", kMovedIds, {1, {{5101, 3845000101}}}));
    ASSERT_TRUE(WriteIdTableFile(u"杭州小店", kMovedIds, {2, {{5102, 3845000102}, {5103, 3845000103}}}));
  };
  write();
  const std::string second = ReadBytes(folder + "/2.csv");
  struct Case {
    const char* name;
    std::function<void()> damage;
    bool firstKnown;
    bool secondKnown;
  };
  const Case cases[] = {
      {"as written", [] {}, true, true},
      {"the second cut short", [&] { WriteBytes(folder + "/2.csv", second.substr(0, second.size() - 3)); }, true,
       false},
      {"the first no such table",
       [&] { WriteBytes(folder + "/1.csv", "nothing,here\r\n\"5101\",\"3845000101\""); }, false, true},
      {"a cell of the second that is no id",
       [&] {
         std::string bytes = second;
         bytes.replace(bytes.find("5103"), 4, "51x3");
         WriteBytes(folder + "/2.csv", bytes);
       },
       true, false},
      {"a folder in the first's place",
       [&] {
         fs::remove(folder + "/1.csv");
         fs::create_directories(folder + "/1.csv");
       },
       false, true},
      {"a file in the folder's place",
       [&] {
         fs::remove_all(folder);
         WriteBytes(folder, "not a folder");
       },
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write();
    c.damage();
    CAccountStore accounts(nullptr, nullptr);
    CPictureStore pictures;
    CGoodsStore store(accounts, pictures, keys_);
    EXPECT_EQ(store.InitializeStore(nullptr), 8);
    tag_TbUser* shop = accounts.FindTbUser(u"杭州小店");
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->goods.size(), 6u);
    EXPECT_EQ(CGoodsStore::LeftGoodsNumber(*shop, 5101), c.firstKnown);
    EXPECT_EQ(CGoodsStore::LeftGoodsNumber(*shop, 5102), c.secondKnown);
    EXPECT_EQ(CGoodsStore::LeftGoodsNumber(*shop, 5103), c.secondKnown);
    EXPECT_FALSE(CGoodsStore::LeftGoodsNumber(*shop, 1001));
  }
}

// New pairs fill the last file up to its size, then start the next; after a restart the last
// file goes on taking them, unless it did not read whole: it is never written over, and the next
// pair starts a file of its own. A folder of them that cannot be listed takes nothing.
TEST_F(StoreLoadTest, NewPairsFillTheLastFileAndNeverWriteOverOneThatDidNotRead) {
  const tstring account = DataFolder() + u"/杭州小店";
  const std::string folder = DataPath("杭州小店/MovedIds");
  // The pairs a load gives.
  MovedIdMap pairs;
  const auto load = [&](CIdTableFiles& files) {
    pairs.clear();
    return files.Load(account, [&](const IdRow& row) { pairs.emplace(row[0], row[1]); });
  };
  CIdTableFiles files(kMovedIds, 2);
  std::vector<IdTableFileWrite> writes;
  for (const IdRow& pair : std::vector<IdRow>{{11, 911}, {12, 912}, {13, 913}}) {
    std::optional<IdTableFileWrite> write = files.Add(pair);
    ASSERT_TRUE(write);
    ASSERT_TRUE(WriteIdTableFile(u"杭州小店", kMovedIds, *write));
    writes.push_back(*write);
  }
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[1].number, 1);
  EXPECT_EQ(writes[1].rows, (std::vector<IdRow>{{11, 911}, {12, 912}}));
  EXPECT_EQ(writes[2].number, 2);
  EXPECT_EQ(writes[2].rows, (std::vector<IdRow>{{13, 913}}));

  CIdTableFiles reloaded(kMovedIds, 2);
  EXPECT_EQ(load(reloaded), CIdTableFiles::Read::kAll);
  EXPECT_EQ(pairs, (MovedIdMap{{11, 911}, {12, 912}, {13, 913}}));
  const std::optional<IdTableFileWrite> next = reloaded.Add({14, 914});
  ASSERT_TRUE(next);
  EXPECT_EQ(next->number, 2);
  EXPECT_EQ(next->rows, (std::vector<IdRow>{{13, 913}, {14, 914}}));

  WriteBytes(folder + "/2.csv", "\"local_id\",\"num_iid\"\r\n\"13\",\"91");
  CIdTableFiles cut(kMovedIds, 2);
  EXPECT_EQ(load(cut), CIdTableFiles::Read::kSomeUnknown);
  EXPECT_EQ(pairs, (MovedIdMap{{11, 911}, {12, 912}}));
  const std::optional<IdTableFileWrite> after = cut.Add({15, 915});
  ASSERT_TRUE(after);
  EXPECT_EQ(after->number, 3);
  EXPECT_EQ(after->rows, (std::vector<IdRow>{{15, 915}}));

  fs::remove_all(folder);
  WriteBytes(folder, "not a folder");
  CIdTableFiles unlisted(kMovedIds, 2);
  EXPECT_EQ(load(unlisted), CIdTableFiles::Read::kUnlisted);
  EXPECT_FALSE(unlisted.Add({16, 916}));
}

// A kill after the pair was kept and before the record's files moved leaves the record under the
// local id the pair names: a window naming that id still finds that record, whose next upload
// finishes the move.
TEST_F(StoreLoadTest, ARecordStillUnderALocalIdItsPairNamesIsTheOneFoundByThatId) {
  CopyFixtureData();
  ASSERT_TRUE(WriteIdTableFile(u"杭州小店", kMovedIds, {1, {{1001, 3845000101}}}));
  EXPECT_EQ(store_.InitializeStore(nullptr), 8);
  tag_TbUser* shop = accounts_.FindTbUser(u"杭州小店");
  ASSERT_NE(shop, nullptr);
  tag_TbGoods* live = nullptr;
  const std::unique_ptr<tag_TbGoods> copy = store_.CopyUserGoods(shop, 1001, &live);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->num_iid, u"1001");
  EXPECT_EQ(live, store_.FindUserGoods(shop, 1001));
}

TEST_F(StoreLoadTest, AGoodsFolderThatCannotBeListedIsToldByItsName) {
  fs::create_directories(DataPath("flat"));
  WriteBytes(DataPath("flat/Goods"), "not a folder");
  EXPECT_EQ(store_.InitializeStore(nullptr), 0);
  EXPECT_EQ(store_.UnreadableGoodsMessage(),
            u"有 1 个宝贝文件夹无法读取，其中的宝贝没有载入。这些文件夹留在原处，未作改动。\r\n" +
                platform::Utf8ToUtf16(DataPath("flat/Goods")) + u"：" + GetSystemErrorText(ENOTDIR));
}

TEST_F(StoreLoadTest, FolderWithOnlyUnreadableGoodsMakesNoAccount) {
  fs::create_directories(DataPath("broken/Goods"));
  WriteBytes(DataPath("broken/Goods/1.csv"), "nothing,here\r\n\"a\",\"b\"");
  WriteBytes(DataPath("broken/Goods/2.csv"), "nameK,valueK\r\n\"num_iid\",\"7\"");  // an id too short to store
  EXPECT_EQ(store_.LoadUserGoods(platform::Utf8ToUtf16(DataPath("broken")), nullptr, u"broken"), nullptr);
  EXPECT_TRUE(accounts_.Users().empty());
}

TEST_F(StoreLoadTest, ACutPictureIndexIsRebuiltFromTheLoadedRecordsBeforeARecordIsDeleted) {
  const std::string shared(32, 'a'), own(32, 'b');
  enum class Damage { kNone, kCut, kUnreadable };
  struct Case {
    const char* label;
    Damage damage;
    bool ownDeleted;
    bool needsRebuild;
  };
  const Case cases[] = {
      {"every goods file reads", Damage::kNone, true, false},
      // A goods file that does not read whole still names its pictures.
      {"a cut goods file names the picture", Damage::kCut, false, false},
      // One whose bytes cannot be read may use any picture: deletions stay held.
      {"a goods file cannot be read at all", Damage::kUnreadable, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(DataPath(""));
    fs::create_directories(DataPath("shop/Goods"));
    fs::create_directories(DataPath("__pictures"));
    // 43 records use the shared picture; 1001 has one of its own as well.
    for (int id = 1001; id <= 1043; ++id) {
      const std::string pictures = shared + ":0:0:|;" + (id == 1001 ? own + ":0:1:|;" : "");
      WriteBytes(DataPath("shop/Goods/" + std::to_string(id) + ".csv"),
                 "nameK,valueK\r\n\"num_iid\",\"" + std::to_string(id) + "\"\r\n\"item_imgs\",\"" + pictures + "\"");
    }
    if (c.damage == Damage::kCut)
      WriteBytes(DataPath("shop/Goods/1044.csv"),
                 "nameK,valueK\r\n\"num_iid\",\"1044\"\r\n\"item_imgs\",\"" + own + ":0:0:|;");
    if (c.damage == Damage::kUnreadable) fs::create_symlink("1044.csv", DataPath("shop/Goods/1044.csv"));
    for (const std::string& picture : {shared, own}) WriteBytes(DataPath("__pictures/" + picture + ".jpg"), "jpeg");
    // The index was cut in its second record: only 1001 is left of it.
    WriteBytes(DataPath("__pictures/Goods.txt"), "1001:" + shared + ":" + own + ";1002:" + shared.substr(0, 5));
    ASSERT_TRUE(pictures_.Load());
    SetGoodsFilesHost(&store_);

    ASSERT_EQ(store_.InitializeStore(nullptr), 43);
    EXPECT_EQ(pictures_.NeedsRebuild(), c.needsRebuild);
    tag_TbUser* shop = accounts_.FindTbUser(u"shop");
    ASSERT_NE(shop, nullptr);
    tag_TbGoods* first = store_.FindUserGoods(shop, 1001);
    ASSERT_NE(first, nullptr);
    store_.RemoveGoods(shop, first, false);

    EXPECT_TRUE(fs::exists(DataPath("__pictures/" + shared + ".jpg"))) << "42 other records use it";
    EXPECT_EQ(fs::exists(DataPath("__pictures/" + own + ".jpg")), !c.ownDeleted);
    SetGoodsFilesHost(nullptr);
    accounts_.FreeUsers();
  }
}

// The picture index's check after the load takes what the readers read of a record only while
// the record still holds those texts: a record whose key or picture list changed while the load
// went on (here, while the next record's title is shown) is checked as it is at the end.
TEST_F(StoreLoadTest, ThePictureIndexIsCheckedAgainstRecordsAsTheyAreAfterTheLoad) {
  const auto id = [](char digit) { return tstring(32, char16_t(digit)); };
  struct Case {
    const char* label;
    bool newKey;
    bool newList;
  };
  const Case cases[] = {
      {"no record changes", false, false},
      {"a record takes another id", true, false},
      {"a record's pictures change", false, true},
      {"both change", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(DataPath(""));
    fs::create_directories(DataPath("shop/Goods"));
    // Records 1001 to 1003 each use a picture of their own, named by their title.
    for (const char digit : {'a', 'b', 'c'}) {
      const std::string key = std::to_string(1001 + (digit - 'a'));
      WriteBytes(DataPath("shop/Goods/" + key + ".csv"), "nameK,valueK\r\n\"num_iid\",\"" + key +
                                                               "\"\r\n\"title\",\"" + std::string(1, digit) +
                                                               "\"\r\n\"item_imgs\",\"" + std::string(32, digit) +
                                                               ":0:0:|;\"");
    }
    ASSERT_TRUE(pictures_.Load());  // no index file: an empty index
    // Shows the title of each record before it enters; at the second, the first one changes.
    class ChangingFirstRecord : public IWait {
     public:
      ChangingFirstRecord(CAccountStore& accounts, const Case& c) : accounts_(accounts), case_(c) {}
      void SetText(tstring_view) override {
        tag_TbUser* shop = accounts_.FindTbUser(u"shop");
        if (changed || !shop || shop->goods.empty()) return;
        std::lock_guard<std::mutex> lock(shop->goodsLock);
        changed = shop->goods.front().get();
        if (case_.newKey) changed->num_iid = CSharedText(u"2001");
        if (case_.newList) SetGoodsField(FindGoodsFieldId(u"item_imgs"), tstring(32, u'd') + u":0:0:|;", *changed);
      }
      int MessageBox(tstring_view, tstring_view, unsigned) override { return 0; }
      void SetRange(int, int, bool) override {}
      void SetPos(int) override {}
      void EnableCancel(bool) override {}
      IWait2* GetWait2() override { return nullptr; }
      tag_TbGoods* changed = nullptr;

     private:
      CAccountStore& accounts_;
      const Case& case_;
    } progress(accounts_, c);

    ASSERT_EQ(store_.InitializeStore(&progress), 3);
    ASSERT_NE(progress.changed, nullptr);
    EXPECT_EQ(progress.changed->num_iid == u"2001", c.newKey);
    tag_TbUser* shop = accounts_.FindTbUser(u"shop");
    ASSERT_NE(shop, nullptr);
    PicGoodsList expected;
    for (const auto& goods : shop->goods) {
      const bool changed = goods.get() == progress.changed;
      expected.push_back({goods->num_iid, {id(changed && c.newList ? 'd' : char(goods->title[0]))}});
    }
    const PicGoodsList index = pictures_.CopyIndex();
    ASSERT_EQ(index.size(), expected.size());
    for (size_t i = 0; i < index.size(); ++i) {
      EXPECT_EQ(index[i].key, expected[i].key) << "entry " << i;
      EXPECT_EQ(index[i].ids, expected[i].ids) << "entry " << i;
    }
    accounts_.FreeUsers();
  }
}

TEST_F(StoreLoadTest, OneBarProgressGetsTheGoodsRangeAndTitles) {
  CopyFixtureData();
  CHeadlessWait wait;
  class OneFolder : public CWaitObject {
   public:
    OneFolder(CGoodsStore& store, tstring folder) : store_(store), folder_(std::move(folder)) {}
    void Run(IWait& wait, platform::Event&) override { store_.LoadUserGoods(folder_, &wait, u"shopb"); }

   private:
    CGoodsStore& store_;
    tstring folder_;
  } job(store_, platform::Utf8ToUtf16(DataPath("shopb")));
  ASSERT_EQ(wait.Run(job, false), 1);
  std::vector<tstring> texts = wait.Texts();
  std::erase(texts, tstring(CWaitObject::kDefaultWaitText));
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<tstring>{u"Desk new", u"Lamp failed update"}));
  std::vector<int> positions;
  for (const CHeadlessWait::Call& call : wait.Calls())
    if (call.kind == CHeadlessWait::Call::Kind::kSetPos) positions.push_back(call.low);
  EXPECT_EQ(positions, (std::vector<int>{1, 2}));
}

// A folder of many goods files is read by helper threads, but the records enter the store in the
// order the file system lists the files, each counted once and each waiting one queued once; the
// counters are shown once for the folder.
TEST_F(StoreLoadTest, ManyGoodsFilesEnterInFileOrder) {
  constexpr int kFiles = 300;
  fs::create_directories(DataPath("bigshop/Goods"));
  for (int i = 0; i < kFiles; ++i) {
    const std::string id = std::to_string(5000000 + i);
    const int state = 1 + i % 8;
    WriteBytes(DataPath("bigshop/Goods/" + id + ".csv"),
               "nameK,valueK\r\n\"num_iid\",\"" + id + "\"\r\n\"title\",\"" + Gb(u"货品 ") + id +
                   "\"\r\n\"flagtaobao\",\"" + std::to_string(state) + "\"");
  }
  WriteBytes(DataPath("bigshop/Goods/broken.csv"), "not a goods file");
  std::vector<tstring> listed;
  for (const fs::directory_entry& file : fs::directory_iterator(DataPath("bigshop/Goods"))) {
    const std::string name = file.path().stem().string();
    if (name != "broken") listed.push_back(platform::Utf8ToUtf16(name));
  }

  // The current account's folder: the panes show its counts.
  ASSERT_NE(accounts_.FindOrAddUser(u"bigshop"), nullptr);
  ASSERT_NE(accounts_.SelectUser(u"bigshop"), nullptr);
  view_.counts.clear();
  tag_TbUser* shop = store_.LoadUserGoods(platform::Utf8ToUtf16(DataPath("bigshop")), nullptr, u"bigshop");
  ASSERT_NE(shop, nullptr);
  std::vector<tstring> loaded;
  for (const auto& goods : shop->goods) {
    loaded.push_back(goods->num_iid);
    EXPECT_EQ(goods->title, u"货品 " + goods->num_iid);
    EXPECT_EQ(goods->owner, u"bigshop");
  }
  EXPECT_EQ(loaded, listed);
  EXPECT_EQ(CountsOf(*shop), (Counts{.local = kFiles, .onSale = 0, .inStock = 0, .waiting = 75, .failed = 75}));
  std::vector<tstring> queued = QueuedIdsOf(*shop);
  EXPECT_EQ(queued.size(), 75u);
  EXPECT_EQ(std::unique(queued.begin(), queued.end()), queued.end());
  EXPECT_EQ(view_.counts.size(), 1u) << "once for the folder, not once a record";
}

// Goods files that do not read whole: the program's own file cut at several places, foreign
// bytes and an empty file. None becomes a record; each is counted, the start-up's message names
// how many, and a save and exit leave every one of them as it was. A new local id does not take
// the name of one of them.
class DamagedGoodsTest : public StoreLoadTest {
 protected:
  void SetUp() override {
    keys_ = GoodsKeySet({u"num_iid", u"title", u"price", u"flagtaobao", u"item_imgs", u"skus"});
    StoreLoadTest::SetUp();
    SetGoodsFilesHost(&store_);
  }
  void TearDown() override {
    SetGoodsFilesHost(nullptr);
    StoreLoadTest::TearDown();
  }
  std::string GoodsFile(const std::string& id) const { return DataPath(Narrow(kShopName) + "/Goods/" + id + ".csv"); }
  std::string DamagedCopy(const std::string& id) const { return GoodsFile(id) + ".damaged"; }
  std::string DescFile(const std::string& id) const { return DataPath(Narrow(kShopName) + "/desc/" + id + ".html"); }

  // The bytes the program writes for a record with pictures and SKUs.
  std::string WholeGoodsFile(const std::string& id) {
    auto record = std::make_unique<tag_TbGoods>();
    SetGoodsField(kFieldNumIid, platform::Utf8ToUtf16(id), *record);
    SetGoodsField(FindGoodsFieldId(u"title"), u"羊毛大衣 \"加厚\"", *record);
    SetGoodsField(FindGoodsFieldId(u"price"), u"399.00", *record);
    SetGoodsField(FindGoodsFieldId(u"item_imgs"), u"0:http://img.example.test/a.jpg;", *record);
    SetGoodsField(FindGoodsFieldId(u"skus"), u"1627207:28320;20509:28314|10|399.00|0;", *record);
    const std::string path = Path("whole.csv");
    EXPECT_TRUE(WriteGoodsCsv(keys_, platform::Utf8ToUtf16(path), *record));
    return ReadBytes(path);
  }

  static constexpr char16_t kShopName[] = u"杭州小店";
};

TEST_F(DamagedGoodsTest, FilesThatDoNotReadWholeAreCountedToldAndLeftAsTheyAre) {
  CopyFixtureData();
  const std::string whole = WholeGoodsFile("3000");
  ASSERT_EQ(whole.back(), '"');
  const size_t titleValue = whole.find("\"title\",\"") + 9;
  const size_t afterALine = whole.find("\r\n", titleValue) + 2;
  struct Case {
    const char* what;
    std::string id;
    std::string bytes;
  };
  const Case cases[] = {
      {"cut in the middle of a field", "3001", whole.substr(0, titleValue + 4)},
      {"cut before the closing quote", "3002", whole.substr(0, whole.size() - 1)},
      {"cut after a line break", "3003", whole.substr(0, afterALine)},
      {"cut after a key", "3004", whole.substr(0, afterALine + 8)},
      {"garbage bytes", "3005", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe,\"", 20)},
      {"empty", "3006", ""},
  };
  WriteBytes(GoodsFile("3000"), whole);
  for (const Case& c : cases) WriteBytes(GoodsFile(c.id), c.bytes);
  // An account whose "Goods" is not a folder cannot be listed.
  fs::create_directories(DataPath("flat"));
  WriteBytes(DataPath("flat/Goods"), "not a folder");
  RecordingPrompt prompt;
  accounts_.SetPrompt(&prompt);
  accounts_.LoadUsers();
  ASSERT_EQ(store_.InitializeStore(nullptr), 9);  // the fixture's eight and the whole file

  tag_TbUser* shop = accounts_.FindTbUser(kShopName);
  ASSERT_NE(shop, nullptr);
  tag_TbGoods* loaded = store_.FindUserGoods(shop, 3000);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->title, u"羊毛大衣 \"加厚\"");
  EXPECT_EQ(loaded->skus, u"1627207:28320;20509:28314|10|399.00|0;");

  const std::vector<tstring> unreadable = store_.UnreadableGoodsPaths();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(store_.FindUserGoods(shop, std::stoll(c.id)), nullptr);
    EXPECT_NE(std::find(unreadable.begin(), unreadable.end(), platform::Utf8ToUtf16(GoodsFile(c.id))),
              unreadable.end());
  }
  // The cases, the fixture's own broken file and the folder that could not be listed.
  EXPECT_EQ(store_.UnreadableGoodsCount(), 8);
  EXPECT_NE(std::find(unreadable.begin(), unreadable.end(), platform::Utf8ToUtf16(DataPath("flat/Goods"))),
            unreadable.end());
  // The folder is named: it may hold any number of goods.
  const tstring told = store_.UnreadableGoodsMessage();
  EXPECT_TRUE(told.starts_with(u"有 1 个宝贝文件夹和 7 个宝贝文件无法读取，没有载入。")) << Narrow(told);
  EXPECT_NE(told.find(u"\r\n" + platform::Utf8ToUtf16(DataPath("flat/Goods")) + u"："), tstring::npos) << Narrow(told);
  EXPECT_TRUE(prompt.boxes.empty());  // the accounts file was sound; the goods are told by the start-up

  // A new local id passes over the names of the files kept.
  CGoodsStore::AccountGoods account(store_, *shop);
  EXPECT_EQ(NewGoodsId(3001, &account), 3007);

  // A changed record and a new one saved, then the exit's saves: the kept files stay as they were.
  SetGoodsField(FindGoodsFieldId(u"price"), u"299.00", *loaded);
  StampGoods(*loaded);
  ASSERT_NE(accounts_.SelectUser(kShopName), nullptr);
  auto added = MakeGoods(u"3100");
  added->changeStamp = ProgramClockNow();
  ASSERT_NE(store_.StoreGoods(nullptr, std::move(added)), nullptr);
  EXPECT_EQ(store_.SaveChangedGoods(), 0);
  EXPECT_TRUE(accounts_.SaveUsers());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(fs::exists(GoodsFile(c.id)));
    EXPECT_EQ(ReadBytes(GoodsFile(c.id)), c.bytes);
  }
  EXPECT_EQ(ReadBytes(DataPath("flat/Goods")), "not a folder");
  EXPECT_NE(ReadBytes(GoodsFile("3000")).find("299.00"), std::string::npos);

  // A download of the item of a kept file: the kept file moves aside, as it was, with its
  // description, before the new record's files are written, and stays counted.
  fs::create_directories(fs::path(DescFile("3002")).parent_path());
  WriteBytes(DescFile("3002"), Gb(u"<p>旧的描述</p>"));
  auto downloaded = MakeGoods(u"3002");
  downloaded->changeStamp = ProgramClockNow();
  downloaded->desc = u"<p>下载的描述</p>";
  downloaded->flags |= kGoodsDescLoaded | kGoodsDescChanged;
  ASSERT_NE(store_.StoreGoods(nullptr, std::move(downloaded)), nullptr);
  EXPECT_EQ(ReadBytes(DamagedCopy("3002")), cases[1].bytes);
  EXPECT_NE(ReadBytes(GoodsFile("3002")).find(Gb(u"宝贝 3002")), std::string::npos);
  EXPECT_EQ(ReadBytes(DescFile("3002") + ".damaged"), Gb(u"<p>旧的描述</p>"));
  EXPECT_EQ(ReadBytes(DescFile("3002")), Gb(u"<p>下载的描述</p>"));
  EXPECT_EQ(store_.UnreadableGoodsCount(), 8);
  const std::vector<tstring> paths = store_.UnreadableGoodsPaths();
  EXPECT_NE(std::find(paths.begin(), paths.end(), platform::Utf8ToUtf16(DamagedCopy("3002"))), paths.end());
}

// A readable accounts file that is no accounts file (cut short, empty, foreign bytes): moved
// aside beside an earlier kept copy without touching it, told once, and the list rebuilt from the
// account folders is what the exit writes. The next start finds a sound file and says nothing.
TEST_F(StoreLoadTest, ADamagedAccountsFileIsKeptAsideToldOnceAndRebuilt) {
  CopyFixtureData();
  const std::string sound = ReadBytes(DataPath("tb_users.xml"));
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"cut short", sound.substr(0, sound.size() / 2)},
      {"empty", ""},
      {"foreign bytes", std::string("\0\x01\xff\xfe<<>", 7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(DataPath(""));
    ASSERT_TRUE(InitFolders());
    CopyFixtureData();
    WriteBytes(DataPath("tb_users.xml"), c.bytes);
    WriteBytes(DataPath("tb_users.damaged.xml"), "kept by an earlier start");

    RecordingPrompt prompt;
    CAccountStore accounts(nullptr, nullptr);
    accounts.SetPrompt(&prompt);
    CGoodsStore store(accounts, pictures_, keys_);
    accounts.LoadUsers();
    ASSERT_EQ(prompt.boxes.size(), 1u);
    const std::string kept = DataPath("tb_users.damaged (2).xml");
    EXPECT_NE(prompt.boxes[0].find(platform::Utf8ToUtf16(kept)), tstring::npos) << Narrow(prompt.boxes[0]);
    EXPECT_TRUE(prompt.boxes[0].starts_with(u"提示: 账户文件 tb_users.xml 已损坏，无法读取。"));
    EXPECT_EQ(ReadBytes(kept), c.bytes);
    EXPECT_EQ(ReadBytes(DataPath("tb_users.damaged.xml")), "kept by an earlier start");
    EXPECT_FALSE(fs::exists(DataPath("tb_users.xml")));

    EXPECT_EQ(store.InitializeStore(nullptr), 8);
    ASSERT_TRUE(accounts.SaveUsers());
    const std::string rebuilt = ReadBytes(DataPath("tb_users.xml"));
    EXPECT_NE(rebuilt.find("<TbUser><![CDATA[shopb]]></TbUser>"), std::string::npos);
    EXPECT_NE(rebuilt.find("<TbUser><![CDATA[" + Gb(u"杭州小店") + "]]></TbUser>"), std::string::npos);

    RecordingPrompt nextPrompt;
    CAccountStore next(nullptr, nullptr);
    next.SetPrompt(&nextPrompt);
    next.LoadUsers();
    EXPECT_TRUE(nextPrompt.boxes.empty());
    EXPECT_EQ(next.Users().size(), 2u);
    EXPECT_EQ(ReadBytes(kept), c.bytes);
  }
}

}  // namespace
}  // namespace accounts_test
