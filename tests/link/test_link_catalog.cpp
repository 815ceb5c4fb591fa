// The link's reference tables and the seller's own records against the seeded shop: the category
// tree in whatever order the categories come (late parents found, categories whose parent never
// comes dropped), properties and values as table rows, the product, the shop categories, the
// postage templates and the shop.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <string>
#include <vector>

#include "tests/link/link_fixture.h"

namespace linktest {
namespace {

using Lines = std::vector<std::string>;

// The tree below `node`, one line per category, indented by depth.
void Render(const tag_TbCategory& node, int depth, Lines& lines) {
  // Walks the tree depth first and checks each child's back-pointer to its parent. Indentation is
  // two spaces per level.
  for (const auto& child : node.children) {
    EXPECT_EQ(child->parent, &node);
    lines.push_back(std::string(static_cast<size_t>(depth) * 2, ' ') + std::to_string(child->id) + " " +
                    U8(child->name));
    Render(*child, depth + 1, lines);
  }
}

// Depth 0 starts at the root's children, so the root itself never appears.
Lines Tree(const tag_TbCategory& root) {
  Lines lines;
  Render(root, 0, lines);
  return lines;
}

void SetCategories(marketsim::Shop& shop, std::vector<marketsim::ItemCat> cats) {
  // Replaces the seeded category table wholesale.
  shop.With([&](marketsim::ShopData& data) { data.itemCats = std::move(cats); });
}

TEST_F(LinkTest, TheSeededCategoriesBecomeATreeBelowTheRoot) {
  tag_TbCategory root;
  // A return of 1 means the tree was built. Children follow the seeded order shown in the expected
  // lines.
  ASSERT_EQ(link.GetItemCats(&root), 1);
  EXPECT_EQ(Tree(root), (Lines{"16 女装/女士精品", "  50010850 连衣裙", "  50000671 T恤", "  162104 衬衫",
                               "  50000697 毛针织衫", "30 男装", "  50000436 T恤", "  50010158 夹克", "  3035 休闲裤"}));
  // The first top-level category has sort 1 and parent 0, and its first child has parent 16.
  EXPECT_EQ(root.children.front()->sort, 1);
  EXPECT_EQ(root.children.front()->pid, 0);
  EXPECT_EQ(root.children.front()->children.front()->pid, 16);
}

TEST_F(LinkTest, CategoriesFindParentsThatComeLaterAndLoseOnlyThoseWhoseParentNeverComes) {
  // The list is deliberately out of order, so parents arrive after their children and some never
  // arrive at all.
  SetCategories(shop(), {
                            {501, 50, "孙类目", false, "normal", 1},     // its parent and grandparent come later
                            {50, 5, "子类目", true, "normal", 1},        // its parent comes later
                            {700, 77, "无主类目", true, "normal", 1},    // 77 never comes
                            {701, 700, "无主子类目", false, "normal", 1},
                            {5, 0, "根类目", true, "normal", 1},
                            {51, 5, "另一子类目", false, "", 2},          // an empty status counts as normal
                            {60, 5, "已删除类目", true, "deleted", 3},   // left out
                            {601, 60, "已删除类目的子类目", false, "normal", 1},
                            {810, 811, "环甲", false, "normal", 1},      // each other's parent
                            {811, 810, "环乙", false, "normal", 1},
                            {6, 0, "另一根类目", false, "normal", 2},
                        });
  tag_TbCategory root;
  ASSERT_EQ(link.GetItemCats(&root), 1);
  // The result drops 700 and 701 (parent 77 never comes), 60 and 601 (deleted) and the 810/811
  // pair that only point at each other. It keeps 501, which is attached once 50 and 5 arrive.
  EXPECT_EQ(Tree(root), (Lines{"5 根类目", "  50 子类目", "    501 孙类目", "  51 另一子类目", "6 另一根类目"}));
}

TEST_F(LinkTest, ACategoryAnswerThatIsAFailureOrEmptyLeavesTheTreeAlone) {
  tag_TbCategory root;
  faults().Add("taobao.itemcats.get",
               marketsim::InjectedFault::Error(marketsim::ServiceRefusal("isp.remote-service-error", "服务暂不可用")));
  // A refusal gives 0 and adds nothing to the tree.
  EXPECT_EQ(link.GetItemCats(&root), 0);
  EXPECT_TRUE(root.children.empty());
  SetCategories(shop(), {});
  // An empty answer also gives 0.
  EXPECT_EQ(link.GetItemCats(&root), 0);
  EXPECT_TRUE(root.children.empty());
  // The whole table is asked for, whatever changed when.
  const auto requests = RequestsTo("/router/rest");
  ASSERT_FALSE(requests.empty());
  // The change-time parameter is the URL-encoded 1970-01-01 00:00:00, so every category is asked
  // for.
  EXPECT_NE(requests.back().body.find("datetime=1970-01-01%2000%3A00%3A00"), std::string::npos)
      << requests.back().body;
}

TEST_F(LinkTest, PropertiesAndValuesBecomeRowsOfTheCategorysTables) {
  // The vector starts with one row, so the seven rows afterwards mean six were appended and the
  // category's first property is at index 1.
  std::vector<tag_TbProperty> properties(1);  // rows are appended
  ASSERT_EQ(Hex(link.GetItemProps(kLeafCid, properties)), Hex(0));
  ASSERT_EQ(properties.size(), 7u);
  const tag_TbProperty& brand = properties[1];
  EXPECT_EQ(brand.pid, 20000);
  EXPECT_EQ(U8(brand.name), "品牌");
  // The flags are compared together: key, sale, colour, enumerated, input, must, multi, status and
  // sort.
  EXPECT_EQ((std::vector<int>{brand.key, brand.sale, brand.color, brand.enumerated, brand.input, brand.must,
                              brand.multi, brand.status, brand.sort}),
            (std::vector<int>{1, 0, 0, 1, 1, 1, 0, 0, 1}));
  const tag_TbProperty& series = properties[2];
  // The series property depends on the brand property (ppid 20000) through value 3275069.
  EXPECT_EQ(series.ppid, 20000);
  EXPECT_EQ(series.pvid, 3275069);
  const tag_TbProperty& colour = properties[5];
  EXPECT_EQ(colour.pid, 1627207);
  EXPECT_EQ((std::vector<int>{colour.sale, colour.color, colour.multi, colour.sort}), (std::vector<int>{1, 1, 1, 5}));

  std::vector<tag_TbValue> values;
  ASSERT_EQ(Hex(link.GetItemPropValues(kLeafCid, values)), Hex(0));
  ASSERT_FALSE(values.empty());
  const auto white = std::find_if(values.begin(), values.end(), [](const tag_TbValue& v) { return v.vid == 28320; });
  ASSERT_NE(white, values.end());
  EXPECT_EQ(white->pid, 1627207);
  EXPECT_EQ(U8(white->name), "白色");
  EXPECT_EQ(white->sort, 1);
  EXPECT_EQ(white->status, 0);

  // A refusal comes back as the service's code, with nothing appended.
  faults().Add("taobao.itemprops.get",
               marketsim::InjectedFault::Error(marketsim::ServiceRefusal("isp.remote-service-error", "服务暂不可用")));
  // After a refusal the service code is returned and the vector keeps its seven rows.
  EXPECT_EQ(Hex(link.GetItemProps(kLeafCid, properties)), Hex(rc::kServiceError));
  EXPECT_EQ(properties.size(), 7u);
}

TEST_F(LinkTest, TheProductTheShopsCategoriesPostageAndShopAreCopied) {
  LogInSeller();
  ProductItem product;
  // The property string is pid:vid pairs separated by ';'; a match returns 1.
  ASSERT_EQ(link.GetProduct(nullptr, u"20000:3275069;21921:3301001", kLeafCid, product), 1);
  EXPECT_EQ(product.product_id, u"12345678");
  EXPECT_EQ(U8(product.name), "云裳 春语系列 雪纺连衣裙");
  EXPECT_EQ(product.product_imgs.size(), 2u);
  EXPECT_EQ(product.product_prop_imgs.size(), 1u);
  ProductItem none;
  none.name = u"the caller's";
  // An unmatched property returns 0 and leaves the caller's product unchanged.
  EXPECT_EQ(link.GetProduct(nullptr, u"20000:1", kLeafCid, none), 0);
  EXPECT_EQ(none.name, u"the caller's");

  std::list<TOPSellerCat> cats;
  // Six shop categories; the last has parent 1005.
  ASSERT_EQ(link.GetSellerCats(nullptr, T(kSeller), cats), 1);
  ASSERT_EQ(cats.size(), 6u);
  EXPECT_EQ(U8(cats.back().name), "男士上装");
  EXPECT_EQ(cats.back().parent_cid, 1005u);

  std::list<TOPPostage> postages;
  // Two postage templates; the last has two modes.
  ASSERT_EQ(link.GetPostages(postages, nullptr), 1);
  ASSERT_EQ(postages.size(), 2u);
  EXPECT_EQ(U8(postages.back().name), "江浙沪优惠");
  EXPECT_EQ(postages.back().postage_modes.size(), 2u);

  TaobaoShop shopRecord;
  // The shop record comes back under the seller's own nick.
  ASSERT_EQ(link.GetShop(nullptr, T(kSeller), shopRecord), 1);
  EXPECT_EQ(U8(shopRecord.nick), kSeller);
  EXPECT_FALSE(shopRecord.title.empty());
  EXPECT_EQ(shopRecord.service_score, 5u);
}

}  // namespace
}  // namespace linktest
