// Backing up goods records into a ".tdb" file and restoring it into the current account: the
// byte layout, compression per piece, the header, the file choosers, and the failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "test_backup_support.h"
#include "velqor/store/backup_format.h"
#include "velqor/store/backup_header.h"
#include "velqor/store/backup_job.h"
#include "velqor/store/backup_restore.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/store/goods_record.h"
#include "velqor/store/upload_states.h"

namespace backup_test {
namespace {

// Fixture for the backup tests: each helper drives a job through a ScriptedChooser and a
// CHeadlessWait, so no dialog or progress window is shown, and every job writes or reads the one
// path BackupPath() gives.
class BackupTest : public BackupStoreFixture {
 protected:
  // A later backup overwrites this file, so each restore reads the backup made last in its test.
  std::string BackupPath() const { return Path("goods.tdb"); }

  // Backs up the records into BackupPath(); the runner's result.
  int Backup(const std::vector<tag_TbGoods*>& records) {
    CTbBackup job(records);
    ScriptedChooser chooser;
    // The chooser answers the save dialog with BackupPath(). RunBackup returns 1 on success, 0
    // when writing or reading failed, and 2 when the chooser was closed or the wait was cancelled,
    // as the tests below expect.
    chooser.answer = platform::Utf8ToUtf16(BackupPath());
    CHeadlessWait wait;
    return RunBackup(chooser, wait, job);
  }

  // result is RunRestore's return, with the same 1, 0 and 2 as for backups; outcome is the job's
  // own verdict; restored and skipped count the frames stored and passed over.
  struct Restored {
    int result;
    CTbRestore::Outcome outcome;
    int restored;
    int skipped;
  };
  // Restore targets the fixture's accounts and store. RestoreInto lets a test aim at a second
  // store loaded from the same data folder, as the restart test does. The mode defaults to keeping
  // a record the account already has.
  Restored Restore(int mode = kRestoreKeepExisting) { return RestoreInto(accounts_, store_, mode); }
  Restored RestoreInto(CAccountStore& accounts, CGoodsStore& store, int mode) {
    CTbRestore job(accounts, store, mode);
    ScriptedChooser chooser;
    chooser.answer = platform::Utf8ToUtf16(BackupPath());
    CHeadlessWait wait;
    const int result = RunRestore(chooser, wait, job);
    // The counts are read after RunRestore returns, so they cover the whole run, including a
    // refused one.
    return {result, job.GetOutcome(), job.Restored(), job.Skipped()};
  }

  // A new record of the seller's under `localId`, backed up, then uploaded: it takes the item's id
  // `itemId` when the add answers, or (`atTheUploadsEnd`) when the upload ends.
  tag_TbGoods* BackedUpThenUploaded(const char* localId, const char16_t* itemId, bool atTheUploadsEnd = false) {
    // The record gets a description file too, so a restore has both blocks to consider. A nullptr
    // return from any step below tells the caller that the set-up failed.
    tag_TbGoods* record = AddStoredGoods(*shop_, localId, GoodsCsv(localId, u"新宝贝"), Gb(u"<p>描述</p>"));
    // The backup comes before the upload, so its frame carries the local id and not the item's id.
    if (!record || Backup({record}) != 1) return nullptr;
    CUploadQueue queue(accounts_, nullptr);
    // The record must be queued (QueueGoodsUpload returning 1) before StartNextUpload can hand out
    // its entry.
    queue.SetUploadState(shop_, record, kUploadNew);
    if (queue.QueueGoodsUpload(shop_, record) != 1) return nullptr;
    tag_UploadGoods* entry = CUploadQueue::StartNextUpload(*shop_, ProgramClockNow());
    if (!entry) return nullptr;
    // The upload works on a copy; the stored record changes only through SettleUpload or
    // TakeCreatedItem.
    std::unique_ptr<tag_TbGoods> work = CopyGoodsAsIs(*record);
    if (atTheUploadsEnd) {
      // filedId keeps the local id the record was filed under. Then num_iid and its number switch
      // to the item's id: for example "5205" becomes u"3845000205", and numIidNumber 3845000205
      // comes from stoll on the narrowed text.
      work->filedId = work->num_iid;
      work->num_iid = itemId;
      work->numIidNumber = std::stoll(Narrow(itemId));
      TakeMarketplaceItem(*work);
      if (store_.SettleUpload(*shop_, entry, std::move(work), true) != 0) return nullptr;
    } else {
      // Otherwise the id arrives when the add answers: TakeCreatedItem gives the record the item's
      // id, and EndUpload then closes the entry.
      if (store_.NewItems().TakeCreatedItem(*shop_, entry, *work, itemId) != 0) return nullptr;
      CUploadQueue::EndUpload(*shop_, entry);
    }
    // Either path must have changed the stored record's num_iid to itemId; if it did not, the
    // nullptr makes the caller's ASSERT_NE fail.
    return record->num_iid == itemId ? record : nullptr;
  }

  size_t GoodsCount(tag_TbUser& account) {
    // The size is read under the account's goodsLock, so it is never taken while the vector is
    // being changed under that lock.
    std::lock_guard<std::mutex> lock(account.goodsLock);
    return account.goods.size();
  }
};

// ---------------------------------------------------------------------------------------------
// One block: pieces of at most 1 MiB, each compressed only when that is smaller.

TEST(BackupBlockTest, DataIsCutIntoPiecesCompressedOnlyWhenSmaller) {
  // Three pieces' worth of data that zlib cannot shrink, so every piece of it must be stored as it
  // is.
  const std::string noise = IncompressibleGoodsCsv("1", 3 * kMiB);
  struct Case {
    const char* name;
    std::string data;
    std::vector<size_t> lengths;  // of the pieces as stored; 0 for "compressed, smaller than its piece"
  };
  // Empty data gives no chunks at all. Exactly 3 MiB splits into three full pieces with no empty
  // fourth. kMiB + 1 bytes leave a one-byte stored piece. The 200003 bytes of mostly 'a' fit in
  // one piece and compress below its size.
  const std::vector<Case> cases = {
      {"empty data: tag and terminator only", "", {}},
      {"exactly 3 MiB: three pieces", noise, {kMiB, kMiB, kMiB}},
      {"a piece and a byte: the byte alone", noise.substr(0, kMiB + 1), {kMiB, 1}},
      {"text that compresses", std::string(200000, 'a') + "end", {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    std::vector<unsigned char> buffer;
    // ReadBlockAt, written apart from the code under test, parses what AppendBackupBlock produced;
    // the tag is only carried through.
    AppendBackupBlock(out, 0x2001, c.data, buffer);
    const Block block = ReadBlockAt(out, 0);
    EXPECT_EQ(block.tag, 0x2001u);
    // An end equal to out.size() shows that the block closes with its zero terminator word and
    // nothing follows.
    EXPECT_EQ(block.end, out.size());
    EXPECT_EQ(block.data, c.data);
    ASSERT_EQ(block.chunks.size(), c.lengths.size());
    for (size_t i = 0; i < c.lengths.size(); ++i) {
      // A zero in lengths means the stored length depends on zlib, so only the compressed flag and
      // "shorter than the input" are checked.
      if (c.lengths[i] == 0) {
        EXPECT_TRUE(block.chunks[i].compressed());
        EXPECT_LT(block.chunks[i].length(), c.data.size());
      } else {
        EXPECT_FALSE(block.chunks[i].compressed());
        EXPECT_EQ(block.chunks[i].length(), c.lengths[i]);
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Backup and restore of whole records.

TEST_F(BackupTest, RecordsRoundTripByteForByte) {
  const std::string big = IncompressibleGoodsCsv("5001", 3 * kMiB + 1);
  const std::string bigDesc = Gb(u"<p>大件宝贝的描述</p>");
  const std::string small = GoodsCsv("5002", u"小件宝贝 " + tstring(300, u'好'));
  tag_TbGoods* first = AddStoredGoods(*shop_, "5001", big, bigDesc, false);
  tag_TbGoods* second = AddStoredGoods(*shop_, "5002", small);  // no description file
  ASSERT_TRUE(first && second);

  ASSERT_EQ(Backup({first, second}), 1);
  const std::string file = ReadBytes(BackupPath());
  const Layout layout = ReadLayout(file);
  // 0x1000 is the header block's tag. Each frame follows as ReadLayout reads it: a 0x2000 word, an
  // eight-byte id, the goods block, the description block and a 0x2FFF word.
  EXPECT_EQ(layout.header.tag, 0x1000u);
  ASSERT_EQ(layout.frames.size(), 2u);
  EXPECT_EQ(layout.frames[0].id, 5001);
  EXPECT_EQ(layout.frames[1].id, 5002);
  // The big goods file: four pieces stored as they are, the last one byte.
  ASSERT_EQ(layout.frames[0].goods.chunks.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_FALSE(layout.frames[0].goods.chunks[i].compressed());
  EXPECT_EQ(layout.frames[0].goods.chunks[3].length(), 1u);
  EXPECT_EQ(layout.frames[0].goods.data, big);
  EXPECT_EQ(layout.frames[0].desc.data, bigDesc);
  // The small one compresses; without a description file its block is tag and terminator.
  ASSERT_EQ(layout.frames[1].goods.chunks.size(), 1u);
  EXPECT_TRUE(layout.frames[1].goods.chunks[0].compressed());
  EXPECT_LT(layout.frames[1].goods.chunks[0].length(), small.size());
  // Eight bytes: the four-byte tag plus the four-byte zero terminator, with no pieces between
  // them.
  EXPECT_EQ(layout.frames[1].desc.end - layout.frames[1].desc.begin, 8u);

  // Gone from the store, then restored from the backup.
  ASSERT_EQ(store_.RemoveGoods(shop_, first, true), 1);
  ASSERT_EQ(store_.RemoveGoods(shop_, second, true), 1);
  ASSERT_FALSE(fs::exists(GoodsFile(kShop, "5001")));
  // The view is cleared, so its log afterwards holds only what the restore reported.
  view_.Clear();

  const Restored restored = Restore();
  EXPECT_EQ(restored.result, 1);
  EXPECT_EQ(restored.outcome, CTbRestore::Outcome::kRestored);
  EXPECT_EQ(restored.restored, 2);
  EXPECT_EQ(ReadBytes(GoodsFile(kShop, "5001")), big);
  EXPECT_EQ(ReadBytes(DescFile(kShop, "5001")), bigDesc);
  EXPECT_EQ(ReadBytes(GoodsFile(kShop, "5002")), small);
  // A frame whose description block is empty restores no description file.
  EXPECT_FALSE(fs::exists(DescFile(kShop, "5002")));
  tag_TbGoods* back = store_.FindUserGoods(shop_, 5002);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->owner, kShop);
  EXPECT_EQ(back->title, u"小件宝贝 " + tstring(300, u'好'));
  EXPECT_EQ(CountsOf(*shop_).local, 2);
  // The view is told of each restored record in frame order.
  EXPECT_EQ(view_.Calls(), (std::vector<tstring>{u"add 5001", u"add 5002"}));
}

TEST_F(BackupTest, HeaderNamesVersionTimeAndCount) {
  struct Case {
    const char* name;
    int records;
  };
  // The zero case shows that a header alone is a complete backup whose Total is 0.
  for (const Case& c : {Case{"no records: the header alone", 0}, Case{"three records", 3}}) {
    SCOPED_TRACE(c.name);
    std::vector<tag_TbGoods*> records;
    for (int i = 0; i < c.records; ++i) {
      const std::string id = std::to_string(6000 + i);
      // An id already in the store is reused instead of being stored a second time.
      tag_TbGoods* record = store_.FindUserGoods(shop_, 6000 + i);
      records.push_back(record ? record : AddStoredGoods(*shop_, id, GoodsCsv(id, u"宝贝")));
    }
    ASSERT_EQ(Backup(records), 1);

    CBackupFileReader file;
    ASSERT_TRUE(file.Open(platform::Utf8ToUtf16(BackupPath())));
    BackupReadBuffers buffers;
    // ReadBackupHeader parses the first block through the program's own reader, apart from the
    // test's layout reader.
    const std::unique_ptr<CBackupParser> header = ReadBackupHeader(file, buffers);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->version, u"1.0000");
    EXPECT_EQ(header->total, c.records);
    // An exact match holds only because the fixture's program clock gives a fixed time.
    EXPECT_EQ(header->dateTime, (SystemTime{.year = 2023, .month = 11, .day = 15, .hour = 6, .minute = 13, .second = 20}));
    EXPECT_EQ(ReadLayout(ReadBytes(BackupPath())).frames.size(), size_t(c.records));
    // The header's data is XML that declares GB2312 and is stored in the code page, which is why
    // the search text is passed through Gb.
    EXPECT_NE(ReadLayout(ReadBytes(BackupPath())).header.data.find(Gb(u"<?xml version=\"1.0\" encoding=\"GB2312\"?>")),
              std::string::npos);
  }
}

TEST_F(BackupTest, RestoreModesDecideAboutTheAccountsOwnRecord) {
  tag_TbGoods* record = AddStoredGoods(*shop_, "5001", GoodsCsv("5001", u"备份时的标题"), Gb(u"<p>旧描述</p>"));
  ASSERT_EQ(Backup({record}), 1);
  // These are the goods file's bytes at backup time, compared again after a replace restores them.
  const std::string backedUp = ReadBytes(GoodsFile(kShop, "5001"));

  struct Case {
    const char* name;
    int mode;
    tstring title;
    std::string descFile;
    int restored, skipped;
  };
  // Keep: the later title and description remain, and the frame counts as skipped. Replace: the
  // backup's title and old description return, and the frame counts as restored.
  const std::vector<Case> cases = {
      {"keep: the account's record stays", kRestoreKeepExisting, u"后来的标题", Gb(u"<p>新描述</p>"), 0, 1},
      {"replace: the backup's record takes its place", kRestoreReplaceExisting, u"备份时的标题", Gb(u"<p>旧描述</p>"), 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The record changed after the backup.
    tag_TbGoods* current = store_.FindUserGoods(shop_, 5001);
    ASSERT_NE(current, nullptr);
    // false leaves the files in place; AddStoredGoods then overwrites them with the later content.
    ASSERT_EQ(store_.RemoveGoods(shop_, current, false), 1);
    AddStoredGoods(*shop_, "5001", GoodsCsv("5001", u"后来的标题"), Gb(u"<p>新描述</p>"));
    view_.Clear();

    const Restored restored = Restore(c.mode);
    EXPECT_EQ(restored.result, 1);
    EXPECT_EQ(restored.restored, c.restored);
    EXPECT_EQ(restored.skipped, c.skipped);
    // Either way exactly one record 5001 remains: a replace swaps the record in place instead of
    // adding a second one.
    EXPECT_EQ(GoodsCount(*shop_), 1u);
    tag_TbGoods* after = store_.FindUserGoods(shop_, 5001);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->title, c.title);
    EXPECT_EQ(GetGoodsDesc(*after), platform::Gb936ToUtf16(c.descFile));
    EXPECT_EQ(ReadBytes(DescFile(kShop, "5001")), c.descFile);
    if (c.mode == kRestoreReplaceExisting) {
      EXPECT_EQ(ReadBytes(GoodsFile(kShop, "5001")), backedUp);
      // A replace reaches the view as one replace call naming both ids, not as a remove and an
      // add.
      EXPECT_EQ(view_.Calls(), std::vector<tstring>{u"replace 5001 5001"});
    }
  }
}

// A record whose upload gave it its item's id after the backup is on the shop under that id: in
// either mode its frame (under the local id) is not restored beside it, whose upload would put the
// item on the shop a second time.
TEST_F(BackupTest, ARecordThatTookItsItemsIdSinceTheBackupIsNotRestoredBesideIt) {
  struct Case {
    const char* name;
    int mode;
    const char* localId;
    const char16_t* itemId;
  };
  const Case cases[] = {
      {"keep", kRestoreKeepExisting, "5101", u"3845000101"},
      {"replace", kRestoreReplaceExisting, "5102", u"3845000102"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(BackedUpThenUploaded(c.localId, c.itemId), nullptr);
    // The count is taken after the upload, so the checks below show the restore added nothing.
    const size_t count = GoodsCount(*shop_);

    const Restored restored = Restore(c.mode);
    EXPECT_EQ(restored.restored, 0);
    EXPECT_EQ(restored.skipped, 1);
    EXPECT_EQ(GoodsCount(*shop_), count);
    // Nothing remains under the local id, neither in the store nor as a goods file.
    EXPECT_EQ(store_.FindUserGoods(shop_, std::stoll(c.localId)), nullptr);
    EXPECT_FALSE(std::filesystem::exists(GoodsFile(kShop, c.localId)));
  }
}

// The same after a restart: the next start's store, loaded from the same data folder, knows the
// local id its record left, whether the record took its item's id when the add answered or at the
// upload's end, and also when the seller deleted that record since (as the run that uploaded it
// still knows it). The deleted cases come first: the account's folder then holds no goods file.
TEST_F(BackupTest, ARecordThatTookItsItemsIdIsNotRestoredBesideItAfterARestart) {
  // This is the key set given to the second store built in each case below.
  keys_ = GoodsKeySet({u"num_iid", u"title"});
  struct Case {
    const char* name;
    int mode;
    bool deletedSince;
    bool atTheUploadsEnd;  // else when the add answered
    const char* localId;
    const char16_t* itemId;
  };
  const Case cases[] = {
      {"keep, the record deleted since", kRestoreKeepExisting, true, false, "5201", u"3845000201"},
      {"replace, the record deleted since", kRestoreReplaceExisting, true, false, "5202", u"3845000202"},
      {"keep", kRestoreKeepExisting, false, false, "5203", u"3845000203"},
      {"replace", kRestoreReplaceExisting, false, false, "5204", u"3845000204"},
      {"keep, the id taken at the upload's end", kRestoreKeepExisting, false, true, "5205", u"3845000205"},
      {"replace, the id taken at the upload's end", kRestoreReplaceExisting, false, true, "5206", u"3845000206"},
  };
  // kept counts the records still stored. Each case adds to the same data folder, so every later
  // store loads all the records kept so far.
  size_t kept = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tag_TbGoods* record = BackedUpThenUploaded(c.localId, c.itemId, c.atTheUploadsEnd);
    ASSERT_NE(record, nullptr);
    if (c.deletedSince) {
      ASSERT_EQ(store_.RemoveGoods(shop_, record, false), 1);
    } else {
      ++kept;
    }
    // Pending writes are finished before a second store loads the same data folder, so that store
    // loads what this one wrote.
    store_.WaitForWrites();

    // A store built from scratch over the same folder stands for the next start. InitializeStore
    // must report exactly the kept records.
    CAccountStore accounts(nullptr, nullptr);
    CPictureStore pictures;
    CGoodsStore next(accounts, pictures, keys_);
    // Goods files are served from the new store for this case and handed back to store_ only after
    // that store's writes finish.
    SetGoodsFilesHost(&next);
    EXPECT_EQ(next.InitializeStore(nullptr), int(kept));
    tag_TbUser* account = accounts.SelectUser(kShop);
    ASSERT_NE(account, nullptr);
    const Restored restored = RestoreInto(accounts, next, c.mode);
    EXPECT_EQ(restored.restored, 0);
    EXPECT_EQ(restored.skipped, 1);
    EXPECT_EQ(GoodsCount(*account), kept);
    EXPECT_EQ(next.FindUserGoods(account, std::stoll(c.localId)), nullptr);
    EXPECT_FALSE(std::filesystem::exists(GoodsFile(kShop, c.localId)));
    next.WaitForWrites();
    SetGoodsFilesHost(&store_);
    // The accounts this case's store loaded are freed before the next case builds its own.
    accounts.FreeUsers();
  }
}

TEST_F(BackupTest, RestoreGoesIntoTheCurrentAccount) {
  tag_TbGoods* record = AddStoredGoods(*shop_, "5001", GoodsCsv("5001", u"宝贝"), Gb(u"<p>描述</p>"));
  ASSERT_EQ(Backup({record}), 1);
  // Selecting the other account makes it current, and a restore always goes into the current
  // account, whoever made the backup.
  tag_TbUser* other = accounts_.SelectUser(kOtherShop);
  ASSERT_NE(other, nullptr);

  EXPECT_EQ(Restore().restored, 1);
  tag_TbGoods* copy = store_.FindUserGoods(other, 5001);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->owner, kOtherShop);
  EXPECT_EQ(ReadBytes(GoodsFile(kOtherShop, "5001")), ReadBytes(GoodsFile(kShop, "5001")));
  EXPECT_EQ(ReadBytes(DescFile(kOtherShop, "5001")), Gb(u"<p>描述</p>"));
  EXPECT_NE(store_.FindUserGoods(shop_, 5001), nullptr);  // the source account keeps its own

  // An empty name leaves no current account, so the restore stops with kNoAccount.
  accounts_.SelectUser(u"");
  EXPECT_EQ(Restore().outcome, CTbRestore::Outcome::kNoAccount);
}

TEST_F(BackupTest, FramesWithoutAUsableGoodsFileAreSkipped) {
  // A record whose goods file is missing is backed up with an empty goods block; one whose goods
  // file names another id does not read as the frame's record.
  tag_TbGoods* missing = AddStoredGoods(*shop_, "5001", GoodsCsv("5001", u"没有文件"));
  tag_TbGoods* wrongId = AddStoredGoods(*shop_, "5002", GoodsCsv("5002", u"编号不符"));
  tag_TbGoods* good = AddStoredGoods(*shop_, "5003", GoodsCsv("5003", u"正常"));
  fs::remove(GoodsFile(kShop, "5001"));
  // The file now names 7777, while the record and its frame are 5002.
  WriteBytes(GoodsFile(kShop, "5002"), GoodsCsv("7777", u"编号不符"));
  ASSERT_EQ(Backup({missing, wrongId, good}), 1);
  EXPECT_TRUE(ReadLayout(ReadBytes(BackupPath())).frames[0].goods.chunks.empty());

  accounts_.SelectUser(kOtherShop);
  const Restored restored = Restore();
  EXPECT_EQ(restored.outcome, CTbRestore::Outcome::kRestored);
  EXPECT_EQ(restored.restored, 1);
  // Both bad frames count as skipped, and neither id is written, not even the 7777 from the file's
  // content.
  EXPECT_EQ(restored.skipped, 2);
  EXPECT_TRUE(fs::exists(GoodsFile(kOtherShop, "5003")));
  EXPECT_FALSE(fs::exists(GoodsFile(kOtherShop, "5001")));
  EXPECT_FALSE(fs::exists(GoodsFile(kOtherShop, "5002")));
  EXPECT_FALSE(fs::exists(GoodsFile(kOtherShop, "7777")));
}

// ---------------------------------------------------------------------------------------------
// A crafted file is refused as a whole: nothing of it is stored.

TEST_F(BackupTest, CraftedFilesAreRefusedWithNothingStored) {
  tag_TbGoods* first = AddStoredGoods(*shop_, "5001", GoodsCsv("5001", u"第一件"), Gb(u"<p>一</p>"));
  tag_TbGoods* second = AddStoredGoods(*shop_, "5002", GoodsCsv("5002", u"第二件 " + tstring(200, u'好')));
  ASSERT_EQ(Backup({first, second}), 1);
  const std::string valid = ReadBytes(BackupPath());
  const Layout layout = ReadLayout(valid);
  ASSERT_EQ(layout.frames.size(), 2u);
  ASSERT_TRUE(layout.frames[1].goods.chunks.at(0).compressed());
  // These are the bytes after the header block. The count cases put them behind a rewritten
  // header.
  const std::string frames = valid.substr(layout.header.end);
  // Builds an uncompressed header block with the given Total text and otherwise the XML the backup
  // writes.
  const auto header = [](const std::string& total) {
    return RawBlock(0x1000, "<?xml version=\"1.0\" encoding=\"GB2312\"?><Velqor_Backup><Version>1.0000</Version>"
                            "<DateTime>20231115061320</DateTime><Total>" + total + "</Total></Velqor_Backup>");
  };

  using Craft = std::function<std::string(std::string)>;
  struct Case {
    const char* name;
    Craft craft;
  };
  const Chunk headerChunk = layout.header.chunks.at(0);
  const Chunk goodsChunk = layout.frames[1].goods.chunks.at(0);
  const std::vector<Case> cases = {
      {"header length beyond the rest of the file",
       [&](std::string b) { PutU32(b, headerChunk.wordAt, (headerChunk.word & 0x80000000u) | uint32_t(b.size())); return b; }},
      {"header length beyond the buffer",
       [&](std::string b) { PutU32(b, headerChunk.wordAt, 0x7FFFFFFFu); return b; }},
      {"header tag of another block", [&](std::string b) { PutU32(b, 0, 0x2001); return b; }},
      {"chunk length beyond the rest of the file",
       [&](std::string b) { PutU32(b, goodsChunk.wordAt, 0x80000000u | uint32_t(b.size() - goodsChunk.wordAt)); return b; }},
      {"stored chunk longer than a piece",
       [&](std::string b) { PutU32(b, goodsChunk.wordAt, uint32_t(kMiB + 1)); return b + std::string(kMiB + 16, 'x'); }},
      {"compressed chunk that is no zlib stream",
       [&](std::string b) { for (size_t i = 2; i < goodsChunk.length(); ++i) b[goodsChunk.wordAt + 4 + i] ^= 0x5A; return b; }},
      {"compressed chunk that expands past a piece",
       [&](std::string) {
         // kMiB + 1 bytes of 'a' compress to far less than kMiB, so the output fits packed. Stored
         // as one chunk, it expands one byte past a piece.
         std::string big(kMiB + 1, 'a');
         std::string packed(kMiB, '\0');
         uLongf size = uLongf(packed.size());
         compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(big.data()), uLong(big.size()), 9);
         // Replaces the second frame's goods block with a 0x2001 tag, that single compressed chunk
         // and the zero terminator.
         return valid.substr(0, layout.frames[1].goods.begin) + U32Bytes(0x2001) + U32Bytes(0x80000000u | uint32_t(size)) +
                packed.substr(0, size) + U32Bytes(0) + valid.substr(layout.frames[1].goods.end);
       }},
      {"description block expanding past any file the store writes",
       [&](std::string) {
         // Seventeen pieces of 1 MiB each, a kilobyte or so each as stored: the file stays small.
         std::string piece(kMiB, 'a');
         std::string packed(kMiB, '\0');
         uLongf size = uLongf(packed.size());
         compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(piece.data()), uLong(piece.size()), 9);
         std::string block = U32Bytes(0x2002);
         // Seventeen compressed chunks of 1 MiB each give a description block that expands to 17
         // MiB, while the file itself stays small.
         for (int i = 0; i < 17; ++i) block += U32Bytes(0x80000000u | uint32_t(size)) + packed.substr(0, size);
         block += U32Bytes(0);
         return valid.substr(0, layout.frames[1].desc.begin) + block + valid.substr(layout.frames[1].desc.end);
       }},
      {"file cut short", [&](std::string b) { return b.substr(0, b.size() - 2); }},
      {"frame without its end tag", [&](std::string b) { PutU32(b, layout.frames[1].endTagAt, 0x2000); return b; }},
      {"count larger than the frames", [&](std::string) { return header("3") + frames; }},
      {"count smaller than the frames", [&](std::string) { return header("1") + frames; }},
      {"count beyond a 32-bit number", [&](std::string) { return header("4294967298") + frames; }},
      {"count that is no number", [&](std::string) { return header("2x") + frames; }},
      {"bytes after the last frame", [&](std::string b) { return b + U32Bytes(0x2000); }},
  };
  // Every crafted file is restored into the other account, which holds no goods, so any stored
  // record would change its count.
  accounts_.SelectUser(kOtherShop);
  tag_TbUser* other = accounts_.Current();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(BackupPath(), c.craft(valid));
    // Replace mode is used, so a refusal cannot be put down to keeping existing records.
    const Restored restored = Restore(kRestoreReplaceExisting);
    EXPECT_EQ(restored.result, 0);
    EXPECT_EQ(restored.outcome, CTbRestore::Outcome::kRefused);
    EXPECT_EQ(restored.restored, 0);
    EXPECT_EQ(GoodsCount(*other), 0u);
    EXPECT_FALSE(fs::exists(GoodsFile(kOtherShop, "5001")));
  }
  // The valid file itself restores.
  WriteBytes(BackupPath(), valid);
  // The unchanged bytes still restore both records, so each refusal comes from its crafted change
  // and not from the set-up.
  EXPECT_EQ(Restore().restored, 2);
}

TEST_F(BackupTest, HeaderIsReadFromItsOwnBlock) {
  const std::string xml = "<?xml version=\"1.0\" encoding=\"GB2312\"?><Velqor_Backup><Version>1.0000</Version>"
                          "<DateTime>20120225123030</DateTime><Total>7</Total></Velqor_Backup>";
  std::vector<unsigned char> buffer;
  std::string compressed;
  AppendBackupBlock(compressed, 0x1000, xml + std::string(400, ' '), buffer);
  ASSERT_TRUE(ReadBlockAt(compressed, 0).chunks.at(0).compressed());
  struct Case {
    const char* name;
    std::string block;
    bool read;
    int64_t total;
  };
  // Letter case of the element names does not matter. Only a Total directly under the root counts,
  // which gives 2, not 9. Another root, an empty block or XML that is not well-formed give no
  // header.
  const std::vector<Case> cases = {
      {"stored as it is", RawBlock(0x1000, xml), true, 7},
      {"compressed", compressed, true, 7},
      {"root name in other letter case",
       RawBlock(0x1000, "<velqor_backup><version>1.0000</version><TOTAL>3</TOTAL></velqor_backup>"), true, 3},
      {"a Total below another element is not the count",
       RawBlock(0x1000, "<Velqor_Backup><Version>1.0000</Version><Extra><Total>9</Total></Extra><Total>2</Total>"
                        "</Velqor_Backup>"), true, 2},
      {"another root", RawBlock(0x1000, "<Backup><Total>1</Total></Backup>"), false, 0},
      {"no data", U32Bytes(0x1000) + U32Bytes(0), false, 0},
      {"not well-formed", RawBlock(0x1000, "<Velqor_Backup><Total>1</Velqor_Backup>"), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(BackupPath(), c.block);
    CBackupFileReader file;
    ASSERT_TRUE(file.Open(platform::Utf8ToUtf16(BackupPath())));
    BackupReadBuffers buffers;
    const std::unique_ptr<CBackupParser> header = ReadBackupHeader(file, buffers);
    ASSERT_EQ(header != nullptr, c.read);
    if (!header) continue;
    EXPECT_EQ(header->total, c.total);
    EXPECT_EQ(header->version, u"1.0000");
    // The reader stops exactly at the header block's end, where the first frame would begin.
    EXPECT_EQ(file.Position(), c.block.size());
  }
}

// ---------------------------------------------------------------------------------------------
// The file choosers and failures of the backup.

TEST_F(BackupTest, ChosenNamesGetTheBackupExtension) {
  tag_TbGoods* record = AddStoredGoods(*shop_, "5001", GoodsCsv("5001", u"宝贝"));
  struct Case {
    std::string chosen;
    std::string written;
  };
  // The extension is added unless the name already ends in .tdb in any letter case: "upper.TDB"
  // stays as it is, while "old.tdb.bak" gains another ".tdb".
  for (const Case& c : {Case{"plain", "plain.tdb"}, Case{"upper.TDB", "upper.TDB"}, Case{"old.tdb.bak", "old.tdb.bak.tdb"}}) {
    SCOPED_TRACE(c.chosen);
    ScriptedChooser chooser;
    chooser.answer = platform::Utf8ToUtf16(Path(c.chosen));
    CHeadlessWait wait;
    CTbBackup backup({record});
    EXPECT_EQ(RunBackup(chooser, wait, backup), 1);
    EXPECT_TRUE(fs::is_regular_file(Path(c.written)));
    EXPECT_EQ(chooser.asked, std::vector<tstring>{u"save 备份文件（*.tdb）"});

    chooser.asked.clear();
    CTbRestore restore(accounts_, store_, kRestoreKeepExisting);
    // The chooser answers the open dialog with the name as chosen, without the extension, yet
    // FileName shows that the restore opens the file that was written.
    EXPECT_EQ(RunRestore(chooser, wait, restore), 1);
    EXPECT_EQ(restore.FileName(), platform::Utf8ToUtf16(Path(c.written)));
    EXPECT_EQ(chooser.asked, std::vector<tstring>{u"open 备份文件（*.tdb） 请选择备份的数据文件："});
  }

  // A closed chooser runs nothing.
  ScriptedChooser closed;
  CHeadlessWait wait;
  CTbBackup backup({record});
  CTbRestore restore(accounts_, store_, kRestoreKeepExisting);
  EXPECT_EQ(RunBackup(closed, wait, backup), 2);
  EXPECT_EQ(RunRestore(closed, wait, restore), 2);
  EXPECT_EQ(backup.GetOutcome(), CTbBackup::Outcome::kNotRun);
  EXPECT_EQ(restore.GetOutcome(), CTbRestore::Outcome::kNotRun);
  // No progress call was made: neither job started.
  EXPECT_TRUE(wait.Calls().empty());

  // A file that is not there cannot be opened.
  closed.answer = platform::Utf8ToUtf16(Path("absent.tdb"));
  EXPECT_EQ(RunRestore(closed, wait, restore), 0);
  EXPECT_EQ(restore.GetOutcome(), CTbRestore::Outcome::kCannotOpen);
}

TEST_F(BackupTest, BackupThatCannotBeWrittenReportsFailure) {
  tag_TbGoods* record = AddStoredGoods(*shop_, "5001", GoodsCsv("5001", u"宝贝"));
  // Three targets that cannot be written: a missing folder, a path through a regular file, and a
  // folder carrying the .tdb name.
  WriteBytes(Path("a-file"), "x");
  fs::create_directory(Path("a-folder.tdb"));
  for (const std::string& target : {Path("no-such-folder/goods.tdb"), Path("a-file/goods.tdb"), Path("a-folder.tdb")}) {
    SCOPED_TRACE(target);
    ScriptedChooser chooser;
    chooser.answer = platform::Utf8ToUtf16(target);
    CHeadlessWait wait;
    CTbBackup backup({record});
    EXPECT_EQ(RunBackup(chooser, wait, backup), 0);
    EXPECT_EQ(backup.GetOutcome(), CTbBackup::Outcome::kWriteFailed);
    // No regular file is left at any target; the folder stays a folder.
    EXPECT_FALSE(fs::is_regular_file(target));
  }
}

TEST_F(BackupTest, GoodsFileThatCannotBeReadStopsTheBackup) {
  tag_TbGoods* record = AddStoredGoods(*shop_, "5001", GoodsCsv("5001", u"宝贝"));
  fs::remove(GoodsFile(kShop, "5001"));
  // A folder stands where the goods file was, so reading it fails and the backup returns 0.
  fs::create_directory(GoodsFile(kShop, "5001"));  // there, but no file to read
  WriteBytes(BackupPath(), "older backup");

  EXPECT_EQ(Backup({record}), 0);
  // The failed backup leaves the existing file at the target unchanged.
  EXPECT_EQ(ReadBytes(BackupPath()), "older backup");
}

TEST_F(BackupTest, CancelledBackupLeavesTheOldFile) {
  tag_TbGoods* record = AddStoredGoods(*shop_, "5001", GoodsCsv("5001", u"宝贝"));
  WriteBytes(BackupPath(), "older backup");
  CTbBackup job({record});
  ScriptedChooser chooser;
  chooser.answer = platform::Utf8ToUtf16(BackupPath());
  CHeadlessWait wait;
  // The first progress position cancels the wait, so the job stops during its run. RunBackup then
  // returns 2, the outcome is kStopped, and the older file keeps its bytes.
  wait.OnCall([&wait](const CHeadlessWait::Call& call) {
    if (call.kind == CHeadlessWait::Call::Kind::kSetPos) wait.Cancel();
  });

  EXPECT_EQ(RunBackup(chooser, wait, job), 2);
  EXPECT_EQ(job.GetOutcome(), CTbBackup::Outcome::kStopped);
  EXPECT_EQ(ReadBytes(BackupPath()), "older backup");
}

}  // namespace
}  // namespace backup_test
