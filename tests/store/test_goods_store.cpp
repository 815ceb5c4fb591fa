// Adding, storing, finding and removing goods records of the current account, their files,
// counters, rows and upload entries.
#include <gtest/gtest.h>


#include "test_goods_store_support.h"
#include "velqor/store/goods_file.h"
#include "velqor/store/goods_ids.h"
#include "velqor/store/goods_lists.h"
#include "velqor/store/goods_store.h"
#include "velqor/store/upload_states.h"

namespace accounts_test {
namespace {

const tstring kPicA = u"0123456789abcdef0123456789abcdef";
const tstring kPicB = u"fedcba9876543210fedcba9876543210";
const tstring kPicC = u"aaaaaaaaaaaaaaaabbbbbbbbbbbbbbbb";

class GoodsStoreTest : public GoodsStoreFixture {
 protected:
  void SetUp() override {
    keys_ = GoodsKeySet({u"num_iid", u"title", u"approve_status", u"flagtaobao", u"item_imgs"});
    GoodsStoreFixture::SetUp();
    store_.SetPrompt(&prompt_);
  }
  std::string GoodsFile(const std::string& id) const { return DataPath(Narrow(kShop) + "/Goods/" + id + ".csv"); }
  std::string DescFile(const std::string& id) const { return DataPath(Narrow(kShop) + "/desc/" + id + ".html"); }
  std::string PictureFile(const tstring& id) const { return DataPath("__pictures/" + Narrow(id) + ".jpg"); }

  // A stamped record, as the editor or a download hands it over.
  std::unique_ptr<tag_TbGoods> Changed(tstring_view id, int state = 1, bool onMarketplace = false,
                                       tstring_view status = u"") {
    auto record = MakeGoods(id, state, onMarketplace, status);
    record->changeStamp = ProgramClockNow();
    return record;
  }

  RecordingPrompt prompt_;
};

TEST_F(GoodsStoreTest, StoringANewRecordSavesCountsAndAddsItsRow) {
  auto record = Changed(u"5001", 2, true, u"instock");
  record->owner = u"someone else";  // storing makes it the current account's
  record->desc = u"<p>说明</p>";
  record->flags |= kGoodsDescLoaded | kGoodsDescChanged;
  tag_TbGoods* stored = store_.StoreGoods(nullptr, std::move(record));
  ASSERT_NE(stored, nullptr);

  EXPECT_EQ(stored->owner, kShop);
  EXPECT_EQ(store_.FindUserGoods(shop_, 5001), stored);
  EXPECT_EQ(CountsOf(*shop_), (Counts{.local = 1, .onSale = 0, .inStock = 1, .waiting = 1, .failed = 0}));
  EXPECT_EQ(view_.Calls(), std::vector<tstring>{u"add 5001"});
  EXPECT_EQ(view_.counts.back(), GoodsCountTextsOf(shop_));
  EXPECT_NE(ReadBytes(GoodsFile("5001")).find("\"approve_status\",\"instock\""), std::string::npos);
  EXPECT_EQ(ReadBytes(DescFile("5001")), Gb(u"<p>说明</p>"));
  EXPECT_FALSE(stored->flags & kGoodsDescChanged);
}

TEST_F(GoodsStoreTest, StoringRefusesWithoutAccountOrUsableId) {
  EXPECT_EQ(store_.StoreGoods(nullptr, Changed(u"7")), nullptr);
  EXPECT_EQ(store_.StoreGoods(nullptr, nullptr), nullptr);
  accounts_.SelectUser(u"");
  EXPECT_EQ(store_.StoreGoods(nullptr, Changed(u"5001")), nullptr);
  EXPECT_TRUE(shop_->goods.empty());
  EXPECT_FALSE(fs::exists(GoodsFile("5001")));
}

// Replacing recounts the record, whatever changed between the two.
TEST_F(GoodsStoreTest, ReplacingCountsTheOldRecordOutAndTheNewOneIn) {
  struct Case {
    const char* what;
    int oldState;
    bool oldOnMarketplace;
    const char16_t* oldStatus;
    int newState;
    bool newOnMarketplace;
    const char16_t* newStatus;
    Counts after;
  };
  const Case cases[] = {
      {"uploaded", 2, false, u"", 4, true, u"onsale", {.local = 1, .onSale = 1, .inStock = 0, .waiting = 0, .failed = 0}},
      {"same flag, nothing else", 4, true, u"onsale", 4, true, u"onsale", {.local = 1, .onSale = 1, .inStock = 0, .waiting = 0, .failed = 0}},
      {"same flag, listing failed", 7, true, u"instock", 8, true, u"instock", {.local = 1, .onSale = 0, .inStock = 1, .waiting = 0, .failed = 1}},
      {"no longer counted", 3, false, u"", 0, false, u"", {.local = 0, .onSale = 0, .inStock = 0, .waiting = 0, .failed = 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tag_TbGoods* old = store_.StoreGoods(nullptr, Changed(u"5001", c.oldState, c.oldOnMarketplace, c.oldStatus));
    ASSERT_NE(old, nullptr);
    view_.Clear();
    tag_TbGoods* stored = store_.StoreGoods(old, Changed(u"5001", c.newState, c.newOnMarketplace, c.newStatus));
    EXPECT_EQ(CountsOf(*shop_), c.after);
    ASSERT_EQ(shop_->goods.size(), 1u);
    EXPECT_EQ(shop_->goods[0].get(), stored);
    EXPECT_EQ(view_.Calls(), std::vector<tstring>{u"replace 5001 5001"});
    ASSERT_EQ(store_.RemoveGoods(shop_, stored, true), 1);
    EXPECT_EQ(CountsOf(*shop_), (Counts{0, 0, 0, 0, 0}));
  }
}

TEST_F(GoodsStoreTest, ReplacingARecordWithoutRowOrNotInTheListAddsOne) {
  tag_TbGoods* old = store_.StoreGoods(nullptr, Changed(u"5001"));
  view_.rows.clear();  // the list shows another type: no row for the record
  view_.Clear();
  tag_TbGoods* stored = store_.StoreGoods(old, Changed(u"5001", 1));
  EXPECT_EQ(view_.Calls(), (std::vector<tstring>{u"replace-miss 5001", u"add 5001"}));

  // A stranger to the list counts as no record: it stays where it is and the new one is added.
  tag_TbGoods stranger;
  view_.Clear();
  tag_TbGoods* second = store_.StoreGoods(&stranger, Changed(u"5002", 1));
  EXPECT_EQ(view_.Calls(), std::vector<tstring>{u"add 5002"});
  EXPECT_EQ(shop_->goods.size(), 2u);
  EXPECT_EQ(store_.FindUserGoods(shop_, 5001), stored);
  EXPECT_EQ(store_.FindUserGoods(shop_, 5002), second);
  EXPECT_EQ(shop_->localCount, 2);
}

TEST_F(GoodsStoreTest, ReplacingDropsOnlyPicturesNoOneUses) {
  fs::create_directories(DataPath("__pictures"));
  for (const tstring& id : {kPicA, kPicB, kPicC}) WriteBytes(PictureFile(id), "jpeg bytes");
  ASSERT_TRUE(pictures_.AddPicture(u"9999", kPicC));  // another record uses C

  auto first = Changed(u"5001");
  AddGoodsItemImg(*first, kPicA, 0, 0, u"");
  AddGoodsItemImg(*first, kPicB, 0, 1, u"");
  AddGoodsPropImg(*first, u"", 0, 0, kPicC, u"1627207:28320");
  tag_TbGoods* old = store_.StoreGoods(nullptr, std::move(first));
  auto second = Changed(u"5001");
  AddGoodsItemImg(*second, kPicA, 0, 0, u"");
  store_.StoreGoods(old, std::move(second));

  EXPECT_TRUE(fs::exists(PictureFile(kPicA)));   // the new record uses it
  EXPECT_FALSE(fs::exists(PictureFile(kPicB)));  // nobody does
  EXPECT_TRUE(fs::exists(PictureFile(kPicC)));   // the index knows another user
}

// Records stored while waiting for upload (a restore, an import) are queued; a replacement takes
// over the entry of the record it replaces instead of getting a second one.
TEST_F(GoodsStoreTest, UploadEntriesFollowTheReplacement) {
  tag_TbGoods* old = store_.StoreGoods(nullptr, Changed(u"5001", 2));
  tag_TbGoods* other = store_.StoreGoods(nullptr, Changed(u"5002", 7));
  store_.StoreGoods(nullptr, Changed(u"5003", 1));
  ASSERT_EQ(shop_->uploadQueue.size(), 2u);
  tag_TbGoods* stored = store_.StoreGoods(old, Changed(u"5001", 2));
  ASSERT_EQ(shop_->uploadQueue.size(), 2u);
  EXPECT_EQ(shop_->uploadQueue.front()->goods, other);
  EXPECT_EQ(shop_->uploadQueue.back()->goods, stored);
}

// The manager thread is uploading the record: the removal does not wait for it. The record goes
// at once; its entry stays for the upload's end, without the record, and is taken off there.
TEST_F(GoodsStoreTest, RemovingARecordThatUploadsDoesNotWaitForIt) {
  // Stored waiting for upload, so it has its entry; the manager thread is working on it.
  tag_TbGoods* record = store_.StoreGoods(nullptr, Changed(u"5001", 2));
  ASSERT_EQ(shop_->uploadQueue.size(), 1u);
  tag_UploadGoods* busy = shop_->uploadQueue.front().get();
  busy->busy = 1;

  EXPECT_EQ(store_.RemoveGoods(shop_, record, true), 1);
  EXPECT_EQ(store_.FindUserGoods(shop_, 5001), nullptr);
  EXPECT_FALSE(fs::exists(GoodsFile("5001")));
  ASSERT_EQ(shop_->uploadQueue.size(), 1u);
  EXPECT_EQ(busy->goods, nullptr);
  EXPECT_TRUE(busy->cancelled);
  EXPECT_TRUE(CUploadQueue::IsRemoved(*shop_, *busy));
  CUploadQueue::EndUpload(*shop_, busy);
  EXPECT_TRUE(shop_->uploadQueue.empty());
}

TEST_F(GoodsStoreTest, RemovingDeletesFilesCountsOutAndTellsTheEditor) {
  tag_TbGoods* keep = store_.StoreGoods(nullptr, Changed(u"5001", 4, true, u"onsale"));
  auto doomed = Changed(u"5002", 3);
  doomed->desc = u"<p>x</p>";
  doomed->flags |= kGoodsDescLoaded | kGoodsDescChanged;
  tag_TbGoods* record = store_.StoreGoods(nullptr, std::move(doomed));
  ASSERT_TRUE(fs::exists(GoodsFile("5002")));
  ASSERT_TRUE(fs::exists(DescFile("5002")));
  auto entry = std::make_unique<tag_UploadGoods>();
  entry->goods = record;
  shop_->uploadQueue.push_front(std::move(entry));
  view_.editing = 5002;
  view_.Clear();

  EXPECT_EQ(store_.RemoveGoods(shop_, record, true), 1);
  EXPECT_FALSE(fs::exists(GoodsFile("5002")));
  EXPECT_FALSE(fs::exists(DescFile("5002")));
  EXPECT_TRUE(fs::exists(GoodsFile("5001")));
  EXPECT_TRUE(shop_->uploadQueue.empty());
  EXPECT_EQ(CountsOf(*shop_), (Counts{.local = 1, .onSale = 1, .inStock = 0, .waiting = 0, .failed = 0}));
  EXPECT_EQ(prompt_.boxes, std::vector<tstring>{u"提示: 当前编辑的数据已被外部修改，暂时无法保存，数据将会重新载入。"});
  EXPECT_EQ(view_.Calls(), (std::vector<tstring>{u"cancel-edit", u"remove 5002"}));
  EXPECT_EQ(view_.counts.size(), 1u);
  EXPECT_EQ(store_.FindUserGoods(shop_, 5002), nullptr);

  // Without `show` the counters change but are not shown; the editor holding another record is
  // left alone; a record that is not the account's is not touched.
  view_.Clear();
  prompt_.boxes.clear();
  EXPECT_EQ(store_.RemoveGoods(shop_, keep, false), 1);
  EXPECT_EQ(shop_->localCount, 0);
  EXPECT_TRUE(view_.counts.empty());
  EXPECT_TRUE(prompt_.boxes.empty());
  tag_TbGoods stranger;
  EXPECT_EQ(store_.RemoveGoods(shop_, &stranger, true), 0);
  EXPECT_EQ(store_.RemoveGoods(nullptr, &stranger, true), 0);
}

// Many records at once (the list's deletion of many rows): each goes as RemoveGoods takes one,
// their files with them, then their pictures that no remaining record uses; the counters are shown
// once; what was not the account's is handed back untouched.
TEST_F(GoodsStoreTest, RemovingManyTakesEachWithItsFilesAndPictures) {
  fs::create_directories(DataPath("__pictures"));
  for (const tstring& id : {kPicA, kPicB}) WriteBytes(PictureFile(id), "jpeg bytes");
  tag_TbGoods* keep = store_.StoreGoods(nullptr, Changed(u"5001", 4, true, u"onsale"));
  std::vector<tag_TbGoods*> doomed;
  for (const char16_t* id : {u"5002", u"5003"}) {
    auto record = Changed(id, 3);
    record->desc = u"<p>x</p>";
    record->flags |= kGoodsDescLoaded | kGoodsDescChanged;
    doomed.push_back(store_.StoreGoods(nullptr, std::move(record)));
    ASSERT_NE(doomed.back(), nullptr);
  }
  ASSERT_TRUE(pictures_.AddPicture(u"5002", kPicA));  // only a doomed record's
  ASSERT_TRUE(pictures_.AddPicture(u"5003", kPicB));
  ASSERT_TRUE(pictures_.AddPicture(u"5001", kPicB));  // the kept record's too
  tag_TbGoods stranger;
  doomed.push_back(&stranger);
  view_.Clear();

  EXPECT_EQ(store_.RemoveManyGoods(shop_, doomed, true), std::vector<tag_TbGoods*>{&stranger});
  for (const char* id : {"5002", "5003"}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(fs::exists(GoodsFile(id)));
    EXPECT_FALSE(fs::exists(DescFile(id)));
    EXPECT_EQ(store_.FindUserGoods(shop_, std::stoll(id)), nullptr);
  }
  EXPECT_TRUE(fs::exists(GoodsFile("5001")));
  EXPECT_EQ(store_.FindUserGoods(shop_, 5001), keep);
  EXPECT_FALSE(fs::exists(PictureFile(kPicA)));
  EXPECT_TRUE(fs::exists(PictureFile(kPicB)));
  const PicGoodsList index = pictures_.CopyIndex();
  ASSERT_EQ(index.size(), 1u);
  EXPECT_EQ(index.front().key, u"5001");
  EXPECT_EQ(CountsOf(*shop_), (Counts{.local = 1, .onSale = 1, .inStock = 0, .waiting = 0, .failed = 0}));
  EXPECT_EQ(view_.Calls(), (std::vector<tstring>{u"remove 5002", u"remove 5003"}));
  EXPECT_EQ(view_.counts.size(), 1u);
}

TEST_F(GoodsStoreTest, AddingSavesWhenAskedAndRefusesShortIds) {
  tag_TbUser* other = accounts_.FindOrAddUser(u"other");
  ASSERT_TRUE(CreateUserFolders(u"other"));
  tag_TbGoods* added = store_.AddUserGoods(other, Changed(u"6001", 1), true);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->owner, u"other");  // the account's, not the current one's
  EXPECT_TRUE(fs::exists(DataPath("other/Goods/6001.csv")));
  EXPECT_EQ(view_.Calls(), std::vector<tstring>{u"add 6001"});
  EXPECT_EQ(other->localCount, 0);  // adding does not count: the caller does

  EXPECT_NE(store_.AddUserGoods(other, Changed(u"6002", 1), false), nullptr);
  EXPECT_FALSE(fs::exists(DataPath("other/Goods/6002.csv")));
  EXPECT_EQ(store_.AddUserGoods(other, Changed(u"6"), true), nullptr);
  EXPECT_EQ(store_.AddUserGoods(nullptr, Changed(u"6003"), true), nullptr);
  EXPECT_EQ(other->goods.size(), 2u);
}

TEST_F(GoodsStoreTest, SavingChangedGoodsWritesStampedRecordsAndChangedDescriptions) {
  tag_TbGoods* stamped = store_.StoreGoods(nullptr, Changed(u"5001"));
  tag_TbGoods* untouched = store_.AddUserGoods(shop_, MakeGoods(u"5002", 1), false);
  tag_TbGoods* described = store_.AddUserGoods(shop_, MakeGoods(u"5003", 1), false);
  fs::remove(GoodsFile("5001"));
  stamped->title = u"改过的标题";
  StampGoods(*stamped);
  described->desc = u"新的描述";
  described->flags |= kGoodsDescLoaded | kGoodsDescChanged;
  ASSERT_NE(untouched, nullptr);

  EXPECT_EQ(store_.SaveChangedGoods(), 0);
  EXPECT_NE(ReadBytes(GoodsFile("5001")).find(Gb(u"改过的标题")), std::string::npos);
  EXPECT_FALSE(fs::exists(GoodsFile("5002")));
  EXPECT_FALSE(fs::exists(GoodsFile("5003")));
  EXPECT_EQ(ReadBytes(DescFile("5003")), Gb(u"新的描述"));
  EXPECT_FALSE(described->flags & kGoodsDescChanged);
}

TEST_F(GoodsStoreTest, SavingFilesGivesARecordWithoutOwnerToTheCurrentAccount) {
  auto record = Changed(u"5001");
  EXPECT_TRUE(store_.SaveGoodsFiles(*record));
  EXPECT_EQ(record->owner, kShop);
  EXPECT_TRUE(fs::exists(GoodsFile("5001")));

  accounts_.SelectUser(u"");
  auto orphan = Changed(u"5002");
  EXPECT_FALSE(store_.SaveGoodsFiles(*orphan));
  EXPECT_TRUE(orphan->owner.empty());
}

TEST_F(GoodsStoreTest, ApproveStatusChangesMoveTheCounters) {
  tag_TbGoods* record = store_.StoreGoods(nullptr, Changed(u"5001", 5, true, u"instock"));
  record->changeStamp = 0;
  store_.SetGoodsOnsale(*record);
  EXPECT_EQ(record->approve_status, u"onsale");
  EXPECT_EQ(CountsOf(*shop_), (Counts{.local = 1, .onSale = 1, .inStock = 0, .waiting = 0, .failed = 0}));
  EXPECT_NE(record->changeStamp, 0);  // changed: written at exit
  store_.SetGoodsInstock(*record);
  EXPECT_EQ(CountsOf(*shop_), (Counts{.local = 1, .onSale = 0, .inStock = 1, .waiting = 0, .failed = 0}));
  store_.ClearGoodsApprove(*record);
  EXPECT_EQ(record->approve_status, u"");
  EXPECT_EQ(CountsOf(*shop_), (Counts{.local = 1, .onSale = 0, .inStock = 0, .waiting = 0, .failed = 0}));
  EXPECT_EQ(view_.counts.back(), GoodsCountTextsOf(shop_));

  // A record in state 0 is not counted, before or after.
  tag_TbGoods* quiet = store_.StoreGoods(nullptr, Changed(u"5002", 0, true, u""));
  store_.SetGoodsOnsale(*quiet);
  EXPECT_EQ(shop_->onSaleCount, 0);
}

// The goods record's own file operations ask the store which ids the owner's records hold.
TEST_F(GoodsStoreTest, RenamingToAnIdOfAnotherRecordIsRefused) {
  store_.StoreGoods(nullptr, Changed(u"5001"));
  tag_TbGoods* second = store_.StoreGoods(nullptr, Changed(u"5002"));
  EXPECT_FALSE(SetGoodsField(kFieldNumIid, u"5001", *second));
  EXPECT_EQ(second->num_iid, u"5002");
  EXPECT_TRUE(SetGoodsField(kFieldNumIid, u"5003", *second));
  EXPECT_TRUE(fs::exists(GoodsFile("5003")));
  EXPECT_FALSE(fs::exists(GoodsFile("5002")));
}

// The description page's hand-out reads the description file only when its size leaves room for a
// description the page shows (at most four bytes a character in the system code page): a larger
// file is told by its size, never read or converted, and a text within that size is measured in
// characters, not bytes.
TEST_F(GoodsStoreTest, TheDescriptionForAPageIsReadOnlyWhenItsFileCanHoldOneThePageShows) {
  constexpr size_t kLongest = 1000;
  struct Case {
    const char* what;
    std::string file;  // the description file's bytes; none when empty
    std::string html;  // what the page gets to show, in UTF-8
    size_t length;
    uint64_t fileBytes;
  };
  const std::string chinese = Gb(tstring(kLongest, u'说'));
  const std::string tenMegabytes = "<p>" + std::string(10 * 1024 * 1024 - 7, 'x') + "</p>";
  const Case cases[] = {
      {"no file", "", "", 0, 0},
      {"short", Gb(u"<p>说明</p>"), "<p>说明</p>", 0, 0},
      {"as long as shown, two bytes a character", chinese, Narrow(tstring(kLongest, u'说')), 0, 0},
      {"a character over, two bytes a character", chinese + Gb(u"说"), "", kLongest + 1, 0},
      {"four bytes a character possible", std::string(4 * kLongest, 'x'), "", 4 * kLongest, 0},
      {"too large to hold what is shown", std::string(4 * kLongest + 4, 'x'), "", 0, 4 * kLongest + 4},
      {"10 MB", tenMegabytes, "", 0, tenMegabytes.size()},
  };
  int64_t id = 5001;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const tstring num = platform::Utf8ToUtf16(std::to_string(id));
    tag_TbGoods* record = store_.StoreGoods(nullptr, Changed(num));
    ASSERT_NE(record, nullptr);
    if (!c.file.empty()) WriteBytes(DescFile(std::to_string(id)), c.file);

    const DescriptionToShow shown = store_.DescriptionForPage(shop_, record, kLongest);
    EXPECT_EQ(shown.id, id);
    EXPECT_EQ(Narrow(shown.html), c.html);
    EXPECT_EQ(shown.length, c.length);
    EXPECT_EQ(shown.fileBytes, c.fileBytes);
    EXPECT_EQ(shown.TooLong(), c.length != 0 || c.fileBytes != 0);
    EXPECT_FALSE(record->flags & kGoodsDescLoaded) << "the record is left as it was";
    if (!c.file.empty()) {
      EXPECT_EQ(ReadBytes(DescFile(std::to_string(id))), c.file);
    }
    ++id;
  }

  // A description the record holds is measured as it is, and one too long is not copied.
  tag_TbGoods* held = store_.StoreGoods(nullptr, Changed(u"6001"));
  ASSERT_NE(held, nullptr);
  held->desc = tstring(kLongest + 1, u'x');
  held->flags |= kGoodsDescLoaded;
  DescriptionToShow shown = store_.DescriptionForPage(shop_, held, kLongest);
  EXPECT_EQ(shown.html, u"");
  EXPECT_EQ(shown.length, kLongest + 1);
  EXPECT_EQ(shown.fileBytes, 0u);
  held->desc = tstring(kLongest, u'x');
  EXPECT_EQ(store_.DescriptionForPage(shop_, held, kLongest).html, held->desc);

  // A record the account no longer holds has nothing to show.
  store_.RemoveGoods(shop_, held, false);
  shown = store_.DescriptionForPage(shop_, held, kLongest);
  EXPECT_EQ(shown.id, 0);
  EXPECT_FALSE(shown.TooLong());
}

TEST_F(GoodsStoreTest, CopyAsNewItemJoinsTheAccount) {
  tag_TbGoods* source = store_.StoreGoods(nullptr, Changed(u"5001", 4, true, u"onsale"));
  view_.Clear();
  CGoodsStore::AccountGoods account(store_, *shop_);
  tag_TbGoods* copy = CreateGoodsCopy(*source, ProgramClockNow(), keys_, &account);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->title, u"新建：宝贝 5001");
  EXPECT_EQ(copy->uploadState, 1);
  EXPECT_EQ(store_.FindUserGoods(shop_, copy->numIidNumber), copy);
  EXPECT_EQ(CountsOf(*shop_), (Counts{.local = 2, .onSale = 1, .inStock = 0, .waiting = 0, .failed = 0}));
  EXPECT_EQ(view_.Calls(), std::vector<tstring>{u"add " + copy->num_iid});
  EXPECT_TRUE(fs::exists(GoodsFile(Narrow(copy->num_iid))));
}

}  // namespace
}  // namespace accounts_test
