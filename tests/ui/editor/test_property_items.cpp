// The item-property grid's rules over a hand-made category that has what the simulator's does
// not: a child template with a chain of free texts, a cascade child that takes no free text, a
// multiple choice and lists without values. Widget-free.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/editor/editor_test_support.h"
#include "velqor/ui/editor/property_grid_items.h"

namespace editortest {
namespace {

constexpr int32_t kCid = 100;

tag_TbProperty Property(int32_t pid, const char* name, std::initializer_list<const char*> traits, int32_t ppid = 0,
                        int32_t pvid = 0, const char* childTemplate = "") {
  tag_TbProperty property;
  property.pid = pid;
  property.name = T(name);
  property.child_template = T(childTemplate);
  property.ppid = ppid;
  property.pvid = pvid;
  for (const std::string trait : traits) {
    if (trait == "key") property.key = 1;
    if (trait == "must") property.must = 1;
    if (trait == "multi") property.multi = 1;
    if (trait == "enum") property.enumerated = 1;
    if (trait == "input") property.input = 1;
    if (trait == "sale") property.sale = 1;
  }
  return property;
}

tag_TbValue Value(int32_t pid, int32_t vid, const char* name) { return tag_TbValue{pid, vid, T(name), 0, 0}; }

// 品牌 (key, required, takes a free text) with the cascades 系列 (no free text) under 甲 and
// 型号 under 乙; 材质 (required multiple choice); 货号 (free text); 产地 with the child template
// "省份;城市"; a sale property; a list and a multiple choice without values.
tag_TbRes MakeCategory() {
  tag_TbRes res;
  res.cid = kCid;
  res.properties = {
      Property(1, "品牌", {"key", "must", "enum", "input"}),
      Property(2, "系列", {"key", "enum"}, 1, 11),
      Property(3, "型号", {"enum", "input", "must"}, 1, 12),
      Property(4, "材质", {"multi", "enum", "must"}),
      Property(5, "货号", {"input"}),
      Property(6, "产地", {"enum", "input"}, 0, 0, "省份;城市"),
      Property(7, "颜色", {"sale", "enum", "multi"}),
      Property(8, "空表", {"enum"}),
      Property(9, "季节", {"multi", "enum"}),
  };
  res.values = {Value(1, 11, "甲"), Value(1, 12, "乙"), Value(2, 21, "春"), Value(2, 22, "夏"), Value(3, 31, "X1"),
                Value(4, 41, "棉"), Value(4, 42, "麻"), Value(6, 61, "中国"), Value(7, 71, "红")};
  return res;
}

class PropertyItemsTest : public ::testing::Test {
 protected:
  PropertyItemsTest() : res(MakeCategory()), items([this](int32_t cid) { return cid == kCid ? &res : nullptr; }) {
    items.LoadCategory(kCid);
  }

  CCustomPropertyGridItem& Top(int32_t pid) {
    CCustomPropertyGridItem* item = FindPropertyItemByPid(items.Items(), pid);
    EXPECT_NE(item, nullptr) << pid;
    return *item;
  }
  CCustomItemComboBox& Choice(int32_t pid) { return static_cast<CCustomItemComboBox&>(Top(pid)); }
  // The entry "其它" of a single choice.
  static void ChooseOther(CCustomItemComboBox& choice) { choice.Select(static_cast<int>(choice.Entries().size()) - 1); }
  static CCustomPropertyGridItem& Child(CCustomPropertyGridItem& item) {
    EXPECT_EQ(item.Children().size(), 1u);
    return *item.Children().front();
  }

  // "caption kind [ro] [red]" of every item, depth first, children indented.
  std::vector<std::string> Shape() const {
    std::vector<std::string> shape;
    const auto walk = [&](auto&& self, const CCustomPropertyGridItem::ItemList& list, const std::string& indent) -> void {
      for (const auto& item : list) {
        std::string line = indent + U8(item->Caption()) + " " + std::to_string(item->GetKind());
        if (item->IsReadOnly()) line += " ro";
        if (item->IsRequired()) line += " red";
        shape.push_back(line);
        self(self, item->Children(), indent + "  ");
      }
    };
    walk(walk, items.Items(), "");
    return shape;
  }

  tag_TbRes res;
  CPropertyGridItems items;
};

TEST_F(PropertyItemsTest, KeyPropertiesComeFirstAndEachPropertyGetsTheItemOfItsKind) {
  // 3 is a single choice, 1 a free text, 2 a multiple choice with its check boxes (0).
  EXPECT_EQ(Shape(), (std::vector<std::string>{"品牌* 3 red", "材质* 2 red", "  棉 0", "  麻 0", "货号 1", "产地 3",
                                               "空表 3 ro", "季节 2 ro"}));
  EXPECT_EQ(items.KeyCount(), 1);
  EXPECT_EQ(Choice(1).Entries().back().text, T("其它"));
  EXPECT_EQ(Choice(8).Entries().size(), 1u);
}

TEST_F(PropertyItemsTest, ACategoryOfSalePropertiesOnlyGivesNoItems) {
  res.properties = {Property(7, "颜色", {"sale", "enum", "multi"})};
  items.LoadCategory(kCid);
  EXPECT_TRUE(items.Items().empty());
  EXPECT_EQ(items.KeyCount(), 0);
  EXPECT_EQ(items.GetProps(), u"");
  items.LoadCategory(0);
  EXPECT_EQ(items.Cid(), 0);
  EXPECT_TRUE(items.Items().empty());
}

TEST_F(PropertyItemsTest, ChoosingAValueBringsItsChildPropertyAndThePairsFollowTheTree) {
  items.ApplyProps(u"1:11;2:21;4:42;");
  ASSERT_EQ(Shape()[1], "  系列* 3");
  EXPECT_EQ(items.GetProps(), u"1:11;2:21;4:42;");
  EXPECT_EQ(items.GetKeyProps(), u"1:11;2:21;");
  // Another value: the child goes, the other value's child comes.
  Choice(1).SelectValue(12);
  EXPECT_EQ(Shape()[1], "  型号* 3 red");
  EXPECT_EQ(items.GetProps(), u"1:12;4:42;");
  // The empty entry takes every child away.
  Choice(1).Select(0);
  EXPECT_TRUE(Choice(1).Children().empty());
  EXPECT_EQ(items.GetProps(), u"4:42;");
  EXPECT_EQ(items.GetKeyProps(), u"");
}

TEST_F(PropertyItemsTest, PairsApplyInTheirOrderSoAChildBeforeItsParentStaysUnchosen) {
  items.ApplyProps(u"2:21;1:11;");
  EXPECT_EQ(items.GetProps(), u"1:11;");
  // A value that is not a number is skipped; a piece without ":" ends the text.
  items.ApplyProps(u"4:abc;4:41;5;4:42;");
  EXPECT_EQ(items.GetProps(), u"1:11;4:41;");
  // An unknown value changes nothing.
  items.ApplyProps(u"1:99;");
  EXPECT_EQ(items.GetProps(), u"1:11;4:41;");
}

TEST_F(PropertyItemsTest, OtherWritesTheLargestValueAndItsTextGoesToTheInputFields) {
  ChooseOther(Choice(1));
  CCustomPropertyGridItem& text = Child(Choice(1));
  EXPECT_EQ(text.GetKind(), CCustomPropertyGridItem::kInput);
  EXPECT_EQ(text.Caption(), T("品牌*"));
  EXPECT_TRUE(text.IsRequired());
  EXPECT_EQ(items.GetProps(), u"1:2147483647;");
  EXPECT_EQ(items.GetInputValues(true), u"");  // nothing typed yet
  text.SetValueText(T("新牌"));
  EXPECT_EQ(items.GetInputValues(true), u"1");
  EXPECT_EQ(items.GetInputValues(false), T("新牌"));
  // A free text makes the key properties no standard product's.
  EXPECT_EQ(items.GetKeyProps(), u"1:2147483647;");
}

TEST_F(PropertyItemsTest, AChildTemplateMakesAChainOfFreeTextsThatReadsBackTheSame) {
  ChooseOther(Choice(6));
  auto& first = static_cast<CCustomItemInput&>(Child(Choice(6)));
  EXPECT_EQ(first.Levels(), 2);
  first.SetValueText(T("江南"));
  CCustomPropertyGridItem& second = Child(first);
  EXPECT_EQ(second.Caption(), T("省份*"));
  second.SetValueText(T("浙江"));
  CCustomPropertyGridItem& third = Child(second);
  EXPECT_EQ(third.Caption(), T("城市*"));
  third.SetValueText(T("杭州"));
  EXPECT_TRUE(third.Children().empty());  // the last level
  const tstring chain = T("江南;省份;浙江;城市;杭州");
  EXPECT_EQ(items.GetInputValues(false), chain);
  EXPECT_EQ(items.GetInputValues(true), u"6");

  // Emptying a level takes the levels below it away.
  second.SetValueText(u"");
  EXPECT_TRUE(second.Children().empty());

  CPropertyGridItems again([this](int32_t cid) { return cid == kCid ? &res : nullptr; });
  again.LoadCategory(kCid);
  again.ApplyProps(u"6:2147483647;");
  again.ApplyInputValues(u"6", chain);
  EXPECT_EQ(again.GetInputValues(false), chain);
  EXPECT_EQ(again.GetProps(), u"6:2147483647;");
}

TEST_F(PropertyItemsTest, FreeTextsAreListedWithTheirCaptionsAtEveryLevel) {
  EXPECT_TRUE(items.FreeTexts().empty());
  ChooseOther(Choice(1));
  Child(Choice(1)).SetValueText(T("新,牌"));
  Top(5).SetValueText(u"A-1");
  EXPECT_EQ(items.FreeTexts(), (std::vector<FreeTextValue>{{Child(Choice(1)).Caption(), T("新,牌")},
                                                           {Top(5).Caption(), u"A-1"}}));
  Top(5).SetValueText(u"");
  EXPECT_EQ(items.FreeTexts().size(), 1u);
}

TEST_F(PropertyItemsTest, InputValuesOfSeveralTextsComeBackInGridOrder) {
  ChooseOther(Choice(1));
  Child(Choice(1)).SetValueText(T("新牌"));
  Top(5).SetValueText(u"A-1");
  EXPECT_EQ(items.GetInputValues(true), u"1,5");
  EXPECT_EQ(items.GetInputValues(false), T("新牌,A-1"));

  CPropertyGridItems again([this](int32_t cid) { return cid == kCid ? &res : nullptr; });
  again.LoadCategory(kCid);
  again.ApplyInputValues(u"1,5", T("新牌,A-1"));
  EXPECT_EQ(again.GetProps(), u"1:2147483647;");
  EXPECT_EQ(again.GetInputValues(true), u"1,5");
  EXPECT_EQ(again.GetInputValues(false), T("新牌,A-1"));
}

TEST_F(PropertyItemsTest, ATextNoEntryHoldsSelectsOtherOnlyWhereThePropertyTakesFreeText) {
  // 系列 takes no free text: the stale "秋" leaves it unchosen instead of choosing some value.
  items.ApplyInputValues(u"1", T("甲;系列;秋"));
  EXPECT_EQ(items.GetProps(), u"1:11;");
  EXPECT_EQ(Choice(1).Children().front()->GetValueText(), u"");
  // 型号 takes one: "其它" with the text below it, captioned by the name the text carries.
  items.ApplyInputValues(u"1", T("乙;型号;Z9"));
  EXPECT_EQ(items.GetProps(), u"1:12;3:2147483647;");
  EXPECT_EQ(items.GetInputValues(false), T("乙;型号;Z9"));
  EXPECT_EQ(items.GetInputValues(true), u"1");
}

TEST_F(PropertyItemsTest, InputFieldsOfDifferentCountsApplyNothing) {
  items.ApplyInputValues(u"1,5", T("新牌"));
  EXPECT_EQ(items.GetProps(), u"");
  EXPECT_EQ(items.GetInputValues(false), u"");
  // A multiple choice takes no text.
  items.ApplyInputValues(u"4", T("棉"));
  EXPECT_EQ(items.GetProps(), u"");
}

TEST_F(PropertyItemsTest, AMultipleChoiceWritesItsTickedValuesOnly) {
  items.ApplyProps(u"4:41;");
  auto& group = Top(4);
  EXPECT_TRUE(static_cast<CCustomItemCheckBox&>(*group.Children()[0]).IsChecked());
  EXPECT_FALSE(static_cast<CCustomItemCheckBox&>(*group.Children()[1]).IsChecked());
  EXPECT_EQ(items.GetProps(), u"4:41;");
  static_cast<CCustomItemCheckBox&>(*group.Children()[0]).SetChecked(false);
  EXPECT_EQ(items.GetProps(), u"");
}

}  // namespace
}  // namespace editortest
