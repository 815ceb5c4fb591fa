// What a save of the editor's form gives back and what it refuses, over the simulator's items: an
// untouched save gives back the SKUs, the alias, the choices and the location the form cannot
// show; a typed text its list cannot carry, a NUL or a title too long is refused with a message
// naming the field; a picture that cannot be put into the store (its file gone, the disk full)
// fails the save with the system's reason, and nothing of it is stored.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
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

namespace editortest {
namespace {

class GoodsFormSaveTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    if (HasFatalFailure()) return;
    seller->province = T("浙江");
    seller->city = T("杭州");
  }

  // The text of a field of a record, as the goods file would store it.
  static std::string Field(const tag_TbGoods& record, int id) { return Fields(record)[std::to_string(id)]; }

  // The fields of a record an untouched save gives back as they are: all but the marketplace flag,
  // which tells that the record changed, and the pictures' list (given back with the same pictures).
  static std::map<std::string, std::string> UntouchedFields(const tag_TbGoods& record) {
    std::map<std::string, std::string> fields = Fields(record);
    for (int changed : {kFieldFlagTaobao, kFieldItemImgs}) fields.erase(std::to_string(changed));
    return fields;
  }

  // Saves the values over a copy of the record, expecting a refusal; its message.
  std::string Refused(const CGoodsForm& form, const GoodsFormValues& values, const tag_TbGoods& record) {
    tstring failure;
    const std::unique_ptr<tag_TbGoods> saved = form.Save(values, CopyGoods(record), &failure);
    EXPECT_EQ(saved, nullptr);
    EXPECT_FALSE(failure.empty());
    return U8(failure);
  }

  std::vector<std::string> IndexedIds() {
    std::vector<std::string> ids;
    for (const tag_PicGoods& entry : pictures.CopyIndex())
      for (const tstring& id : entry.ids) ids.push_back(U8(entry.key) + ":" + U8(id));
    return ids;
  }
};

TEST_F(GoodsFormSaveTest, AnUntouchedSkuPageGivesBackWhatTheCategoryCannotShow) {
  struct Case {
    const char* what;
    int32_t cid;    // 0: the item's own
    bool offline;   // the category's sale properties cannot be fetched or read
  };
  for (const Case& c : {Case{"offline", 0, true}, Case{"an unknown category", 99999999, false}}) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<tag_TbGoods> item = DownloadedItem(kFirstItem);
    if (c.cid != 0) item->cid = c.cid;
    GoodsFormSources sources = FormSources();
    if (c.offline) sources.tbRes = [](int32_t) -> const tag_TbRes* { return nullptr; };
    const CGoodsForm form(sources);
    GoodsFormValues values = form.Load(*item);
    EXPECT_TRUE(values.sku.Tabs().empty());
    EXPECT_FALSE(values.sku.Changed());
    const tstring skus = CurrentGoodsListText(*item, kFieldSkus);
    const tstring propImgs = CurrentGoodsListText(*item, kFieldPropImgs);
    ASSERT_FALSE(skus.empty());
    ASSERT_FALSE(propImgs.empty());
    ASSERT_FALSE(item->property_alias.empty());
    values.title = T("只改了标题");
    const std::unique_ptr<tag_TbGoods> saved = form.Save(values, CopyGoods(*item));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(U8(saved->title), "只改了标题");
    EXPECT_EQ(CurrentGoodsListText(*saved, kFieldSkus), skus);
    EXPECT_EQ(saved->property_alias, item->property_alias);
    EXPECT_EQ(CurrentGoodsListText(*saved, kFieldPropImgs), propImgs);

    // Another category chosen is the seller's change: the page's own (empty) lists are written.
    values.sku.LoadCategory(values.cid);
    EXPECT_TRUE(values.sku.Changed());
    const std::unique_ptr<tag_TbGoods> changed = form.Save(values, CopyGoods(*item));
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(CurrentGoodsListText(*changed, kFieldSkus), u"");
    EXPECT_EQ(changed->property_alias, u"");
  }
}

TEST_F(GoodsFormSaveTest, ChoicesTheFormCannotShowAreGivenBackUntouched) {
  struct Case {
    int field;
    const char16_t* stored;  // a text the form cannot show as it is stored
    std::function<void(GoodsFormValues&)> choose;
    const char* chosen;      // the field's text once the seller chose
  };
  // The account's tables know postage template 5200002 and shop directories 1001 and 1002 only;
  // the program clock stands at 2012-02-25 12:30:30.
  ASSERT_TRUE(resources.AddPostageTemplate(seller->name, 5200002, T("江浙沪包邮"), std::nullopt));
  AddShopDirs(/*withoutDresses=*/true);
  const Case cases[] = {
      {kFieldStuffStatus, u"九成新", [](GoodsFormValues& v) { v.stuffStatus = u"second"; }, "second"},
      {kFieldStuffStatus, u"NEW", [](GoodsFormValues& v) { v.stuffStatus = u"unused"; }, "unused"},
      {kFieldFreightPayer, u"platform", [](GoodsFormValues& v) { v.freightPayer = u"seller"; }, "seller"},
      {kFieldType, u"rent", [](GoodsFormValues& v) { v.auctionType = u"auction"; }, "auction"},
      {kFieldValidThru, u"21", [](GoodsFormValues& v) { v.validThru = u"7"; }, "7"},
      {kFieldLocationState, u"海外", [](GoodsFormValues& v) { v.provinceId = 310000; }, "上海"},
      {kFieldLocationCity, u"未知市", [](GoodsFormValues& v) { v.cityId = 330200; }, "宁波"},
      {kFieldPostageId, u"5200001", [](GoodsFormValues& v) { v.postageId = 5200002; }, "5200002"},
      {kFieldPostageId, u"5200001", [](GoodsFormValues& v) { v.usePostage = false; }, ""},  // none
      {kFieldSellerCids, u",1001,1002,1003,", [](GoodsFormValues& v) { v.sellerCids = u",1002,1003,"; }, "1002,"},
      // An item put on sale at a past time shows "立刻发布".
      {kFieldListTime, u"2012-02-01 09:00:00",
       [](GoodsFormValues& v) {
         v.publish = PublishChoice::kTimed;
         v.listTime = ParseDateTime(u"2012-03-01 08:00:00");
       },
       "2012-03-01 08:00:00"},
      {kFieldListTime, u"2012-02-01 09:00:00", [](GoodsFormValues& v) { v.publish = PublishChoice::kInStore; }, ""},
      // One to go on sale later shows "定时发布": its time is the pickers'.
      {kFieldListTime, u"2012-03-01 09:00:00",
       [](GoodsFormValues& v) { v.listTime = ParseDateTime(u"2012-03-02 10:00:00"); }, "2012-03-02 10:00:00"},
  };
  const CGoodsForm form = Form();
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.stored));
    std::unique_ptr<tag_TbGoods> item = DownloadedItem(kSecondItem);
    SetGoodsField(c.field, c.stored, *item);
    GoodsFormValues values = form.Load(*item);
    std::unique_ptr<tag_TbGoods> saved = form.Save(values, CopyGoods(*item));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(Field(*saved, c.field), U8(c.stored));
    EXPECT_EQ(UntouchedFields(*saved), UntouchedFields(*item));
    c.choose(values);
    saved = form.Save(values, CopyGoods(*item));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(Field(*saved, c.field), c.chosen);
  }
}

TEST_F(GoodsFormSaveTest, TextsTheRecordCannotCarryAreRefusedNamingTheFieldAndTheCharacter) {
  const std::unique_ptr<tag_TbGoods> item = DownloadedItem(kFirstItem);
  const CGoodsForm form = Form();
  const GoodsFormValues loaded = form.Load(*item);
  const std::vector<size_t> rows = loaded.sku.ActiveRows();
  ASSERT_EQ(rows.size(), 4u);
  const auto cell = [&rows](size_t row, CSkuTable::SkuColumn column, const char16_t* text) {
    return [&rows, row, column, text](GoodsFormValues& v) { v.sku.SetSkuCell(rows[row], column, text); };
  };
  const auto alias = [](const char16_t* text) {
    return [text](GoodsFormValues& v) { v.sku.SetPropertyAlias(kColourPid, kWhite, text); };
  };
  const auto freeText = [](const char16_t* text) {
    return [text](GoodsFormValues& v) { v.freeTexts = {FreeTextValue{u"货号*", text}}; };
  };
  const tstring nulTitle = tstring(u"标题") + u'\0' + u"尾";
  struct Case {
    std::function<void(GoodsFormValues&)> type;
    const char* message;
  };
  const Case cases[] = {
      {cell(0, CSkuTable::kPrice, u"12:30"), "销售属性“米白色/S”的价格不能含有字符“:”，请修改后再保存。"},
      {cell(1, CSkuTable::kQuantity, u"5;"), "销售属性“米白色/M”的数量不能含有字符“;”，请修改后再保存。"},
      {cell(2, CSkuTable::kOuterId, u"A|B"), "销售属性“红色/S”的商家编码不能含有字符“|”，请修改后再保存。"},
      {cell(3, CSkuTable::kOuterId, u"A:B"), "销售属性“红色/M”的商家编码不能含有字符“:”，请修改后再保存。"},
      {alias(u"米,白"), "“白色”的自定义名称不能含有字符“,”，请修改后再保存。"},
      {alias(u"米;白"), "“白色”的自定义名称不能含有字符“;”，请修改后再保存。"},
      {alias(u"米:白"), "“白色”的自定义名称不能含有字符“:”，请修改后再保存。"},
      {freeText(u"A,B"), "宝贝属性“货号”不能含有字符“,”，请修改后再保存。"},
      {freeText(u"A;B"), "宝贝属性“货号”不能含有字符“;”，请修改后再保存。"},
      {freeText(u"A:B"), "宝贝属性“货号”不能含有字符“:”，请修改后再保存。"},
      {[&nulTitle](GoodsFormValues& v) { v.title = nulTitle; }, "宝贝名称含有空字符（NUL），无法保存，请删除后再保存。"},
      {[](GoodsFormValues& v) { v.outerId = tstring(u"YS\0-1", 5); }, "商家编码含有空字符（NUL），无法保存，请删除后再保存。"},
      {[](GoodsFormValues& v) { v.title = tstring(32768, u'长'); },
       "宝贝名称有32768个字符，最多只能保存32767个字符，请删减后再保存。"},
  };
  const std::vector<std::string> indexed = IndexedIds();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    GoodsFormValues values = loaded;
    c.type(values);
    EXPECT_EQ(Refused(form, values, *item), c.message);
  }
  EXPECT_EQ(IndexedIds(), indexed);

  // The same characters where the lists carry them, and a title of the longest length, are saved.
  GoodsFormValues values = loaded;
  values.title = tstring(32767, u'长');
  values.outerId = u"YS:2012;100|1";
  values.sku.SetSkuCell(rows[0], CSkuTable::kOuterId, u"A,B");
  values.sku.SetPropertyAlias(kColourPid, kWhite, u"米白|象牙");
  values.freeTexts = {FreeTextValue{u"货号", u"A|B"}};
  const std::unique_ptr<tag_TbGoods> saved = form.Save(values, CopyGoods(*item));
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->title.size(), 32767u);
  EXPECT_EQ(saved->outer_id, u"YS:2012;100|1");
  EXPECT_EQ(ParseSkus(saved->skus).front().outer_id, u"A,B");
  EXPECT_EQ(U8(saved->property_alias), "1627207:28320:米白|象牙;");

  // A stored title longer than that is the record's own: given back whole, not refused.
  std::unique_ptr<tag_TbGoods> longTitled = DownloadedItem(kSecondItem);
  longTitled->title = tstring(40000, u'长');
  values = form.Load(*longTitled);
  values.price = u"88.00";
  const std::unique_ptr<tag_TbGoods> kept = form.Save(values, CopyGoods(*longTitled));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->title, longTitled->title);
  EXPECT_EQ(kept->price, u"88.00");
}

TEST_F(GoodsFormSaveTest, APictureThatCannotReachTheStoreFailsTheSaveAndStoresNothing) {
  const std::unique_ptr<tag_TbGoods> item = DownloadedItem(kFirstItem);
  const CGoodsForm form = Form();
  const GoodsFormValues loaded = form.Load(*item);
  // A picture that does reach the store, in the fourth slot.
  const tstring good = JpegFile("good.jpg", 12, 12, 6);
  const tstring goodId = *PictureIdOfFile(good);
  // A downloaded picture whose temporary file went before the save, with and without its id.
  const tstring gone = JpegFile("gone.jpg", 12, 12, 3);
  const tstring goneId = *PictureIdOfFile(gone);
  ASSERT_EQ(std::remove(NativePath(gone).c_str()), 0);
  const std::string message = "图片“" + U8(gone) + "”无法存入图片库，宝贝没有保存。\r\n文件或文件夹不存在";

  struct Case {
    const char* what;
    std::function<void(GoodsFormValues&)> put;
  };
  const Case cases[] = {
      {"a strip picture with its id", [&](GoodsFormValues& v) { v.pictures[4] = PictureSlotValue{gone, goneId, u""}; }},
      {"a strip picture without an id", [&](GoodsFormValues& v) { v.pictures[4] = PictureSlotValue{gone, u"", u""}; }},
      {"a colour's picture", [&](GoodsFormValues& v) { v.sku.SetPropImage(kColourPid, kRed, goneId, gone, u""); }},
  };
  const std::vector<std::string> indexed = IndexedIds();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GoodsFormValues values = loaded;
    values.pictures[3] = PictureSlotValue{good, goodId, u"http://img/good.jpg"};
    c.put(values);
    EXPECT_EQ(Refused(form, values, *item), message);
    EXPECT_EQ(IndexedIds(), indexed);
    // The picture copied before the lost one was taken out again.
    EXPECT_FALSE(IsExistingFile(*PictureFilePath(goodId)));
  }

  // A file this save put into the folder that other goods name in the index (their file had
  // gone) is theirs too: undoing the save leaves it.
  {
    ASSERT_TRUE(pictures.AddPicture(u"424242", goodId));
    GoodsFormValues values = loaded;
    values.pictures[3] = PictureSlotValue{good, goodId, u"http://img/good.jpg"};
    cases[0].put(values);
    EXPECT_EQ(Refused(form, values, *item), message);
    EXPECT_TRUE(IsExistingFile(*PictureFilePath(goodId)));
    pictures.RemoveGoods(u"424242");
    DeletePictureFiles({goodId});  // when the removal left it
  }

  // Without the lost picture the good one is stored and indexed under the goods key.
  GoodsFormValues values = loaded;
  values.pictures[3] = PictureSlotValue{good, goodId, u"http://img/good.jpg"};
  const std::unique_ptr<tag_TbGoods> saved = form.Save(values, CopyGoods(*item));
  ASSERT_NE(saved, nullptr);
  EXPECT_TRUE(IsExistingFile(*PictureFilePath(goodId)));
  EXPECT_EQ(IndexedIds().size(), indexed.size() + 1);
  EXPECT_EQ(IndexedIds().back(), U8(item->num_iid) + ":" + U8(goodId));
  EXPECT_EQ(ParseItemImgs(saved->item_imgs).size(), 4u);
}

TEST_F(GoodsFormSaveTest, AFullDiskFailsTheSaveWithTheSystemsReason) {
  const std::unique_ptr<tag_TbGoods> item = DownloadedItem(kFirstItem);
  const CGoodsForm form = Form();
  GoodsFormValues values = form.Load(*item);
  // A picture bigger than the little room left in the picture folder.
  const tstring file = StoreRoot() + u"/TMP/big.jpg";
  {
    std::string bytes(64 * 1024, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919u) >> 3);
    std::FILE* out = std::fopen(NativePath(file).c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
    std::fclose(out);
  }
  const tstring id = *PictureIdOfFile(file);
  values.pictures[3] = PictureSlotValue{file, id, u""};
  const std::string folder = NativePath(*PictureFilePath(id)).substr(0, NativePath(*PictureFilePath(id)).rfind('/'));

  // The child mounts a tiny file system over the picture folder, in a mount namespace of its own,
  // and answers by its exit code: 0 refused as expected, 1 not, 77 no namespace to be had.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=4k") != 0)
      _exit(77);
    tstring failure;
    const bool refused = !form.Save(values, CopyGoods(*item), &failure) &&
                         U8(failure) == "图片“" + U8(file) + "”无法存入图片库，宝贝没有保存。\r\n磁盘空间已满";
    _exit(refused ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace editortest
