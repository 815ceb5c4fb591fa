#pragma once
// The main frame's menus as data and the functions that build them, so that tests build and read
// them without opening a popup: the top bar's menus (menu 128: the system button's menu first,
// then one menu per caption), the quick-access log-in menu (menu 148), and the scheduling-offset
// items of the advanced-settings menu. Every action carries its command id (command_action.h).
#include <QString>
#include <vector>

#include "shared/tstring.h"
#include "velqor/foundation/preferences.h"
#include "velqor/ui/shell/delist_offsets.h"

class QMenu;
class QWidget;

struct MenuEntry {
  int id = 0;  // 0: a separator
  const char16_t* text = u"";
};

struct TopMenu {
  const char16_t* caption;
  int id;  // a plain item's command (the hot-site control); 0 for a caption with a menu
  std::vector<MenuEntry> items;
};

// Menu 128 in its order; the first entry is the system button's menu.
const std::vector<TopMenu>& MainMenuDefinition();
// Menu 148, the quick-access log-in menu.
const std::vector<MenuEntry>& QuickAccessDefinition();
// The tooltip key of a top-level caption; 0 for none.
int CaptionTooltipKey(tstring_view caption);

// A menu of the entries, owned by `parent`.
QMenu* BuildCommandMenu(const std::vector<MenuEntry>& entries, QWidget* parent);

// The log-in menu as it opens: the caption line (which cannot be chosen), then "用户登录" while
// logged out, or "退出登录" and "重新登录" while logged in.
void PrepareQuickAccessMenu(QMenu& menu, bool loggedIn);

// The advanced-settings menu: when its first item is a submenu it is filled with the re-listing
// offsets ("Auto_Upload_Timer", else the default list, ids from 60001), when its second item is
// one with the shop-window offsets ("Auto_Shopwin_Timer", else the default, ids from 60031); each
// value taken is recorded in its table's slot.
void FillDelistOffsetMenus(QMenu& advanced, DelistOffsetTables& tables);
// Appends the items to the submenu and records their values by slot.
void AppendDelistOffsetItems(QMenu& submenu, const std::vector<DelistOffsetItem>& items, int firstId,
                             std::array<int32_t, 29>& table);

inline constexpr char16_t kDefaultRelistOffsets[] = u"-1800,-900,-300,0,300, 900,1800,3600,7200";
inline constexpr char16_t kDefaultShowcaseOffsets[] = u"-7200,-3600,-1800,-900,-300,-60";

// A command's look in the menus: disabled, checked.
struct CommandState {
  bool enabled = true;
  bool checked = false;
};
CommandState CommandStateOf(int commandId, const tag_Preferences& settings, const DelistOffsetTables& tables);
// Brings every action of the menu (and its submenus) in line with CommandStateOf.
void UpdateCommandStates(QMenu& menu, const tag_Preferences& settings, const DelistOffsetTables& tables);
