#include "velqor/link/upload_step.h"

#include <mutex>

#include "platform/format.h"
#include "velqor/foundation/numbers.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/foundation/text_fields.h"
#include "velqor/store/goods_file.h"
#include "velqor/store/goods_store.h"
#include "velqor/store/res_manager.h"
#include "velqor/store/tb_res_manager.h"

namespace {

constexpr char16_t kUnwrittenAfterUpload[] = u"，但宝贝无法写入磁盘：%s";

void UpdateRow(CAccountStore& accounts, tag_TbGoods& record) {
  if (IStoreView* view = accounts.View()) view->UpdateGoodsRow(&record);
}

// A postage template the account does not have would make the marketplace refuse the item.
void DropUnknownPostage(tag_TbGoods& record, const tag_TbUser& account) {
  if (record.postage_id == 0 || ResMgr().FindPostageTemplate(account.name, record.postage_id)) return;
  record.postage_id = 0;
  StampGoods(record);
}

// Publishing a new record puts it on the marketplace (s_flags bit 0): it is counted out as it was
// counted in before the upload and in as it is now, so the on-sale and in-stock counts follow.
void RecountMarketplaceFlag(tag_TbUser& account, const tag_TbGoods& record, int32_t flagsBefore) {
  if (record.s_flags == flagsBefore || !IsCountedState(record.uploadState)) return;
  tag_TbGoods before;
  before.s_flags = flagsBefore;
  before.approve_status = record.approve_status;
  before.uploadState = record.uploadState;
  CountGoods(before, account, -1);
  CountGoods(record, account, +1);
}

}  // namespace

void CUploadStep::ShowStatus(tstring_view text) {
  if (IStoreView* view = accounts_.View()) view->ShowStatusText(text);
}

bool CUploadStep::UploadNext(tag_TbUser& account, const tag_TbUser* loggedIn, AbortHandle abort) {
  if (&account != loggedIn) return false;
  tag_UploadGoods* entry = CUploadQueue::StartNextUpload(account, ProgramClockNow());
  if (!entry) return false;
  // While the entry is busy the store leaves its record alone.
  if (!entry->goods) {
    CUploadQueue::EndUpload(account, entry);
    return true;
  }
  tag_TbGoods& record = *entry->goods;
  const bool listing = entry->listingOnly != 0;
  const tstring_view verb = listing ? u"上架" : u"上传";
  ShowStatus(platform::Format(listing ? u"正在上架 %s" : u"正在上传 %s", record.title));

  int32_t result = 0;
  if (listing) {
    result = link_.ListItem(record.numIidNumber, record.num, abort);
  } else {
    DropUnknownPostage(record, account);
    DropUnknownSellerCids(record, &account);
    const int32_t flagsBefore = record.s_flags;
    result = link_.UploadGoods(record, abort);
    RecountMarketplaceFlag(account, record, flagsBefore);
  }

  tstring text;
  if (result == 0) {
    text = platform::Format(u"%s %s成功", record.title, verb);
    FinishUpload(account, *entry, true);
  } else {
    FinishUpload(account, *entry, false);
    text = platform::Format(u"%s%s失败，%s", record.title, verb, record.failed_reason);
  }
  // The record's new state and id are on disk before the seller reads how it ended. A record that
  // cannot be written stays unsaved for the timed save; the status line tells why.
  int error = 0;
  if (!store_.SaveGoodsFiles(record, &error))
    text += platform::Format(kUnwrittenAfterUpload, GetSystemErrorText(error));
  ShowStatus(text);
  CUploadQueue::EndUpload(account, entry);
  return true;
}

void CUploadStep::FinishUpload(tag_TbUser& account, tag_UploadGoods& entry, bool ok) {
  tag_TbGoods& record = *entry.goods;
  int32_t state = record.uploadState;
  if (ok) {
    link_.RefreshListTimes(record);
    state = kUploadInStep;
  } else if (entry.listingOnly) {
    state = kUploadInStock;
  } else if (CUploadQueue::IsCancelled(account, entry)) {
    // The user cancelled while the upload ran: the record goes back to where the cancel puts it.
    state = StateAfterCancel(state);
  } else if (state == kUploadNewQueued) {
    state = kUploadNewFailed;
  } else if (state == kUploadChangedQueued) {
    state = kUploadChangedFailed;
  }
  if (state != record.uploadState) queue_.SetUploadState(&account, &record, state);
  UpdateRow(accounts_, record);
  StampGoods(record);
}

void DropUnknownSellerCids(tag_TbGoods& record, const tag_TbUser* account) {
  if (!account || record.seller_cids.empty()) return;
  tag_TbShopDirTable* table = TbResMgr().GetUserShopDirs(account->name);
  std::unique_lock<std::mutex> lock;
  if (table) lock = std::unique_lock<std::mutex>(table->lock);
  const tag_TbShopDir* root = table ? table->root.get() : nullptr;
  // Without the account's directories (never downloaded, unreadable, or none at all) no id is
  // known to be wrong: the record keeps them all rather than losing its shop categories.
  if (!root || root->children.empty()) return;

  tstring kept;
  bool dropped = false;
  const tstring_view cids = record.seller_cids;
  for (size_t start = 0; start <= cids.size();) {
    size_t end = cids.find(u',', start);
    if (end == tstring_view::npos) end = cids.size();
    const tstring_view piece = cids.substr(start, end - start);
    start = end + 1;
    if (piece.empty()) continue;
    // The root stands for the shop itself and holds id 0: it is not a directory.
    const int32_t id = TextToInt(piece);
    if (id > 0 && FindShopDir(root, id)) kept += tstring(piece) + u",";
    else dropped = true;
  }
  if (!dropped) return;
  record.seller_cids = kept;
  StampGoods(record);
}

void SaveDescriptionHtml(CAccountStore& accounts, CUploadQueue& queue, int64_t id, tstring_view html, bool save) {
  tag_TbUser* account = accounts.Current();
  if (!account) return;
  tag_TbGoods* record = nullptr;
  {
    std::lock_guard<std::mutex> lock(account->goodsLock);
    for (const std::unique_ptr<tag_TbGoods>& goods : account->goods) {
      if (goods->numIidNumber != id) continue;
      record = goods.get();
      break;
    }
  }
  if (!record) return;
  record->desc = html;
  record->flags |= kGoodsDescLoaded | kGoodsDescChanged;
  if (!save) return;
  SaveGoodsDesc(*record);
  const int32_t state = record->uploadState;
  if (state == kUploadNewFailed) queue.SetUploadState(account, record, kUploadNew);
  else if (state == kUploadInStep || state == kUploadInStock || state == kUploadChangedFailed)
    queue.SetUploadState(account, record, kUploadChanged);
  UpdateRow(accounts, *record);
}
