// The description image map and its files in the account's "descimagemap" folder.
#include "tests/test_text.h"
#include "velqor/link/desc_images_map.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "tests/foundation/test_folders_support.h"
#include "velqor/foundation/folders.h"

namespace {

using foundation_test::ReadBytes;
using foundation_test::WriteBytes;
namespace fs = std::filesystem;

using test_text::T;

// A non-ASCII account name, so folder and file paths must survive the UTF-8 and UTF-16
// conversions.
constexpr char kAccount[] = "测试卖家";
// The six column names. A readable map file has every one of them.
constexpr char kHeader[] = "imgsrcurl,userid,imgsrcfilename,newimgsrc,localfile,filemd5";

tag_GoodsDescImageContent Picture(int64_t folder, const std::string& name, const std::string& space) {
  return tag_GoodsDescImageContent{T("http://img01.taobao.localhost/i1/" + std::to_string(folder) + "/" + name), folder,
                                   T(name), T(space), T("/store/descimage/" + name)};
}

// Compares the five filled fields in order. filemd5 is left out because Picture never sets it and
// the file stores it empty.
bool SamePictures(const std::vector<tag_GoodsDescImageContent>& a, const std::vector<tag_GoodsDescImageContent>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].imgsrcurl != b[i].imgsrcurl || a[i].userid != b[i].userid || a[i].imgsrcfilename != b[i].imgsrcfilename ||
        a[i].newimgsrc != b[i].newimgsrc || a[i].localfile != b[i].localfile)
      return false;
  }
  return true;
}

// Each test gets a temporary store root through VELQOR_STORE_ROOT, with folders for two accounts,
// and a fresh map.
class DescImageMapTest : public foundation_test::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    env_.Set("VELQOR_STORE_ROOT", Path("store"));
    ASSERT_TRUE(InitFolders());
    ASSERT_TRUE(CreateUserFolders(T(kAccount)));
    ASSERT_TRUE(CreateUserFolders(u"second"));
  }

  // A map file of the account, as UTF-8 path.
  std::string MapFile(const std::string& account, const std::string& name) const {
    // Map files are laid out as store/data/<account>/descimagemap/<name> under the temporary
    // folder.
    return Path("store/data/" + account + "/descimagemap/" + name);
  }

  foundation_test::ScopedEnv env_;
  CDescImageMap map_;
};

TEST_F(DescImageMapTest, FilesHoldEveryCellQuotedInTheSystemCodePageAndReadBack) {
  const std::vector<tag_GoodsDescImageContent> pictures = {
      Picture(158000004, "T1 \"碎花\",a.jpg", "http://img01.taobao.localhost/imgextra/i1/158000001/T1100.jpg"),
      Picture(158000004, "T2.jpg", ""),
  };
  const std::string path = MapFile(kAccount, "158000004_imgidx.csv");
  ASSERT_TRUE(WriteDescImageMapFile(T(path), pictures));

  // The bytes are decoded as GB936 and then turned into UTF-8, so the comparison below only holds
  // if the file was written in that code page.
  const std::string text = platform::Utf16ToUtf8(platform::Gb936ToUtf16(ReadBytes(path)));
  // Every cell is quoted and inner quotes are doubled. Rows are separated by CRLF with none after
  // the last, and the filemd5 cell is written empty.
  EXPECT_EQ(text, std::string(kHeader) +
                      "\r\n\"http://img01.taobao.localhost/i1/158000004/T1 \"\"碎花\"\",a.jpg\",\"158000004\","
                      "\"T1 \"\"碎花\"\",a.jpg\",\"http://img01.taobao.localhost/imgextra/i1/158000001/T1100.jpg\","
                      "\"/store/descimage/T1 \"\"碎花\"\",a.jpg\",\"\""
                      "\r\n\"http://img01.taobao.localhost/i1/158000004/T2.jpg\",\"158000004\",\"T2.jpg\",\"\","
                      "\"/store/descimage/T2.jpg\",\"\"");
  // A UTF-8 byte sequence from the name must not appear in the raw file.
  EXPECT_EQ(ReadBytes(path).find("\xe7\xa2\x8e"), std::string::npos) << "not UTF-8";

  const std::optional<std::vector<tag_GoodsDescImageContent>> read = ReadDescImageMapFile(T(path));
  ASSERT_TRUE(read.has_value());
  EXPECT_TRUE(SamePictures(*read, pictures));
}

// The first file lacks the filemd5 column and is rejected as a whole. The second has all six, in
// reverse order with one in capitals, and is read.
TEST_F(DescImageMapTest, AFileWithoutEveryColumnIsNotRead) {
  const std::string path = MapFile(kAccount, "5_imgidx.csv");
  WriteBytes(path, "imgsrcurl,userid,imgsrcfilename,newimgsrc,localfile\r\n\"a\",\"5\",\"b\",\"c\",\"d\"");
  EXPECT_FALSE(ReadDescImageMapFile(T(path)).has_value());
  // Columns are found by name, in any order and letter case.
  WriteBytes(path, "FILEMD5,localfile,newimgsrc,imgsrcfilename,userid,imgsrcurl\r\n\"\",\"d\",\"c\",\"b\",\"5\",\"a\"");
  const auto read = ReadDescImageMapFile(T(path));
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->size(), 1u);
  EXPECT_EQ((*read)[0].imgsrcurl, u"a");
  // The userid cell "5" is read as the number 5.
  EXPECT_EQ((*read)[0].userid, 5);
  EXPECT_EQ((*read)[0].newimgsrc, u"c");
}

// Only "<number>_imgidx.csv" files are loaded, and the number must have no leading zero. The names
// without a number, with a letter before it, with "0123", with ".bak" after it, or with the suffix
// in capitals are all skipped, even though their contents are valid.
TEST_F(DescImageMapTest, LoadsOnlyMapFilesNamedByTheirFolderNumber) {
  const std::vector<tag_GoodsDescImageContent> pictures = {Picture(123, "a.jpg", "http://s/1.jpg"),
                                                           Picture(123, "b.jpg", "http://s/2.jpg")};
  ASSERT_TRUE(WriteDescImageMapFile(T(MapFile(kAccount, "123_imgidx.csv")), pictures));
  for (const char* other : {"_imgidx.csv", "abc_imgidx.csv", "0123_imgidx.csv", "77_imgidx.csv.bak", "x77_imgidx.csv",
                            "88_IMGIDX.csv"}) {
    ASSERT_TRUE(WriteDescImageMapFile(T(MapFile(kAccount, other)), {Picture(77, "z.jpg", "http://s/z.jpg")}));
  }
  // A file with the header only is read and gives no entry.
  WriteBytes(MapFile(kAccount, "9_imgidx.csv"), kHeader);

  map_.LoadDescImageIndex(T(kAccount), 158000001);
  EXPECT_EQ(map_.Account(), T(kAccount));
  EXPECT_EQ(map_.UserId(), 158000001);
  const std::vector<tag_ShopImagesContent> entries = map_.Entries();
  // Folder 9's header-only file adds no entry, so only folder 123 remains.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].id, 123);
  EXPECT_TRUE(SamePictures(entries[0].images, pictures));

  // Found by folder and file name, the name's letter case not counting.
  const std::optional<tag_GoodsDescImageContent> found = map_.FindPicture(123, u"B.JPG");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->newimgsrc, u"http://s/2.jpg");
  EXPECT_FALSE(map_.FindPicture(124, u"b.jpg").has_value());
  EXPECT_FALSE(map_.FindPicture(123, u"c.jpg").has_value());
}

// Folder 9's file lacks columns, so nothing is loaded from it. A picture added for folder 9 later
// must still not overwrite it.
TEST_F(DescImageMapTest, SavingWritesOneFilePerFolderAndNeverOverAFileItCouldNotRead) {
  const std::string unreadable = "imgsrcurl,userid\r\n\"kept as it was\",\"9\"";
  WriteBytes(MapFile(kAccount, "9_imgidx.csv"), unreadable);
  map_.LoadDescImageIndex(T(kAccount), 158000001);
  EXPECT_TRUE(map_.Entries().empty());

  map_.AddPicture(Picture(9, "nine.jpg", "http://s/9.jpg"));
  map_.AddPicture(Picture(300, "a.jpg", "http://s/a.jpg"));
  map_.AddPicture(Picture(200, "b.jpg", "http://s/b.jpg"));
  map_.AddPicture(Picture(300, "c.jpg", "http://s/c.jpg"));
  // Pictures are grouped by folder on saving: 300 gets a.jpg and c.jpg in the order they were
  // added, and 200 gets b.jpg.
  ASSERT_TRUE(map_.SaveDescImageIndex());

  EXPECT_EQ(ReadBytes(MapFile(kAccount, "9_imgidx.csv")), unreadable);
  const auto folder300 = ReadDescImageMapFile(T(MapFile(kAccount, "300_imgidx.csv")));
  ASSERT_TRUE(folder300.has_value());
  EXPECT_TRUE(SamePictures(*folder300, {Picture(300, "a.jpg", "http://s/a.jpg"), Picture(300, "c.jpg", "http://s/c.jpg")}));
  const auto folder200 = ReadDescImageMapFile(T(MapFile(kAccount, "200_imgidx.csv")));
  ASSERT_TRUE(folder200.has_value());
  EXPECT_TRUE(SamePictures(*folder200, {Picture(200, "b.jpg", "http://s/b.jpg")}));

  // Read back: what was saved, in folder order.
  CDescImageMap again;
  again.LoadDescImageIndex(T(kAccount), 158000001);
  const std::vector<tag_ShopImagesContent> entries = again.Entries();
  ASSERT_EQ(entries.size(), 2u);
  // Entries come back sorted by folder number, 200 before 300, even though 300 was added first.
  // Folder 9's unreadable file still contributes nothing.
  EXPECT_EQ(entries[0].id, 200);
  EXPECT_EQ(entries[1].id, 300);
  EXPECT_EQ(entries[1].images.size(), 2u);
}

TEST_F(DescImageMapTest, SwitchingAccountsSavesThePreviousOne) {
  map_.LoadDescImageIndex(T(kAccount), 158000001);
  map_.AddPicture(Picture(42, "p.jpg", "http://s/p.jpg"));
  // Loading another account first saves the held one, which is why folder 42's file exists
  // afterwards.
  map_.LoadDescImageIndex(u"second", 7);
  EXPECT_TRUE(fs::exists(MapFile(kAccount, "42_imgidx.csv")));
  EXPECT_TRUE(map_.Entries().empty());
  EXPECT_FALSE(map_.FindPicture(42, u"p.jpg").has_value());
  EXPECT_EQ(map_.Account(), u"second");

  // Log-out: saved, then nothing is held and nothing more is recorded or written.
  map_.AddPicture(Picture(43, "q.jpg", "http://s/q.jpg"));
  // Freeing saves the held pictures and then clears the account and user id. Later AddPicture
  // calls are ignored, and SaveDescImageIndex succeeds without writing anything.
  map_.FreeDescImageIndex();
  EXPECT_TRUE(fs::exists(MapFile("second", "43_imgidx.csv")));
  EXPECT_EQ(map_.Account(), u"");
  EXPECT_EQ(map_.UserId(), 0);
  map_.AddPicture(Picture(44, "r.jpg", "http://s/r.jpg"));
  EXPECT_TRUE(map_.Entries().empty());
  EXPECT_TRUE(map_.SaveDescImageIndex());
  EXPECT_FALSE(fs::exists(MapFile("second", "44_imgidx.csv")));
}

// An account name with ".." or "/" is refused outright. The map holds no account and records
// nothing, and both folder helpers return nullopt. A plain name gives
// store/data/<account>/descimage.
TEST_F(DescImageMapTest, AnAccountThatCannotBeAFolderIsNotHeld) {
  map_.LoadDescImageIndex(u"../other", 1);
  EXPECT_EQ(map_.Account(), u"");
  map_.AddPicture(Picture(1, "p.jpg", "http://s/p.jpg"));
  EXPECT_TRUE(map_.Entries().empty());
  EXPECT_FALSE(DescImageMapFolder(u"../other").has_value());
  EXPECT_FALSE(DescImageCopyFolder(u"a/b").has_value());
  EXPECT_EQ(DescImageCopyFolder(T(kAccount)), T(Path("store/data/") + kAccount + "/descimage"));
}

}  // namespace
