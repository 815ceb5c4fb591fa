// The picture clean-up: the index brought in line with the pictures the records of every account
// use, then every picture file the index no longer names deleted, and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>

#include "test_backup_support.h"
#include "velqor/foundation/system_reason.h"
#include "velqor/store/goods_lists.h"
#include "velqor/store/image_sync.h"

namespace backup_test {
namespace {

const tstring kItemPic = u"11111111111111111111111111111111";      // 5001's item picture, indexed
const tstring kPropPic = u"22222222222222222222222222222222";      // 5001's property picture, not indexed
const tstring kOtherPic = u"33333333333333333333333333333333";     // 6001's (other account), not indexed
const tstring kDeadKeyPic = u"44444444444444444444444444444444";   // indexed for a record that is gone
const tstring kOrphanPic = u"55555555555555555555555555555555";    // no key names it
const tstring kSharedPic = u"66666666666666666666666666666666";    // indexed for 5001, used only by 6001
const tstring kUnusedPic = u"77777777777777777777777777777777";    // indexed for 5001, used by nobody

class ImageSyncTest : public BackupStoreFixture {
 protected:
  void SetUp() override {
    BackupStoreFixture::SetUp();
    other_ = accounts_.FindOrAddUser(kOtherShop);
    ASSERT_NE(other_, nullptr);

    auto first = MakeGoods(u"5001");
    AddGoodsItemImg(*first, kItemPic, 0, 0, u"");
    AddGoodsPropImg(*first, u"http://img.example/2.jpg", 0, 0, kPropPic, u"1627207:28341");
    store_.AddUserGoods(shop_, std::move(first), false);
    auto second = MakeGoods(u"6001");
    AddGoodsItemImg(*second, kOtherPic, 0, 0, u"");
    AddGoodsItemImg(*second, kSharedPic, 0, 1, u"");
    store_.AddUserGoods(other_, std::move(second), false);

    for (const tstring& id : {kItemPic, kSharedPic, kUnusedPic}) ASSERT_TRUE(pictures_.AddPicture(u"5001", id));
    ASSERT_TRUE(pictures_.AddPicture(u"9001", kDeadKeyPic));

    for (const tstring& id : {kItemPic, kPropPic, kOtherPic, kDeadKeyPic, kOrphanPic, kSharedPic, kUnusedPic})
      WriteBytes(PictureFile(Narrow(id) + ".jpg"), "jpeg " + Narrow(id));
    // Names that are no picture id's file are never touched.
    for (const std::string& name : OddNames()) WriteBytes(PictureFile(name), "other");
  }

  static std::vector<std::string> OddNames() {
    return {"abc.jpg", "555555555555555555555555555555555.jpg", Narrow(kOrphanPic) + ".png",
            Narrow(kOrphanPic) + ".jpg.bak", "5555555555555555555555555555555z.jpg", "Goods.txt"};
  }
  std::string PictureFile(const std::string& name) const { return DataPath("__pictures/" + name); }
  bool PictureExists(const tstring& id) const { return fs::exists(PictureFile(Narrow(id) + ".jpg")); }

  static std::vector<CHeadlessWait::Call> BoxesOf(const CHeadlessWait& wait) {
    std::vector<CHeadlessWait::Call> boxes;
    for (const CHeadlessWait::Call& call : wait.Calls())
      if (call.kind == CHeadlessWait::Call::Kind::kMessageBox) boxes.push_back(call);
    return boxes;
  }

  tag_TbUser* other_ = nullptr;
};

PicIdList IdsOf(const PicGoodsList& index, tstring_view key) {
  PicIdList ids;
  for (const tag_PicGoods& entry : index)
    if (entry.key == key) ids.insert(ids.end(), entry.ids.begin(), entry.ids.end());
  std::sort(ids.begin(), ids.end());
  return ids;
}

TEST_F(ImageSyncTest, DeletesOnlyPicturesNoRecordAndNoKeyUses) {
  CHeadlessWait wait;
  EXPECT_EQ(RunImageSync(wait, accounts_, pictures_), 1);

  // The index follows the records: missing ids added, unused and dead-key ids taken out.
  const PicGoodsList index = pictures_.CopyIndex();
  EXPECT_EQ(IdsOf(index, u"5001"), (PicIdList{kItemPic, kPropPic}));
  EXPECT_EQ(IdsOf(index, u"6001"), (PicIdList{kOtherPic, kSharedPic}));
  EXPECT_TRUE(IdsOf(index, u"9001").empty());

  for (const tstring& id : {kItemPic, kPropPic, kOtherPic, kSharedPic}) EXPECT_TRUE(PictureExists(id)) << Narrow(id);
  for (const tstring& id : {kDeadKeyPic, kOrphanPic, kUnusedPic}) EXPECT_FALSE(PictureExists(id)) << Narrow(id);
  for (const std::string& name : OddNames()) EXPECT_TRUE(fs::exists(PictureFile(name))) << name;

  const std::vector<CHeadlessWait::Call> boxes = BoxesOf(wait);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"3张图片被删除");
  EXPECT_EQ(boxes[0].caption, u"提示");
  EXPECT_EQ(boxes[0].type, kMbOk | kMbIconInformation);

  // What the dialog showed: the accounts on the first bar, their records on the second.
  const std::vector<tstring> texts = wait.Texts();
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[0], u"找到2个用户，正在处理……");
  EXPECT_EQ(texts[1], kShop);
  EXPECT_EQ(texts[2], kOtherShop);
  std::vector<tstring> details;
  for (const CHeadlessWait::Call& call : wait.Calls())
    if (call.kind == CHeadlessWait::Call::Kind::kSetDetailText) details.push_back(call.text);
  EXPECT_EQ(details, (std::vector<tstring>{u"", u"宝贝 5001", u"宝贝 6001"}));

  // A second run finds nothing more to delete.
  CHeadlessWait again;
  EXPECT_EQ(RunImageSync(again, accounts_, pictures_), 1);
  ASSERT_EQ(BoxesOf(again).size(), 1u);
  EXPECT_EQ(BoxesOf(again)[0].text, u"没有图片被删除");
  EXPECT_TRUE(PictureExists(kItemPic));
}

TEST_F(ImageSyncTest, WhileARecordCouldNotBeReadNothingIsDeletedAndTheBoxSaysWhy) {
  struct Case {
    const char* label;
    std::function<void()> damage;
    tstring box;
  };
  const std::string otherGoods = DataPath(Narrow(kOtherShop) + "/Goods");
  const Case cases[] = {
      // A goods file the store could not read: the pictures its record uses are unknown.
      {"an unreadable goods file",
       [this] {
         fs::create_directories(DataPath(Narrow(kShop) + "/Goods"));
         WriteBytes(DataPath(Narrow(kShop) + "/Goods/7001.csv"), "nameK,valueK\r\n\"num_iid\",\"70");
       },
       tstring(u"有1个宝贝文件无法读取（如“") + kShop + u"/Goods/7001.csv”）。\r\n为免删除它们仍在使用的图片，本次清理没有删除任何图片。"},
      // A damaged record the store set aside, whose file cannot be read: its pictures are unknown.
      {"a set-aside goods file that cannot be read",
       [this] {
         fs::create_directories(DataPath(Narrow(kShop) + "/Goods"));
         fs::create_symlink("7002.csv.damaged", DataPath(Narrow(kShop) + "/Goods/7002.csv.damaged"));
       },
       tstring(u"有1个宝贝文件无法读取（如“") + kShop + u"/Goods/7002.csv.damaged”）。\r\n为免删除它们仍在使用的图片，本次清理没有删除任何图片。"},
      // A Goods folder that cannot be listed: every record in it is unknown.
      {"a Goods folder that cannot be listed",
       [&] {
         fs::remove_all(otherGoods);
         fs::create_directories(DataPath(Narrow(kOtherShop)));
         WriteBytes(otherGoods, "not a folder");
       },
       u"无法读取宝贝文件夹“" + platform::Utf8ToUtf16(otherGoods) + u"”：" +
           GetSystemErrorText(ENOTDIR) +
           u"\r\n为免删除仍在使用的图片，本次清理没有删除任何图片。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove(DataPath(Narrow(kShop) + "/Goods/7001.csv"));
    fs::remove(DataPath(Narrow(kShop) + "/Goods/7002.csv.damaged"));
    if (fs::is_regular_file(otherGoods)) fs::remove(otherGoods);
    c.damage();
    const PicGoodsList before = pictures_.CopyIndex();

    CHeadlessWait wait;
    EXPECT_EQ(RunImageSync(wait, accounts_, pictures_), 1);

    for (const tstring& id : {kItemPic, kPropPic, kOtherPic, kDeadKeyPic, kOrphanPic, kSharedPic, kUnusedPic})
      EXPECT_TRUE(PictureExists(id)) << Narrow(id);
    const PicGoodsList after = pictures_.CopyIndex();
    ASSERT_EQ(after.size(), before.size()) << "the index stays as it is";
    for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].ids, before[i].ids);
    const std::vector<CHeadlessWait::Call> boxes = BoxesOf(wait);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.box);
    EXPECT_EQ(boxes[0].type, kMbOk | kMbIconWarning);
  }
}

// A damaged goods file the store set aside when it stored a record of its id: no record stands
// for it, but the pictures it names are still that record's.
TEST_F(ImageSyncTest, PicturesASetAsideGoodsFileNamesStay) {
  fs::create_directories(DataPath(Narrow(kShop) + "/Goods"));
  WriteBytes(DataPath(Narrow(kShop) + "/Goods/5001.csv (2).damaged"),
             "nameK,valueK\r\n\"num_iid\",\"5001\"\r\n\"item_imgs\",\"" + Narrow(kOrphanPic) + ":0:0:|;" +
                 Narrow(kDeadKeyPic) + ":0:1:|;\"\r\n\"title\",\"cu");
  CHeadlessWait wait;
  EXPECT_EQ(RunImageSync(wait, accounts_, pictures_), 1);
  for (const tstring& id : {kOrphanPic, kDeadKeyPic}) EXPECT_TRUE(PictureExists(id)) << Narrow(id);
  EXPECT_FALSE(PictureExists(kUnusedPic));
  ASSERT_EQ(BoxesOf(wait).size(), 1u);
  EXPECT_EQ(BoxesOf(wait)[0].text, u"1张图片被删除");
}

TEST_F(ImageSyncTest, CancellingDuringTheWalkChangesNothing) {
  const PicGoodsList before = pictures_.CopyIndex();
  CHeadlessWait wait;
  wait.OnCall([&wait](const CHeadlessWait::Call& call) {
    if (call.kind == CHeadlessWait::Call::Kind::kSetDetailText && !call.text.empty()) wait.Cancel();
  });

  EXPECT_EQ(RunImageSync(wait, accounts_, pictures_), 2);
  const PicGoodsList after = pictures_.CopyIndex();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].key, before[i].key);
    EXPECT_EQ(after[i].ids, before[i].ids);
  }
  for (const tstring& id : {kItemPic, kPropPic, kOtherPic, kDeadKeyPic, kOrphanPic, kSharedPic, kUnusedPic})
    EXPECT_TRUE(PictureExists(id)) << Narrow(id);
  EXPECT_TRUE(BoxesOf(wait).empty());
}

}  // namespace
}  // namespace backup_test
