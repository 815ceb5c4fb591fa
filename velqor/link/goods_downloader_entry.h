#pragma once
// The entry points of the downloads, called by the main window on the user-interface thread:
// each checks the log-in where it needs one, builds its job, runs it and reports the outcome.
// Each returns the runner's result: 1 finished, 2 cancelled, 0 when no job ran.
//
// Goods of the logged-in seller's own shop (the shop downloads and the listing-state sync) go
// only into the account of that seller: while another account is current they are refused.
#include <cstdint>
#include <optional>
#include <vector>

#include "shared/tstring.h"
#include "velqor/foundation/dates.h"
#include "velqor/foundation/prompt.h"
#include "velqor/foundation/wait.h"
#include "velqor/link/goods_downloader.h"
#include "velqor/link/goods_downloader_login.h"
#include "velqor/link/goods_item.h"
#include "velqor/store/accounts.h"

// What the downloads ask of the main window.
class IDownloadWindow {
 public:
  // Runs the job in the status bar; 1 finished, 2 cancelled.
  virtual int RunStatusBarJob(IWaitEngine& job) = 0;
  // The list type the goods list shows.
  virtual int ShownListType() = 0;
  // The manager pane's tree of goods classes, read again.
  virtual void ReloadClassTree() = 0;

 protected:
  ~IDownloadWindow() = default;
};

struct DownloadHost {
  DownloadStore store;
  IDownloadLogin& login;
  IPrompt& prompt;
  IJobRunner& jobs;          // the modal wait dialogs
  IDownloadWindow* window;   // null: no status-bar job, no list or tree to refresh
};

// The goods list's list types that a download fills.
inline constexpr int kListTypeInStock = 1;
inline constexpr int kListTypeOnSale = 2;

// The own shop's goods on sale (or, with `stock`, in stock and irregular), replacing local goods
// of the same id, with their sale properties.
int DownloadShopGoods(const DownloadHost& host, bool stock);
// The same with the choices of the download dialog: existing goods skipped or replaced; the
// category (0: none), dates, keyword and shop directory are kept with the job.
int DownloadShopGoodsFiltered(const DownloadHost& host, bool skipExisting, bool stock, int32_t categoryId,
                              std::optional<SystemTime> startDate, std::optional<SystemTime> endDate,
                              tstring_view keyword, std::optional<tstring> shopDirectory);
// Another seller's goods on sale; `nicks` up to its first "," names the seller. `categoryFilter`:
// shop-category ids separated by ","; empty for the whole shop.
int DownloadSellersGoods(const DownloadHost& host, tstring_view nicks, bool skipExisting,
                         tstring_view categoryFilter, bool saleProperties);
// One item of any shop by its id.
int DownloadOneItem(const DownloadHost& host, tstring_view idText, bool skipExisting, bool saleProperties);
// The given references; the list is empty afterwards.
int DownloadItemList(const DownloadHost& host, std::vector<tag_GoodsItem>& list, bool skipExisting,
                     bool saleProperties);
// Runs a downloader under the modal wait dialog and reports: status text, message box, and the
// goods list shown again when it shows the list the download filled. A failed listing is told as
// a failure with its reason; goods that could not be stored whole are counted apart from those
// stored. When the marketplace refused the session the log-in is dropped and the seller is asked
// to log in again.
int RunDownloader(const DownloadHost& host, CGoodsDownloader& job);
// The listing state of the current account's goods brought in line with the marketplace, in the
// status bar.
int SyncGoodsState(const DownloadHost& host);
