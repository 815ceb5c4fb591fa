#pragma once
// What the main window's dispatcher does with the collect and download-option commands: it runs
// the dialog modally and hands what it chose to the downloads (goods_downloader_entry.h). The
// Download* functions are the second half alone, for a choice already made.
#include <functional>
#include <memory>

#include "velqor/link/goods_downloader_entry.h"
#include "velqor/store/account_tables.h"
#include "velqor/ui/batch/category_choice.h"
#include "velqor/ui/batch/collect_dialog.h"
#include "velqor/ui/batch/download_options.h"

class CPlugTaobao;
class QWidget;
struct tag_TbShopDirTable;

struct CollectCommandHost {
  DownloadHost download;           // store, log-in, prompt, job runner, main window
  QWidget* parent = nullptr;       // the dialogs' owner
  CPlugTaobao* link = nullptr;     // the manager's service link
  std::shared_ptr<const tag_CategoryTable> classes;  // the current account's goods classes
  const tag_TbShopDirTable* shopDirs = nullptr;       // the current account's shop directories
  tstring historyFile;             // the collect history
  CategoryPicker pickCategory;     // the category picker; empty: none offered
  std::function<void()> showLocalGoods;  // selects the library pane's "all goods"
};

// The commands 61530 (another seller's shop), 61531 (the collect dialog) and 61532 (one item by
// its address): while logged out it offers to log in first and stops when that does not
// happen. The download's result (1 finished, 2 cancelled), or 0 when nothing was downloaded.
int RunCollectCommand(int commandId, const CollectCommandHost& host);
// The own shop's goods on sale, or with `stock` in stock, with the options of its dialog.
int RunGetListCommand(const CollectCommandHost& host, bool stock);

int DownloadCollected(const CollectCommandHost& host, CollectChoice choice);
// The address is checked first (ItemIdOfAddress); a refused one shows its message.
int DownloadSampleAddress(const CollectCommandHost& host, const SampleChoice& choice);
int DownloadSampleShop(const CollectCommandHost& host, const SampleShopChoice& choice);
int DownloadOwnShop(const CollectCommandHost& host, const GetListChoice& choice, bool stock);
