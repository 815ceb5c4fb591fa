#pragma once
// The small jobs that fetch a seller's own tables from the marketplace, each run under a wait
// runner: the postage templates (CGetPostage) and the shop categories (CGetShopDir) of the
// logged-in seller, which replace the account's cached tables and their files, and the shop
// categories of any seller by nick (CShopGetCategoryByUser), built into a stand-alone tree.
//
// The marketplace answers the first two for the seller whose session the plug-in holds, so they
// are written only into that seller's account: each is given the logged-in account's name and,
// while that is not the current account (or nobody is logged in), refuses: it asks the marketplace
// nothing, changes nothing and shows no final text. A download that fails or brings nothing leaves
// the account's tables and files as they were.
#include <atomic>
#include <memory>
#include <optional>

#include "shared/tstring.h"
#include "velqor/foundation/wait.h"
#include "velqor/store/tb_tables.h"

class CAccountStore;
class CPlugTaobao;
class CResMgr;
class CTBResManager;

// What the two account downloads share: where they fetch from and write to, and whom for.
class CAccountTableDownload : public IWaitEngine {
 public:
  // True once Run refused because the logged-in account was not the current one.
  bool Refused() const { return refused_.load(); }

 protected:
  CAccountTableDownload(CPlugTaobao& link, const CAccountStore& accounts, tstring loggedInAccount);
  // The current account's name when it is the logged-in account (names compared without regard
  // to ASCII case, as accounts are); otherwise nothing, and the job counts as refused.
  std::optional<tstring> AccountToFill();

  CPlugTaobao& link_;

 private:
  const CAccountStore& accounts_;
  const tstring loggedInAccount_;
  std::atomic<bool> refused_{false};
};

class CGetPostage final : public CAccountTableDownload {
 public:
  CGetPostage(CPlugTaobao& link, const CAccountStore& accounts, tstring loggedInAccount, CResMgr& resources);
  void OnInit(IWait& wait) override;
  void Run(IWait& wait, platform::Event& stop) override;

 private:
  CResMgr& resources_;
};

class CGetShopDir final : public CAccountTableDownload {
 public:
  CGetShopDir(CPlugTaobao& link, const CAccountStore& accounts, tstring loggedInAccount, CTBResManager& tables);
  void OnInit(IWait& wait) override;
  void Run(IWait& wait, platform::Event& stop) override;

 private:
  CTBResManager& tables_;
};

// Another seller's shop categories for the collect-a-shop dialog. Needs no log-in.
class CShopGetCategoryByUser final : public CWaitObject {
 public:
  // When the marketplace lists categories for the nick, `tree` receives a new stand-alone tree
  // (shop_downloads_tree.h); otherwise it is left as it was. `tree` outlives the job.
  CShopGetCategoryByUser(CPlugTaobao& link, tstring nick, std::unique_ptr<tag_TbShopDirTable>& tree);
  void Run(IWait& wait, platform::Event& stop) override;

 private:
  CPlugTaobao& link_;
  const tstring nick_;
  std::unique_ptr<tag_TbShopDirTable>& tree_;
};
