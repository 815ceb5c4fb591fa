// The category tree: when "TbCategory.csv" is used and when the tree is fetched (by the program
// clock and the file's time), what is written, how a file with late parents and orphans reads,
// and one fetch for callers on several threads.
#include <fcntl.h>
#include <sys/stat.h>

#include <string>
#include <thread>
#include <vector>

#include "test_tb_support.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/store/tb_table_files.h"

namespace {

using namespace tb_test;

constexpr int64_t kHour = 3600;
constexpr int64_t kWritten = 1700000000;  // the file's time in most cases

// Sets both the access and the modification time to `seconds`, with zero nanoseconds, relative to
// the current folder. A failed ASSERT here returns only from this helper, so the calling test goes
// on with the file dated as the write left it.
void SetWriteTime(const fs::path& path, int64_t seconds) {
  const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The file's tree: 10 with its child 11.
constexpr char16_t kFileTree[] = u"id,pid,name,sort,status\r\n10,0,\"旧类目\",0,0\r\n11,10,\"旧子类目\",0,0";

// The source's tree is 50 with child 51, and the file's tree is 10 with child 11. Because the ids
// differ, each check can tell from the ids alone whether a tree was read from the file or fetched.
class CategoriesTest : public TbTablesTest {
 protected:
  void SetUp() override {
    TbTablesTest::SetUp();
    source_.categories = {{50, 0, u"新类目"}, {51, 50, u"新子类目"}};
  }
  // Refreshes the program clock that the cases set through SetProgramClock, before the base
  // fixture's tear-down.
  void TearDown() override {
    RefreshProgramClock();
    TbTablesTest::TearDown();
  }
  // The date is set after the write, because the write itself would stamp the file with the
  // current time.
  void WriteTreeFile(int64_t writtenAt) {
    WriteBytes(CategoryFile(), Gbk(kFileTree));
    SetWriteTime(CategoryFile(), writtenAt);
  }
};

// The age is the program clock minus the file's time. At kWritten + 72 * kHour - 1 the file is
// 259199 seconds old, so the file is used. At exactly 72 * kHour (259200 seconds) the tree is
// fetched, so the three-day limit is inclusive. A file dated 60 seconds ahead of the clock is
// fetched over too.
TEST_F(CategoriesTest, TheFileIsUsedUntilItIsThreeDaysOldByTheProgramClock) {
  struct Case {
    const char* what;
    bool file;
    int64_t clock;  // the program clock
    bool fetched;
  };
  const Case cases[] = {
      {"71 hours old", true, kWritten + 71 * kHour, false},
      {"a second short of three days", true, kWritten + 72 * kHour - 1, false},
      {"72 hours old", true, kWritten + 72 * kHour, true},
      {"dated ahead of the clock", true, kWritten - 60, true},
      {"no file", false, kWritten, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An earlier fetched case wrote the file, so it is removed first; otherwise it would stand in
    // for the "no file" case.
    fs::remove(CategoryFile());
    if (c.file) WriteTreeFile(kWritten);
    SetProgramClock(c.clock);
    source_.categoryCalls = 0;
    // A new manager for each case, so no tree cached by an earlier case is returned.
    CTBResManager manager;
    manager.UseFolders(TbResFolders{WidePath("store"), WidePath("data"), WidePath("res")});
    manager.SetTableSource(&source_);

    const tag_TbCategory* root = manager.GetTbCategories();
    EXPECT_EQ(source_.categoryCalls, c.fetched ? 1 : 0);
    if (c.fetched) {
      // A fetched tree replaces the file. It is written with CRLF between lines and no line break
      // after the last one.
      EXPECT_EQ(TreeShape(root), (std::vector<std::string>{"50<0", "51<50"}));
      EXPECT_EQ(ReadBytes(CategoryFile()),
                Gbk(u"id,pid,name,sort,status\r\n50,0,\"新类目\",0,0\r\n51,50,\"新子类目\",0,0"));
    } else {
      EXPECT_EQ(TreeShape(root), (std::vector<std::string>{"10<0", "11<10"}));
      EXPECT_EQ(ReadBytes(CategoryFile()), Gbk(kFileTree));
    }
    // Kept for the rest of the run, whatever the clock says later.
    SetProgramClock(c.clock + 30 * 24 * kHour);
    // Once the manager holds a tree it returns the same root with no new fetch, even with the
    // clock 30 days later.
    EXPECT_EQ(manager.GetTbCategories(), root);
    EXPECT_EQ(source_.categoryCalls, c.fetched ? 1 : 0);
  }
}

// The file is 100 hours old, past the three-day limit. With no source, or with a source whose next
// fetch fails, the old tree still serves and the file is not rewritten.
TEST_F(CategoriesTest, AnOldFileServesWhenNothingCanBeFetched) {
  WriteTreeFile(kWritten);
  SetProgramClock(kWritten + 100 * kHour);
  struct Case {
    const char* what;
    bool link;
  };
  for (const Case& c : {Case{"no link", false}, Case{"the fetch fails", true}}) {
    SCOPED_TRACE(c.what);
    // Drops the tree cached by the previous case, so each case goes back to the file.
    manager_.FreeTbResCaches();
    source_.categoryFailures = 1;
    manager_.SetTableSource(c.link ? &source_ : nullptr);
    EXPECT_EQ(TreeShape(manager_.GetTbCategories()), (std::vector<std::string>{"10<0", "11<10"}));
    EXPECT_EQ(ReadBytes(CategoryFile()), Gbk(kFileTree));
  }
}

// A tree file written an hour ago that does not read whole counts as missing: the tree is fetched
// and replaces it. Without a tree to fetch, nothing of it is used, and the next call tries again.
TEST_F(CategoriesTest, AFileThatDoesNotReadWholeIsFetchedAgain) {
  // "cut after a line break" keeps the header and row 10 with its CRLF and loses row 11. "cut
  // before the last cell" leaves row 11 ending in an empty status cell. "cut in a quoted name"
  // keeps the comma, the opening quote and one byte after it, so the name is left open. The
  // garbage string is given with its length because it holds a zero byte, at which the plain char
  // pointer constructor would stop.
  const std::string whole = Gbk(kFileTree);
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"the header alone", whole.substr(0, whole.find("\r\n") + 2)},
      {"cut after a line break", whole.substr(0, whole.rfind("\r\n") + 2)},
      {"cut before the last cell", whole.substr(0, whole.size() - 1)},
      {"cut in a quoted name", whole.substr(0, whole.rfind(",\"") + 3)},
      {"garbage bytes", std::string("\x1f\x8b\x08\0\xff\xfe,\"", 8)},
  };
  // One hour after the file's date, well inside three days: a whole file would be used, so any
  // fetch here comes from the damage alone.
  SetProgramClock(kWritten + kHour);
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    WriteBytes(CategoryFile(), bytes);
    SetWriteTime(CategoryFile(), kWritten);
    source_.categoryCalls = 0;
    // The first fetch of each case fails, so the first call returns a root with no children. The
    // second call fetches again, this time successfully, and writes the tree.
    source_.categoryFailures = 1;
    manager_.FreeTbResCaches();
    manager_.SetTableSource(&source_);

    const tag_TbCategory* none = manager_.GetTbCategories();
    EXPECT_EQ(source_.categoryCalls, 1);
    EXPECT_TRUE(none->children.empty());
    EXPECT_EQ(ReadBytes(CategoryFile()), bytes);  // a failed fetch leaves the file as it is

    const tag_TbCategory* root = manager_.GetTbCategories();
    EXPECT_EQ(source_.categoryCalls, 2);
    EXPECT_EQ(TreeShape(root), (std::vector<std::string>{"50<0", "51<50"}));
    EXPECT_EQ(ReadBytes(CategoryFile()), Gbk(u"id,pid,name,sort,status\r\n50,0,\"新类目\",0,0\r\n51,50,\"新子类目\",0,0"));
  }
}

// Each of the first two calls fails and returns the same empty root, and no file is written. The
// third call succeeds with a new root object, and the empty root an earlier caller holds is not
// filled in place.
TEST_F(CategoriesTest, WithoutATreeEachCallTriesAgain) {
  manager_.SetTableSource(&source_);
  source_.categoryFailures = 2;
  const tag_TbCategory* empty = manager_.GetTbCategories();
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->children.empty());
  EXPECT_EQ(manager_.GetTbCategories(), empty);
  EXPECT_EQ(source_.categoryCalls, 2);
  EXPECT_FALSE(fs::exists(CategoryFile()));

  const tag_TbCategory* root = manager_.GetTbCategories();
  EXPECT_EQ(source_.categoryCalls, 3);
  EXPECT_EQ(TreeShape(root), (std::vector<std::string>{"50<0", "51<50"}));
  EXPECT_TRUE(empty->children.empty());  // what an earlier caller holds is untouched
  EXPECT_TRUE(fs::exists(CategoryFile()));
}

// Children are added out of order: 5 then 1 under the root, and 3 then 2 under 1. The file lists
// them by id, each parent followed by its children: 1, 2, 3, 5. Only the name cell is quoted, and
// quotes inside it are doubled: A "quoted", name becomes "A ""quoted"", name".
TEST_F(CategoriesTest, TheWriterPutsChildrenByIdAndQuotesOnlyNames) {
  tag_TbCategory root;
  const auto add = [](tag_TbCategory* parent, int32_t id, const char16_t* name, int32_t sort, int32_t status) {
    auto node = NewCategory(id, parent->id, name);
    node->sort = sort;
    node->status = status;
    return AddTbCategoryChild(std::move(node), parent);
  };
  add(&root, 5, u"男装", 2, 0);
  tag_TbCategory* women = add(&root, 1, u"女装/女士精品", 1, 0);
  add(women, 3, u"A \"quoted\", name", 0, 1);
  add(women, 2, u"连衣裙", 20, 0);
  ASSERT_TRUE(SaveTbCategories(root, WidePath("tree.csv")));
  EXPECT_EQ(ReadBytes(Path("tree.csv")), Gbk(u"id,pid,name,sort,status\r\n"
                                             u"1,0,\"女装/女士精品\",1,0\r\n"
                                             u"2,1,\"连衣裙\",20,0\r\n"
                                             u"3,1,\"A \"\"quoted\"\", name\",0,1\r\n"
                                             u"5,0,\"男装\",2,0"));

  // Reading the file back restores the shape, the quoted name with its comma, and the status and
  // sort values.
  tag_TbCategory read;
  ASSERT_TRUE(LoadTbCategories(WidePath("tree.csv"), read));
  EXPECT_EQ(TreeShape(&read), (std::vector<std::string>{"1<0", "2<1", "3<1", "5<0"}));
  const tag_TbCategory* quoted = FindTbCategory(3, &read);
  ASSERT_NE(quoted, nullptr);
  EXPECT_EQ(quoted->name, u"A \"quoted\", name");
  EXPECT_EQ(quoted->status, 1);
  EXPECT_EQ(FindTbCategory(2, &read)->sort, 20);

  // No category: no file.
  ASSERT_TRUE(SaveTbCategories(tag_TbCategory{}, WidePath("tree.csv")));
  // Saving a root with no children succeeds, yet no tree.csv remains, although the save above had
  // written one.
  EXPECT_FALSE(fs::exists(Path("tree.csv")));
}

// Columns are found by their names in the header. 6 is read after its parent 1, so it is attached
// at once. 4, 3 and 2 come before their parents and are attached only afterwards, which puts 6
// ahead of 2 under 1. The orphan 8 (parent 77) is dropped, and with it its child 9. None of this
// is logged.
TEST_F(CategoriesTest, LateParentsAreAttachedAndOrphansDropped) {
  // 4 comes before its parent 3, which comes before its parent 2; 8's parent never comes, and
  // 9 hangs under the orphan 8. Sort and status columns are absent; a row of id 0 is skipped.
  WriteBytes(Path("tree.csv"), Gbk(u"name,pid,id\r\n曾孙,3,4\r\n孙,2,3\r\n零,0,0\r\n孤儿,77,8\r\n"
                                   u"孤儿之子,8,9\r\n子,1,2\r\n根,0,1\r\n,1,6"));
  tag_TbCategory root;
  ASSERT_TRUE(LoadTbCategories(WidePath("tree.csv"), root));
  // 6 found its parent while the rows were read, 2 only afterwards.
  EXPECT_EQ(TreeShape(&root), (std::vector<std::string>{"1<0", "6<1", "2<1", "3<2", "4<3"}));
  EXPECT_EQ(FindTbCategory(6, &root)->name, u"");
  EXPECT_EQ(FindTbCategory(4, &root)->name, u"曾孙");
  EXPECT_EQ(FindTbCategory(8, &root), nullptr);
  EXPECT_TRUE(LogMessages().empty());
}

// Each of id, pid and name is required, and each missing one is logged, in the order id, pid,
// name. The load returns false and leaves the root empty. sort and status are not required, as the
// late-parents file shows.
TEST_F(CategoriesTest, AFileWithoutARequiredColumnLoadsNothing) {
  struct Case {
    const char16_t* header;
    std::vector<std::u16string> log;
  };
  const Case cases[] = {
      {u"pid,name", {u"rm:gc no id column"}},
      {u"id,name,sort", {u"rm:gc no pid column"}},
      {u"id,pid", {u"rm:gc no name column"}},
      {u"sort,status", {u"rm:gc no id column", u"rm:gc no pid column", u"rm:gc no name column"}},
  };
  for (const Case& c : cases) {
    // Narrows each char16_t to char for the trace; this is only readable because the headers are
    // ASCII.
    SCOPED_TRACE(std::string(c.header, c.header + std::char_traits<char16_t>::length(c.header)));
    RestartLog();
    WriteBytes(Path("tree.csv"), Gbk(tstring(c.header) + u"\r\n1,0"));
    tag_TbCategory root;
    EXPECT_FALSE(LoadTbCategories(WidePath("tree.csv"), root));
    EXPECT_TRUE(root.children.empty());
    EXPECT_EQ(LogMessages(), c.log);
  }
}

// The 50 ms delay keeps the first fetch in flight while the other seven threads call. They wait
// for it instead of starting their own, so there is one fetch and every thread gets the same root.
TEST_F(CategoriesTest, CallersOnSeveralThreadsShareOneFetch) {
  source_.delay = std::chrono::milliseconds(50);
  manager_.SetTableSource(&source_);
  std::vector<const tag_TbCategory*> roots(8, nullptr);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < roots.size(); ++i)
    threads.emplace_back([&, i] { roots[i] = manager_.GetTbCategories(); });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(source_.categoryCalls, 1);
  for (const tag_TbCategory* root : roots) EXPECT_EQ(root, roots[0]);
  EXPECT_EQ(TreeShape(roots[0]), (std::vector<std::string>{"50<0", "51<50"}));
}

}  // namespace
