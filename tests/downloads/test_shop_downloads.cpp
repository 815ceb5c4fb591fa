// The shop-category and postage downloads with the real plug-in against the simulator, under the
// headless job runner: the logged-in seller's postage templates and shop categories replace the
// account's tables and files; a failed, empty or cancelled download and a download into an account
// that is not the logged-in one change nothing; another seller's shop categories become a
// stand-alone tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/link/link_fixture.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/headless_wait.h"
#include "velqor/link/shop_downloads.h"
#include "velqor/store/res_manager.h"
#include "velqor/store/tb_res_manager.h"

namespace {

using linktest::T;
using linktest::U8;
namespace fs = std::filesystem;

constexpr char kOtherSeller[] = "优品数码旗舰店";  // a seller of the simulator with no categories seeded
constexpr char kOtherAccount[] = "另一个账号";      // a local account that is not logged in

constexpr char kPostageWait[] = "正在下载最新的邮费模板";
constexpr char kPostageDone[] = "邮费模板下载完毕";
constexpr char kShopDirWait[] = "正在下载最新的店内类目";
constexpr char kShopDirDone[] = "店内类目下载完毕";

// The seller's templates as the simulator seeds them, and one more whose id needs 64 bits and
// whose name needs quoting in a CSV file.
const std::vector<std::string> kDownloadedPostages = {
    "5200001 全国包邮 | 全国包邮 & 偏远地区除外",
    "5200002 江浙沪优惠 | 江浙沪<5元>，其他地区10元",
    "98765432101 满\"99\"元, 包邮 | 大件除外",
};

// Pre-order, children in list order: "id<pid name #sort".
std::vector<std::string> Shape(const tag_TbShopDir* root) {
  std::vector<std::string> shape;
  if (!root) return shape;
  std::vector<const tag_TbShopDir*> stack;
  for (auto child = root->children.rbegin(); child != root->children.rend(); ++child) stack.push_back(child->get());
  while (!stack.empty()) {
    const tag_TbShopDir* node = stack.back();
    stack.pop_back();
    shape.push_back(std::to_string(node->id) + "<" + std::to_string(node->pid) + " " + U8(node->name) + " #" +
                    std::to_string(node->sort));
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
      stack.push_back(child->get());
  }
  return shape;
}

std::vector<std::string> Shape(const tag_TbShopDirTable* table) {
  if (!table) return {"no table"};
  std::lock_guard<std::mutex> lock(table->lock);
  return Shape(table->root.get());
}

std::vector<std::string> PostageRows(CResMgr& resources, tstring_view account) {
  const std::shared_ptr<const tag_Postage> set = resources.GetUserPostages(account);
  if (!set) return {"no set"};
  std::vector<std::string> rows;
  for (const tag_PostageRow& row : set->rows)
    rows.push_back(std::to_string(row.id) + " " + U8(row.name.value_or(u"")) + " | " + U8(row.memo.value_or(u"")));
  return rows;
}

// The file's bytes; "<missing>" when there is none.
std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

marketsim::SellerCat SellerCat(uint64_t cid, uint64_t parent, const char* nick, const char* name, int64_t sort) {
  marketsim::SellerCat cat;
  cat.cid = cid;
  cat.parentCid = parent;
  cat.nick = nick;
  cat.name = name;
  cat.sortOrder = sort;
  return cat;
}

class ShopDownloadsTest : public linktest::LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    if (HasFatalFailure()) return;
    shop().With([](marketsim::ShopData& data) {
      marketsim::Postage large;
      large.postageId = 98765432101ULL;
      large.nick = linktest::kSeller;
      large.name = "满\"99\"元, 包邮";
      large.memo = "大件除外";
      data.postages.push_back(large);
    });
  }

  // The account's folder in the data folder.
  static fs::path AccountFolder(const char* account) { return fs::path(U8(DataFolder())) / account; }
  static fs::path PostageFile(const char* account) { return AccountFolder(account) / "postage.csv"; }
  static fs::path ShopDirFile(const char* account) { return AccountFolder(account) / "tb_shopdir.csv"; }

  // What an earlier run left in the seller's files: one postage template and one shop directory.
  void SeedEarlierTables() {
    CResMgr earlier;
    ASSERT_TRUE(earlier.AddPostageTemplate(T(linktest::kSeller), 42, T("旧模板"), T("旧备注")));
    ASSERT_TRUE(earlier.SaveUserPostages(T(linktest::kSeller)));
    CTBResManager earlierTables;
    tag_TbShopDirTable* table = earlierTables.GetUserShopDirs(T(linktest::kSeller));
    ASSERT_NE(table, nullptr);
    AddShopDir(T("旧类目"), 1, table, 77, 0);
    ASSERT_TRUE(earlierTables.SaveUserShopDirs(table));
    ASSERT_NE(Bytes(PostageFile(linktest::kSeller)), "<missing>");
    ASSERT_NE(Bytes(ShopDirFile(linktest::kSeller)), "<missing>");
  }

  // Gateway requests of the method since the last clearing.
  size_t CountSent(const std::string& method) {
    size_t count = 0;
    for (const marketsim::RecordedRequest& request : RequestsTo("/router/rest"))
      if (("&" + request.body + "&").find("&method=" + method + "&") != std::string::npos) ++count;
    return count;
  }

  std::vector<std::string> Texts(const CHeadlessWait& wait) {
    std::vector<std::string> texts;
    for (const tstring& text : wait.Texts()) texts.push_back(U8(text));
    return texts;
  }

  CResMgr resources_;     // over the program's folders, which the fixture made for this test
  CTBResManager tables_;
};

TEST_F(ShopDownloadsTest, TheLoggedInSellersPostageTemplatesReplaceTheAccountsTemplates) {
  SeedEarlierTables();
  ASSERT_EQ(PostageRows(resources_, T(linktest::kSeller)), std::vector<std::string>{"42 旧模板 | 旧备注"});
  LogInSeller();
  sim().ClearRequests();

  CGetPostage job(link, accounts, T(linktest::kSeller), resources_);
  CHeadlessWait wait;
  EXPECT_EQ(wait.Run(job), 1);
  EXPECT_FALSE(job.Refused());
  EXPECT_EQ(Texts(wait), (std::vector<std::string>{kPostageWait, kPostageDone}));
  EXPECT_EQ(CountSent("taobao.postages.get"), 1u);

  // The cached set and "postage.csv" as the next run reads it.
  EXPECT_EQ(PostageRows(resources_, T(linktest::kSeller)), kDownloadedPostages);
  CResMgr nextRun;
  EXPECT_EQ(PostageRows(nextRun, T(linktest::kSeller)), kDownloadedPostages);
}

TEST_F(ShopDownloadsTest, TheLoggedInSellersShopCategoriesReplaceTheAccountsDirectories) {
  SeedEarlierTables();
  ASSERT_EQ(Shape(tables_.GetUserShopDirs(T(linktest::kSeller))), std::vector<std::string>{"77<0 旧类目 #1"});
  // A category listed before its parent.
  shop().With([](marketsim::ShopData& data) {
    data.sellerCats.insert(data.sellerCats.begin(), SellerCat(1007, 1008, linktest::kSeller, "童装上衣", 1));
    data.sellerCats.push_back(SellerCat(1008, 0, linktest::kSeller, "童装", 4));
  });
  LogInSeller();
  sim().ClearRequests();

  CGetShopDir job(link, accounts, T(linktest::kSeller), tables_);
  CHeadlessWait wait;
  EXPECT_EQ(wait.Run(job), 1);
  EXPECT_FALSE(job.Refused());
  EXPECT_EQ(Texts(wait), (std::vector<std::string>{kShopDirWait, kShopDirDone}));
  EXPECT_EQ(CountSent("taobao.sellercats.list.get"), 1u);

  const std::vector<std::string> expected = {
      "1001<0 新品上架 #1",   "1002<0 女装专区 #2",   "1003<1002 连衣裙 #1", "1004<1002 T恤衬衫 #2",
      "1005<0 男装专区 #3",   "1006<1005 男士上装 #1", "1008<0 童装 #4",      "1007<1008 童装上衣 #1",
  };
  const tag_TbShopDirTable* cached = tables_.GetUserShopDirs(T(linktest::kSeller));
  EXPECT_EQ(Shape(cached), expected);
  {
    std::lock_guard<std::mutex> lock(cached->lock);
    EXPECT_TRUE(cached->pending.empty());
  }
  CTBResManager nextRun;
  EXPECT_EQ(Shape(nextRun.GetUserShopDirs(T(linktest::kSeller))), expected);
}

// A download that fails, brings nothing or is cancelled before it starts leaves the account's
// tables and their files as they were, and still ends with its final text.
TEST_F(ShopDownloadsTest, ADownloadWithoutResultsLeavesTheTablesAsTheyWere) {
  enum class Outcome { kRefusedByMarketplace, kNothingListed, kCancelled };
  struct Case {
    const char* name;
    bool postages;
    Outcome outcome;
  };
  const Case cases[] = {
      {"postages refused", true, Outcome::kRefusedByMarketplace},
      {"no postages", true, Outcome::kNothingListed},
      {"postages cancelled", true, Outcome::kCancelled},
      {"categories refused", false, Outcome::kRefusedByMarketplace},
      {"no categories", false, Outcome::kNothingListed},
      {"categories cancelled", false, Outcome::kCancelled},
  };
  SeedEarlierTables();
  LogInSeller();
  const std::string postageBytes = Bytes(PostageFile(linktest::kSeller));
  const std::string shopDirBytes = Bytes(ShopDirFile(linktest::kSeller));
  const auto seededPostages = shop().With([](const marketsim::ShopData& data) { return data.postages; });
  const auto seededCats = shop().With([](const marketsim::ShopData& data) { return data.sellerCats; });

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shop().With([&](marketsim::ShopData& data) {
      data.postages = seededPostages;
      data.sellerCats = seededCats;
    });
    const std::string method = c.postages ? "taobao.postages.get" : "taobao.sellercats.list.get";
    switch (c.outcome) {
      case Outcome::kRefusedByMarketplace:
        faults().Add(method, marketsim::InjectedFault::Error(marketsim::ServiceRefusal("isv.system-busy", "系统繁忙")));
        break;
      case Outcome::kNothingListed:
        shop().With([](marketsim::ShopData& data) {
          data.postages.clear();
          data.sellerCats.clear();
        });
        break;
      case Outcome::kCancelled:
        break;
    }
    sim().ClearRequests();

    std::unique_ptr<IWaitEngine> job;
    if (c.postages)
      job = std::make_unique<CGetPostage>(link, accounts, T(linktest::kSeller), resources_);
    else
      job = std::make_unique<CGetShopDir>(link, accounts, T(linktest::kSeller), tables_);
    CHeadlessWait wait;
    if (c.outcome == Outcome::kCancelled) wait.Cancel();
    wait.Run(*job);

    const std::vector<std::string> texts = Texts(wait);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), c.postages ? kPostageDone : kShopDirDone);
    if (c.outcome != Outcome::kCancelled) {
      EXPECT_EQ(CountSent(method), 1u);
    }
    EXPECT_EQ(PostageRows(resources_, T(linktest::kSeller)), std::vector<std::string>{"42 旧模板 | 旧备注"});
    EXPECT_EQ(Shape(tables_.GetUserShopDirs(T(linktest::kSeller))), std::vector<std::string>{"77<0 旧类目 #1"});
    EXPECT_EQ(Bytes(PostageFile(linktest::kSeller)), postageBytes);
    EXPECT_EQ(Bytes(ShopDirFile(linktest::kSeller)), shopDirBytes);
  }
}

// The marketplace answers for the logged-in seller only, so a job whose current account is not
// the logged-in one asks nothing and writes nothing anywhere.
TEST_F(ShopDownloadsTest, ADownloadIntoAnAccountThatIsNotTheLoggedInOneIsRefused) {
  struct Case {
    const char* name;
    const char* current;   // null: no current account
    const char* loggedIn;  // "": nobody logged in
  };
  const Case cases[] = {
      {"another account is current", kOtherAccount, linktest::kSeller},
      {"nobody is logged in", linktest::kSeller, ""},
      {"no account is current", nullptr, linktest::kSeller},
  };
  LogInSeller();
  for (const Case& c : cases) {
    for (const bool postages : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (postages ? ", postages" : ", categories"));
      accounts.SelectUser(c.current ? T(c.current) : tstring());
      sim().ClearRequests();

      CResMgr resources;
      CTBResManager tables;
      std::unique_ptr<IWaitEngine> job;
      if (postages)
        job = std::make_unique<CGetPostage>(link, accounts, T(c.loggedIn), resources);
      else
        job = std::make_unique<CGetShopDir>(link, accounts, T(c.loggedIn), tables);
      CHeadlessWait wait;
      EXPECT_EQ(wait.Run(*job), 1);

      EXPECT_TRUE(static_cast<CAccountTableDownload&>(*job).Refused());
      EXPECT_EQ(Texts(wait), std::vector<std::string>{postages ? kPostageWait : kShopDirWait});
      EXPECT_EQ(CountSent("taobao.postages.get") + CountSent("taobao.sellercats.list.get"), 0u);
      for (const char* account : {linktest::kSeller, kOtherAccount}) {
        EXPECT_FALSE(fs::exists(PostageFile(account))) << account;
        EXPECT_FALSE(fs::exists(ShopDirFile(account))) << account;
        EXPECT_TRUE(PostageRows(resources, T(account)).empty()) << account;
        EXPECT_TRUE(Shape(tables.GetUserShopDirs(T(account))).empty()) << account;
      }
    }
  }
}

TEST_F(ShopDownloadsTest, AnotherSellersShopCategoriesBecomeAStandAloneTree) {
  shop().With([](marketsim::ShopData& data) {
    data.sellerCats.push_back(SellerCat(2003, 2002, kOtherSeller, "蓝牙耳机", 1));  // before its parent
    data.sellerCats.push_back(SellerCat(2002, 2001, kOtherSeller, "耳机音箱", 2));  // before its parent
    data.sellerCats.push_back(SellerCat(2001, 0, kOtherSeller, "数码配件", 1));
    data.sellerCats.push_back(SellerCat(2009, 2999, kOtherSeller, "孤儿类目", 3));  // its parent never comes
    data.sellerCats.push_back(SellerCat(2004, 0, kOtherSeller, "手机壳", 2));
  });
  const std::string shopDirBytes = Bytes(ShopDirFile(linktest::kSeller));

  // No log-in is needed for another seller's categories.
  std::unique_ptr<tag_TbShopDirTable> tree;
  CShopGetCategoryByUser job(link, T(kOtherSeller), tree);
  CHeadlessWait wait;
  EXPECT_EQ(wait.Run(job), 1);
  EXPECT_EQ(Texts(wait),
            (std::vector<std::string>{U8(CWaitObject::kDefaultWaitText), kShopDirWait, kShopDirDone}));

  ASSERT_NE(tree, nullptr);
  ASSERT_NE(tree->root, nullptr);
  EXPECT_EQ(tree->root->id, 0);
  EXPECT_EQ(tree->root->pid, 0);
  EXPECT_TRUE(tree->account.empty());
  EXPECT_TRUE(tree->pending.empty());
  EXPECT_EQ(Shape(tree.get()), (std::vector<std::string>{"2001<0 数码配件 #1", "2002<2001 耳机音箱 #2",
                                                         "2003<2002 蓝牙耳机 #1", "2004<0 手机壳 #2"}));
  // Nothing of the stand-alone tree reaches the accounts' files.
  EXPECT_EQ(Bytes(ShopDirFile(linktest::kSeller)), shopDirBytes);

  // A seller without categories: the caller's tree is left as it was.
  const tag_TbShopDirTable* held = tree.get();
  CShopGetCategoryByUser none(link, T("没有类目的卖家"), tree);
  CHeadlessWait second;
  EXPECT_EQ(second.Run(none), 1);
  EXPECT_EQ(tree.get(), held);
  EXPECT_EQ(Texts(second).back(), kShopDirDone);
}

}  // namespace
