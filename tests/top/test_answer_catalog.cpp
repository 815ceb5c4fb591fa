// The catalogue answers: categories, properties with their values, property values, a product,
// the marketplace's shop categories and a seller's categories.
#include <gtest/gtest.h>

#include <string>

#include "pelmora/answer_catalog.h"
#include "test_answer_support.h"

namespace pelmora {
namespace {

using answer_test::Tree;
using answer_test::Wrap;

TEST(ItemCatsAnswer, ReadsEveryChildOfItemCats) {
  // Wrap puts the body inside the named response element, and Tree parses the result. The reader
  // takes every child of item_cats whatever its name, so other becomes a second category.
  const auto tree = Tree(Wrap("itemcats_get_response",
                              "<item_cats><item_cat><cid>16</cid><parent_cid>0</parent_cid><name>女装/女士精品</name>"
                              "<is_parent>true</is_parent><status>normal</status><sort_order>3</sort_order></item_cat>"
                              "<other><cid>50010850</cid><parent_cid>16</parent_cid><name>连衣裙</name>"
                              "<is_parent>false</is_parent></other></item_cats>"));
  AnswerList<CTOPItemCat> cats;
  // AnswerList is compared with nullptr, so it can be absent. Here the reader creates it.
  ASSERT_EQ(ReadItemCatsAnswer(tree.get(), cats), rc::kOk);
  ASSERT_NE(cats, nullptr);
  ASSERT_EQ(cats->size(), 2u);
  const CTOPItemCat& parent = cats->front();
  EXPECT_EQ(parent.cid, 16u);
  EXPECT_EQ(parent.parent_cid, 0u);
  EXPECT_EQ(parent.name, u"女装/女士精品");
  // A flag is 1 for the exact text true and 0 for false.
  EXPECT_EQ(parent.is_parent, 1);
  EXPECT_EQ(parent.status, u"normal");
  EXPECT_EQ(parent.sort_order, 3u);
  const CTOPItemCat& leaf = cats->back();
  EXPECT_EQ(leaf.cid, 50010850u);
  EXPECT_EQ(leaf.parent_cid, 16u);
  EXPECT_EQ(leaf.is_parent, 0);
  // Fields absent from an entry come out as an empty text or 0. They are never carried over from
  // the entry before.
  EXPECT_EQ(leaf.status, u"");
  EXPECT_EQ(leaf.sort_order, 0u);
}

TEST(ShopCatsAnswer, AlwaysAListOfShopCatChildrenWithoutStatusOrOrder) {
  // Even with no shop_cats element at all, the reader creates an empty list rather than leaving it
  // null.
  const auto missing = Tree(Wrap("shopcats_list_get_response", ""));
  AnswerList<CTOPItemCat> cats;
  ASSERT_EQ(ReadShopCatsAnswer(missing.get(), cats), rc::kOk);
  ASSERT_NE(cats, nullptr);
  EXPECT_TRUE(cats->empty());

  // Only children named shop_cat count, so item_cat is skipped and one entry remains.
  const auto tree = Tree(Wrap("shopcats_list_get_response",
                              "<shop_cats><shop_cat><cid>14</cid><parent_cid>0</parent_cid><name>服装</name>"
                              "<is_parent>true</is_parent><status>normal</status><sort_order>9</sort_order></shop_cat>"
                              "<item_cat><cid>15</cid></item_cat></shop_cats>"));
  ASSERT_EQ(ReadShopCatsAnswer(tree.get(), cats), rc::kOk);
  ASSERT_EQ(cats->size(), 1u);
  EXPECT_EQ(cats->front().cid, 14u);
  EXPECT_EQ(cats->front().name, u"服装");
  EXPECT_EQ(cats->front().is_parent, 1);
  // status and sort_order are present in the input but stay empty and 0, because the shop reader
  // does not take them.
  EXPECT_EQ(cats->front().status, u"");
  EXPECT_EQ(cats->front().sort_order, 0u);
}

TEST(ItemPropsAnswer, ReadsAPropertyWithItsValuesNameAndIdOnly) {
  // Holds two properties: one with a full set of flags and three values, one with no values.
  // Within a property, each value keeps only its vid and name.
  const auto tree = Tree(Wrap(
      "itemprops_get_response",
      "<item_props><item_prop><pid>1627207</pid><parent_pid>0</parent_pid><parent_vid>0</parent_vid>"
      "<name>颜色分类</name><is_key_prop>false</is_key_prop><is_sale_prop>true</is_sale_prop>"
      "<is_color_prop>true</is_color_prop><is_enum_prop>true</is_enum_prop><is_input_prop>false</is_input_prop>"
      "<is_item_prop>false</is_item_prop><must>false</must><multi>true</multi>"
      "<prop_values>"
      "<prop_value><cid>50010850</cid><pid>1627207</pid><prop_name>颜色分类</prop_name><vid>28320</vid>"
      "<name>白色</name><name_alias>纯白</name_alias><is_parent>true</is_parent><status>normal</status>"
      "<sort_order>1</sort_order></prop_value>"
      "<prop_value><vid>28341</vid><name>黑色</name></prop_value>"
      "<value><name>红色</name><vid>28326</vid></value>"
      "</prop_values>"
      "<child_template>tmpl</child_template><status>normal</status><sort_order>2</sort_order>"
      "<is_allow_alias>true</is_allow_alias></item_prop>"
      "<item_prop><pid>20000</pid><name>品牌</name><must>true</must><is_key_prop>true</is_key_prop></item_prop>"
      "</item_props>"));
  AnswerList<CTOPItemProp> props;
  // Flags and numbers follow the same rules as categories: exact true gives 1, and a digits text
  // gives its value.
  ASSERT_EQ(ReadItemPropsAnswer(tree.get(), props), rc::kOk);
  ASSERT_NE(props, nullptr);
  ASSERT_EQ(props->size(), 2u);

  const CTOPItemProp& colour = props->front();
  EXPECT_EQ(colour.pid, 1627207u);
  EXPECT_EQ(colour.name, u"颜色分类");
  EXPECT_EQ(colour.is_key_prop, 0);
  EXPECT_EQ(colour.is_sale_prop, 1);
  EXPECT_EQ(colour.is_color_prop, 1);
  EXPECT_EQ(colour.is_enum_prop, 1);
  EXPECT_EQ(colour.is_input_prop, 0);
  EXPECT_EQ(colour.is_item_prop, 0);
  EXPECT_EQ(colour.must, 0);
  EXPECT_EQ(colour.multi, 1);
  EXPECT_EQ(colour.child_template, u"tmpl");
  EXPECT_EQ(colour.status, u"normal");
  EXPECT_EQ(colour.sort_order, 2u);
  EXPECT_EQ(colour.is_allow_alias, 1);

  // Every child of prop_values counts as a value, including the one named value. The values keep
  // document order.
  ASSERT_EQ(colour.prop_values.size(), 3u);
  const struct {
    uint32_t vid;
    const char16_t* name;
  } expected[] = {{28320, u"白色"}, {28341, u"黑色"}, {28326, u"红色"}};
  // The iterator walks the values in step with the expected list. The size was asserted first, so
  // it never runs past the end.
  auto value = colour.prop_values.begin();
  for (const auto& e : expected) {
    EXPECT_EQ(value->vid, e.vid);
    EXPECT_EQ(value->name, e.name);
    // Only name and vid: the rest of a full value stays empty inside a property.
    EXPECT_EQ(value->cid, 0u);
    EXPECT_EQ(value->pid, 0u);
    EXPECT_EQ(value->prop_name, u"");
    EXPECT_EQ(value->name_alias, u"");
    EXPECT_EQ(value->is_parent, 0);
    EXPECT_EQ(value->status, u"");
    EXPECT_EQ(value->sort_order, 0u);
    ++value;
  }

  // A property without prop_values gets an empty value list, not a missing one.
  const CTOPItemProp& brand = props->back();
  EXPECT_EQ(brand.pid, 20000u);
  EXPECT_EQ(brand.must, 1);
  EXPECT_EQ(brand.is_key_prop, 1);
  EXPECT_TRUE(brand.prop_values.empty());
}

TEST(ItemPropValuesAnswer, ReadsFullValuesAndNoListWithoutContainer) {
  // Here the values carry every field, and the reader fills them all, unlike values nested in a
  // property.
  const auto tree = Tree(Wrap("itempropvalues_get_response",
                              "<prop_values><prop_value><cid>50010850</cid><pid>1627207</pid>"
                              "<prop_name>颜色分类</prop_name><vid>28320</vid><name>白色</name>"
                              "<name_alias>纯白</name_alias><is_parent>true</is_parent><status>normal</status>"
                              "<sort_order>4</sort_order></prop_value></prop_values>"));
  AnswerList<CTOPItemPropValue> values;
  ASSERT_EQ(ReadItemPropValuesAnswer(tree.get(), values), rc::kOk);
  ASSERT_NE(values, nullptr);
  ASSERT_EQ(values->size(), 1u);
  const CTOPItemPropValue& v = values->front();
  EXPECT_EQ(v.cid, 50010850u);
  EXPECT_EQ(v.pid, 1627207u);
  EXPECT_EQ(v.prop_name, u"颜色分类");
  EXPECT_EQ(v.vid, 28320u);
  EXPECT_EQ(v.name, u"白色");
  EXPECT_EQ(v.name_alias, u"纯白");
  EXPECT_EQ(v.is_parent, 1);
  EXPECT_EQ(v.status, u"normal");
  EXPECT_EQ(v.sort_order, 4u);

  // Without a prop_values element the reader resets values to null, even though the earlier call
  // had filled it, and still returns kOk.
  const auto missing = Tree(Wrap("itempropvalues_get_response", "<last_modified>x</last_modified>"));
  EXPECT_EQ(ReadItemPropValuesAnswer(missing.get(), values), rc::kOk);
  EXPECT_EQ(values, nullptr);
}

TEST(ProductAnswer, ReadsTextsAndPicturesAndKeepsTheDescriptionAsItStands) {
  // In the XML, desc holds &amp;lt;, which parsing turns into &lt;. The product reader leaves that
  // text as it is and does not decode it again.
  const auto tree = Tree(Wrap(
      "product_get_response",
      "<product><product_id>10001</product_id><outer_id>o</outer_id><tsc>t</tsc><cid>50012345</cid>"
      "<cat_name>手机</cat_name><props>1:2;3:4</props><props_str>品牌:某</props_str><name>某型号</name>"
      "<binds>b</binds><binds_str>bs</binds_str><sale_props>sp</sale_props><sale_props_str>sps</sale_props_str>"
      "<price>999.00</price><desc>&amp;lt;b&amp;gt;说明&amp;lt;/b&amp;gt;</desc><pic_url>http://p/1.jpg</pic_url>"
      "<product_imgs><product_img><id>1</id><url>http://p/2.jpg</url><position>1</position></product_img>"
      "<img><url>http://p/3.jpg</url></img></product_imgs>"
      "<product_prop_imgs><product_prop_img><id>7</id><props>1627207:28320</props><url>http://p/4.jpg</url>"
      "<position>2</position></product_prop_img></product_prop_imgs>"
      "<created>2011-01-01 00:00:00</created><modified>2012-01-01 00:00:00</modified></product>"));
  std::unique_ptr<ProductItem> product;
  ASSERT_EQ(ReadProductAnswer(tree.get(), product), rc::kOk);
  ASSERT_NE(product, nullptr);
  EXPECT_EQ(product->product_id, u"10001");
  EXPECT_EQ(product->outer_id, u"o");
  EXPECT_EQ(product->tsc, u"t");
  // Unlike the category cid, the product's cid and its other numbers stay texts, for example price
  // keeps 999.00.
  EXPECT_EQ(product->cid, u"50012345");  // a text here
  EXPECT_EQ(product->cat_name, u"手机");
  EXPECT_EQ(product->props, u"1:2;3:4");
  EXPECT_EQ(product->props_str, u"品牌:某");
  EXPECT_EQ(product->name, u"某型号");
  EXPECT_EQ(product->binds, u"b");
  EXPECT_EQ(product->binds_str, u"bs");
  EXPECT_EQ(product->sale_props, u"sp");
  EXPECT_EQ(product->sale_props_str, u"sps");
  EXPECT_EQ(product->price, u"999.00");
  EXPECT_EQ(product->desc, u"&lt;b&gt;说明&lt;/b&gt;");
  EXPECT_EQ(product->pic_url, u"http://p/1.jpg");
  EXPECT_EQ(product->created, u"2011-01-01 00:00:00");
  EXPECT_EQ(product->modified, u"2012-01-01 00:00:00");
  // Every child of product_imgs counts whatever its name. img becomes the second picture, with an
  // empty id because it has none.
  ASSERT_EQ(product->product_imgs.size(), 2u);
  EXPECT_EQ(product->product_imgs.front().id, u"1");
  EXPECT_EQ(product->product_imgs.front().position, u"1");
  EXPECT_EQ(product->product_imgs.back().id, u"");
  EXPECT_EQ(product->product_imgs.back().url, u"http://p/3.jpg");
  ASSERT_EQ(product->product_prop_imgs.size(), 1u);
  EXPECT_EQ(product->product_prop_imgs.front().id, u"7");
  EXPECT_EQ(product->product_prop_imgs.front().props, u"1627207:28320");
  EXPECT_EQ(product->product_prop_imgs.front().url, u"http://p/4.jpg");
  EXPECT_EQ(product->product_prop_imgs.front().position, u"2");
}

TEST(ProductAnswer, AnAnswerWithoutProductIsAServiceErrorWithoutRecord) {
  const auto tree = Tree(Wrap("product_get_response", "<name>not in a product</name>"));
  std::unique_ptr<ProductItem> product;
  // Without a product element the reader returns kServiceError and leaves product null.
  EXPECT_EQ(ReadProductAnswer(tree.get(), product), rc::kServiceError);
  EXPECT_EQ(product, nullptr);
}

TEST(SellerCatsAnswer, AlwaysAListOfSellerCatChildren) {
  // Only the seller_cat child counts, and cat is skipped. type is present but not checked.
  const auto tree = Tree(Wrap("sellercats_list_get_response",
                              "<seller_cats><seller_cat><cid>7</cid><parent_cid>0</parent_cid><name>新品</name>"
                              "<pic_url>http://p/c.jpg</pic_url><sort_order>1</sort_order><type>manual</type>"
                              "</seller_cat><cat><cid>8</cid></cat></seller_cats>"));
  AnswerList<TOPSellerCat> cats;
  ASSERT_EQ(ReadSellerCatsAnswer(tree.get(), cats), rc::kOk);
  ASSERT_EQ(cats->size(), 1u);
  EXPECT_EQ(cats->front().cid, 7u);
  EXPECT_EQ(cats->front().parent_cid, 0u);
  EXPECT_EQ(cats->front().name, u"新品");
  EXPECT_EQ(cats->front().pic_url, u"http://p/c.jpg");
  EXPECT_EQ(cats->front().sort_order, 1u);

  const auto missing = Tree(Wrap("sellercats_list_get_response", ""));
  // cats still holds the list from the first call. The second call must replace it with a new
  // empty list.
  ASSERT_EQ(ReadSellerCatsAnswer(missing.get(), cats), rc::kOk);
  ASSERT_NE(cats, nullptr);
  EXPECT_TRUE(cats->empty());
}

}  // namespace
}  // namespace pelmora
