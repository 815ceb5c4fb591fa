// A category's properties and values: the two files as written and read, when GetTbRes reads a
// file and when it fetches, a failed fetch tried again, one fetch per category for callers on
// several threads, and the search for a property's child template.
#include <string>
#include <thread>
#include <vector>

#include "test_tb_support.h"
#include "velqor/store/tb_table_files.h"

namespace {

using namespace tb_test;

// Sets only pid, name, child_template and ppid; every other field keeps tag_TbProperty's default.
// A ppid of 0 is the "no parent link" case of the template search below.
tag_TbProperty Property(int32_t pid, const char16_t* name, const char16_t* childTemplate = u"", int32_t ppid = 0) {
  tag_TbProperty property;
  property.pid = pid;
  property.name = name;
  property.child_template = childTemplate;
  property.ppid = ppid;
  return property;
}

// Value rows with status and sort both zero.
tag_TbValue Value(int32_t pid, int32_t vid, const char16_t* name) { return tag_TbValue{pid, vid, name, 0, 0}; }

// Pids and Vids keep the list order, so a comparison checks both which rows there are and in what
// order.
std::vector<int32_t> Pids(const std::vector<tag_TbProperty>& properties) {
  std::vector<int32_t> pids;
  for (const tag_TbProperty& property : properties) pids.push_back(property.pid);
  return pids;
}

std::vector<int32_t> Vids(const std::vector<tag_TbValue>& values) {
  std::vector<int32_t> vids;
  for (const tag_TbValue& value : values) vids.push_back(value.vid);
  return vids;
}

// Category 16 offers two properties and two values, all of the values under pid 1627207. Category
// 30 offers one property and an empty value list. The source is linked here, so every test fetches
// unless it unlinks.
class PropertiesTest : public TbTablesTest {
 protected:
  void SetUp() override {
    TbTablesTest::SetUp();
    source_.properties[16] = {Property(20000, u"品牌"), Property(1627207, u"颜色分类")};
    source_.values[16] = {Value(1627207, 28320, u"白色"), Value(1627207, 28341, u"黑色")};
    source_.properties[30] = {Property(13021751, u"款号")};
    // An empty answer, not a failure: AnEmptyAnswerIsKeptForTheRunWithoutAFile relies on the
    // difference.
    source_.values[30] = {};
    manager_.SetTableSource(&source_);
  }
};

// Every text cell is quoted, even an empty child_template written as "", and quotes inside are
// doubled. Each line, the last one included, ends in CRLF, unlike the category file. The field
// `enumerated` is written under the column "enum".
TEST_F(PropertiesTest, FilesQuoteEveryTextCellAndEndEachLineWithCrLf) {
  tag_TbProperty brand = Property(20000, u"品牌 \"正品\"", u"型号;\"系列\",年份", 0);
  brand.must = 1;
  brand.multi = 0;
  brand.key = 1;
  brand.sale = 0;
  brand.color = 0;
  brand.enumerated = 1;
  brand.input = 1;
  brand.pvid = 7;
  brand.status = 2;
  brand.sort = 9;
  const tag_TbProperty color = Property(1627207, u"颜色", u"", 20000);
  ASSERT_TRUE(SaveTbProperties({brand, color}, WidePath("p.csv")));
  EXPECT_EQ(ReadBytes(Path("p.csv")),
            Gbk(u"pid,name,must,multi,key,sale,color,enum,input,child_template,ppid,pvid,status,sort\r\n"
                u"20000,\"品牌 \"\"正品\"\"\",1,0,1,0,0,1,1,\"型号;\"\"系列\"\",年份\",0,7,2,9\r\n"
                u"1627207,\"颜色\",0,0,0,0,0,0,0,\"\",20000,0,0,0\r\n"));

  // value_or turns a failed read into an empty list, so the size check below reports the failure
  // instead of throwing.
  const std::vector<tag_TbProperty> read = LoadTbProperties(WidePath("p.csv")).value_or(std::vector<tag_TbProperty>{});
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].name, brand.name);
  EXPECT_EQ(read[0].child_template, brand.child_template);
  EXPECT_EQ((std::vector<int32_t>{read[0].must, read[0].multi, read[0].key, read[0].sale, read[0].color,
                                  read[0].enumerated, read[0].input, read[0].ppid, read[0].pvid, read[0].status,
                                  read[0].sort}),
            (std::vector<int32_t>{1, 0, 1, 0, 0, 1, 1, 0, 7, 2, 9}));
  EXPECT_EQ(read[1].child_template, u"");
  EXPECT_EQ(read[1].ppid, 20000);

  // Values follow the same rules: a quoted name with doubled quotes, and a CRLF after the only
  // line.
  ASSERT_TRUE(SaveTbValues({tag_TbValue{1627207, 28320, u"白\"色\"", 1, 3}}, WidePath("v.csv")));
  EXPECT_EQ(ReadBytes(Path("v.csv")), Gbk(u"pid,vid,name,status,sort\r\n1627207,28320,\"白\"\"色\"\"\",1,3\r\n"));
  const std::vector<tag_TbValue> values = LoadTbValues(WidePath("v.csv")).value_or(std::vector<tag_TbValue>{});
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0].name, u"白\"色\"");
  EXPECT_EQ((std::vector<int32_t>{values[0].pid, values[0].vid, values[0].status, values[0].sort}),
            (std::vector<int32_t>{1627207, 28320, 1, 3}));
}

// The first file has its columns in another order and a bare empty child_template cell (",,");
// both read. In the second half, a header without some columns fails the whole read. One log line
// names the kind of table and the file, then every missing column, each preceded by a space: name,
// child_template and sort for properties, vid and sort for values.
TEST_F(PropertiesTest, ReadersFindColumnsByNameAndNameEveryMissingOne) {
  // Another column order, and a file as the older line writer left it (child_template bare).
  WriteBytes(Path("p.csv"), Gbk(u"name,pid,sort,status,pvid,ppid,child_template,input,enum,color,sale,key,multi,must\r\n"
                                u"\"尺码\",20509,5,1,0,0,,0,1,0,1,0,1,0\r\n"));
  const std::vector<tag_TbProperty> read = LoadTbProperties(WidePath("p.csv")).value_or(std::vector<tag_TbProperty>{});
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].pid, 20509);
  EXPECT_EQ(read[0].name, u"尺码");
  EXPECT_EQ(read[0].sort, 5);
  EXPECT_EQ(read[0].sale, 1);
  EXPECT_EQ(read[0].multi, 1);

  struct Case {
    bool properties;
    const char16_t* header;
    const char16_t* missing;
  };
  const Case cases[] = {
      {true, u"pid,must,multi,key,sale,color,enum,input,ppid,pvid,status", u" name child_template sort"},
      {false, u"pid,name,status", u" vid sort"},
  };
  for (const Case& c : cases) {
    RestartLog();
    WriteBytes(Path("bad.csv"), Gbk(tstring(c.header) + u"\r\n1,2,3"));
    const bool read = c.properties ? LoadTbProperties(WidePath("bad.csv")).has_value()
                                   : LoadTbValues(WidePath("bad.csv")).has_value();
    EXPECT_FALSE(read);
    const tstring file = WidePath("bad.csv");
    EXPECT_EQ(LogMessages(), (std::vector<std::u16string>{(c.properties ? u"TbProperty " : u"TbValue ") + file +
                                                          u" 解析失败，丢失" + c.missing}));
  }
}

// Each of the category's two files is settled on its own: a file that exists is read and a missing
// one is fetched. A file's rows (pid 1, vid 2) differ from the fetched ones (20000 and 1627207,
// 28320 and 28341), so the ids show where each list came from.
TEST_F(PropertiesTest, FilesThatExistAreReadAndOnlyMissingOnesFetched) {
  struct Case {
    const char* what;
    bool propertyFile;
    bool valueFile;
    int propertyCalls;
    int valueCalls;
  };
  const Case cases[] = {
      {"both files", true, true, 0, 0},
      {"only the property file", true, false, 0, 1},
      {"only the value file", false, true, 1, 0},
      {"no file", false, false, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous case's fetch wrote these files, so both are removed before the case sets up its
    // own.
    fs::remove(PropertyFile(16));
    fs::remove(ValueFile(16));
    if (c.propertyFile) {
      ASSERT_TRUE(SaveTbProperties({Property(1, u"文件属性")}, res_test::Wide(PropertyFile(16))));
    }
    if (c.valueFile) {
      ASSERT_TRUE(SaveTbValues({Value(1, 2, u"文件值")}, res_test::Wide(ValueFile(16))));
    }
    source_.propertyCalls = 0;
    source_.valueCalls = 0;
    // Drops the cached tables so GetTbRes goes back to the disk.
    manager_.FreeTbResCaches();

    const tag_TbRes* res = manager_.GetTbRes(16);
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(res->cid, 16);
    EXPECT_EQ(source_.propertyCalls, c.propertyCalls);
    EXPECT_EQ(source_.valueCalls, c.valueCalls);
    EXPECT_EQ(Pids(res->properties), (c.propertyFile ? std::vector<int32_t>{1} : std::vector<int32_t>{20000, 1627207}));
    EXPECT_EQ(Vids(res->values), (c.valueFile ? std::vector<int32_t>{2} : std::vector<int32_t>{28320, 28341}));
    // What was fetched is in its file now, for the next run.
    EXPECT_EQ(Pids(LoadTbProperties(res_test::Wide(PropertyFile(16))).value()), Pids(res->properties));
    EXPECT_EQ(Vids(LoadTbValues(res_test::Wide(ValueFile(16))).value()), Vids(res->values));

    // The second call returns the same tables and adds no call to the source.
    EXPECT_EQ(manager_.GetTbRes(16), res);
    EXPECT_EQ(source_.propertyCalls + source_.valueCalls, c.propertyCalls + c.valueCalls);
  }
}

// A property or value file that is there but does not read whole counts as missing: it is
// fetched again and the answer replaces it. Settling on what it holds would give an empty or short
// grid, from which a save strips the goods' properties.
TEST_F(PropertiesTest, AFileThatDoesNotReadWholeIsFetchedAgainAndReplaced) {
  // The damaged variants are cut from files the writer made. "cut in the last line" drops the last
  // four bytes, which are the CRLF and the final one-digit cell with its comma, so the last line
  // is one column short.
  ASSERT_TRUE(SaveTbProperties({Property(1, u"文件属性"), Property(2, u"第二个")}, WidePath("p.csv")));
  ASSERT_TRUE(SaveTbValues({Value(1, 2, u"文件值"), Value(1, 3, u"第二个值")}, WidePath("v.csv")));
  const std::string properties = ReadBytes(Path("p.csv"));
  const std::string values = ReadBytes(Path("v.csv"));
  const auto damaged = [](const std::string& whole) {
    return std::vector<std::pair<const char*, std::string>>{
        {"empty", ""},
        {"the header alone", whole.substr(0, whole.find("\r\n") + 2)},
        {"cut in the last line", whole.substr(0, whole.size() - 4)},
        {"cut in a quoted name", whole.substr(0, whole.find(",\"") + 3)},
        {"garbage bytes", std::string("\x1f\x8b\x08\0\xff\xfe,\"\r\n", 10)},
    };
  };
  // Only the damaged file is fetched, and the whole one stays in use. A damaged property file
  // gives one property call, the fetched pids and the file's vids 2 and 3. A damaged value file
  // gives the reverse.
  for (const bool propertyFile : {true, false}) {
    for (const auto& [what, bytes] : damaged(propertyFile ? properties : values)) {
      SCOPED_TRACE(std::string(propertyFile ? "property file, " : "value file, ") + what);
      // The other file is whole and stays in use.
      if (propertyFile) {
        WriteBytes(PropertyFile(16), bytes);
        WriteBytes(ValueFile(16), values);
      } else {
        WriteBytes(PropertyFile(16), properties);
        WriteBytes(ValueFile(16), bytes);
      }
      source_.propertyCalls = 0;
      source_.valueCalls = 0;
      manager_.FreeTbResCaches();

      const tag_TbRes* res = manager_.GetTbRes(16);
      ASSERT_NE(res, nullptr);
      EXPECT_EQ(source_.propertyCalls, propertyFile ? 1 : 0);
      EXPECT_EQ(source_.valueCalls, propertyFile ? 0 : 1);
      EXPECT_EQ(Pids(res->properties), (propertyFile ? std::vector<int32_t>{20000, 1627207} : std::vector<int32_t>{1, 2}));
      EXPECT_EQ(Vids(res->values), (propertyFile ? std::vector<int32_t>{2, 3} : std::vector<int32_t>{28320, 28341}));
      // The answer is in the file now, whole.
      if (propertyFile) {
        EXPECT_EQ(Pids(LoadTbProperties(res_test::Wide(PropertyFile(16))).value()), Pids(res->properties));
      } else {
        EXPECT_EQ(Vids(LoadTbValues(res_test::Wide(ValueFile(16))).value()), Vids(res->values));
      }
    }
  }
}

// The store folder moved away while the program runs (the editor then asks for a category's
// tables): what is fetched serves the run, and no part of the store is made again at the old place.
TEST_F(PropertiesTest, AStoreMovedAwayIsNotMadeAgainAtItsOldPlace) {
  // The store folder is renamed before any call. Both the tables and the tree still come from the
  // source, yet no file is written at the old place or at the new one.
  source_.categories = {{16, 0, u"女装"}};
  fs::rename(Path("store"), Path("moved"));
  const tag_TbRes* res = manager_.GetTbRes(16);
  ASSERT_NE(res, nullptr);
  EXPECT_EQ(Pids(res->properties), (std::vector<int32_t>{20000, 1627207}));
  const tag_TbCategory* tree = manager_.GetTbCategories();
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->children.size(), 1u);
  EXPECT_FALSE(fs::exists(Path("store")));
  EXPECT_FALSE(fs::exists(Path("moved/tbsx/TbCategory.csv"))) << "the moved store is not written either";
}

// Category 30's empty value list is kept for the run: the second GetTbRes returns the same object,
// and there is still one value call and one property call. No value file is written for the empty
// answer.
TEST_F(PropertiesTest, AnEmptyAnswerIsKeptForTheRunWithoutAFile) {
  const tag_TbRes* res = manager_.GetTbRes(30);
  EXPECT_EQ(Pids(res->properties), (std::vector<int32_t>{13021751}));
  EXPECT_TRUE(res->values.empty());
  EXPECT_FALSE(fs::exists(ValueFile(30)));
  EXPECT_EQ(manager_.GetTbRes(30), res);
  EXPECT_EQ(source_.valueCalls, 1);
  EXPECT_EQ(source_.propertyCalls, 1);
}

// The properties fail once. The values are fetched and kept, and no property file is written. The
// next call fetches only the properties and returns a new object, while the first caller's object
// stays empty. A third call returns the second object without any fetch.
TEST_F(PropertiesTest, AFailedFetchIsTriedAgainAtTheNextCall) {
  source_.propertyFailures = 1;
  const tag_TbRes* first = manager_.GetTbRes(16);
  EXPECT_TRUE(first->properties.empty());
  EXPECT_EQ(Vids(first->values), (std::vector<int32_t>{28320, 28341}));
  EXPECT_FALSE(fs::exists(PropertyFile(16)));

  const tag_TbRes* second = manager_.GetTbRes(16);
  EXPECT_EQ(source_.propertyCalls, 2);
  EXPECT_EQ(source_.valueCalls, 1);  // the values were settled the first time
  EXPECT_EQ(Pids(second->properties), (std::vector<int32_t>{20000, 1627207}));
  EXPECT_EQ(Vids(second->values), (std::vector<int32_t>{28320, 28341}));
  EXPECT_TRUE(fs::exists(PropertyFile(16)));
  EXPECT_TRUE(first->properties.empty());  // what the first caller holds stays as it was

  EXPECT_EQ(manager_.GetTbRes(16), second);
  EXPECT_EQ(source_.propertyCalls, 2);
}

// With no source the result is empty and is not kept: once a source is linked, the next call
// fetches both tables, two calls in all.
TEST_F(PropertiesTest, WithoutALinkNothingIsFetchedUntilThereIsOne) {
  manager_.SetTableSource(nullptr);
  const tag_TbRes* unlinked = manager_.GetTbRes(16);
  EXPECT_TRUE(unlinked->properties.empty());
  EXPECT_TRUE(unlinked->values.empty());
  EXPECT_EQ(source_.propertyCalls + source_.valueCalls, 0);

  manager_.SetTableSource(&source_);
  const tag_TbRes* linked = manager_.GetTbRes(16);
  EXPECT_EQ(Pids(linked->properties), (std::vector<int32_t>{20000, 1627207}));
  EXPECT_EQ(source_.propertyCalls + source_.valueCalls, 2);
}

// Even threads ask for category 16 and odd threads for 30. The 30 ms delay keeps the fetches
// overlapping, yet each category's two tables are fetched once (two property calls and two value
// calls in all). Every caller gets the same object as the first thread asking for its category.
TEST_F(PropertiesTest, CallersOnSeveralThreadsFetchEachCategoryOnce) {
  source_.delay = std::chrono::milliseconds(30);
  std::vector<const tag_TbRes*> results(12, nullptr);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < results.size(); ++i)
    threads.emplace_back([&, i] { results[i] = manager_.GetTbRes(i % 2 == 0 ? 16 : 30); });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(source_.propertyCalls, 2);
  EXPECT_EQ(source_.valueCalls, 2);
  for (size_t i = 0; i < results.size(); ++i) {
    EXPECT_EQ(results[i], results[i % 2]);
    EXPECT_EQ(results[i]->cid, i % 2 == 0 ? 16 : 30);
  }
  EXPECT_EQ(Pids(results[0]->properties), (std::vector<int32_t>{20000, 1627207}));
}

// FindTbPropertyTemplate follows ppid links to the first property with a child_template and counts
// the links followed. From 3 it goes 3 to 2 to 1, which is two steps. A link to a missing pid
// (99), the loop between 6 and 7, the self-link of 8 and an unknown pid all give null. Even then
// steps is set to 0. The second property with pid 1 never hides the first.
TEST(TemplateProperty, FollowsParentLinksToTheNearestChildTemplate) {
  tag_TbRes res;
  res.properties = {
      Property(1, u"品牌", u"系列;型号"),
      Property(2, u"系列", u"", 1),
      Property(3, u"型号", u"", 2),
      Property(4, u"材质"),
      Property(5, u"失链", u"", 99),
      Property(6, u"环甲", u"", 7),
      Property(7, u"环乙", u"", 6),
      Property(8, u"自环", u"", 8),
      Property(1, u"重复的品牌"),
  };
  struct Case {
    int32_t pid;
    int32_t found;  // 0: none
    int steps;
  };
  const Case cases[] = {
      {1, 1, 0},  // a property with a template is its own
      {2, 1, 1}, {3, 1, 2},
      {4, 0, 0},  // no parent link
      {5, 0, 0},  // a link to no property
      {6, 0, 0}, {7, 0, 0}, {8, 0, 0},  // circles
      {42, 0, 0},  // no such property
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pid);
    int steps = -1;
    const tag_TbProperty* found = FindTbPropertyTemplate(&res, c.pid, &steps);
    EXPECT_EQ(found ? found->pid : 0, c.found);
    EXPECT_EQ(steps, c.steps);
    if (found) {
      EXPECT_EQ(found, &res.properties[0]);  // the first property of a pid
    }
  }
  // FindTbProperty returns the first property with the pid, and null when given no tables.
  EXPECT_EQ(FindTbProperty(&res, 1), &res.properties[0]);
  EXPECT_EQ(FindTbProperty(nullptr, 1), nullptr);
  int steps = -1;
  // The same search started from a property pointer: from pid 3, two steps to pid 1.
  EXPECT_EQ(FindTemplateProperty(&res.properties[2], &res, &steps), &res.properties[0]);
  EXPECT_EQ(steps, 2);
}

}  // namespace
