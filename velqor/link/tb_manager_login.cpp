// Log-in and log-out as the manager sees them: the logged-in flag and account, the steps after a
// log-in, the log-out and the check before a marketplace action.
#include <optional>

#include "platform/ini_file.h"
#include "velqor/foundation/dates.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/numbers.h"
#include "velqor/link/desc_images_map.h"
#include "velqor/link/goods_conversion.h"
#include "velqor/link/plug_taobao.h"
#include "velqor/link/tb_manager.h"

namespace {

// A decimal id of the marketplace; 0 for a text that is none or does not fit.
uint32_t DecimalU32(tstring_view text) {
  const std::optional<int64_t> value = ParseDecimalId(text);
  return value && *value <= 0xFFFFFFFFll ? static_cast<uint32_t>(*value) : 0;
}

// The seller's data from the marketplace, replacing what the account held.
void FillAccount(tag_TbUser& account, const TOPUserSelf& seller, const TaobaoShop* shop) {
  account.province = seller.location_state;
  account.city = seller.location_city;
  account.payAccount = seller.alipay_account;
  account.registered = ParseDateTime(shop && !shop->created.empty() ? shop->created : seller.created);
  account.number = shop ? TextToInt(shop->sid) : 0;
  account.userId = DecimalU32(seller.user_id);
  account.sellerLevel = static_cast<int32_t>(seller.seller_credit_level);
  account.sellerScore = static_cast<int32_t>(seller.seller_credit_score);
  account.sellerComments = static_cast<int32_t>(seller.seller_credit_total_num);
  account.sellerGoodComments = static_cast<int32_t>(seller.seller_credit_good_num);
  account.shopTitle = shop ? shop->title : tstring();
  account.description = shop ? shop->desc : tstring();
  account.shopPicUrl = shop ? shop->pic_path : tstring();
  account.shopCategory = shop ? shop->cid : tstring();
}

}  // namespace

void CTbManager::Logout() {
  if (HasTbProc()) {
    // The thread checks the session again soon, and so notices that it is gone.
    auto answered = std::make_shared<platform::Event>(platform::Event::Mode::kAutoReset, false);
    if (PostTbMessage(kTbMsgSessionCheckIn, 10, answered)) answered->Wait(kLogoutWaitMs);
  }
  if (link_) {
    if (IPelmora2* service = link_->Service()) service->Logout(0, nullptr);
    link_->ForgetLogin();
  }
  if (loggedIn_.exchange(0) != 0) {
    loggedInAccount_.store(nullptr);
    PostCommand(kCommandLoggedOut);
  }
  ForgetDescImageAccount();
}

int CTbManager::EnsureLogin(int ask) {
  if (IsLoggedIn()) return 1;
  if (!ask) return 0;
  // Whatever is left of an earlier session would stand in the way of a fresh log-in.
  if (link_) {
    if (IPelmora2* service = link_->Service()) service->Logout(0, nullptr);
  }
  if (IManagerShell* s = Shell()) s->RunLoginDialog();
  return IsLoggedIn() ? 1 : 0;
}

void CTbManager::SessionRefused() {
  if (loggedIn_.load() != 0) MarkLoggedOut();
}

int CTbManager::OnLoggedIn(AbortHandle abort) {
  IPelmora2* service = link_ ? link_->Service() : nullptr;
  TOPUserSelf seller;
  bool fetched = false;
  if (service) {
    ServiceReturned<TOPUserSelf> answer(*service, u"TOPUserSelf");
    if (service->GetUserSelf(answer.out(), abort) == 0 && answer) {
      CopyUserSelf(seller, *answer);
      fetched = true;
    }
  }
  // Without the seller there is no account to work for: the log-in has failed after all.
  if (!fetched || seller.nick.empty()) {
    MarkLoggedOut();
    return 0;
  }

  TaobaoShop shop;
  const bool haveShop = link_->GetShop(abort, seller.nick, shop) == 1;

  CreateUserFolders(seller.nick);
  accounts_.SelectUser(seller.nick);
  tag_TbUser* account = accounts_.Current();
  // A nick that cannot name an account leaves another account current; that one must not be
  // filled with this seller's data.
  if (!account || !platform::EqualsNoCaseAscii(account->name, seller.nick)) {
    MarkLoggedOut();
    return 0;
  }
  loggedInAccount_.store(account);
  FillAccount(*account, seller, haveShop ? &shop : nullptr);
  LoadDescImageAccount(*account);
  PostCommand(kCommandLoggedIn);
  return 1;
}

void CTbManager::LoadDescImageAccount(const tag_TbUser& account) {
  DescImageMap().LoadDescImageIndex(account.name, account.userId);
}

void CTbManager::ForgetDescImageAccount() { DescImageMap().FreeDescImageIndex(); }
