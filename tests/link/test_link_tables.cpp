// The marketplace tables through the real plug-in against the simulator: the category tree, a
// leaf category's properties and values fetched through the service link, written to their
// files below the store root and read from there by the next run without a request; a refused
// fetch is asked again at the next use.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/link/link_fixture.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/store/tb_res_manager.h"

namespace linktest {
namespace {

namespace fs = std::filesystem;

// Reads the file as raw bytes. A file that cannot be opened reads as an empty string, the same as
// an emptied one.
std::string ReadTableFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncates before writing, so an empty `bytes` leaves a zero-length file; the "emptied" case
// below relies on that.
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The file cut inside a quoted name about half-way through.
std::string CutInAName(const std::string& whole) { return whole.substr(0, whole.find(",\"", whole.size() / 2) + 3); }

// Lists the tree depth-first, each node right before its own children, as "id<parentId name", for
// example "50010850<16 连衣裙". The root itself is not listed. Children are pushed in reverse so the
// first child pops first and keeps its stored order. Every listed node must have a non-null
// parent.
std::vector<std::string> TreeShape(const tag_TbCategory* root) {
  std::vector<std::string> shape;
  std::vector<const tag_TbCategory*> stack;
  for (auto child = root->children.rbegin(); child != root->children.rend(); ++child) stack.push_back(child->get());
  while (!stack.empty()) {
    const tag_TbCategory* node = stack.back();
    stack.pop_back();
    shape.push_back(std::to_string(node->id) + "<" + std::to_string(node->parent->id) + " " + U8(node->name));
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
      stack.push_back(child->get());
  }
  return shape;
}

// Flattens each property, with every flag as a number, into one row. Comparing whole rows then
// catches any field that a trip through the file loses or changes. Rows keep the order of
// `res.properties`.
std::vector<std::string> PropertyRows(const tag_TbRes& res) {
  std::vector<std::string> rows;
  for (const tag_TbProperty& p : res.properties) {
    rows.push_back(std::to_string(p.pid) + " " + U8(p.name) + " must" + std::to_string(p.must) + " multi" +
                   std::to_string(p.multi) + " key" + std::to_string(p.key) + " sale" + std::to_string(p.sale) +
                   " color" + std::to_string(p.color) + " enum" + std::to_string(p.enumerated) + " input" +
                   std::to_string(p.input) + " parent" + std::to_string(p.ppid) + ":" + std::to_string(p.pvid) +
                   " sort" + std::to_string(p.sort));
  }
  return rows;
}

// One "pid:vid name" row per value, in stored order, so a value moved to another property also
// shows as a difference.
std::vector<std::string> ValueRows(const tag_TbRes& res) {
  std::vector<std::string> rows;
  for (const tag_TbValue& v : res.values)
    rows.push_back(std::to_string(v.pid) + ":" + std::to_string(v.vid) + " " + U8(v.name));
  return rows;
}

class LinkTablesTest : public LinkTest {
 protected:
  // The clock is refreshed before any table is read, so file freshness is judged against the
  // current time. The link is set as the source so that misses are fetched through the plug-in.
  // Requests are cleared last, so that whatever the base setup sent is not counted by `CountSent`.
  void SetUp() override {
    LinkTest::SetUp();
    RefreshProgramClock();
    tables_.SetTableSource(&link);
    sim().ClearRequests();
  }

  // Gateway requests of the method since the last clearing.
  size_t CountSent(const std::string& method) {
    // Only posts to the gateway path count. The body is wrapped in '&' on both sides so the method
    // is matched as a whole parameter value: "method=taobao.itemcats.get&fields=cid" becomes
    // "&method=taobao.itemcats.get&fields=cid&", which contains "&method=taobao.itemcats.get&". A
    // longer method name sharing the same prefix does not match.
    size_t count = 0;
    for (const marketsim::RecordedRequest& request : sim().Requests()) {
      const bool sent = request.path == "/router/rest" &&
                        ("&" + request.body + "&").find("&method=" + method + "&") != std::string::npos;
      if (sent) ++count;
    }
    return count;
  }

  // Table files live in the "tbsx" folder under the store root that the fixture made.
  static fs::path Tbsx(const std::string& name) { return fs::path(U8(StoreRoot())) / "tbsx" / name; }

  CTBResManager tables_;  // over the program's folders, which the fixture made for this test
};

TEST_F(LinkTablesTest, TheCategoryTreeIsFetchedOnceAndReadFromItsFileAfterwards) {
  const tag_TbCategory* root = tables_.GetTbCategories();
  EXPECT_EQ(TreeShape(root), (std::vector<std::string>{
                                 "16<0 女装/女士精品", "50010850<16 连衣裙", "50000671<16 T恤", "162104<16 衬衫",
                                 "50000697<16 毛针织衫", "30<0 男装", "50000436<30 T恤", "50010158<30 夹克",
                                 "3035<30 休闲裤"}));
  // The same pointer on a second call shows the tree is kept in memory; the request count staying
  // at 1 confirms nothing was asked again.
  EXPECT_EQ(tables_.GetTbCategories(), root);
  EXPECT_EQ(CountSent("taobao.itemcats.get"), 1u);
  ASSERT_TRUE(fs::exists(Tbsx("TbCategory.csv")));

  // The next run: the file is fresh, so no request; children come by id.
  RefreshProgramClock();  // not behind the file's time
  sim().ClearRequests();
  // A new manager starts with nothing in memory, so only the file written above can supply the
  // tree.
  CTBResManager nextRun;
  nextRun.SetTableSource(&link);
  // Read back from the file, each parent's children come in ascending id order (162104 before
  // 50000671), not in the order the marketplace answered.
  EXPECT_EQ(TreeShape(nextRun.GetTbCategories()),
            (std::vector<std::string>{"16<0 女装/女士精品", "162104<16 衬衫", "50000671<16 T恤", "50000697<16 毛针织衫",
                                      "50010850<16 连衣裙", "30<0 男装", "3035<30 休闲裤", "50000436<30 T恤",
                                      "50010158<30 夹克"}));
  EXPECT_EQ(CountSent("taobao.itemcats.get"), 0u);
  const tag_TbCategory* dress = FindTbCategory(kLeafCid, nextRun.GetTbCategories());
  ASSERT_NE(dress, nullptr);
  // The marketplace's position survives in `sort` even though the children were reread in id
  // order.
  EXPECT_EQ(dress->sort, 1);
}

TEST_F(LinkTablesTest, ALeafCategorysPropertiesAndValuesAreFetchedAndKeptInTheirFiles) {
  const tag_TbRes* res = tables_.GetTbRes(kLeafCid);
  const std::vector<std::string> properties = {
      "20000 品牌 must1 multi0 key1 sale0 color0 enum1 input1 parent0:0 sort1",
      "21921 系列 must0 multi0 key1 sale0 color0 enum1 input0 parent20000:3275069 sort2",
      "13021751 货号 must0 multi0 key0 sale0 color0 enum0 input1 parent0:0 sort3",
      "20663 风格 must0 multi1 key0 sale0 color0 enum1 input0 parent0:0 sort4",
      "1627207 颜色分类 must1 multi1 key0 sale1 color1 enum1 input0 parent0:0 sort5",
      "20509 尺码 must1 multi1 key0 sale1 color0 enum1 input0 parent0:0 sort6",
  };
  // Rows are compared in full and in order, sort 1 to 6, so a property or flag lost on the way
  // fails here.
  EXPECT_EQ(PropertyRows(*res), properties);
  const std::vector<std::string> values = ValueRows(*res);
  ASSERT_EQ(values.size(), 18u);
  EXPECT_EQ(values.front(), "20000:3275069 云裳");
  EXPECT_EQ(values.back(), "20509:28317 XL");
  EXPECT_EQ(CountSent("taobao.itemprops.get"), 1u);
  EXPECT_EQ(CountSent("taobao.itempropvalues.get"), 1u);
  const std::string cid = std::to_string(kLeafCid);
  // Each leaf category has its own pair of files, named by its cid.
  EXPECT_TRUE(fs::exists(Tbsx("TbProperties") / ("TbProperty_" + cid + ".csv")));
  EXPECT_TRUE(fs::exists(Tbsx("TbValues") / ("TbValue_" + cid + ".csv")));

  // The next run reads both files and asks nothing.
  sim().ClearRequests();
  CTBResManager nextRun;
  nextRun.SetTableSource(&link);
  // A fresh manager again, so both tables must come from their files.
  const tag_TbRes* reread = nextRun.GetTbRes(kLeafCid);
  EXPECT_EQ(PropertyRows(*reread), properties);
  EXPECT_EQ(ValueRows(*reread), values);
  EXPECT_EQ(CountSent("taobao.itemprops.get") + CountSent("taobao.itempropvalues.get"), 0u);
}

TEST_F(LinkTablesTest, ARefusedFetchIsAskedAgainAtTheNextUse) {
  faults().Add("taobao.itempropvalues.get",
               marketsim::InjectedFault::Error(marketsim::ServiceRefusal("isv.system-busy", "稍后再试")));
  // Properties arrive but the values fetch is refused. The result still holds the six properties
  // with no values, and no values file is written, so the failure is not kept for the next run.
  const tag_TbRes* first = tables_.GetTbRes(kLeafCid);
  EXPECT_EQ(first->properties.size(), 6u);
  EXPECT_TRUE(first->values.empty());
  const std::string cid = std::to_string(kLeafCid);
  EXPECT_FALSE(fs::exists(Tbsx("TbValues") / ("TbValue_" + cid + ".csv")));

  // The next use asks for the values again. The properties count stays at 1, so the properties
  // already fetched are reused rather than asked for again.
  const tag_TbRes* second = tables_.GetTbRes(kLeafCid);
  EXPECT_EQ(second->values.size(), 18u);
  EXPECT_EQ(second->properties.size(), 6u);
  EXPECT_EQ(CountSent("taobao.itemprops.get"), 1u);
  EXPECT_EQ(CountSent("taobao.itempropvalues.get"), 2u);
  EXPECT_TRUE(fs::exists(Tbsx("TbValues") / ("TbValue_" + cid + ".csv")));
}

// Table files that read as nothing or only in part (emptied, cut in a line, overwritten with
// other bytes) count as missing: the next run asks the marketplace again and writes the answer
// over them, and the grid gets every property and value back.
TEST_F(LinkTablesTest, TableFilesThatDoNotReadWholeAreFetchedAgain) {
  const tag_TbRes* fetched = tables_.GetTbRes(kLeafCid);
  const std::vector<std::string> properties = PropertyRows(*fetched);
  const std::vector<std::string> values = ValueRows(*fetched);
  const std::vector<std::string> tree = TreeShape(tables_.GetTbCategories());
  const std::string cid = std::to_string(kLeafCid);
  const fs::path propertyFile = Tbsx("TbProperties") / ("TbProperty_" + cid + ".csv");
  const fs::path valueFile = Tbsx("TbValues") / ("TbValue_" + cid + ".csv");
  const fs::path categoryFile = Tbsx("TbCategory.csv");
  // The files as first written are kept byte for byte; after each damaged copy the refetch must
  // write exactly these bytes back.
  const std::string wholeProperties = ReadTableFile(propertyFile);
  const std::string wholeValues = ReadTableFile(valueFile);
  const std::string wholeTree = ReadTableFile(categoryFile);

  struct Case {
    const char* what;
    std::string properties, values, tree;
  };
  // Each case damages all three files at once: emptied, cut part-way through (the values file
  // loses its last 3 bytes), or replaced by bytes that are not the table at all.
  const Case cases[] = {
      {"emptied", "", "", ""},
      {"cut in a line", CutInAName(wholeProperties), wholeValues.substr(0, wholeValues.size() - 3),
       CutInAName(wholeTree)},
      {"other bytes", std::string(300, '\xff'), "pid,vid\r\n", "<html>502 Bad Gateway</html>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All three files are overwritten before a new manager reads them, so no state carries over
    // from the previous case.
    WriteFile(propertyFile, c.properties);
    WriteFile(valueFile, c.values);
    WriteFile(categoryFile, c.tree);
    RefreshProgramClock();  // the tree file is fresh
    sim().ClearRequests();

    CTBResManager nextRun;
    nextRun.SetTableSource(&link);
    const tag_TbRes* reread = nextRun.GetTbRes(kLeafCid);
    EXPECT_EQ(PropertyRows(*reread), properties);
    EXPECT_EQ(ValueRows(*reread), values);
    EXPECT_EQ(TreeShape(nextRun.GetTbCategories()), tree);
    // Each damaged table counts as missing and is fetched exactly once.
    EXPECT_EQ(CountSent("taobao.itemprops.get"), 1u);
    EXPECT_EQ(CountSent("taobao.itempropvalues.get"), 1u);
    EXPECT_EQ(CountSent("taobao.itemcats.get"), 1u);
    // The answers replace the damaged files with the same bytes as the first fetch.
    EXPECT_EQ(ReadTableFile(propertyFile), wholeProperties);
    EXPECT_EQ(ReadTableFile(valueFile), wholeValues);
  }
}

}  // namespace
}  // namespace linktest
