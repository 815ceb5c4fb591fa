#pragma once
// What the goods list page gets from the window that holds it: the manager with the store and the
// link, message boxes, file choosers, the wait dialogs, the feed of the core's row calls, and two
// hooks of the main window.
#include <functional>
#include <vector>

#include "shared/tstring.h"
#include "velqor/foundation/file_chooser.h"
#include "velqor/foundation/prompt.h"
#include "velqor/foundation/wait.h"
#include "velqor/link/tb_manager.h"
#include "velqor/store/goods_record.h"

class CGoodsListFeed;

struct GoodsListHost {
  CTbManager& manager;
  IPrompt& prompt;
  IFileChooser& files;
  IJobRunner& jobs;
  CGoodsListFeed& feed;
  // The main window shows the local goods (its command 61402); the import asks for it before its
  // records arrive. Called on the user-interface thread; may be empty.
  std::function<void()> showLocalGoods;
  // The batch modification of the checked goods (in row order) with the report's view index;
  // true when it ended with OK. Empty: the button does nothing.
  std::function<bool(const std::vector<tag_TbGoods*>& goods, int viewIndex)> runBatchDialog;
  // The program's "res" folder with the column sets' defaults and the exchange-file template;
  // empty: the running program's.
  tstring resFolder;
  // How many records a slice of a command over the checked rows takes at least and at most (by
  // default as many as fit in the slice's time).
  SlicePace commandPace;
};
