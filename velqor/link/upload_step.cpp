#include "velqor/link/upload_step.h"

#include <cerrno>
#include <mutex>

#include "platform/event.h"
#include "platform/format.h"
#include "velqor/foundation/numbers.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/foundation/log.h"
#include "velqor/foundation/text_fields.h"
#include "velqor/link/upload_progress.h"
#include "velqor/foundation/system_reason.h"
#include "velqor/store/goods_file.h"
#include "velqor/store/goods_lists.h"
#include "velqor/store/goods_store.h"
#include "velqor/store/new_item_way.h"
#include "velqor/store/res_manager.h"
#include "velqor/store/tb_res_manager.h"
#include "velqor/store/upload_hold.h"

namespace {

constexpr char16_t kUnwrittenAfterUpload[] = u"，但宝贝无法写入磁盘：%s";
constexpr char16_t kDeletedButOnShop[] = u"%s 已从本地删除，但上传已把它发布到淘宝网（宝贝编号%s）";
constexpr char16_t kDeletedAndStopped[] = u"%s 已从本地删除，%s已停止";

// What the status line adds when the shop holds another quantity than the seller gave: goods sold
// by SKU are counted by their SKUs there.
tstring QuantityNotTaken(tag_TbGoods& record, int32_t asked) {
  if (record.num == asked) return {};
  if (!GoodsSkus(record).empty())
    return platform::Format(u"，淘宝网按各销售属性的数量合计为%d件，没有采用填写的数量%d件", record.num, asked);
  return platform::Format(u"，淘宝网上的数量为%d件，没有采用填写的数量%d件", record.num, asked);
}

void UpdateRow(CAccountStore& accounts, tag_TbGoods& record) {
  if (IStoreView* view = accounts.View()) view->UpdateGoodsRow(&record);
}

// The description builder's states: a failed new item is new again, a record on the marketplace
// (in step, in stock or failed) is changed.
int32_t StateAfterNewDescription(int32_t state) {
  if (state == kUploadNewFailed) return kUploadNew;
  if (state == kUploadInStep || state == kUploadInStock || state == kUploadChangedFailed) return kUploadChanged;
  return state;
}

// A postage template the account does not have would make the marketplace refuse the item.
void DropUnknownPostage(tag_TbGoods& record, const tag_TbUser& account) {
  if (record.postage_id == 0 || ResMgr().FindPostageTemplate(account.name, record.postage_id)) return;
  record.postage_id = 0;
  StampGoods(record);
}

// The upload's progress on the store's record: the mark of an add and the item's id go to the
// listed record and the disk as well as to the upload's copy (new_item_way.h).
class CStoreUploadProgress final : public IUploadProgress {
 public:
  CStoreUploadProgress(CGoodsStore& store, tag_TbUser& account, tag_UploadGoods& entry, int64_t marketTime)
      : way_(store.NewItems()), account_(account), entry_(entry), marketTime_(marketTime) {}

  bool BeforeAdd(tag_TbGoods& goods, const CTOPItem& sent, tstring& reason) override {
    const int error = way_.MarkSent(account_, &entry_, goods, sent, marketTime_);
    if (error == 0) return true;
    if (error == ECANCELED) {
      reason = u"宝贝已从本地删除";
    } else {
      reason = platform::Format(u"宝贝无法写入磁盘：%s", GetSystemErrorText(error));
      toldUnwritten_ = error;
    }
    return false;
  }
  void AddNotMade(tag_TbGoods& goods) override {
    if (const int error = way_.ClearMark(account_, &entry_, goods); error != 0)
      WriteLog(u"goods %s: the mark of an add that was not made could not be written off: %s", goods.title,
               GetSystemErrorText(error));
  }
  bool ItemCreated(tag_TbGoods& goods, tstring_view numIid) override {
    const int error = way_.TakeCreatedItem(account_, &entry_, goods, numIid);
    // A record the disk refused keeps the id all the same: the timed save moves its files later.
    if (error != 0 && error != EEXIST)
      WriteLog(u"goods %s took the id %s, but its files could not move: %s", goods.title, numIid,
               GetSystemErrorText(error));
    return error != EEXIST;
  }
  int64_t MovedItem(const tag_TbGoods&) override { return way_.MovedItemOf(account_, &entry_); }
  bool IsHeld(int64_t numIid) override { return way_.IsHeld(account_, &entry_, numIid); }
  bool GoOn() override { return !CUploadQueue::IsRemoved(account_, entry_); }
  // The upload step has the entry's stop follow the manager thread's.
  AbortHandle RequestStop(AbortHandle) override { return &entry_.stop; }

  // The error a failed write of the record was told with already in its failure text; 0 for none.
  int ToldUnwritten() const { return toldUnwritten_; }

 private:
  CNewItemWay& way_;
  tag_TbUser& account_;
  tag_UploadGoods& entry_;
  const int64_t marketTime_;
  int toldUnwritten_ = 0;
};

}  // namespace

void CUploadStep::ShowStatus(tstring_view text) {
  if (IStoreView* view = accounts_.View()) view->ShowStatusText(text);
}

bool CUploadStep::UploadNext(tag_TbUser& account, const tag_TbUser* loggedIn, AbortHandle abort) {
  if (&account != loggedIn) return false;
  tag_UploadGoods* entry = CUploadQueue::StartNextUpload(account, ProgramClockNow());
  if (!entry) return false;
  // The upload works on a copy of the record as it was taken: the listed record stays as it is
  // for the threads that read it (or the edit that replaces it), and the store puts the result in
  // place when the upload ends. While the entry is busy only this thread writes the record's files.
  std::unique_ptr<tag_TbGoods> work = entry->taken ? CopyGoodsAsIs(*entry->taken) : nullptr;
  if (!entry->goods || !work) {
    CUploadQueue::EndUpload(account, entry);
    return true;
  }
  tag_TbGoods& record = *work;
  const bool listing = entry->listingOnly != 0;
  const tstring_view verb = listing ? u"上架" : u"上传";
  ShowStatus(platform::Format(listing ? u"正在上架 %s" : u"正在上传 %s", record.title));

  int32_t result = 0;
  const bool wasOnMarketplace = (record.s_flags & kGoodsOnMarketplace) != 0;
  CStoreUploadProgress progress(store_, account, *entry, marketClock_());
  {
    // The upload's requests end when the manager thread stops, and once the record is deleted.
    const platform::EventFollower stops(abort, entry->stop);
    if (listing) {
      result = link_.ListItem(record.numIidNumber, record.num, &entry->stop);
    } else {
      DropUnknownPostage(record, account);
      DropUnknownSellerCids(record, &account);
      result = link_.UploadGoods(record, abort, &progress);
    }
  }

  tstring text;
  if (result == 0) {
    const int32_t asked = record.num;
    text = platform::Format(u"%s %s成功", record.title, verb);
    FinishUpload(account, *entry, record, true);
    text += QuantityNotTaken(record, asked);
  } else {
    FinishUpload(account, *entry, record, false);
    text = platform::Format(u"%s%s失败，%s", record.title, verb, record.failed_reason);
  }
  // Deleted while it was uploaded: its item is on the shop all the same when the upload made it,
  // and the seller keeps its id in a box, which the next status text does not replace.
  tstring deletedButOnShop;
  if (CUploadQueue::IsRemoved(account, *entry)) {
    if (!wasOnMarketplace && (record.s_flags & kGoodsOnMarketplace)) {
      deletedButOnShop = platform::Format(kDeletedButOnShop, record.title, record.num_iid);
      text = deletedButOnShop;
    } else if (result != 0) {
      text = platform::Format(kDeletedAndStopped, record.title, verb);
    }
  }
  // The record's new state and id are on disk before the seller reads how it ended. A record that
  // cannot be written stays unsaved for the timed save; the status line tells why, once.
  const int error = store_.SettleUpload(account, entry, std::move(work), result == 0);
  if (error != 0 && error != progress.ToldUnwritten())
    text += platform::Format(kUnwrittenAfterUpload, GetSystemErrorText(error));
  ShowStatus(text);
  if (prompt_ && !deletedButOnShop.empty())
    prompt_->MessageBox(deletedButOnShop, u"提示", kMbOk | kMbIconInformation);
  return true;
}

void CUploadStep::FinishUpload(tag_TbUser& account, tag_UploadGoods& entry, tag_TbGoods& record, bool ok) {
  // A new record whose item the upload made fails as a change of that item.
  int32_t state =
      (record.s_flags & kGoodsOnMarketplace) ? StateOnTheMarketplace(record.uploadState) : record.uploadState;
  if (ok) {
    // What the shop holds now: the times it listed the item, and the quantities it took (asked
    // only for a record that is still the store's). A listed item is on sale there: the record
    // leaves the stock with it (the store counts it anew).
    const bool kept = !CUploadQueue::IsRemoved(account, entry);
    if (entry.listingOnly) {
      if (kept) link_.RefreshListTimes(record);
      record.approve_status = u"onsale";
    } else if (kept) {
      link_.RefreshAfterUpload(record);
    }
    // A record changed since it was queued for listing keeps its change to upload.
    if (!entry.listingOnly || state != kUploadChanged) state = kUploadInStep;
  } else if (entry.listingOnly) {
    if (state != kUploadChanged) state = kUploadInStock;
  } else if (CUploadQueue::IsCancelled(account, entry)) {
    // The user cancelled while the upload ran: the record goes back to where the cancel puts it.
    state = StateAfterCancel(state);
  } else if (state == kUploadNewQueued) {
    state = kUploadNewFailed;
  } else if (state == kUploadChangedQueued) {
    state = kUploadChangedFailed;
  }
  // The copy is counted when the store puts it in place.
  record.uploadState = state;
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

DescriptionSave SaveDescriptionHtml(CAccountStore& accounts, CUploadQueue& queue, CGoodsStore& store, int64_t id,
                                    tstring_view html, bool save) {
  tag_TbUser* account = accounts.Current();
  if (!account) return DescriptionSave::kNoRecord;
  // Whether another thread has the record is looked at twice: an upload may end in between, and
  // the second look finds the record free.
  for (int look = 0; look < 2; ++look) {
    tag_TbGoods* record = nullptr;
    std::unique_ptr<tag_TbGoods> copy = store.CopyUserGoods(account, id, &record);
    if (!record) return DescriptionSave::kNoRecord;
    // Changed in place only while no other thread has the record.
    CUploadHold hold(account, {record}, CUploadHold::NoWait{});
    if (hold.Held()) {
      record->desc = html;
      record->flags |= kGoodsDescLoaded | kGoodsDescChanged;
      if (!save) return DescriptionSave::kSaved;
      const int32_t state = StateAfterNewDescription(record->uploadState);
      if (state != record->uploadState) queue.SetUploadState(account, record, state);
      else StampGoods(*record);
      // Written now, and told when it could not be: the record stays unsaved for a later save.
      const bool written = store.SaveGoodsNow({record}, CGoodsStore::Tell::kAlways) == 0;
      UpdateRow(accounts, *record);
      return written ? DescriptionSave::kSaved : DescriptionSave::kNotWritten;
    }
    if (!CUploadQueue::IsBusy(*account, record)) continue;
    // Being uploaded: the description lands as an edit of the record would, in its place, and the
    // upload's end merges what it learned into it (also when it ended since).
    if (!copy) return DescriptionSave::kNotWritten;
    copy->desc = html;
    copy->flags |= kGoodsDescLoaded | kGoodsDescChanged;
    if (save) {
      copy->uploadState = StateAfterNewDescription(copy->uploadState);
      StampGoods(*copy);
    }
    bool written = false;
    if (!store.StoreGoods(record, std::move(copy), CGoodsStore::Tell::kAlways, &written)) return DescriptionSave::kNoRecord;
    return written ? DescriptionSave::kSaved : DescriptionSave::kNotWritten;
  }
  // A job holds the record (it runs in a dialog over the window, which leaves no builder to save).
  return DescriptionSave::kHeldByJob;
}
