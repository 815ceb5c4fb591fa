// The shell's menus and small windows without the core: the hot-site menu from fixture files, the
// log-in menu by log-in state, the offset menus and the commands' check marks, the popups, and
// the two window helpers of the text helpers.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "tests/ui/shell/shell_test_support.h"
#include "tests/ui/ui_test_app.h"
#include "velqor/foundation/my_string.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/shell/about_popup.h"
#include "velqor/ui/shell/frame_menus.h"
#include "velqor/ui/shell/hot_sites.h"
#include "velqor/ui/widgets/command_action.h"
#include "velqor/ui/widgets/icons.h"
#include "velqor/ui/widgets/ribbon_bar.h"
#include "velqor/ui/widgets/window_text.h"

namespace {

using shelltest::OpenerRecorder;
using shelltest::PumpUntil;
using shelltest::T;
using shelltest::U8;

// Every test needs the QApplication before it builds a widget; TestApplication hands back the one
// made earlier when it exists.
class ShellWidgets : public ::testing::Test {
 protected:
  ShellWidgets() { ui_test::TestApplication(); }
};

std::string Fixture(const char* name) { return std::string(VELQOR_SOURCE_DIR) + "/tests/ui/shell/fixtures/" + name; }

// The menu as lines: "text" for an action, "-" for a separator, "text>" for a submenu followed by
// its own lines indented.
std::vector<std::string> Outline(const QMenu& menu, const std::string& indent = "") {
  std::vector<std::string> lines;
  for (QAction* action : menu.actions()) {
    if (action->isSeparator()) {
      lines.push_back(indent + "-");
    } else if (action->menu()) {
      lines.push_back(indent + action->text().toStdString() + ">");
      // A submenu's lines follow its own line, each nested level indented two more spaces.
      for (const std::string& line : Outline(*action->menu(), indent + "  ")) lines.push_back(line);
    } else {
      lines.push_back(indent + action->text().toStdString());
    }
  }
  return lines;
}

// The file's label becomes the button's text, and the button stays shown because the list has
// entries; 工具 is a submenu whose lines follow it indented.
TEST_F(ShellWidgets, HotSiteMenuKeepsGroupsAndSubmenus) {
  const std::unique_ptr<tag_WebList> list = ReadWebListFile(T(Fixture("weblist_groups.xml")));
  ASSERT_TRUE(list->label);
  EXPECT_EQ(U8(*list->label), "常用网站");
  QToolButton control;
  FillWebListPopup(control, *list);
  EXPECT_EQ(control.text().toStdString(), "常用网站");
  EXPECT_FALSE(control.isHidden());
  // Two lines in a row give one separator; "Note" is no entry; a line after the last entry of a
  // level has no effect.
  const std::vector<std::string> expected = {"首页", "-", "没有链接", "工具>", "  快递", "  -", "  地图"};
  EXPECT_EQ(Outline(*control.menu()), expected);
}

TEST_F(ShellWidgets, HotSiteEntryOpensItsLinkAndOneWithoutLinkDoesNothing) {
  OpenerRecorder opener;
  const std::unique_ptr<tag_WebList> list = ReadWebListFile(T(Fixture("weblist_groups.xml")));
  QToolButton control;
  FillWebListPopup(control, *list);
  const QList<QAction*> actions = control.menu()->actions();
  // The entry without a link is fired first, so a single recorded line proves it opened nothing.
  actions[2]->trigger();  // "没有链接"
  actions[0]->trigger();  // "首页"
  // PumpUntil lets the event loop deliver the opening before the recorded lines are read.
  ASSERT_TRUE(PumpUntil([&] { return !opener.Lines().empty(); }));
  EXPECT_EQ(opener.Lines(), std::vector<std::string>{"http://home.example/"});
  // Hot-site entries carry no command id, which CommandIdOf reports as -1.
  EXPECT_EQ(CommandIdOf(actions[0]), -1);
}

TEST_F(ShellWidgets, HotSiteFileThatIsNoListGivesAHiddenControl) {
  // A wrong root element, broken XML and a missing file all end the same way: the default label,
  // no entries and a hidden button.
  for (const char* name : {"weblist_other_root.xml", "weblist_broken.xml", "missing.xml"}) {
    const std::unique_ptr<tag_WebList> list = ReadWebListFile(T(Fixture(name)));
    EXPECT_EQ(U8(list->label.value_or(u"")), "热站导航") << name;
    EXPECT_TRUE(list->children.empty()) << name;
    QToolButton control;
    FillWebListPopup(control, *list);
    EXPECT_TRUE(control.isHidden()) << name;
  }
}

TEST_F(ShellWidgets, QuickAccessMenuFollowsTheLogInState) {
  QMenu menu;
  // Going false, true, false on the same menu shows that each call resets the visibility rather
  // than only adding to it. Object names are command ids: 32820, the caption, shows in both
  // states, 61560 only when logged out, and 61561 and 61562 only when logged in.
  for (bool loggedIn : {false, true, false}) {
    PrepareQuickAccessMenu(menu, loggedIn);
    std::vector<std::string> visible;
    for (QAction* action : menu.actions())
      if (!action->isSeparator() && action->isVisible()) visible.push_back(action->objectName().toStdString());
    if (loggedIn) {
      EXPECT_EQ(visible, (std::vector<std::string>{"32820", "61561", "61562"}));
    } else {
      EXPECT_EQ(visible, (std::vector<std::string>{"32820", "61560"}));
    }
    const QAction* caption = menu.findChild<QAction*>(QStringLiteral("32820"));
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->text().toStdString(), "    登录淘宝网");
    EXPECT_FALSE(caption->isEnabled());  // a caption line cannot be chosen
  }
}

TEST_F(ShellWidgets, OffsetMenusAreFilledOnlyIntoSubmenus) {
  DelistOffsetTables tables;
  // As shipped, the advanced-settings menu has no submenus: no offset item appears.
  const TopMenu& advancedDefinition = MainMenuDefinition()[3];
  ASSERT_EQ(U8(advancedDefinition.caption), "高级设置");
  std::unique_ptr<QMenu> shipped(BuildCommandMenu(advancedDefinition.items, nullptr));
  const std::vector<std::string> before = Outline(*shipped);
  // FillDelistOffsetMenus adds items only into existing submenus, so the outline is unchanged and
  // the table keeps its zero.
  FillDelistOffsetMenus(*shipped, tables);
  EXPECT_EQ(Outline(*shipped), before);
  EXPECT_EQ(tables.relist[0], 0);

  // With two submenus first, each gets its default list (no settings file here).
  QMenu advanced;
  QMenu* relist = advanced.addMenu(QStringLiteral("定时上架"));
  QMenu* showcase = advanced.addMenu(QStringLiteral("橱窗推荐"));
  // The first submenu gets nine items with ids from 60001, and the second gets six, whose sixth id
  // 60036 puts the showcase ids at 60031 onward; the tables take the values in item order.
  FillDelistOffsetMenus(advanced, tables);
  ASSERT_EQ(relist->actions().size(), 9);
  EXPECT_EQ(relist->actions()[0]->objectName().toStdString(), "60001");
  EXPECT_EQ(relist->actions()[0]->text().toStdString(), "下架前30分钟执行");
  EXPECT_EQ(tables.relist[8], 7200);
  ASSERT_EQ(showcase->actions().size(), 6);
  EXPECT_EQ(showcase->actions()[5]->objectName().toStdString(), "60036");
  EXPECT_EQ(showcase->actions()[5]->text().toStdString(), "下架前1分钟执行");
  EXPECT_EQ(tables.showcase[0], -7200);
}

// A scheduled item is checked when its table entry equals the setting: relist[2] = -300 pairs with
// 60003 and TbAutoUpload -300, and showcase[1] = -3600 pairs with 60032, which is unchecked while
// TbAutoShopWin is -1 and checked once it is -3600. A TbAutoShopWin of -1 checks
// kCmdAutoShowcaseOff.
TEST_F(ShellWidgets, CommandStatesShowTheSchedulingSettings) {
  DelistOffsetTables tables;
  tables.relist[2] = -300;
  tables.showcase[1] = -3600;
  tag_Preferences settings;
  settings.TbAutoUpload = -300;
  settings.TbAutoShopWin = -1;
  settings.web_shopwin = 1;
  EXPECT_FALSE(CommandStateOf(kCmdAdvanceUpload, settings, tables).enabled);
  EXPECT_FALSE(CommandStateOf(kCmdAutoRelistOff, settings, tables).checked);
  EXPECT_TRUE(CommandStateOf(kCmdAutoShowcaseOff, settings, tables).checked);
  EXPECT_TRUE(CommandStateOf(kCmdToggleWebShopwin, settings, tables).checked);
  EXPECT_TRUE(CommandStateOf(60003, settings, tables).checked);
  EXPECT_FALSE(CommandStateOf(60002, settings, tables).checked);
  EXPECT_FALSE(CommandStateOf(60032, settings, tables).checked);
  EXPECT_FALSE(CommandStateOf(kCmdCheckUpdate, settings, tables).checked);
  settings.TbAutoShopWin = -3600;
  EXPECT_TRUE(CommandStateOf(60032, settings, tables).checked);
}

TEST_F(ShellWidgets, AboutPopupShowsTheBuildStampAndClosesByItsButtonOrDelay) {
  CBrenquilAbout about(u"2012022512303001", nullptr);
  EXPECT_TRUE(about.Settings().centred);
  // The about popup, 330 by 135, is centred: x = 1330 / 2 - 330 = 335 and y = 935 / 2 - 135 = 332
  // in integer division.
  EXPECT_EQ(about.Position(QSize(1000, 800)), QPoint((1000 + 330) / 2 - 330, (800 + 135) / 2 - 135));
  int closed = 0;
  QObject::connect(&about, &CBrenquilPopupControl::closed, [&] { ++closed; });
  about.ShowPopup();
  const QLabel* stamp = nullptr;
  for (const QLabel* label : about.findChildren<QLabel*>())
    if (label->text() == QStringLiteral("2012022512303001")) stamp = label;
  ASSERT_TRUE(stamp);
  EXPECT_TRUE(stamp->font().bold());
  // The close button is the tool button named "2"; ClickItem with any other number, such as 7
  // here, closes nothing.
  QToolButton* close = about.findChild<QToolButton*>(QStringLiteral("2"));
  ASSERT_TRUE(close);
  about.ClickItem(7);  // another item does nothing
  EXPECT_EQ(closed, 0);
  close->click();
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(about.isVisible());
  // Each showing builds the items again and the old ones are gone, so exactly one button "2"
  // exists.
  about.ShowPopup();  // shown again, its items built afresh
  EXPECT_EQ(about.findChildren<QToolButton*>(QStringLiteral("2")).size(), 1);
  // Expire closes the shown popup and emits closed once; on a popup that is already closed it
  // emits nothing more.
  about.Expire();
  EXPECT_EQ(closed, 2);
  about.Expire();  // closed once only
  EXPECT_EQ(closed, 2);
}

TEST_F(ShellWidgets, PopupAnchoredAtTheLowerRightCorner) {
  CBrenquilPopupControl popup;
  EXPECT_EQ(popup.Settings().size, QSize(329, 74));
  EXPECT_EQ(popup.Settings().showDelayMs, 6000);
  // The default popup, 329 by 74, sits at the lower right 30 pixels above the bottom: x = 1000 -
  // 329 = 671 and y = 800 - 30 - 74 = 696.
  EXPECT_EQ(popup.Position(QSize(1000, 800)), QPoint(1000 - 329, 800 - 30 - 74));
}

TEST_F(ShellWidgets, IconsAreLookedUpByNumber) {
  // Every named picture loads, an unknown number such as 999 gives a null pixmap, and the top-bar
  // strip yields a picture for 2 but not for 3 at 16.
  for (int number : {kIconProgram, kIconCancelJob, kIconAccountPane, kIconPopupClose, kPictureAbout, kPictureComingSoon})
    EXPECT_FALSE(ProgramPixmap(number).isNull()) << number;
  EXPECT_TRUE(ProgramPixmap(999).isNull());
  EXPECT_FALSE(StripIcon(kIconStripTopBar, 2, 16).isNull());
  EXPECT_TRUE(StripIcon(kIconStripTopBar, 3, 16).isNull());
}

TEST_F(ShellWidgets, SetFromWindowReadsEachKindOfControl) {
  QLineEdit edit(QStringLiteral("密码"));
  QComboBox combo;
  combo.setEditable(true);
  combo.addItem(QStringLiteral("测试卖家"));
  combo.setEditText(QStringLiteral("另一个"));
  QPushButton button(QStringLiteral("确定"));
  QLabel label(QStringLiteral("校验码："));
  QWidget window;
  window.setWindowTitle(QStringLiteral("标题"));
  CMyString text;
  text.Append(u"old");
  // Each call overwrites the string, so "old" never shows; a combo yields its edited text rather
  // than its item, a plain widget yields its window title, and a null window clears the string.
  EXPECT_EQ(U8(SetFromWindow(text, &edit).view()), "密码");
  EXPECT_EQ(U8(SetFromWindow(text, &combo).view()), "另一个");
  EXPECT_EQ(U8(SetFromWindow(text, &button).view()), "确定");
  EXPECT_EQ(U8(SetFromWindow(text, &label).view()), "校验码：");
  EXPECT_EQ(U8(SetFromWindow(text, &window).view()), "标题");
  EXPECT_EQ(SetFromWindow(text, nullptr).length(), 0u);
}

TEST_F(ShellWidgets, OffsetWindowYMovesAChildWithinItsParentOnly) {
  QWidget parent;
  QWidget other;
  auto* child = new QWidget(&parent);
  child->setGeometry(10, 20, 30, 40);
  OffsetWindowY(nullptr, child, 30);
  // The move is relative, so 20 + 30 = 50 and then 50 - 45 = 5; with a null parent the child still
  // moves.
  EXPECT_EQ(child->geometry(), QRect(10, 50, 30, 40));
  OffsetWindowY(&parent, child, -45);
  EXPECT_EQ(child->geometry(), QRect(10, 5, 30, 40));
  OffsetWindowY(&other, child, 100);  // not its parent: nothing
  EXPECT_EQ(child->geometry(), QRect(10, 5, 30, 40));
}

TEST_F(ShellWidgets, RibbonButtonsSendTheirIds) {
  CBrenquilRibbonBar ribbon;
  std::vector<int> sent;
  QObject::connect(&ribbon, &CBrenquilRibbonBar::commandTriggered, [&](int id) { sent.push_back(id); });
  QToolButton* readme = ribbon.AddCommandButton(kCmdReadme, QStringLiteral("使用说明"), QIcon(), CBrenquilRibbonBar::Side::kRight);
  // The button's object name is its command id as text, and a click sends that id through
  // commandTriggered.
  EXPECT_EQ(readme->objectName().toStdString(), "61430");
  readme->click();
  EXPECT_EQ(sent, std::vector<int>{kCmdReadme});
  QMenu menu;
  // The quick-access button's tooltip starts with the log-in caption, and SetAccountCaption
  // replaces it.
  QToolButton* quick = ribbon.SetQuickAccess(&menu, [](QMenu& m) { PrepareQuickAccessMenu(m, true); });
  EXPECT_EQ(quick->toolTip().toStdString(), "登录淘宝");
  ribbon.SetAccountCaption(QStringLiteral("退出登录"));
  EXPECT_EQ(quick->toolTip().toStdString(), "退出登录");
  // ApplyTooltip sets the button text to its first argument and escapes markup in the tooltip, so
  // "<b>" appears as "&lt;b&gt;".
  ApplyTooltip(readme, QStringLiteral("帮助"), QStringLiteral("打开说明 <b>"));
  EXPECT_EQ(readme->text().toStdString(), "帮助");
  EXPECT_NE(readme->toolTip().indexOf(QStringLiteral("&lt;b&gt;")), -1);  // data shown as text
}

}  // namespace
