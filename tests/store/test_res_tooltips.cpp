// The ribbon's tooltips: which elements count, the "File" id, loading once per run with a logged
// parse failure, and the tooltip file the program ships.
#include <string>
#include <vector>

#include "test_res_support.h"
#include "velqor/store/res_manager.h"

namespace {

using res_test::Gbk;
using res_test::WriteBytes;

class TooltipsTest : public res_test::TempFolderTest {
 protected:
  // SetUp points all three folders of ResMgrFolders at the temporary folder, so whichever of them
  // the manager reads VelqorTips.xml from finds the file WriteTips writes.
  void SetUp() override {
    TempFolderTest::SetUp();
    manager_.UseFolders(ResMgrFolders{Wide(dir_), Wide(dir_), Wide(dir_)});
  }
  static tstring Wide(const res_test::fs::path& path) { return res_test::Wide(path); }
  // Wraps the given elements in a Tips root under a declaration that names GB2312, and writes the
  // text through Gbk so the bytes match the declared encoding.
  void WriteTips(std::u16string_view elements) {
    WriteBytes(Path("VelqorTips.xml"),
               Gbk(tstring(u"<?xml version=\"1.0\" encoding=\"GB2312\"?><Tips>") + tstring(elements) + u"</Tips>"));
  }

  CResMgr manager_;
};

// Four of the eight elements count: 60004, "file", 60007 with text only, and 60009 with a label
// only. An empty Text yields no text. Dropped are the tip without a child, without an ID, with an
// ID reading as 0, and with neither label nor text.
TEST_F(TooltipsTest, OnlyElementsWithAChildAnIdAndALabelOrTextCount) {
  WriteTips(
      u"<Tip ID=\"60004\" Lable=\"同步管理\"><Text>上传和下载宝贝</Text><More>ignored</More></Tip>"
      u"<Tip ID=\"file\" Lable=\"文件\"><Text>退出</Text></Tip>"
      u"<Tip ID=\"60005\" Lable=\"高级设置\"/>"                     // no child element
      u"<Tip Lable=\"无编号\"><Text>x</Text></Tip>"                  // no id
      u"<Tip ID=\"abc\" Lable=\"零\"><Text>x</Text></Tip>"            // an id that reads as 0
      u"<Tip ID=\"60006\"><Text></Text></Tip>"                       // neither label nor text
      u"<Tip ID=\"60007\"><Text>只有说明</Text></Tip>"
      u"<Tip ID=\"60009\" Lable=\"只有标签\"><Text/></Tip>");
  const std::vector<tag_Tooltip>& tips = manager_.LoadTooltips();
  ASSERT_EQ(tips.size(), 4u);
  EXPECT_EQ(tips[0].commandId, 60004);
  EXPECT_EQ(tips[0].label, u"同步管理");
  EXPECT_EQ(tips[0].text, u"上传和下载宝贝");
  EXPECT_EQ(tips[1].commandId, kSystemButtonCommand);
  EXPECT_EQ(tips[2].label, std::nullopt);
  EXPECT_EQ(tips[2].text, u"只有说明");
  EXPECT_EQ(tips[3].text, std::nullopt);

  // The "file" tip is found under 61565, the id that tips[1] carries as kSystemButtonCommand.
  ASSERT_NE(manager_.FindTooltip(61565), nullptr);
  EXPECT_EQ(manager_.FindTooltip(61565)->label, u"文件");
  // 60005 had no child element, so it was dropped and lookup finds nothing.
  EXPECT_EQ(manager_.FindTooltip(60005), nullptr);
  EXPECT_TRUE(LogMessages().empty());
}

TEST_F(TooltipsTest, AFileThatDoesNotParseIsLoggedOnceAndStaysEmptyForTheRun) {
  // The Text element is never closed, so this file does not parse.
  WriteTips(u"<Tip ID=\"60004\" Lable=\"x\"><Text>y</Tip>");
  EXPECT_TRUE(manager_.LoadTooltips().empty());
  // A valid file written afterwards is not read, because the first load's empty result stands for
  // the run and the failure is logged only once.
  WriteTips(u"<Tip ID=\"60004\" Lable=\"x\"><Text>y</Text></Tip>");
  EXPECT_TRUE(manager_.LoadTooltips().empty());
  EXPECT_EQ(manager_.FindTooltip(60004), nullptr);
  EXPECT_EQ(LogMessages(), std::vector<std::u16string>{u"XML解析" + Wide(Path("VelqorTips.xml")) + u"失败"});
}

// Applying a key sets a control's caption to the label, so the menus keep their own captions.
TEST(ShippedTooltipsTest, EveryKeyOfTheRibbonHasItsLabel) {
  CResMgr manager;
  // Only the third folder is given, the one holding the shipped tooltip file.
  manager.UseFolders(ResMgrFolders{u"", u"", res_test::Wide(res_test::ShippedRes("VelqorTips.xml").parent_path())});
  struct Key {
    int32_t id;
    const char16_t* label;
  };
  // A null label means the key must have some label, but its wording is not checked.
  const Key keys[] = {{60001, u"淘宝帐户"}, {60002, nullptr},      {60003, u"切换帐户"}, {60004, u"同步管理"},
                      {60005, u"高级设置"}, {60006, u"宝贝挖掘"}, {60007, u"店铺入口"}, {60009, u"热站导航"},
                      {60010, nullptr},     {60011, nullptr},       {61565, nullptr}};
  for (const Key& key : keys) {
    const tag_Tooltip* tip = manager.FindTooltip(key.id);
    ASSERT_NE(tip, nullptr) << key.id;
    ASSERT_TRUE(tip->label) << key.id;
    EXPECT_TRUE(tip->text) << key.id;
    if (key.label) {
      EXPECT_EQ(*tip->label, key.label) << key.id;
    }
    // Neither labels nor texts may contain a carriage return, line feed or tab.
    EXPECT_EQ(tip->label->find_first_of(u"\r\n\t"), tstring::npos) << key.id;
    EXPECT_EQ(tip->text->find_first_of(u"\r\n\t"), tstring::npos) << key.id;
  }
}

}  // namespace
