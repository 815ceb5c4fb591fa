// The SKU page's rules over the simulator's leaf category (colour and size as sale properties):
// SKU rows from ticked values, typed texts kept while a combination is unticked, SKU ids taken
// from the old SKUs, pairs the category does not have left out, aliases and value pictures.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/format.h"
#include "tests/ui/editor/editor_test_support.h"
#include "velqor/foundation/folders.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_list_text.h"
#include "velqor/store/goods_lists.h"
#include "velqor/store/picture_store.h"
#include "velqor/ui/editor/picture_files.h"
#include "velqor/ui/editor/sku_table.h"

namespace editortest {
namespace {

constexpr size_t kColourTab = 0;
constexpr size_t kSizeTab = 1;

class SkuTableTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    if (HasFatalFailure()) return;
    table = CSkuTable(services.tbRes);
    table.LoadCategory(linktest::kLeafCid);
  }

  // The value row of a value id in a tab.
  size_t RowOf(size_t tab, int32_t vid) {
    const auto& values = table.Tabs()[tab].values;
    for (size_t row = 0; row < values.size(); ++row)
      if (values[row].value->vid == vid) return row;
    ADD_FAILURE() << vid;
    return 0;
  }
  void Tick(size_t tab, int32_t vid, bool on = true) {
    table.SetValueChecked(tab, RowOf(tab, vid), on);
    table.RebuildSkuRows();
  }
  // The SKU list as shown: its cells joined by "|".
  std::vector<std::string> List() {
    std::vector<std::string> lines;
    for (const size_t row : table.ActiveRows()) {
      std::string line;
      for (const tstring& cell : table.SkuCells(table.Rows()[row])) line += (line.empty() ? "" : "|") + U8(cell);
      lines.push_back(line);
    }
    return lines;
  }
  // "properties price quantity outer #id" of each SKU of a text.
  static std::vector<std::string> Skus(tstring_view text) {
    std::vector<std::string> lines;
    for (const tag_GoodsSku& sku : ParseSkus(text)) {
      std::string properties = U8(sku.properties);
      if (!properties.empty() && properties.back() == ';') properties.pop_back();
      lines.push_back(properties + " " + U8(sku.price) + " " + std::to_string(sku.quantity) + " " + U8(sku.outer_id) +
                      " #" + std::to_string(sku.skuId));
    }
    return lines;
  }

  CSkuTable table;
};

TEST_F(SkuTableTest, EachSalePropertyIsATabOfItsValues) {
  ASSERT_EQ(table.Tabs().size(), 2u);
  EXPECT_EQ(U8(table.Tabs()[kColourTab].property->name), "颜色分类");
  EXPECT_EQ(table.Tabs()[kColourTab].values.size(), 5u);
  EXPECT_EQ(U8(table.Tabs()[kSizeTab].property->name), "尺码");
  EXPECT_EQ(table.Tabs()[kSizeTab].values.size(), 4u);
  EXPECT_EQ(table.ColourTab(), 0);
  table.LoadCategory(0);
  EXPECT_TRUE(table.Tabs().empty());
  EXPECT_EQ(table.ColourTab(), -1);
}

TEST_F(SkuTableTest, TickedValuesMakeOneRowPerCombinationAndUntickedRowsKeepTheirTexts) {
  for (int32_t colour : {kWhite, kBlack, kRed}) Tick(kColourTab, colour);
  EXPECT_TRUE(List().empty());  // no size yet: no SKU at all
  Tick(kSizeTab, kSizeS);
  Tick(kSizeTab, kSizeM);
  // Rows keep the order they were made in.
  EXPECT_EQ(List(), (std::vector<std::string>{"白色|S|||", "黑色|S|||", "红色|S|||", "白色|M|||", "黑色|M|||",
                                              "红色|M|||"}));
  const std::vector<size_t> active = table.ActiveRows();
  table.SetSkuCell(active[1], CSkuTable::kPrice, u"99.00");
  table.SetSkuCell(active[4], CSkuTable::kQuantity, u"7");
  table.SetSkuCell(active[4], CSkuTable::kOuterId, u"B-M");
  Tick(kColourTab, kBlack, false);
  EXPECT_EQ(List(), (std::vector<std::string>{"白色|S|||", "红色|S|||", "白色|M|||", "红色|M|||"}));
  Tick(kColourTab, kBlack);
  EXPECT_EQ(List(), (std::vector<std::string>{"白色|S|||", "黑色|S|99.00||", "红色|S|||", "白色|M|||", "黑色|M||7|B-M",
                                              "红色|M|||"}));
  // A tab with nothing ticked: no SKU, whatever the other tab holds.
  Tick(kSizeTab, kSizeS, false);
  Tick(kSizeTab, kSizeM, false);
  EXPECT_TRUE(List().empty());
  EXPECT_EQ(table.GetSkus(u""), u"");
}

TEST_F(SkuTableTest, ARowTakesTheIdOfTheFirstOldSkuThatHasAllItsPairs) {
  Tick(kColourTab, kWhite);
  Tick(kColourTab, kBlack);
  Tick(kSizeTab, kSizeS);
  const std::vector<size_t> active = table.ActiveRows();
  table.SetSkuCell(active[0], CSkuTable::kPrice, u"10.00");
  table.SetSkuCell(active[0], CSkuTable::kQuantity, u"3");
  // White-S is in an old SKU that has a further pair; black-S only in one without the size.
  GoodsSkuList old;
  old.push_back(tag_GoodsSku{901, 1, u"1.00", u"", u"1627207:28320;20509:28314;122216343:3"});
  old.push_back(tag_GoodsSku{902, 1, u"1.00", u"", u"1627207:28341"});
  EXPECT_EQ(Skus(table.GetSkus(FormatSkus(old, false))),
            (std::vector<std::string>{"1627207:28320;20509:28314 10.00 3  #901", "1627207:28341;20509:28314  0  #0"}));
  // Without rows there is no text.
  EXPECT_EQ(CSkuTable(services.tbRes).GetSkus(FormatSkus(old, false)), u"");
}

TEST_F(SkuTableTest, ASkuKeepsOnlyThePairsWhoseSalePropertyAndValueBothExist) {
  // An unknown size value, a property the category does not have, and an item property.
  table.ApplySkus(T("12.000000:4:X:1627207:28320;20509:99999;55555:1;20000:3275069;|700;"));
  ASSERT_EQ(table.Rows().size(), 1u);
  const tag_SkuRow& row = table.Rows()[0];
  ASSERT_EQ(row.properties.size(), 1u);
  EXPECT_NE(row.properties[0].value, nullptr);
  EXPECT_EQ(row.properties[0].value->vid, kWhite);
  EXPECT_EQ(row.skuId, 700);
  EXPECT_TRUE(table.Tabs()[kColourTab].values[RowOf(kColourTab, kWhite)].checked);
  EXPECT_EQ(List(), (std::vector<std::string>{"白色||12.00|4|X"}));
  EXPECT_EQ(Skus(table.GetSkus(u"")), (std::vector<std::string>{"1627207:28320 12.00 4 X #0"}));
}

TEST_F(SkuTableTest, ARecordsTableIsUnchangedUntilTheUserChangesItAndWritesNoSkuWithoutPairs) {
  const tstring skus = T("12.00:4:X:1627207:28320;20509:28314|700;13.00:5:Y:99999:1|701;");
  table.LoadRecord(linktest::kLeafCid, skus, u"", u"1627207:28320:象牙白;");
  EXPECT_FALSE(table.Changed());
  ASSERT_EQ(table.Rows().size(), 2u);
  // Each kind of change counts; setting what is there already does not.
  GoodsPropImgList whitePicture;
  whitePicture.push_back(tag_GoodsPropImg{0, 0, u"", u"1627207:28320", NewLocalPicture()});
  CSkuTable loaded = table;
  loaded.LoadRecord(linktest::kLeafCid, skus, FormatPropImgs(whitePicture, false), u"1627207:28320:象牙白;");
  ASSERT_NE(loaded.PropImageOf(kColourPid, kWhite), nullptr);
  const tag_PropImage white = *loaded.PropImageOf(kColourPid, kWhite);
  const size_t whiteRow = RowOf(kColourTab, kWhite);
  const struct {
    std::function<void(CSkuTable&)> change;
    bool changes;
  } cases[] = {
      {[](CSkuTable& t) { t.SetValueChecked(kColourTab, 0, true); }, false},  // ticked by its SKU
      {[](CSkuTable& t) { t.SetValueChecked(kColourTab, 0, false); }, true},
      {[](CSkuTable& t) { t.SetValueChecked(kColourTab, 1, true); }, true},
      {[](CSkuTable& t) { t.SetSkuCell(0, CSkuTable::kPrice, u"12.00"); }, false},
      {[](CSkuTable& t) { t.SetSkuCell(0, CSkuTable::kPrice, u"11.00"); }, true},
      {[](CSkuTable& t) { t.SetPropertyAlias(kColourPid, kWhite, u"象牙白"); }, false},
      {[](CSkuTable& t) { t.SetPropertyAlias(kColourPid, kWhite, u"乳白"); }, true},
      {[&white](CSkuTable& t) { t.SetPropImage(kColourPid, kWhite, white.pictureId, white.file, white.address); }, false},
      {[](CSkuTable& t) { t.SetPropImage(kColourPid, kWhite, u"", u"", u""); }, true},
      {[](CSkuTable& t) { t.SetPropImage(kColourPid, kRed, u"", u"", u""); }, false},
      {[](CSkuTable& t) { t.LoadCategory(linktest::kLeafCid); }, true},
  };
  ASSERT_EQ(whiteRow, 0u);
  for (const auto& c : cases) {
    CSkuTable changed = loaded;
    c.change(changed);
    EXPECT_EQ(changed.Changed(), c.changes) << &c - cases;
  }
  // The second SKU has no pair the category knows: written, it would be a SKU of nothing.
  table.SetSkuCell(0, CSkuTable::kQuantity, u"6");
  EXPECT_EQ(Skus(table.GetSkus(skus)), (std::vector<std::string>{"1627207:28320;20509:28314 12.00 6 X #700"}));
  // Without the category's sale properties no SKU has pairs.
  CSkuTable offline{[](int32_t) -> const tag_TbRes* { return nullptr; }};
  offline.LoadRecord(linktest::kLeafCid, skus, u"", u"");
  ASSERT_EQ(offline.Rows().size(), 2u);
  offline.SetSkuCell(0, CSkuTable::kPrice, u"1.00");
  EXPECT_EQ(offline.GetSkus(skus), u"");
}

TEST_F(SkuTableTest, ADownloadedItemsSkusAndAliasComeBackWithTheirIds) {
  const std::unique_ptr<tag_TbGoods> item = DownloadedItem(kFirstItem);
  const tstring skus = CurrentGoodsListText(*item, kFieldSkus);
  table.ApplySkus(skus);
  table.ApplyPropertyAlias(item->property_alias);
  EXPECT_EQ(List(), (std::vector<std::string>{"米白色|S|129.00|5|YS2012100-1", "米白色|M|129.00|8|YS2012100-2",
                                              "红色|S|129.00|11|YS2012100-3", "红色|M|129.00|14|YS2012100-4"}));
  EXPECT_EQ(Skus(table.GetSkus(skus)), Skus(skus));
  EXPECT_EQ(U8(table.GetPropertyAlias()), "1627207:28320:米白色;");
}

TEST_F(SkuTableTest, RemovingAnAliasShowsTheValueNameAgain) {
  table.ApplyPropertyAlias(T("1627207:28320:象牙白;1627207:28341:墨黑;x;1627207:28326:不读"));
  Tick(kColourTab, kWhite);
  Tick(kColourTab, kBlack);
  Tick(kSizeTab, kSizeL);
  EXPECT_EQ(List(), (std::vector<std::string>{"象牙白|L|||", "墨黑|L|||"}));
  table.SetPropertyAlias(kColourPid, kWhite, u"");
  EXPECT_EQ(List(), (std::vector<std::string>{"白色|L|||", "墨黑|L|||"}));
  EXPECT_EQ(U8(table.GetPropertyAlias()), "1627207:28341:墨黑;");
  table.SetPropertyAlias(kColourPid, kBlack, u"");
  EXPECT_EQ(table.GetPropertyAlias(), u"");
}

TEST_F(SkuTableTest, ValuePicturesKeepTheirOldIdsAndNameWhatTheStoreMustHold) {
  std::vector<PictureToStore> toStore;
  EXPECT_EQ(table.GetPropImgs(u"", toStore), u"");
  EXPECT_TRUE(toStore.empty());
  const tstring kept = NewLocalPicture();
  const tstring replacing = JpegFile("new-colour.jpg", 8, 8, 4);
  const tstring replacingId = *PictureIdOfFile(replacing);
  GoodsPropImgList old;
  old.push_back(tag_GoodsPropImg{301, 0, u"http://img/white.jpg", u"1627207:28320", kept});
  old.push_back(tag_GoodsPropImg{302, 1, u"http://img/black.jpg", u"1627207:28341", u"ffffffffffffffffffffffffffffffff"});
  table.ApplyPropImgs(FormatPropImgs(old, false));
  ASSERT_NE(table.PropImageOf(kColourPid, kWhite), nullptr);
  EXPECT_EQ(table.PropImageOf(kColourPid, kWhite)->file, *PictureFilePath(kept));
  table.SetPropImage(kColourPid, kBlack, replacingId, replacing, u"");
  table.SetPropImage(kColourPid, kRed, replacingId, replacing, u"http://img/red.jpg");

  const GoodsPropImgList saved = ParsePropImgs(table.GetPropImgs(FormatPropImgs(old, false), toStore));
  ASSERT_EQ(saved.size(), 3u);
  auto entry = saved.begin();
  EXPECT_EQ(*entry++, (tag_GoodsPropImg{301, 0, u"http://img/white.jpg", u"1627207:28320", kept}));
  EXPECT_EQ(*entry++, (tag_GoodsPropImg{302, 1, u"", u"1627207:28341", replacingId}));
  EXPECT_EQ(*entry++, (tag_GoodsPropImg{0, 2, u"http://img/red.jpg", u"1627207:28326", replacingId}));
  // The old picture is in the store and the index already; the new ones are the caller's to copy there.
  ASSERT_EQ(toStore.size(), 2u);
  for (const PictureToStore& picture : toStore) {
    EXPECT_EQ(picture.id, replacingId);
    EXPECT_EQ(picture.file, replacing);
  }

  // A picture whose file is gone is named without an id, not left out.
  const tstring gone = JpegFile("gone-colour.jpg", 8, 8, 2);
  ASSERT_EQ(std::remove(NativePath(gone).c_str()), 0);
  table.SetPropImage(kColourPid, kRed, u"", gone, u"");
  toStore.clear();
  table.GetPropImgs(FormatPropImgs(old, false), toStore);
  ASSERT_EQ(toStore.size(), 2u);
  EXPECT_EQ(toStore[1].file, gone);
  EXPECT_EQ(toStore[1].id, u"");

  // Removing a value's picture drops its entry.
  table.SetPropImage(kColourPid, kRed, u"", u"", u"");
  table.SetPropImage(kColourPid, kBlack, u"", u"", u"");
  table.SetPropImage(kColourPid, kWhite, u"", u"", u"");
  EXPECT_EQ(table.GetPropImgs(FormatPropImgs(old, false), toStore), u"");
}

}  // namespace
}  // namespace editortest
