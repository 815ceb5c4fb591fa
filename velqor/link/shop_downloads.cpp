/*
 * Runs three marketplace downloads, each in its own Run under a wait runner. Each asks the link,
 * and only a successful, non-empty answer replaces what it fills. The two account jobs first call
 * AccountToFill: it either returns the current account's name or marks the job refused, and Run
 * then ends before any request is made. The job by nick writes its new tree into the pointer the
 * caller gave it.
 */
#include "velqor/link/shop_downloads.h"

#include <list>

#include "platform/ini_file.h"
#include "shared/service_records.h"
#include "velqor/link/plug_taobao.h"
#include "velqor/link/shop_downloads_tree.h"
#include "velqor/store/accounts.h"
#include "velqor/store/goods_list_text.h"
#include "velqor/store/res_manager.h"
#include "velqor/store/tb_res_manager.h"

namespace {

constexpr char16_t kShopDirWaitText[] = u"正在下载最新的店内类目";
constexpr char16_t kShopDirDoneText[] = u"店内类目下载完毕";

}  // namespace

CAccountTableDownload::CAccountTableDownload(CPlugTaobao& link, const CAccountStore& accounts,
                                             tstring loggedInAccount)
    : link_(link), accounts_(accounts), loggedInAccount_(std::move(loggedInAccount)) {}

std::optional<tstring> CAccountTableDownload::AccountToFill() {
  // Read once: the account's own spelling of its name is its folder's name.
  const tstring current = accounts_.CurrentName();
  // The names are compared without regard to ASCII case, and an empty current name also refuses.
  if (current.empty() || !platform::EqualsNoCaseAscii(current, loggedInAccount_)) {
    refused_.store(true);
    return std::nullopt;
  }
  return current;
}

CGetPostage::CGetPostage(CPlugTaobao& link, const CAccountStore& accounts, tstring loggedInAccount,
                         CResMgr& resources)
    : CAccountTableDownload(link, accounts, std::move(loggedInAccount)), resources_(resources) {}

void CGetPostage::OnInit(IWait& wait) { wait.SetText(u"正在下载最新的邮费模板"); }

void CGetPostage::Run(IWait& wait, platform::Event& stop) {
  // The range is set before the account check, so a refused run leaves the bar at 0 of 1 with the
  // starting text.
  wait.SetRange(0, 1, true);
  const std::optional<tstring> account = AccountToFill();
  if (!account) return;

  std::list<TOPPostage> postages;
  // GetPostages returns non-zero on success. The cached templates are cleared, rewritten and saved
  // only for a non-empty answer, so a failed or empty download keeps the old file.
  if (link_.GetPostages(postages, &stop) != 0 && !postages.empty()) {
    resources_.ClearUserPostages(*account);
    for (const TOPPostage& postage : postages)
      resources_.AddPostageTemplate(*account, ParseDecimal64(postage.postage_id), postage.name, postage.memo);
    resources_.SaveUserPostages(*account);
  }
  wait.SetPos(1);
  wait.SetText(u"邮费模板下载完毕");
}

CGetShopDir::CGetShopDir(CPlugTaobao& link, const CAccountStore& accounts, tstring loggedInAccount,
                         CTBResManager& tables)
    : CAccountTableDownload(link, accounts, std::move(loggedInAccount)), tables_(tables) {}

void CGetShopDir::OnInit(IWait& wait) { wait.SetText(kShopDirWaitText); }

void CGetShopDir::Run(IWait& wait, platform::Event& stop) {
  wait.SetRange(0, 1, true);
  const std::optional<tstring> account = AccountToFill();
  if (!account) return;

  std::list<TOPSellerCat> categories;
  if (link_.GetSellerCats(&stop, *account, categories) != 0 && !categories.empty()) {
    // The table is cleared first, then fetched, filled through AddShopCats and saved.
    tables_.ClearUserShopDirs(*account);
    tag_TbShopDirTable* table = tables_.GetUserShopDirs(*account);
    AddShopCats(table, categories);
    tables_.SaveUserShopDirs(table);
  }
  wait.SetPos(1);
  wait.SetText(kShopDirDoneText);
}

CShopGetCategoryByUser::CShopGetCategoryByUser(CPlugTaobao& link, tstring nick,
                                               std::unique_ptr<tag_TbShopDirTable>& tree)
    : link_(link), nick_(std::move(nick)), tree_(tree) {}

void CShopGetCategoryByUser::Run(IWait& wait, platform::Event& stop) {
  wait.SetText(kShopDirWaitText);
  wait.SetRange(0, 1, true);
  std::list<TOPSellerCat> categories;
  // Makes no account check, so any nick can be asked. tree_ is replaced only for a non-empty
  // answer, and replacing it frees the old tree.
  if (link_.GetSellerCats(&stop, nick_, categories) != 0 && !categories.empty())
    tree_ = BuildShopCatTree(categories);
  wait.SetPos(1);
  wait.SetText(kShopDirDoneText);
}
