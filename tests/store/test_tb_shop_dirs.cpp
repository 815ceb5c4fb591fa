// An account's shop directories: "tb_shopdir.csv" as read (late parents, orphans with their
// warning line, damaged files) and written, the download's sequence of clear, add, attach and
// save, the cache by account name, and a file that exists but cannot be read.
#include <string>
#include <vector>

#include "test_tb_support.h"
#include "velqor/store/tb_table_files.h"

namespace {

using namespace tb_test;

// The directories in depth-first pre-order as "id<parent id" texts (the root's id is 0).
std::vector<std::string> Shape(const tag_TbShopDirTable& table) {
  std::vector<std::string> shape;
  if (!table.root) return shape;
  std::vector<std::pair<const tag_TbShopDir*, int32_t>> stack;
  for (auto child = table.root->children.rbegin(); child != table.root->children.rend(); ++child)
    stack.emplace_back(child->get(), table.root->id);
  while (!stack.empty()) {
    const auto [node, parent] = stack.back();
    stack.pop_back();
    shape.push_back(std::to_string(node->id) + "<" + std::to_string(parent));
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
      stack.emplace_back(child->get(), node->id);
  }
  return shape;
}

class ShopDirsTest : public TbTablesTest {};

TEST_F(ShopDirsTest, AFileReadsIntoATreeAndDropsDirectoriesWithoutAParent) {
  // 12 comes before its parent 10 and takes its child 13 along; 20's parent never comes, so it
  // goes with its child 21; a negative parent id is no directory.
  WriteBytes(ShopDirFile("卖家甲"), Gbk(u"\"id\",\"pid\",\"name\",\"sort\"\r\n"
                                        u"\"12\",\"10\",\"长款\",\"2\"\r\n"
                                        u"\"13\",\"12\",\"雪纺\",\"1\"\r\n"
                                        u"\"10\",\"0\",\"裙子\",\"1\"\r\n"
                                        u"\"20\",\"99\",\"孤儿\",\"0\"\r\n"
                                        u"\"21\",\"20\",\"孤儿之子\",\"0\"\r\n"
                                        u"\"30\",\"-1\",\"负\",\"0\"\r\n"
                                        u"\"11\",\"10\",\"短款\",\"1\"\r\n"
                                        u"\"40\",\"0\",\"上衣 \"\"新\"\"\",\"3\""));
  tag_TbShopDirTable* table = manager_.GetUserShopDirs(u"卖家甲");
  ASSERT_NE(table, nullptr);
  std::lock_guard<std::mutex> lock(table->lock);
  EXPECT_EQ(Shape(*table), (std::vector<std::string>{"10<0", "11<10", "12<10", "13<12", "40<0"}));
  EXPECT_EQ(LogMessages(), (std::vector<std::u16string>{u"Warning：tbShopDir 孤儿(20)未找到父节点99"}));
  const tag_TbShopDir* quoted = FindShopDir(table->root.get(), 40);
  ASSERT_NE(quoted, nullptr);
  EXPECT_EQ(quoted->name, u"上衣 \"新\"");
  EXPECT_EQ(quoted->sort, 3);
  EXPECT_EQ(FindShopDir(table->root.get(), 21), nullptr);
  EXPECT_EQ(FindShopDir(table->root.get(), 0), table->root.get());
  EXPECT_TRUE(table->pending.empty());
}

TEST_F(ShopDirsTest, DamagedOrEmptyFilesGiveNoDirectories) {
  struct Case {
    const char* what;
    const char16_t* text;
    std::vector<std::u16string> log;
  };
  const Case cases[] = {
      {"only a header", u"\"id\",\"pid\",\"name\",\"sort\"\r\n", {}},
      {"no sort", u"id,pid,name\r\n1,0,甲", {u"tbShopDir损坏，缺少sort列"}},
      {"only names", u"name,other\r\n甲,1",
       {u"tbShopDir损坏，缺少id列", u"tbShopDir损坏，缺少pid列", u"tbShopDir损坏，缺少sort列"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RestartLog();
    manager_.FreeTbResCaches();
    WriteBytes(ShopDirFile("卖家甲"), Gbk(c.text));
    tag_TbShopDirTable* table = manager_.GetUserShopDirs(u"卖家甲");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->root, nullptr);
    EXPECT_EQ(LogMessages(), c.log);
  }
}

TEST_F(ShopDirsTest, PendingDirectoriesAttachOverSeveralPassesAndOrphansGo) {
  tag_TbShopDirTable table;
  AddShopDir(u"曾孙", 1, &table, 4, 3);  // its parent comes in the next call
  AddShopDir(u"孙", 1, &table, 3, 2);
  AddShopDir(u"孤儿", 1, &table, 8, 77);
  AddShopDir(u"子", 1, &table, 2, 1);
  AddShopDir(u"根", 1, &table, 1, 0);
  AddShopDir(u"根之二", 2, &table, 5, 0);
  AddShopDir(u"直接", 1, &table, 6, 5);  // its parent is there already
  ASSERT_NE(table.root, nullptr);
  EXPECT_EQ(table.pending.size(), 4u);
  EXPECT_EQ(Shape(table), (std::vector<std::string>{"1<0", "5<0", "6<5"}));

  AttachPendingShopDirs(&table);
  EXPECT_TRUE(table.pending.empty());
  EXPECT_EQ(Shape(table), (std::vector<std::string>{"1<0", "2<1", "3<2", "4<3", "5<0", "6<5"}));
  EXPECT_EQ(FindShopDir(table.root.get(), 8), nullptr);
  EXPECT_EQ(FindShopDir(table.root.get(), 2)->name, u"子");
}

TEST_F(ShopDirsTest, TheFileQuotesEveryCellAndIsDeletedWithoutARoot) {
  tag_TbShopDirTable* table = manager_.GetUserShopDirs(u"卖家甲");
  ASSERT_NE(table, nullptr);
  AddShopDir(u"裙子", 1, table, 10, 0);
  AddShopDir(u"上衣", 2, table, 20, 0);
  AddShopDir(u"\"长\"款", 3, table, 11, 10);
  ASSERT_TRUE(manager_.SaveUserShopDirs(table));
  EXPECT_EQ(ReadBytes(ShopDirFile("卖家甲")), Gbk(u"id,pid,name,sort\r\n"
                                                  u"\"10\",\"0\",\"裙子\",\"1\"\r\n"
                                                  u"\"11\",\"10\",\"\"\"长\"\"款\",\"3\"\r\n"
                                                  u"\"20\",\"0\",\"上衣\",\"2\""));
  CTBResManager fresh;
  fresh.UseFolders(TbResFolders{WidePath("store"), WidePath("data"), WidePath("res")});
  tag_TbShopDirTable* reread = fresh.GetUserShopDirs(u"卖家甲");
  EXPECT_EQ(Shape(*reread), (std::vector<std::string>{"10<0", "11<10", "20<0"}));
  EXPECT_EQ(FindShopDir(reread->root.get(), 11)->name, u"\"长\"款");

  // A root without directories keeps the header; no root, no file.
  {
    std::lock_guard<std::mutex> lock(table->lock);
    table->root->children.clear();
  }
  ASSERT_TRUE(manager_.SaveUserShopDirs(table));
  EXPECT_EQ(ReadBytes(ShopDirFile("卖家甲")), "id,pid,name,sort");
  {
    std::lock_guard<std::mutex> lock(table->lock);
    table->root.reset();
  }
  ASSERT_TRUE(manager_.SaveUserShopDirs(table));
  EXPECT_FALSE(fs::exists(ShopDirFile("卖家甲")));
}

TEST_F(ShopDirsTest, TablesAreCachedByAccountNameIgnoringCaseAndUnsafeNamesRefused) {
  fs::create_directories(Path("data") / "Seller");
  tag_TbShopDirTable* table = manager_.GetUserShopDirs(u"Seller");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(manager_.GetUserShopDirs(u"SELLER"), table);
  EXPECT_NE(manager_.GetUserShopDirs(u"卖家甲"), table);
  for (const char16_t* name : {u"", u"..", u"../卖家甲", u"a/b", u"a\\b"}) {
    EXPECT_EQ(manager_.GetUserShopDirs(name), nullptr);
    EXPECT_FALSE(manager_.ClearUserShopDirs(name));
  }
}

TEST_F(ShopDirsTest, ADownloadReplacesTheTreeWhileEarlierNodesStayReadable) {
  WriteBytes(ShopDirFile("卖家甲"), Gbk(u"id,pid,name,sort\r\n\"10\",\"0\",\"旧目录\",\"1\""));
  tag_TbShopDirTable* table = manager_.GetUserShopDirs(u"卖家甲");
  const tag_TbShopDir* old = nullptr;
  {
    std::lock_guard<std::mutex> lock(table->lock);
    old = FindShopDir(table->root.get(), 10);
  }
  ASSERT_NE(old, nullptr);

  // The shop-category download: clear, take the empty table, add, attach, save.
  ASSERT_TRUE(manager_.ClearUserShopDirs(u"卖家甲"));
  EXPECT_FALSE(fs::exists(ShopDirFile("卖家甲")));
  EXPECT_EQ(manager_.GetUserShopDirs(u"卖家甲"), table);
  EXPECT_EQ(table->root, nullptr);
  AddShopDir(u"新子目录", 1, table, 31, 30);
  AddShopDir(u"新目录", 1, table, 30, 0);
  AttachPendingShopDirs(table);
  ASSERT_TRUE(manager_.SaveUserShopDirs(table));
  EXPECT_EQ(ReadBytes(ShopDirFile("卖家甲")),
            Gbk(u"id,pid,name,sort\r\n\"30\",\"0\",\"新目录\",\"1\"\r\n\"31\",\"30\",\"新子目录\",\"1\""));
  EXPECT_EQ(old->name, u"旧目录");  // a reader that held the old tree is not left with freed nodes

  // An account whose table was never read: its file goes all the same, and the table starts empty.
  fs::create_directories(Path("data") / "卖家乙");
  WriteBytes(ShopDirFile("卖家乙"), Gbk(u"id,pid,name,sort\r\n\"1\",\"0\",\"甲\",\"1\""));
  ASSERT_TRUE(manager_.ClearUserShopDirs(u"卖家乙"));
  EXPECT_FALSE(fs::exists(ShopDirFile("卖家乙")));
  EXPECT_EQ(manager_.GetUserShopDirs(u"卖家乙")->root, nullptr);
}

TEST_F(ShopDirsTest, AFileThatCannotBeReadIsNeitherWrittenOverNorDeleted) {
  fs::create_directories(ShopDirFile("卖家甲"));  // a folder where the file should be
  tag_TbShopDirTable* table = manager_.GetUserShopDirs(u"卖家甲");
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(table->fileUnreadable);
  AddShopDir(u"甲", 1, table, 1, 0);
  EXPECT_FALSE(manager_.SaveUserShopDirs(table));
  EXPECT_FALSE(manager_.ClearUserShopDirs(u"卖家甲"));
  EXPECT_TRUE(fs::is_directory(ShopDirFile("卖家甲")));
}

}  // namespace
