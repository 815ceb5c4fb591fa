#include "velqor/ui/panes/account_downloads.h"

#include <memory>
#include <mutex>

#include "velqor/link/shop_downloads.h"
#include "velqor/link/tb_manager.h"
#include "velqor/store/res_manager.h"
#include "velqor/store/tb_res_manager.h"
#include "velqor/ui/shell/shell_seams.h"

namespace {

tstring LoggedInName(const CTbManager& manager) {
  const tag_TbUser* account = manager.LoggedInAccount();
  return account ? account->name : tstring();
}

// The job's run and refusal; `replaced` is the caller's.
AccountDownloadOutcome Run(CAccountTableDownload& job, IStatusBarJobRunner& statusBar) {
  AccountDownloadOutcome outcome;
  outcome.run = statusBar.RunStatusBarJob(job);
  outcome.refused = outcome.run != 0 && job.Refused();
  return outcome;
}

// Identifies the account's shop-category tree: the download leaves a replaced tree aside, so a
// new tree never has the address of the one it replaced.
const void* ShopDirTree(tstring_view account) {
  const tag_TbShopDirTable* table = TbResMgr().GetUserShopDirs(account);
  if (!table) return nullptr;
  std::lock_guard<std::mutex> guard(table->lock);
  return table->root.get();
}

}  // namespace

AccountDownloadOutcome DownloadPostageTable(CTbManager& manager, IStatusBarJobRunner& statusBar) {
  CPlugTaobao* link = manager.Link();
  if (!link) return {};
  const tstring account = manager.Accounts().CurrentName();
  // The cache hands out snapshots and replaces a changed set by a new one: holding the old
  // snapshot tells whether the download put a new set in its place.
  const std::shared_ptr<const tag_Postage> before = ResMgr().GetUserPostages(account);
  CGetPostage job(*link, manager.Accounts(), LoggedInName(manager), ResMgr());
  AccountDownloadOutcome outcome = Run(job, statusBar);
  outcome.replaced = outcome.run != 0 && !outcome.refused && ResMgr().GetUserPostages(account) != before;
  return outcome;
}

AccountDownloadOutcome DownloadShopDirTable(CTbManager& manager, IStatusBarJobRunner& statusBar) {
  CPlugTaobao* link = manager.Link();
  if (!link) return {};
  const tstring account = manager.Accounts().CurrentName();
  const void* before = ShopDirTree(account);
  CGetShopDir job(*link, manager.Accounts(), LoggedInName(manager), TbResMgr());
  AccountDownloadOutcome outcome = Run(job, statusBar);
  outcome.replaced = outcome.run != 0 && !outcome.refused && ShopDirTree(account) != before;
  return outcome;
}
