// An account's goods categories and postage templates through CResMgr: the files as read and
// written, the log lines of a damaged category file, the current account, the snapshots, and a
// file that exists but cannot be read.
#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "test_res_support.h"
#include "velqor/store/res_manager.h"

namespace {

using res_test::Gbk;
using res_test::ReadBytes;
using res_test::WriteBytes;
namespace fs = std::filesystem;

// Collects the row ids in table order so a whole table can be compared against one expected list.
std::vector<int64_t> CategoryIds(const tag_CategoryTable& table) {
  std::vector<int64_t> ids;
  for (const tag_CategoryRow& row : table.rows) ids.push_back(row.id);
  return ids;
}

class AccountTablesTest : public res_test::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // Two account folders exist so that switching accounts can be tested. The res folder is never
    // created here.
    fs::create_directories(Path("data") / "张三");
    fs::create_directories(Path("data") / "李四");
    manager_.UseFolders(ResMgrFolders{Wide(Path("data")), Wide(Path("res")), Wide(dir_)});
    // The manager asks this callback for the current account when it needs one. Assigning current_
    // therefore switches accounts, and an empty name means there is no account.
    manager_.SetCurrentAccountSource([this] { return current_; });
  }

  fs::path CategoryFile(const std::string& account) const { return Path("data") / account / "tb_Category.csv"; }
  fs::path PostageFile(const std::string& account) const { return Path("data") / account / "postage.csv"; }
  static tstring Wide(const fs::path& path) { return res_test::Wide(path); }

  CResMgr manager_;
  tstring current_ = u"张三";
};

TEST_F(AccountTablesTest, CategoriesSkipRepeatedIdsAndIdsNotAboveZero) {
  // The rows are read in file order. 5 is kept, the second 5 is skipped as a repeat, 0 and -3 are
  // skipped as not above zero, 7 is kept with no name, and 9 is kept, giving 5, 7, 9.
  WriteBytes(CategoryFile("张三"), Gbk(u"Name,Id\r\n女装,5\r\n重复,5\r\n零,0\r\n负,-3\r\n,7\r\n男装,9"));
  const auto table = manager_.GetUserCategories();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(CategoryIds(*table), (std::vector<int64_t>{5, 7, 9}));
  EXPECT_EQ(table->rows[0].name, u"女装");
  // An empty name cell gives nullopt, not an empty string.
  EXPECT_EQ(table->rows[1].name, std::nullopt);
  EXPECT_EQ(table->account, u"张三");
  EXPECT_EQ(manager_.FindUserCategory(9)->name, u"男装");
  // FindUserCategory returns an optional row, and id 0 is never stored.
  EXPECT_EQ(manager_.FindUserCategory(0), std::nullopt);
}

TEST_F(AccountTablesTest, IdsBeyondThirtyTwoBitsAreKept) {
  // This quoted id is larger than 2147483647, so it survives only because ids are read as 64-bit
  // values. The quotes around each cell are removed on read.
  WriteBytes(CategoryFile("张三"), Gbk(u"Id,Name\r\n\"50012345678\",\"大类目\""));
  EXPECT_EQ(CategoryIds(*manager_.GetUserCategories()), (std::vector<int64_t>{50012345678}));
}

TEST_F(AccountTablesTest, AMissingColumnIsLoggedAndGivesAnEmptyTable) {
  struct Case {
    const char16_t* header;
    std::vector<const char16_t*> lines;  // after the file name
  };
  const Case cases[] = {
      {u"Name,Other", {u" no Id column"}},
      {u"Id,Other", {u" no Name column"}},
      {u"One,Two", {u" no Id column", u" no Name column"}},
  };
  for (const Case& c : cases) {
    // The log is recreated for each case so LogMessages holds only that case's lines.
    // FreeUserCategories drops the cached table so the rewritten file is read again.
    ProgramLog().Close();
    fs::remove(Path("test.log"));
    ASSERT_TRUE(ProgramLog().Open());
    WriteBytes(CategoryFile("张三"), Gbk(tstring(c.header) + u"\r\n5,x"));
    manager_.FreeUserCategories();
    const auto table = manager_.GetUserCategories();
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->rows.empty());
    std::vector<std::u16string> expected;
    // Each expected line is "rm:gc ", then the file's full path, then the problem. When both
    // columns are missing, the Id line comes first.
    for (const char16_t* line : c.lines) expected.push_back(u"rm:gc " + Wide(CategoryFile("张三")) + line);
    EXPECT_EQ(LogMessages(), expected) << platform::Utf16ToUtf8(c.header);
  }
}

TEST_F(AccountTablesTest, AddingWritesBothColumnsQuotedAndARepeatedIdWritesNothing) {
  WriteBytes(CategoryFile("张三"), Gbk(u"Id,Name\r\n5,女装"));
  // The add rewrites the whole file at once with every cell quoted. The quotes inside the name are
  // doubled, as the expected bytes show.
  const std::optional<tag_CategoryRow> added = manager_.AddUserCategory(9, u"男\"装\"");
  ASSERT_TRUE(added);
  EXPECT_EQ(added->id, 9);
  const std::string written = Gbk(u"Id,Name\r\n\"5\",\"女装\"\r\n\"9\",\"男\"\"装\"\"\"");
  EXPECT_EQ(ReadBytes(CategoryFile("张三")), written);

  // The file is changed directly to prove that the rejected adds write nothing. A repeated id 5
  // and id 0 both give nullopt, and the table is not marked changed.
  WriteBytes(CategoryFile("张三"), "changed behind the manager's back");
  EXPECT_EQ(manager_.AddUserCategory(5, u"again"), std::nullopt);
  EXPECT_EQ(manager_.AddUserCategory(0, u"zero"), std::nullopt);
  EXPECT_EQ(ReadBytes(CategoryFile("张三")), "changed behind the manager's back");
  EXPECT_FALSE(manager_.GetUserCategories()->changed);
}

TEST_F(AccountTablesTest, RemovingTheLastCategoryOrClearingDeletesTheFile) {
  WriteBytes(CategoryFile("张三"), Gbk(u"Id,Name\r\n5,女装\r\n6,童装"));
  // Removing rewrites the file at once. Removing the same id a second time returns false.
  EXPECT_TRUE(manager_.RemoveUserCategory(5));
  EXPECT_FALSE(manager_.RemoveUserCategory(5));
  EXPECT_EQ(ReadBytes(CategoryFile("张三")), Gbk(u"Id,Name\r\n\"6\",\"童装\""));
  // Once the last row is gone, the file is deleted rather than left with only its header.
  EXPECT_TRUE(manager_.RemoveUserCategory(6));
  EXPECT_FALSE(fs::exists(CategoryFile("张三")));

  manager_.AddUserCategory(7, u"鞋");
  ASSERT_TRUE(fs::exists(CategoryFile("张三")));
  EXPECT_TRUE(manager_.ClearUserCategories());
  EXPECT_FALSE(fs::exists(CategoryFile("张三")));
  // After clearing, the table is empty but not null.
  EXPECT_TRUE(manager_.GetUserCategories()->rows.empty());
}

TEST_F(AccountTablesTest, CategoriesFollowTheCurrentAccount) {
  WriteBytes(CategoryFile("张三"), Gbk(u"Id,Name\r\n5,女装"));
  WriteBytes(CategoryFile("李四"), Gbk(u"Id,Name\r\n8,数码"));
  // first is a snapshot of the first account's table and keeps those rows.
  const auto first = manager_.GetUserCategories();
  EXPECT_EQ(CategoryIds(*first), (std::vector<int64_t>{5}));

  current_ = u"李四";
  // The switch is noticed on the next call, which reads the second account's file. The add then
  // writes only that account's file.
  EXPECT_EQ(CategoryIds(*manager_.GetUserCategories()), (std::vector<int64_t>{8}));
  manager_.AddUserCategory(9, u"家电");
  EXPECT_EQ(ReadBytes(CategoryFile("李四")), Gbk(u"Id,Name\r\n\"8\",\"数码\"\r\n\"9\",\"家电\""));
  EXPECT_EQ(ReadBytes(CategoryFile("张三")), Gbk(u"Id,Name\r\n5,女装"));
  EXPECT_EQ(CategoryIds(*first), (std::vector<int64_t>{5}));  // a snapshot never changes
}

TEST_F(AccountTablesTest, WithoutACurrentAccountNothingIsLoadedOrWritten) {
  // With no current account, every call that needs one fails and leaves the file untouched.
  current_.clear();
  WriteBytes(CategoryFile("张三"), Gbk(u"Id,Name\r\n5,女装"));
  EXPECT_EQ(manager_.GetUserCategories(), nullptr);
  EXPECT_EQ(manager_.AddUserCategory(9, u"x"), std::nullopt);
  EXPECT_FALSE(manager_.RemoveUserCategory(5));
  EXPECT_FALSE(manager_.ClearUserCategories());
  EXPECT_FALSE(manager_.SaveUserCategories());

  // A table cached while an account was current stays readable, but is not written.
  current_ = u"张三";
  ASSERT_NE(manager_.GetUserCategories(), nullptr);
  current_.clear();
  // The table cached while an account was current is still returned and accepts the add, marking
  // itself changed. The file keeps its old bytes until an account is current again and
  // SaveUserCategories writes it.
  EXPECT_EQ(CategoryIds(*manager_.GetUserCategories()), (std::vector<int64_t>{5}));
  ASSERT_TRUE(manager_.AddUserCategory(9, u"男装"));
  EXPECT_TRUE(manager_.GetUserCategories()->changed);
  EXPECT_EQ(ReadBytes(CategoryFile("张三")), Gbk(u"Id,Name\r\n5,女装"));
  current_ = u"张三";
  EXPECT_TRUE(manager_.SaveUserCategories());
  EXPECT_FALSE(manager_.GetUserCategories()->changed);
  EXPECT_EQ(ReadBytes(CategoryFile("张三")), Gbk(u"Id,Name\r\n\"5\",\"女装\"\r\n\"9\",\"男装\""));
}

// A folder in the file's place stands for any file that exists but cannot be read.
TEST_F(AccountTablesTest, AnUnreadableCategoryFileIsNeverWrittenOver) {
  fs::create_directories(CategoryFile("张三"));
  // The directory makes reading fail: the table comes back empty with fileUnreadable set.
  const auto table = manager_.GetUserCategories();
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(table->rows.empty());
  EXPECT_TRUE(table->fileUnreadable);
  ASSERT_TRUE(manager_.AddUserCategory(5, u"女装"));
  // Saving refuses an unreadable table, so the add stays unsaved with changed still true, and the
  // directory is left in place.
  EXPECT_FALSE(manager_.SaveUserCategories());
  EXPECT_TRUE(manager_.GetUserCategories()->changed);
  EXPECT_TRUE(fs::is_directory(CategoryFile("张三")));
}

TEST_F(AccountTablesTest, PostageRowsKeepFileOrderAndEmptyCells) {
  // Columns are matched by name in any order. Empty cells give nullopt for name and memo, and a
  // row with id 0 is kept here, unlike category ids.
  WriteBytes(PostageFile("张三"), Gbk(u"memo,name,id\r\n说明,包邮,5200001\r\n,,5200002\r\n偏远,,0"));
  const auto postage = manager_.GetUserPostages(u"张三");
  ASSERT_NE(postage, nullptr);
  ASSERT_EQ(postage->rows.size(), 3u);
  EXPECT_EQ(postage->rows[0].id, 5200001);
  EXPECT_EQ(postage->rows[0].name, u"包邮");
  EXPECT_EQ(postage->rows[0].memo, u"说明");
  EXPECT_EQ(postage->rows[1].id, 5200002);
  EXPECT_EQ(postage->rows[1].name, std::nullopt);
  EXPECT_EQ(postage->rows[1].memo, std::nullopt);
  EXPECT_EQ(postage->rows[2].id, 0);
  // FindPostageTemplate looks a template up by account and id, and gives nullopt when it is
  // absent.
  EXPECT_EQ(manager_.FindPostageTemplate(u"张三", 5200002)->id, 5200002);
  EXPECT_EQ(manager_.FindPostageTemplate(u"张三", 1), std::nullopt);
}

TEST_F(AccountTablesTest, APostageFileWithoutAllThreeColumnsGivesAnEmptySet) {
  // A fresh manager is used for each header so that no cached set hides the rewritten file. Any
  // header missing one of id, name or memo gives an empty set.
  for (const char16_t* header : {u"id,name", u"id,memo", u"name,memo"}) {
    WriteBytes(PostageFile("张三"), Gbk(tstring(header) + u"\r\n5,x"));
    CResMgr fresh;
    fresh.UseFolders(ResMgrFolders{Wide(Path("data")), Wide(Path("res")), Wide(dir_)});
    const auto postage = fresh.GetUserPostages(u"张三");
    ASSERT_NE(postage, nullptr);
    EXPECT_TRUE(postage->rows.empty()) << platform::Utf16ToUtf8(header);
  }
}

TEST_F(AccountTablesTest, AddedTemplatesAreWrittenOnlyWhenSaved) {
  WriteBytes(PostageFile("张三"), Gbk(u"id,name,memo\r\n1,旧模板,"));
  // Adding only changes the cached set and marks it changed. The file keeps its old bytes until
  // SaveUserPostages runs.
  ASSERT_TRUE(manager_.AddPostageTemplate(u"张三", 5200002, u"偏远地区", std::nullopt));
  EXPECT_TRUE(manager_.GetUserPostages(u"张三")->changed);
  EXPECT_EQ(ReadBytes(PostageFile("张三")), Gbk(u"id,name,memo\r\n1,旧模板,"));

  EXPECT_TRUE(manager_.SaveUserPostages(u"张三"));
  EXPECT_FALSE(manager_.GetUserPostages(u"张三")->changed);
  // The saved file quotes every cell, and the empty memo is written as a pair of quotes.
  EXPECT_EQ(ReadBytes(PostageFile("张三")),
            Gbk(u"id,name,memo\r\n\"1\",\"旧模板\",\"\"\r\n\"5200002\",\"偏远地区\",\"\""));
}

// The download clears, adds what it received and saves: old templates must not come back, also
// when the set was not cached before.
TEST_F(AccountTablesTest, ClearingEmptiesTheTemplatesAlsoWhenTheyWereNotCached) {
  WriteBytes(PostageFile("张三"), Gbk(u"id,name,memo\r\n1,旧模板,"));
  // Clearing deletes the file even though the set was never loaded. The next get then returns an
  // empty set instead of reading the old row.
  manager_.ClearUserPostages(u"张三");
  EXPECT_FALSE(fs::exists(PostageFile("张三")));
  EXPECT_TRUE(manager_.GetUserPostages(u"张三")->rows.empty());
  manager_.AddPostageTemplate(u"张三", 5200001, u"全国包邮", u"卖家承担运费");
  EXPECT_TRUE(manager_.SaveUserPostages(u"张三"));
  EXPECT_EQ(ReadBytes(PostageFile("张三")), Gbk(u"id,name,memo\r\n\"5200001\",\"全国包邮\",\"卖家承担运费\""));

  manager_.ClearUserPostages(u"张三");
  EXPECT_FALSE(fs::exists(PostageFile("张三")));
  EXPECT_TRUE(manager_.GetUserPostages(u"张三")->rows.empty());
  EXPECT_FALSE(manager_.SaveUserPostages(u"李四"));  // not cached: nothing to save
}

TEST_F(AccountTablesTest, PostageSetsAreCachedPerAccountIgnoringCase) {
  fs::create_directories(Path("data") / "Shop");
  WriteBytes(PostageFile("Shop"), Gbk(u"id,name,memo\r\n1,a,"));
  const auto first = manager_.GetUserPostages(u"Shop");
  // Account names are compared without regard to case. SHOP gets the same snapshot pointer, and an
  // add under "shop" goes into the same set.
  EXPECT_EQ(manager_.GetUserPostages(u"SHOP"), first);
  manager_.AddPostageTemplate(u"shop", 2, u"b", std::nullopt);
  EXPECT_EQ(manager_.GetUserPostages(u"Shop")->rows.size(), 2u);
  EXPECT_EQ(first->rows.size(), 1u);  // the earlier snapshot stays as it was
  // An account with no postage file gets an empty set, not null.
  EXPECT_TRUE(manager_.GetUserPostages(u"李四")->rows.empty());

  for (const char16_t* unsafe : {u"", u"..", u"a/b", u"a\\b"}) {
    // Names that are empty, "..", or contain a slash or backslash are refused: the get returns
    // null and the add returns false.
    EXPECT_EQ(manager_.GetUserPostages(unsafe), nullptr) << platform::Utf16ToUtf8(unsafe);
    EXPECT_FALSE(manager_.AddPostageTemplate(unsafe, 1, u"x", std::nullopt));
  }
}

TEST_F(AccountTablesTest, AnUnreadablePostageFileIsNeitherWrittenOverNorDeleted) {
  fs::create_directories(PostageFile("张三"));
  // As with categories, a directory in the file's place marks the set unreadable. Saving then
  // fails, and clearing leaves the directory where it is.
  EXPECT_TRUE(manager_.GetUserPostages(u"张三")->fileUnreadable);
  manager_.AddPostageTemplate(u"张三", 1, u"a", std::nullopt);
  EXPECT_FALSE(manager_.SaveUserPostages(u"张三"));
  manager_.ClearUserPostages(u"张三");
  EXPECT_TRUE(fs::is_directory(PostageFile("张三")));
}

// The postage download adds templates on a job thread while the editor reads them: a reader
// walks a snapshot that the writers never touch.
TEST_F(AccountTablesTest, ReadersWalkSnapshotsWhileTemplatesAreAdded) {
  // Two writers add 300 templates each, with ids 1 to 300 and 301 to 600. No id repeats, so all
  // 600 must end up in the set.
  constexpr int kPerWriter = 300;
  std::atomic<bool> writing{true};
  std::vector<std::thread> threads;
  for (int writer = 0; writer < 2; ++writer) {
    threads.emplace_back([this, writer] {
      for (int i = 0; i < kPerWriter; ++i)
        manager_.AddPostageTemplate(u"张三", writer * kPerWriter + i + 1, u"模板", std::nullopt);
    });
  }
  for (int reader = 0; reader < 2; ++reader) {
    threads.emplace_back([this, &writing] {
      while (writing) {
        // Each pass takes a fresh snapshot. The count of rows with an id above zero must equal
        // that same snapshot's row count.
        const auto postage = manager_.GetUserPostages(u"张三");
        int64_t sum = 0;
        for (const tag_PostageRow& row : postage->rows) sum += row.id > 0 ? 1 : 0;
        EXPECT_EQ(sum, static_cast<int64_t>(postage->rows.size()));
      }
    });
  }
  // Only the two writer threads, started first, are joined before the readers are told to stop.
  threads[0].join();
  threads[1].join();
  writing = false;
  for (size_t i = 2; i < threads.size(); ++i) threads[i].join();
  EXPECT_EQ(manager_.GetUserPostages(u"张三")->rows.size(), 2u * kPerWriter);
}

}  // namespace
