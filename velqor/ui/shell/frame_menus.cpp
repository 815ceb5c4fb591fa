/*
 * Holds the frame's menus as static tables and turns them into QMenus whose actions carry command
 * ids. MainMenuDefinition and QuickAccessDefinition are built on their first call and returned by
 * reference, and an entry with id 0 becomes a separator. FillDelistOffsetMenus fills the advanced
 * menu's first two submenus and records each item's value in DelistOffsetTables. CommandStateOf
 * compares those recorded values with the settings to set the check marks, so the tables must be
 * filled before UpdateCommandStates runs.
 */
#include "velqor/ui/shell/frame_menus.h"

#include <QAction>
#include <QMenu>

#include "velqor/ui/command_ids.h"
#include "velqor/ui/widgets/command_action.h"
#include "velqor/ui/qt_text.h"

namespace {

// Id 0 is what BuildCommandMenu and PrepareQuickAccessMenu test for a separator; the empty text is
// never shown.
constexpr MenuEntry kSeparator{0, u""};

}  // namespace

const std::vector<TopMenu>& MainMenuDefinition() {
  static const std::vector<TopMenu> menus = {
      {u"文件(&F)", 0, {{kCmdAbout, u"关于"}, kSeparator, {kCmdExit, u"退出"}}},
      {u"同步管理",
       0,
       {{kCmdPrepareUpload, u"准备上传"},
        kSeparator,
        {kCmdDownloadPostages, u"同步下载邮费模板"},
        {kCmdDownloadShopCategories, u"同步下载店内类目"},
        kSeparator,
        {kCmdDownloadOnSale, u"下载线上在售宝贝"},
        {kCmdDownloadInStock, u"下载线上库存宝贝"},
        kSeparator,
        {kCmdSyncGoodsState, u"同步待售宝贝状态"},
        kSeparator,
        {kCmdPagePictureSpace, u"管理图片空间"}}},
      {u"店铺入口",
       0,
       {{kCmdPageHome, u"淘宝首页"},
        {kCmdPageMyTaobao, u"我的淘宝"},
        {kCmdPageSold, u"已卖出的宝贝"},
        {kCmdPageOnSale, u"出售中的宝贝"},
        {kCmdPageSellerAdmin, u"店铺管理平台"}}},
      {u"高级设置", 0, {kSeparator, {kCmdCleanCache, u"清理本地缓存文件"}, kSeparator, {kCmdCheckUpdate, u"检查版本更新"}}},
      {u"宝贝挖掘",
       0,
       {{kCmdCollectWholeShop, u"整店下载指定店铺的宝贝"},
        {kCmdCollectOne, u"单个下载指定店铺的宝贝"},
        {kCmdCollectChosen, u"选择下载指定店铺的宝贝"}}},
      {u"热站导航", kCmdHotSites, {}},
  };
  return menus;
}

const std::vector<MenuEntry>& QuickAccessDefinition() {
  static const std::vector<MenuEntry> entries = {
      {kIdQuickAccessCaption, u"    登录淘宝网"},
      {kCmdLogin, u"用户登录"},
      {kCmdLogout, u"退出登录"},
      {kCmdRelogin, u"重新登录"},
      kSeparator,
  };
  return entries;
}

int CaptionTooltipKey(tstring_view caption) {
  if (caption == u"同步管理") return kTipSyncMenu;
  if (caption == u"高级设置") return kTipAdvancedMenu;
  if (caption == u"宝贝挖掘") return kTipCollectMenu;
  if (caption == u"店铺入口") return kTipPagesMenu;
  if (caption == u"热站导航") return kTipHotSites;
  return 0;
}

QMenu* BuildCommandMenu(const std::vector<MenuEntry>& entries, QWidget* parent) {
  auto* menu = new QMenu(parent);
  for (const MenuEntry& entry : entries) {
    if (entry.id == 0) menu->addSeparator();
    else AddCommandAction(*menu, entry.id, ToQString(entry.text));
  }
  return menu;
}

void PrepareQuickAccessMenu(QMenu& menu, bool loggedIn) {
  // The menu is emptied first because it is rebuilt each time it opens, and the log-in state may
  // have changed since the last time.
  menu.clear();
  for (const MenuEntry& entry : QuickAccessDefinition()) {
    if (entry.id == 0) {
      menu.addSeparator();
      continue;
    }
    QAction* action = AddCommandAction(menu, entry.id, ToQString(entry.text));
    if (entry.id == kIdQuickAccessCaption) {
      // A caption line: shown as the menu's default item, never chosen.
      action->setEnabled(false);
      QFont font = action->font();
      font.setBold(true);
      action->setFont(font);
    } else if (entry.id == kCmdLogin) {
      action->setVisible(!loggedIn);
    } else if (entry.id == kCmdLogout || entry.id == kCmdRelogin) {
      action->setVisible(loggedIn);
    }
  }
}

void AppendDelistOffsetItems(QMenu& submenu, const std::vector<DelistOffsetItem>& items, int firstId,
                             std::array<int32_t, 29>& table) {
  for (const DelistOffsetItem& item : items) {
    AddCommandAction(submenu, item.commandId, ToQString(item.text));
    // The slot is the id's distance from the menu's first id. An item whose slot falls outside the
    // table is still added to the menu but its value is not recorded.
    const int slot = item.commandId - firstId;
    if (slot >= 0 && slot < static_cast<int>(table.size())) table[static_cast<size_t>(slot)] = item.value;
  }
}

void FillDelistOffsetMenus(QMenu& advanced, DelistOffsetTables& tables) {
  const QList<QAction*> actions = advanced.actions();
  // Only an existing submenu is filled. When the first or second item has no submenu, it is left
  // alone and its table keeps what it held.
  if (actions.size() > 0 && actions[0]->menu()) {
    tstring list = GetAutoUploadTimer();
    // An empty setting falls back to the default list declared in frame_menus.h; the showcase menu
    // below does the same with its own default.
    if (list.empty()) list = kDefaultRelistOffsets;
    AppendDelistOffsetItems(*actions[0]->menu(), DelistOffsetItems(list, kCmdAutoRelistFirst), kCmdAutoRelistFirst,
                            tables.relist);
  }
  if (actions.size() > 1 && actions[1]->menu()) {
    tstring list = GetAutoShopwinTimer();
    if (list.empty()) list = kDefaultShowcaseOffsets;
    AppendDelistOffsetItems(*actions[1]->menu(), DelistOffsetItems(list, kCmdAutoShowcaseFirst),
                            kCmdAutoShowcaseFirst, tables.showcase);
  }
}

CommandState CommandStateOf(int commandId, const tag_Preferences& settings, const DelistOffsetTables& tables) {
  CommandState state;
  // kCmdAdvanceUpload is always shown disabled; every other id starts enabled and unchecked.
  if (commandId == kCmdAdvanceUpload) state.enabled = false;
  else if (commandId == kCmdAutoRelistOff) state.checked = settings.TbAutoUpload == -1;
  else if (commandId == kCmdAutoShowcaseOff) state.checked = settings.TbAutoShopWin == -1;
  else if (commandId == kCmdToggleWebShopwin) state.checked = settings.web_shopwin != 0;
  else if (commandId >= kCmdAutoRelistFirst && commandId <= kCmdAutoRelistLast)
    state.checked = tables.relist[static_cast<size_t>(commandId - kCmdAutoRelistFirst)] == settings.TbAutoUpload;
  else if (commandId >= kCmdAutoShowcaseFirst && commandId <= kCmdAutoShowcaseLast)
    state.checked =
        tables.showcase[static_cast<size_t>(commandId - kCmdAutoShowcaseFirst)] == settings.TbAutoShopWin;
  return state;
}

void UpdateCommandStates(QMenu& menu, const tag_Preferences& settings, const DelistOffsetTables& tables) {
  for (QAction* action : menu.actions()) {
    // Submenus are walked recursively and their own actions skipped, so the offset submenus get
    // their check marks too.
    if (QMenu* submenu = action->menu()) {
      UpdateCommandStates(*submenu, settings, tables);
      continue;
    }
    const int id = CommandIdOf(action);
    // Actions whose id lies outside the command range keep their current state.
    if (id < kCommandRangeFirst || id > kCommandRangeLast) continue;
    const CommandState state = CommandStateOf(id, settings, tables);
    action->setEnabled(state.enabled);
    // Checkable follows checked, so an item shows a check mark only while it is checked.
    action->setCheckable(state.checked);
    action->setChecked(state.checked);
  }
}
