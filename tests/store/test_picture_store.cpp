// The picture index: its file "Goods.txt", the save deadlines on an injected program clock, the
// picture files each operation keeps or deletes, and pictures downloaded into the store.
#include "velqor/store/picture_store.h"

#include <array>
#include <cerrno>
#include <optional>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/codepage.h"
#include "test_download_support.h"
#include "tools/marketsim/canned_answer.h"
#include "tools/marketsim/server.h"
#include "velqor/foundation/md5_file.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/foundation/text_fields.h"

namespace {

using foundation_test::ReadBytes;
using foundation_test::WriteBytes;
namespace fs = std::filesystem;

constexpr int64_t kStart = 1330144230;  // 2012-02-25 12:30:30 in Asia/Shanghai

// Readable picture ids: 32 times the same hexadecimal digit.
tstring Id(char16_t digit) { return tstring(32, digit); }
std::string IdText(char digit) { return std::string(32, digit); }

struct Entry {
  std::string key;  // UTF-8
  std::vector<std::string> ids;
  bool operator==(const Entry&) const = default;
};

std::vector<Entry> IndexEntries(const PicGoodsList& list) {
  std::vector<Entry> entries;
  for (const tag_PicGoods& goods : list) {
    Entry entry{platform::Utf16ToUtf8(goods.key), {}};
    for (const tstring& id : goods.ids) entry.ids.push_back(platform::Utf16ToUtf8(id));
    entries.push_back(entry);
  }
  return entries;
}

void PrintTo(const Entry& entry, std::ostream* os) {
  *os << "{" << entry.key;
  for (const std::string& id : entry.ids) *os << " " << id;
  *os << "}";
}

class PictureStoreTest : public store_test::StoreFolderTest {
 protected:
  void SetUp() override {
    StoreFolderTest::SetUp();
    SetProgramClock(kStart);
  }

  std::string IndexPath() const { return PicturePath("Goods.txt"); }
  bool IndexExists() const { return fs::exists(IndexPath()); }
  std::string PictureFile(char digit) const { return PicturePath(IdText(digit) + ".jpg"); }
  void MakePictureFile(char digit) const { WriteBytes(PictureFile(digit), "picture " + std::string(1, digit)); }

  CPictureStore store_;
};

// ---------------------------------------------------------------------------------------------
// The file

TEST_F(PictureStoreTest, SaveWritesOneRecordPerKeyThatHasIds) {
  ASSERT_TRUE(store_.AddPicture(u"1001", Id(u'a')));
  ASSERT_TRUE(store_.AddPicture(u"1001", Id(u'b')));
  ASSERT_TRUE(store_.AddPicture(u"1002", Id(u'c')));
  ASSERT_EQ(store_.RemoveIds({{u"1002", {Id(u'c')}}}), 1);  // the entry stays, without ids
  ASSERT_TRUE(store_.AddPicture(u"本地宝贝", Id(u'd')));

  ASSERT_TRUE(store_.Save());
  EXPECT_EQ(ReadBytes(IndexPath()),
            "1001:" + IdText('a') + ":" + IdText('b') + ";" + platform::Utf16ToGb936(u"本地宝贝") + ":" + IdText('d') + ";");
}

TEST_F(PictureStoreTest, AnIndexOfEntriesWithoutIdsWritesAnEmptyFile) {
  ASSERT_TRUE(store_.AddPicture(u"1001", Id(u'a')));
  ASSERT_EQ(store_.RemoveIds({{u"1001", {Id(u'a')}}}), 1);
  ASSERT_TRUE(store_.Save());
  ASSERT_TRUE(IndexExists());
  EXPECT_EQ(ReadBytes(IndexPath()), "");
}

TEST_F(PictureStoreTest, LoadReadsRecordsInFileOrderAndKnowsWhetherItReadTheWholeIndex) {
  const std::string a = IdText('a'), b = IdText('b'), c = IdText('c');
  const struct {
    const char* name;
    std::string file;
    std::vector<Entry> expected;
    bool whole;
  } cases[] = {
      {"two records", "1:" + a + ":" + b + ";2:" + c + ";", {{"1", {a, b}}, {"2", {c}}}, true},
      {"no final semicolon", "1:" + a + ";2:" + c, {{"1", {a}}, {"2", {c}}}, false},
      // Cut inside the last id or the last key: what is cut is left out.
      {"the last id cut", "1:" + a + ";2:" + c.substr(0, 20), {{"1", {a}}, {"2", {}}}, false},
      {"the last key cut", "1:" + a + ";12", {{"1", {a}}}, false},
      {"a field of 31 characters", "1:" + a.substr(1) + ":" + b + ";", {{"1", {b}}}, false},
      {"a field of 33 characters", "1:" + a + "0;", {{"1", {}}}, false},
      {"32 characters that are no id", "1:../../../../../../../etc/passwd;", {{"1", {}}}, false},
      {"empty records", ";;1:" + a + ";;", {{"1", {a}}}, true},
      {"an empty key", ":" + a + ";", {{"", {a}}}, true},
      {"a repeated key", "1:" + a + ";1:" + b + ";", {{"1", {a}}, {"1", {b}}}, true},
      {"a key without ids", "1;", {{"1", {}}}, false},
      {"upper-case ids as they stand", "1:" + IdText('A') + ";", {{"1", {IdText('A')}}}, true},
      {"a key in the system code page", platform::Utf16ToGb936(u"本地宝贝") + ":" + a + ";", {{"本地宝贝", {a}}}, true},
      // An index without records is saved as no file at all.
      {"an empty file", "", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(IndexPath(), c.file);
    CPictureStore store;
    EXPECT_TRUE(store.Load());
    EXPECT_EQ(IndexEntries(store.CopyIndex()), c.expected);
    EXPECT_EQ(store.NeedsRebuild(), !c.whole);
    EXPECT_FALSE(store.HasUnsavedChanges());
  }
}

TEST_F(PictureStoreTest, ACutIndexDeletesNoPictureUntilItIsRebuiltFromTheRecords) {
  for (char digit : {'a', 'b', 'c'}) MakePictureFile(digit);
  // Key 1 uses the shared picture a and its own b; keys 2 and 3 use a too, but the cut lost 3.
  WriteBytes(IndexPath(), "1:" + IdText('a') + ":" + IdText('b') + ";2:" + IdText('a') + ";3:" + IdText('a').substr(0, 9));
  ASSERT_TRUE(store_.Load());
  ASSERT_TRUE(store_.NeedsRebuild());

  // Before the rebuild: entries go, files stay.
  store_.DeleteDroppedPictures({Id(u'b')}, {});
  store_.RemoveGoods(u"2");
  EXPECT_TRUE(fs::exists(PictureFile('a')));
  EXPECT_TRUE(fs::exists(PictureFile('b')));

  // The records: 1 (a, b) and 3 (a, c).
  store_.RebuildFrom({{u"1", {Id(u'a'), Id(u'b')}}, {u"3", {Id(u'a'), Id(u'c')}}});
  EXPECT_FALSE(store_.NeedsRebuild());
  EXPECT_TRUE(store_.HasUnsavedChanges()) << "the whole index replaces the cut file";
  store_.RemoveGoods(u"1");
  EXPECT_FALSE(fs::exists(PictureFile('b'))) << "deletions go on once the index is whole";
  EXPECT_TRUE(fs::exists(PictureFile('a'))) << "record 3 uses it";
  ASSERT_TRUE(store_.Save());
  EXPECT_EQ(ReadBytes(IndexPath()), "3:" + IdText('a') + ":" + IdText('c') + ";");
}

// Goods files that gave no record at start-up: the ids a damaged one names are kept; while one
// could not be read at all, no picture is deleted, but the whole index is still saved.
TEST_F(PictureStoreTest, PicturesOfGoodsFilesThatGaveNoRecordAreNotDeleted) {
  for (char digit : {'a', 'b', 'c'}) MakePictureFile(digit);
  WriteBytes(IndexPath(), "1:" + IdText('a') + ":" + IdText('b') + ";2:" + IdText('c') + ";");
  ASSERT_TRUE(store_.Load());
  store_.RebuildFrom({{u"1", {Id(u'a'), Id(u'b')}}, {u"2", {Id(u'c')}}}, {Id(u'b')});
  store_.RemoveGoods(u"1");
  EXPECT_FALSE(fs::exists(PictureFile('a')));
  EXPECT_TRUE(fs::exists(PictureFile('b'))) << "a damaged goods file names it";

  CPictureStore held;
  ASSERT_TRUE(held.Load());
  held.RebuildFrom({{u"2", {Id(u'c')}}}, {}, false);
  held.RemoveGoods(u"2");
  held.DeleteDroppedPictures({Id(u'b')}, {});
  EXPECT_TRUE(fs::exists(PictureFile('b')));
  EXPECT_TRUE(fs::exists(PictureFile('c')));
  EXPECT_TRUE(held.Save());
  EXPECT_EQ(ReadBytes(IndexPath()), "1:" + IdText('a') + ":" + IdText('b') + ";");
}

TEST_F(PictureStoreTest, TheIdsABytesTextNames) {
  const std::string a = IdText('a'), b = IdText('B'), c = IdText('c');
  const struct {
    std::string bytes;
    std::vector<tstring> ids;
  } cases[] = {
      {"\"item_imgs\",\"" + a + ":0:0:|;" + b + ":0:1:|http://x/" + c + ".jpg;\"", {Id(u'a'), Id(u'b'), Id(u'c')}},
      {a + ";" + a + ";" + IdText('A'), {Id(u'a')}},
      {a.substr(1) + ";" + a + "f;" + c.substr(0, 20), {}},  // 31 and 33 digits, a cut one
      {"\xb0\xa1" + c + "\xb0\xa1", {Id(u'c')}},               // beside characters of the code page
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(PictureIdsNamedIn(c.bytes), c.ids) << c.bytes;
}

// A picture id packs into its 16 bytes, with its capitals noted apart; ids that differ only in
// case are one id. What is no picture id does not pack.
TEST(PackPictureId, KeepsTheDigitsAndTheirCaseAndRefusesWhatIsNoPictureId) {
  const std::optional<PackedPictureId> mixed = PackPictureId(u"0123456789abcdefABCDEF0123456789");
  ASSERT_TRUE(mixed);
  const std::array<uint8_t, 16> bytes{0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef,
                                      0xab, 0xcd, 0xef, 0x01, 0x23, 0x45, 0x67, 0x89};
  EXPECT_EQ(mixed->bytes, bytes);
  EXPECT_EQ(mixed->capitals, 0x3Fu << 16);
  const std::optional<PackedPictureId> lower = PackPictureId(u"0123456789abcdefabcdef0123456789");
  ASSERT_TRUE(lower);
  EXPECT_EQ(lower->capitals, 0u);
  EXPECT_EQ(*lower, *mixed);
  for (const tstring& no : {Id(u'a').substr(1), Id(u'a') + u"a", Id(u'a').replace(5, 1, u"g"),
                            Id(u'a').replace(31, 1, u"\uFF10"), Id(u'a').replace(0, 1, u":"), tstring()})
    EXPECT_FALSE(PackPictureId(no)) << platform::Utf16ToUtf8(no);
}

TEST_F(PictureStoreTest, AMissingFileLoadsAnEmptyIndex) {
  EXPECT_TRUE(store_.Load());
  EXPECT_TRUE(store_.CopyIndex().empty());
}

TEST_F(PictureStoreTest, RepeatedKeysAreWrittenBackAsTheyWereRead) {
  const std::string file = "1:" + IdText('a') + ";2:" + IdText('b') + ";1:" + IdText('c') + ";";
  WriteBytes(IndexPath(), file);
  ASSERT_TRUE(store_.Load());
  ASSERT_TRUE(store_.Save());
  EXPECT_EQ(ReadBytes(IndexPath()), file);
}

TEST_F(PictureStoreTest, AnIndexThatCannotBeReadIsNeverSavedOver) {
  fs::create_directory(IndexPath());  // there, but no file that can be read
  EXPECT_FALSE(store_.Load());
  EXPECT_TRUE(store_.CopyIndex().empty());

  ASSERT_TRUE(store_.AddPicture(u"1001", Id(u'a')));
  EXPECT_FALSE(store_.Save());
  SetProgramClock(kStart + 200);
  store_.SaveIfDue();
  EXPECT_TRUE(fs::is_directory(IndexPath()));
  EXPECT_TRUE(store_.HasUnsavedChanges());
  // Emptied again, it still does not touch the file.
  store_.RemoveGoods(u"1001");
  EXPECT_FALSE(store_.Save());
  EXPECT_TRUE(fs::is_directory(IndexPath()));
}

// ---------------------------------------------------------------------------------------------
// Deadlines

// Steps the clock a second at a time from kStart, changing the index every `changeEvery`
// seconds (the first change at kStart), and returns how long after the first change the file
// was first written; -1 when not within `limit` seconds.
int64_t FirstSaveAfter(CPictureStore& store, const std::string& indexPath, int changeEvery, int limit) {
  int changes = 0;
  for (int64_t t = 0; t <= limit; ++t) {
    SetProgramClock(kStart + t);
    if (t % changeEvery == 0) {
      store.AddPicture(u"1001", DigestToHex(Md5Buffer(std::to_string(changes++)).data(), false));
    }
    store.SaveIfDue();
    if (fs::exists(indexPath)) return t;
  }
  return -1;
}

TEST_F(PictureStoreTest, OneChangeIsSavedTenSecondsLater) {
  EXPECT_EQ(FirstSaveAfter(store_, IndexPath(), 1000, 200), 10);
  EXPECT_FALSE(store_.HasUnsavedChanges());
}

TEST_F(PictureStoreTest, ASteadyStreamOfChangesIsSavedAtTheLatest120SecondsAfterTheFirst) {
  EXPECT_EQ(FirstSaveAfter(store_, IndexPath(), 5, 200), 120);
}

TEST_F(PictureStoreTest, AfterASaveTheNextChangeStartsNewDeadlines) {
  ASSERT_EQ(FirstSaveAfter(store_, IndexPath(), 1000, 200), 10);
  SetProgramClock(kStart + 500);
  ASSERT_TRUE(store_.AddPicture(u"1002", Id(u'e')));
  EXPECT_TRUE(store_.HasUnsavedChanges());
  SetProgramClock(kStart + 509);
  store_.SaveIfDue();
  EXPECT_EQ(ReadBytes(IndexPath()).find("1002"), std::string::npos);
  SetProgramClock(kStart + 510);
  store_.SaveIfDue();
  EXPECT_NE(ReadBytes(IndexPath()).find("1002:" + IdText('e') + ";"), std::string::npos);
}

// The seller sets the computer's clock back after a change (an hour, a day): the change is saved
// as though the clock had not moved, not once the clock is back where it was.
TEST_F(PictureStoreTest, AClockSetBackHoldsNoSaveOff) {
  for (const int64_t back : {int64_t(60), int64_t(3600), int64_t(86400)}) {
    SCOPED_TRACE(back);
    fs::remove(IndexPath());
    SetProgramClock(kStart);
    ASSERT_TRUE(store_.AddPicture(u"1001", DigestToHex(Md5Buffer(std::to_string(back)).data(), false)));
    SetProgramClock(kStart - back);
    store_.SaveIfDue();
    EXPECT_TRUE(IndexExists());
    EXPECT_FALSE(store_.HasUnsavedChanges());
  }
}

TEST_F(PictureStoreTest, OperationsThatChangeNothingSetNoDeadline) {
  ASSERT_TRUE(store_.AddPicture(u"1001", Id(u'a')));
  ASSERT_TRUE(store_.Save());
  SetProgramClock(kStart + 20);
  store_.SaveIfDue();  // clears the deadlines of the change above
  ASSERT_FALSE(store_.HasUnsavedChanges());

  EXPECT_TRUE(store_.AddPicture(u"1001", Id(u'A')));  // held already
  store_.RenameGoods(u"2002", u"3003");
  store_.RemoveGoods(u"2002");
  EXPECT_EQ(store_.RemoveIds({{u"1001", {Id(u'b')}}, {u"2002", {Id(u'a')}}}), 0);
  EXPECT_EQ(store_.MergeIndex({{u"1001", {Id(u'a')}}}), 0);
  store_.DeleteDroppedPictures({Id(u'a')}, {});
  EXPECT_FALSE(store_.HasUnsavedChanges());
}

TEST_F(PictureStoreTest, RemovingTheLastKeyDeletesTheFileAtTheNextSave) {
  ASSERT_TRUE(store_.AddPicture(u"1001", Id(u'a')));
  ASSERT_TRUE(store_.Save());
  ASSERT_TRUE(IndexExists());
  store_.RemoveGoods(u"1001");
  SetProgramClock(kStart + 10);
  store_.SaveIfDue();
  EXPECT_FALSE(IndexExists());
  EXPECT_FALSE(store_.HasUnsavedChanges());
}

// ---------------------------------------------------------------------------------------------
// Keys, ids and picture files

TEST_F(PictureStoreTest, AddPictureTakesOnlyStorableKeysAndPictureIds) {
  const struct {
    const char16_t* key;
    tstring id;
    bool added;
  } cases[] = {
      {u"1001", Id(u'a'), true},
      {u"", Id(u'a'), false},
      {u"1001", u"", false},
      {u"10:01", Id(u'a'), false},
      {u"10;01", Id(u'a'), false},
      {u"1001", Id(u'a').substr(1), false},
      {u"1001", Id(u'g'), false},
      {u"1001", u"../../../../../../../../etc/pass", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.key) + " " + platform::Utf16ToUtf8(c.id));
    EXPECT_EQ(store_.AddPicture(c.key, c.id), c.added);
  }
  EXPECT_EQ(IndexEntries(store_.CopyIndex()), (std::vector<Entry>{{"1001", {IdText('a')}}}));
}

TEST_F(PictureStoreTest, KeysAndIdsMatchIgnoringCaseAndNewIdsAreLowerCase) {
  ASSERT_TRUE(store_.AddPicture(u"Local7", Id(u'B')));
  ASSERT_TRUE(store_.AddPicture(u"LOCAL7", Id(u'b')));
  ASSERT_TRUE(store_.AddPicture(u"local7", Id(u'C')));
  EXPECT_EQ(IndexEntries(store_.CopyIndex()), (std::vector<Entry>{{"Local7", {IdText('b'), IdText('c')}}}));
}

TEST_F(PictureStoreTest, RemoveGoodsKeepsPicturesThatAnotherKeyUses) {
  for (char digit : {'a', 'b', 'c'}) MakePictureFile(digit);
  ASSERT_TRUE(store_.AddPicture(u"1001", Id(u'a')));
  ASSERT_TRUE(store_.AddPicture(u"1001", Id(u'b')));
  ASSERT_TRUE(store_.AddPicture(u"1002", Id(u'A')));
  ASSERT_TRUE(store_.AddPicture(u"1002", Id(u'c')));

  store_.RemoveGoods(u"1001");
  EXPECT_TRUE(fs::exists(PictureFile('a')));
  EXPECT_FALSE(fs::exists(PictureFile('b')));
  EXPECT_TRUE(fs::exists(PictureFile('c')));
  EXPECT_EQ(IndexEntries(store_.CopyIndex()), (std::vector<Entry>{{"1002", {IdText('a'), IdText('c')}}}));
  EXPECT_TRUE(store_.HasUnsavedChanges());
}

TEST_F(PictureStoreTest, RenamingToAnExistingKeyLeavesTwoEntriesBothWritten) {
  ASSERT_TRUE(store_.AddPicture(u"1001", Id(u'a')));
  ASSERT_TRUE(store_.AddPicture(u"local5", Id(u'b')));
  ASSERT_TRUE(store_.AddPicture(u"2002", Id(u'c')));

  store_.RenameGoods(u"LOCAL5", u"1001");
  EXPECT_EQ(IndexEntries(store_.CopyIndex()),
            (std::vector<Entry>{{"1001", {IdText('a')}}, {"2002", {IdText('c')}}, {"1001", {IdText('b')}}}));
  ASSERT_TRUE(store_.Save());
  EXPECT_EQ(ReadBytes(IndexPath()), "1001:" + IdText('a') + ";2002:" + IdText('c') + ";1001:" + IdText('b') + ";");

  // Removing the key takes out its first entry; the pictures of the second stay in use.
  MakePictureFile('b');
  store_.RemoveGoods(u"1001");
  EXPECT_TRUE(fs::exists(PictureFile('b')));
  store_.RemoveGoods(u"1001");
  EXPECT_FALSE(fs::exists(PictureFile('b')));
}

// Many keys removed at once (a deletion of many goods) leave the index and the picture files as
// removing them one after the other does: a key given twice takes its first two entries, letters'
// case does not count, a picture that a remaining entry names or that is kept stays, one that two
// removed entries named goes once, an absent key changes nothing, and while deletions are held no
// file goes.
TEST_F(PictureStoreTest, RemovingManyKeysAtOnceLeavesWhatRemovingThemOneByOneLeaves) {
  const std::string digits = "abcdef9";
  struct Left {
    std::vector<Entry> index;
    std::string files;  // the digits whose picture file is still there
  };
  const auto run = [&](bool atOnce, bool deletionsHeld) {
    for (const char digit : digits) MakePictureFile(digit);
    CPictureStore pictures;
    EXPECT_TRUE(pictures.AddPicture(u"1001", Id(u'a')));
    EXPECT_TRUE(pictures.AddPicture(u"1001", Id(u'b')));
    EXPECT_TRUE(pictures.AddPicture(u"local5", Id(u'c')));
    EXPECT_TRUE(pictures.AddPicture(u"2002", Id(u'b')));
    EXPECT_TRUE(pictures.AddPicture(u"2002", Id(u'e')));
    EXPECT_TRUE(pictures.AddPicture(u"3003", Id(u'f')));
    EXPECT_TRUE(pictures.AddPicture(u"3003", Id(u'9')));
    EXPECT_TRUE(pictures.AddPicture(u"4004", Id(u'e')));
    EXPECT_TRUE(pictures.AddPicture(u"local9", Id(u'd')));
    pictures.RenameGoods(u"local9", u"1001");  // a second entry of 1001, at the end
    EXPECT_TRUE(pictures.AddPicture(u"local7", Id(u'a')));
    pictures.RenameGoods(u"local7", u"4004");  // and one of 4004, whose first alone goes
    pictures.RebuildFrom(PicGoodsList{}, {Id(u'9')}, !deletionsHeld);
    const std::vector<tstring_view> keys{u"1001", u"LOCAL5", u"1001", u"3003", u"9999", u"4004"};
    if (atOnce) pictures.RemoveGoods(keys);
    else for (const tstring_view key : keys) pictures.RemoveGoods(key);
    Left left{IndexEntries(pictures.CopyIndex()), {}};
    for (const char digit : digits)
      if (fs::exists(PictureFile(digit))) left.files += digit;
    return left;
  };
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "deletions held" : "deletions allowed");
    const Left oneByOne = run(false, held);
    const Left atOnce = run(true, held);
    EXPECT_EQ(atOnce.index, oneByOne.index);
    EXPECT_EQ(atOnce.files, oneByOne.files);
    EXPECT_EQ(atOnce.index, (std::vector<Entry>{{"2002", {IdText('b'), IdText('e')}}, {"4004", {IdText('a')}}}));
    EXPECT_EQ(atOnce.files, held ? digits : "abe9");
  }
}

// A key is found by a walk over the entries, or, once searches come in a run, through a table of
// where the entries are: every change that moves them (a removal, a rename, a merge into another
// key, a merge of many keys) made while the table stands leaves each key's ids where they belong,
// and a new key found once is found again.
TEST_F(PictureStoreTest, EachKeyIsFoundAfterEveryChangeThatMovesTheEntries) {
  for (const auto& [key, digit] : {std::pair{u"1001", u'a'}, {u"2002", u'b'}, {u"3003", u'c'}, {u"4004", u'd'}})
    ASSERT_TRUE(store_.AddPicture(key, Id(digit)));
  // Searches in a run (an id the key holds already): the table is made.
  const auto searchInARun = [&] {
    for (int i = 0; i < CPictureStore::kWalksBeforeTable; ++i) ASSERT_TRUE(store_.AddPicture(u"3003", Id(u'c')));
  };
  searchInARun();
  store_.RemoveGoods(u"1001");
  ASSERT_TRUE(store_.AddPicture(u"4004", Id(u'e')));
  searchInARun();
  store_.RenameGoods(u"2002", u"5005");
  ASSERT_TRUE(store_.AddPicture(u"3003", Id(u'f')));
  searchInARun();
  store_.MergeGoods(u"5005", u"4004");
  searchInARun();
  ASSERT_TRUE(store_.AddPicture(u"LOCAL1", Id(u'1')));
  ASSERT_TRUE(store_.AddPicture(u"local1", Id(u'2')));
  EXPECT_EQ(store_.MergeIndex({{u"Local1", {Id(u'3')}}, {u"6006", {Id(u'4')}}}), 2);
  ASSERT_TRUE(store_.AddPicture(u"6006", Id(u'5')));
  ASSERT_TRUE(store_.AddPicture(u"4004", Id(u'B')));  // held already
  EXPECT_EQ(IndexEntries(store_.CopyIndex()),
            (std::vector<Entry>{{"3003", {IdText('c'), IdText('f')}},
                                {"4004", {IdText('d'), IdText('e'), IdText('b')}},
                                {"LOCAL1", {IdText('1'), IdText('2'), IdText('3')}},
                                {"6006", {IdText('4'), IdText('5')}}}));
}

TEST_F(PictureStoreTest, DeleteDroppedPicturesDeletesOnlyFilesNoKeyUsesOrKeeps) {
  for (char digit : {'a', 'b', 'c'}) MakePictureFile(digit);
  ASSERT_TRUE(store_.AddPicture(u"1001", Id(u'a')));
  store_.DeleteDroppedPictures({Id(u'A'), Id(u'b'), Id(u'c')}, {Id(u'C')});
  EXPECT_TRUE(fs::exists(PictureFile('a')));
  EXPECT_FALSE(fs::exists(PictureFile('b')));
  EXPECT_TRUE(fs::exists(PictureFile('c')));
}

TEST_F(PictureStoreTest, MergeRemoveAndCopyTheIndex) {
  ASSERT_TRUE(store_.AddPicture(u"1001", Id(u'a')));
  EXPECT_EQ(store_.MergeIndex({{u"1001", {Id(u'A'), Id(u'B')}}, {u"2002", {Id(u'c'), u"not an id"}}, {u"3003", {}}}), 2);
  EXPECT_EQ(IndexEntries(store_.CopyIndex()),
            (std::vector<Entry>{{"1001", {IdText('a'), IdText('b')}}, {"2002", {IdText('c')}}, {"3003", {}}}));

  EXPECT_EQ(store_.RemoveIds({{u"1001", {Id(u'B'), Id(u'd')}}, {u"4004", {Id(u'a')}}, {u"2002", {Id(u'c')}}}), 2);
  PicGoodsList copy = store_.CopyIndex();
  EXPECT_EQ(IndexEntries(copy), (std::vector<Entry>{{"1001", {IdText('a')}}, {"2002", {}}, {"3003", {}}}));

  copy[0].ids.clear();
  copy.pop_back();
  EXPECT_EQ(IndexEntries(store_.CopyIndex()), (std::vector<Entry>{{"1001", {IdText('a')}}, {"2002", {}}, {"3003", {}}}));
}

// The start-up check merges every record at once through a table of the keys: a key finds the
// first of its entries whatever the letters' case, also when the walk hands over far more records
// than it told.
TEST_F(PictureStoreTest, ARebuildFindsEachKeysFirstEntryIgnoringCaseHoweverManyKeysItAdds) {
  const std::string a = IdText('a'), b = IdText('b'), c = IdText('c'), d = IdText('d'), e = IdText('e');
  WriteBytes(IndexPath(), "Key1:" + a + ";key1:" + b + ";");
  ASSERT_TRUE(store_.Load());
  constexpr int kKeys = 200;
  store_.RebuildFrom(
      [](const CPictureStore::PicGoodsVisit& visit) {
        std::vector<PackedPictureId> ids;
        const auto visitKey = [&](const std::u16string& key, std::initializer_list<char16_t> digits) {
          ids.clear();
          for (char16_t digit : digits) ids.push_back(*PackPictureId(Id(digit)));
          PictureKey text{CSharedText(key)};
          visit(text, ids);
        };
        for (int i = 0; i < kKeys; ++i)
          visitKey(u"k" + platform::Utf8ToUtf16(std::to_string(i)), {u'A', u'a', u'c'});
        visitKey(u"KEY1", {u'b', u'A', u'd'});
        visitKey(u"K7", {u'e', u'C'});
        visitKey(u"k:8", {u'e'});
        visitKey(u"new", {});
      },
      0, {}, true);

  std::vector<Entry> expected{{"Key1", {a, b, d}}, {"key1", {b}}};
  for (int i = 0; i < kKeys; ++i)
    expected.push_back({"k" + std::to_string(i), i == 7 ? std::vector{a, c, e} : std::vector{a, c}});
  expected.push_back({"new", {}});
  EXPECT_EQ(IndexEntries(store_.CopyIndex()), expected);
  EXPECT_TRUE(store_.HasUnsavedChanges());
}

TEST_F(PictureStoreTest, DeletePictureFilesCountsWhatItDeleted) {
  MakePictureFile('a');
  MakePictureFile('b');
  WriteBytes(StorePath("data/outside.jpg"), "not a picture of the store");
  EXPECT_EQ(DeletePictureFiles({Id(u'a'), Id(u'B'), Id(u'c'), u"../outside"}), 2);
  EXPECT_FALSE(fs::exists(PictureFile('a')));
  EXPECT_FALSE(fs::exists(PictureFile('b')));
  EXPECT_TRUE(fs::exists(StorePath("data/outside.jpg")));
}

TEST_F(PictureStoreTest, CopyPictureIntoStoreCopiesOnceUnderTheLowerCaseId) {
  WriteBytes(Path("chosen.jpg"), "chosen picture");
  int error = -1;
  bool created = false;
  ASSERT_TRUE(CopyPictureIntoStore(WidePath("chosen.jpg"), Id(u'D'), &error, &created));
  EXPECT_EQ(ReadBytes(PictureFile('d')), "chosen picture");
  EXPECT_TRUE(created);
  EXPECT_EQ(error, 0);

  // A file of that id is there: it stays, also when given as the source itself.
  WriteBytes(Path("other.jpg"), "other bytes");
  EXPECT_TRUE(CopyPictureIntoStore(WidePath("other.jpg"), Id(u'd'), &error, &created));
  EXPECT_FALSE(created);
  EXPECT_TRUE(CopyPictureIntoStore(platform::Utf8ToUtf16(PictureFile('d')), Id(u'd')));
  EXPECT_EQ(ReadBytes(PictureFile('d')), "chosen picture");

  // A failure tells the system's reason, whatever the last call left in errno.
  errno = 0;
  EXPECT_FALSE(CopyPictureIntoStore(WidePath("chosen.jpg"), u"../../chosen", &error, &created));
  EXPECT_EQ(error, EINVAL);
  errno = EPERM;
  EXPECT_FALSE(CopyPictureIntoStore(WidePath("missing.jpg"), Id(u'e'), &error, &created));
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(created);
  EXPECT_FALSE(fs::exists(PictureFile('e')));
  fs::create_directory(Path("folder.jpg"));
  errno = 0;
  EXPECT_FALSE(CopyPictureIntoStore(WidePath("folder.jpg"), Id(u'e'), &error, &created));
  EXPECT_NE(error, 0);
}

TEST_F(PictureStoreTest, ThreadsAddingAtOnceLoseNothing) {
  constexpr int kThreads = 6;
  constexpr int kIds = 40;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 0; i < kIds; ++i) {
        const tstring id = DigestToHex(Md5Buffer(std::to_string(t * 1000 + i)).data(), false);
        store_.AddPicture(u"shared", id);
        store_.AddPicture(platform::Utf8ToUtf16("own" + std::to_string(t)), id);
        store_.SaveIfDue();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  const PicGoodsList index = store_.CopyIndex();
  ASSERT_EQ(index.size(), static_cast<size_t>(kThreads + 1));
  for (const tag_PicGoods& entry : index) {
    EXPECT_EQ(entry.ids.size(), static_cast<size_t>(entry.key == u"shared" ? kThreads * kIds : kIds));
  }
}

// ---------------------------------------------------------------------------------------------
// Downloads into the store

class PictureDownloadTest : public PictureStoreTest {
 protected:
  void SetUp() override {
    PictureStoreTest::SetUp();
    ASSERT_TRUE(server_.Start());
  }
  void TearDown() override {
    server_.Stop();
    PictureStoreTest::TearDown();
  }
  tstring Address(const std::string& path) const { return platform::Utf8ToUtf16(server_.BaseUrl() + path); }
  bool TempFolderEmpty() const { return fs::is_empty(StorePath("TMP")); }

  marketsim::Server server_;
};

std::string Md5Text(const std::string& bytes) { return platform::Utf16ToUtf8(DigestToHex(Md5Buffer(bytes).data(), false)); }

TEST_F(PictureDownloadTest, APictureIsStoredUnderTheDigestOfItsBytes) {
  const std::string picture = "\xFF\xD8\xFF\xE0 a picture of a teapot";
  for (const std::string encoding : {"", "gzip"}) {
    SCOPED_TRACE(encoding);
    server_.Script("/pic.png", marketsim::CannedAnswer::Picture(picture, encoding));
    tstring id;
    ASSERT_TRUE(store_.DownloadPicture(u"1001", Address("/pic.png"), nullptr, id));
    EXPECT_EQ(platform::Utf16ToUtf8(id), Md5Text(picture));
    EXPECT_EQ(ReadBytes(PicturePath(Md5Text(picture) + ".jpg")), picture);
    EXPECT_EQ(IndexEntries(store_.CopyIndex()), (std::vector<Entry>{{"1001", {Md5Text(picture)}}}));
    EXPECT_TRUE(TempFolderEmpty());
  }
  EXPECT_TRUE(store_.HasUnsavedChanges());
}

TEST_F(PictureDownloadTest, AFileOfThatIdThatIsThereIsKept) {
  const std::string picture = "picture bytes";
  WriteBytes(PicturePath(Md5Text(picture) + ".jpg"), "the stored file");
  server_.Script("/pic.jpg", marketsim::CannedAnswer::Picture(picture));
  tstring id;
  ASSERT_TRUE(store_.DownloadPicture(u"1001", Address("/pic.jpg"), nullptr, id));
  EXPECT_EQ(ReadBytes(PicturePath(Md5Text(picture) + ".jpg")), "the stored file");
  EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(PictureDownloadTest, AFailedDownloadChangesNothing) {
  server_.Script("/pic.jpg", marketsim::CannedAnswer::Page("gone", 404));
  tstring id = u"unchanged";
  EXPECT_FALSE(store_.DownloadPicture(u"1001", Address("/pic.jpg"), nullptr, id));
  EXPECT_EQ(id, u"unchanged");
  EXPECT_TRUE(store_.CopyIndex().empty());
  EXPECT_FALSE(store_.HasUnsavedChanges());
  EXPECT_TRUE(TempFolderEmpty());
  EXPECT_EQ(std::distance(fs::directory_iterator(PicturePath("")), fs::directory_iterator()), 0);
}

TEST_F(PictureDownloadTest, APictureThatCannotBeWrittenIsNotIndexed) {
  // A plain file where the picture folder should be: no picture file can be made below it.
  fs::remove_all(PicturePath(""));
  WriteBytes(StorePath("data/__pictures"), "not a folder");
  server_.Script("/pic.jpg", marketsim::CannedAnswer::Picture("picture bytes"));
  tstring id = u"unchanged";
  EXPECT_FALSE(store_.DownloadPicture(u"1001", Address("/pic.jpg"), nullptr, id));
  EXPECT_EQ(id, u"unchanged");
  EXPECT_TRUE(store_.CopyIndex().empty());
  EXPECT_FALSE(store_.HasUnsavedChanges());
}

TEST_F(PictureDownloadTest, AKeyTheIndexCannotHoldLeavesNoFileBehind) {
  server_.Script("/pic.jpg", marketsim::CannedAnswer::Picture("picture bytes"));
  tstring id;
  EXPECT_FALSE(store_.DownloadPicture(u"10:01", Address("/pic.jpg"), nullptr, id));
  EXPECT_TRUE(store_.CopyIndex().empty());
  EXPECT_TRUE(TempFolderEmpty());
  EXPECT_FALSE(fs::exists(PicturePath(Md5Text("picture bytes") + ".jpg")));
}

}  // namespace
