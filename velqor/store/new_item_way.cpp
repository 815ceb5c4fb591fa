// The goods store's part of a new item's way onto the marketplace (new_item_way.h).
#include "velqor/store/new_item_way.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <mutex>

#include "platform/format.h"
#include "velqor/foundation/dates.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/log.h"
#include "velqor/foundation/system_reason.h"
#include "velqor/store/goods_list_text.h"
#include "velqor/store/goods_snapshot.h"
#include "velqor/store/goods_store.h"
#include "velqor/store/upload_hold.h"
#include "velqor/store/upload_states.h"

namespace {

// An amount as a text without the zeros that do not change it: "99.00" and "99" read "99",
// "99.50" reads "99.5".
tstring_view PlainAmount(tstring_view text) {
  const size_t point = text.find(u'.');
  if (point == tstring_view::npos) return text;
  size_t end = text.size();
  while (end > point + 1 && text[end - 1] == u'0') --end;
  if (end == point + 1) end = point;
  return text.substr(0, end);
}

// The record the entry names now (the listed one, or the edit that took its place); null once it
// was deleted.
tag_TbGoods* EntryRecord(tag_TbUser& account, const tag_UploadGoods* entry) {
  std::lock_guard<std::mutex> queueLock(account.queueLock);
  return entry ? entry->goods : nullptr;
}

// Writes a table row handed out under the goods lock; a row that cannot be written is logged (the
// next row written into the same file takes it along).
void WriteIdRow(tag_TbUser& account, const IdTableKind& kind, const std::optional<IdTableFileWrite>& file,
                tstring_view what) {
  if (!file) {
    WriteLogLevel(1, u"%s: not written, the folder %s could not be listed", what, kind.folderName);
    return;
  }
  if (!WriteIdTableFile(account.name, kind, *file))
    WriteLogLevel(1, u"%s: could not be written: %s", what, GetSystemErrorText(errno));
}

}  // namespace

CTOPItem AddedItemValues(const tag_TbGoods& goods) {
  CTOPItem sent;
  sent.title = goods.title;
  sent.cid = static_cast<uint32_t>(goods.cid);
  sent.price = goods.price;
  sent.outer_id = goods.outer_id;
  return sent;
}

bool ShowsWhatWasSent(const CTOPItem& sent, const CTOPItem& item) {
  return item.title == sent.title && item.cid == sent.cid && PlainAmount(item.price) == PlainAmount(sent.price) &&
         item.outer_id == sent.outer_id;
}

bool MayBeAddedItem(const AddSentValues& add, const CTOPItem& item) {
  if (!ShowsWhatWasSent(add.sent, item)) return false;
  if (add.markTime == 0) return true;
  const int64_t created = ParseDateTimeToTime(item.created);
  return created != 0 && created >= add.markTime - kMarkClockSlack;
}

std::vector<int64_t> AddedItemCandidates(const AddSentValues& add, std::span<const CTOPItem> items,
                                         const std::function<bool(int64_t)>& held) {
  std::vector<int64_t> ids;
  for (const CTOPItem& item : items) {
    const int64_t id = ParseDecimal64(item.num_iid);
    if (id <= 0 || platform::Format(u"%lld", id) != item.num_iid || !MayBeAddedItem(add, item)) continue;
    if (std::find(ids.begin(), ids.end(), id) == ids.end() && !held(id)) ids.push_back(id);
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

tstring CandidateIdsText(std::span<const int64_t> ids) {
  tstring text;
  for (const int64_t id : ids) {
    if (!text.empty()) text += u"、";
    text += platform::Format(u"%lld", id);
  }
  return text;
}

void NameItem(tag_TbGoods& record, tstring_view numIid, tstring_view filedId) {
  record.num_iid = CSharedText::Own(numIid);
  record.numIidNumber = ParseDecimal64(numIid);
  record.filedId = CSharedText::Own(filedId);
  TakeMarketplaceItem(record);
}

int CNewItemWay::WriteFlags(tag_TbUser& account, tag_TbGoods& record, int32_t flags) {
  int32_t before = 0;
  GoodsSnapshot snapshot;
  {
    std::lock_guard<std::mutex> lock(account.goodsLock);
    before = record.s_flags;
    CountGoodsOut(record, account);
    record.s_flags = flags;
    CountGoodsIn(record, account);
    StampGoods(record);
    snapshot = TakeGoodsSnapshot(record, store_.goodsKeys_);
  }
  // The window reads the goods meanwhile: the disk is waited for outside the goods lock. The
  // record is the upload's while it runs, and the upload files lock keeps edits and deletions off.
  int result = snapshot.error;
  if (result == 0) result = store_.writer_.WriteNow(std::move(snapshot.files));
  std::lock_guard<std::mutex> lock(account.goodsLock);
  MarkSnapshotWritten(record, snapshot, result);
  store_.NoteWrite(record, result, nullptr);
  if (result != 0) {
    CountGoodsOut(record, account);
    record.s_flags = before;
    CountGoodsIn(record, account);
  }
  return result;
}

int CNewItemWay::MarkSent(tag_TbUser& account, tag_UploadGoods* entry, tag_TbGoods& work, const CTOPItem& sent,
                          int64_t markTime) {
  std::lock_guard<std::mutex> files(store_.uploadFilesLock_);
  tag_TbGoods* record = EntryRecord(account, entry);
  if (!record) return ECANCELED;
  tstring owner, localId;
  bool marked = false;
  {
    std::lock_guard<std::mutex> lock(account.goodsLock);
    owner = record->owner;
    localId = record->num_iid;
    marked = (record->s_flags & kGoodsAddSent) && !record->unsaved;
  }
  // What the add sends is on disk before the mark: whatever the seller makes of the record before
  // the retry, the look for the item this add may make still knows what it looks for.
  if (!WriteAddSentValues(owner, localId, {sent, markTime})) return errno != 0 ? errno : EIO;
  if (!marked) {
    int32_t flags = 0;
    {
      std::lock_guard<std::mutex> lock(account.goodsLock);
      flags = record->s_flags;
    }
    if (const int error = WriteFlags(account, *record, flags | kGoodsAddSent); error != 0) {
      // No add goes, so there is nothing to mark.
      if (!(flags & kGoodsAddSent)) RemoveAddSentValues(owner, localId);
      return error;
    }
  }
  work.s_flags |= kGoodsAddSent;
  return 0;
}

int CNewItemWay::ClearMark(tag_TbUser& account, tag_UploadGoods* entry, tag_TbGoods& work) {
  work.s_flags &= ~kGoodsAddSent;
  std::lock_guard<std::mutex> files(store_.uploadFilesLock_);
  tag_TbGoods* record = EntryRecord(account, entry);
  if (!record) return 0;
  tstring owner, localId;
  int32_t flags = 0;
  {
    std::lock_guard<std::mutex> lock(account.goodsLock);
    owner = record->owner;
    localId = record->num_iid;
    flags = record->s_flags;
  }
  if (!(flags & kGoodsAddSent) || (flags & kGoodsOnMarketplace)) return 0;
  if (const int error = WriteFlags(account, *record, flags & ~kGoodsAddSent); error != 0) {
    // The mark stays on disk, and what the add sent with it; the timed save writes the record
    // without it later.
    std::lock_guard<std::mutex> lock(account.goodsLock);
    CountGoodsOut(*record, account);
    record->s_flags &= ~kGoodsAddSent;
    CountGoodsIn(*record, account);
    return error;
  }
  RemoveAddSentValues(owner, localId);
  return 0;
}

int CNewItemWay::TakeCreatedItem(tag_TbUser& account, tag_UploadGoods* entry, tag_TbGoods& work,
                                 tstring_view numIid) {
  std::lock_guard<std::mutex> files(store_.uploadFilesLock_);
  tag_TbGoods* record = nullptr;
  std::unique_ptr<tag_TbGoods> moved;
  {
    std::lock_guard<std::mutex> lock(account.goodsLock);
    record = EntryRecord(account, entry);
    if (record) {
      moved = CGoodsStore::CopyToMove(*record);
      if (!moved) return ENOMEM;
    }
  }
  if (!record) {
    // Deleted meanwhile: its item is on the shop, and no other record's add made it.
    NameItem(work, numIid, {});
    StampGoods(work);
    const int64_t item = ParseDecimal64(numIid);
    KeepDeletedItems(account, {&item, 1});
    return 0;
  }
  // The record itself is no other record: `moved` is its copy.
  if (IsHeld(account, entry, ParseDecimal64(numIid))) return EEXIST;
  return MoveToItem(account, *record, std::move(moved), numIid, &work);
}

int CNewItemWay::TakeItemOfUnansweredAdd(tag_TbUser& account, tag_TbGoods* record, tstring_view numIid) {
  // Kept off the upload step meanwhile; a record an upload has is left to that upload.
  CUploadHold hold(&account, {record}, CUploadHold::NoWait{});
  if (!hold.Held()) return EBUSY;
  std::lock_guard<std::mutex> files(store_.uploadFilesLock_);
  std::unique_ptr<tag_TbGoods> moved;
  {
    std::lock_guard<std::mutex> lock(account.goodsLock);
    // Deleted, replaced or on the marketplace since the caller looked: nothing to take.
    if (!ListsGoodsLocked(account, record) || (record->s_flags & (kGoodsAddSent | kGoodsOnMarketplace)) != kGoodsAddSent)
      return ECANCELED;
    moved = CGoodsStore::CopyToMove(*record);
    if (!moved) return ENOMEM;
  }
  if (IsHeld(account, nullptr, ParseDecimal64(numIid))) return EEXIST;
  return MoveToItem(account, *record, std::move(moved), numIid, nullptr);
}

int CNewItemWay::MoveToItem(tag_TbUser& account, tag_TbGoods& record, std::unique_ptr<tag_TbGoods> moved,
                            tstring_view numIid, tag_TbGoods* work) {
  const tstring localId = moved->num_iid;
  const int64_t localNumber = moved->numIidNumber;
  // The files follow with the content the record has now: the move to its id is the write below.
  // What the add sent stays under the local id until they are there (the move takes it along).
  NameItem(*moved, numIid, moved->filedId.empty() ? tstring_view(localId) : tstring_view(moved->filedId));
  StampGoods(*moved);
  KeepMovedId(account, localNumber, moved->numIidNumber);
  store_.pictures_.MergeGoods(localId, numIid);
  int error = 0;
  store_.SaveGoodsFiles(*moved, &error);

  {
    std::lock_guard<std::mutex> lock(account.goodsLock);
    {
      // Nobody replaced or deleted the record meanwhile: both take the lock this thread holds.
      std::lock_guard<std::mutex> queueLock(account.queueLock);
      CountGoodsOut(record, account);
      const tstring owner = record.owner;
      record = std::move(*moved);
      record.owner = owner;
      CountGoodsIn(record, account);
    }
    if (work) {
      NameItem(*work, numIid, record.filedId);
      StampGoods(*work);
    }
    if (IStoreView* view = store_.accounts_.View()) view->UpdateGoodsRow(&record);
  }
  store_.accounts_.ShowGoodsCounts(&account);
  return error;
}

int64_t CNewItemWay::MovedItemOf(tag_TbUser& account, const tag_UploadGoods* entry) {
  std::lock_guard<std::mutex> lock(account.goodsLock);
  const tag_TbGoods* record = EntryRecord(account, entry);
  if (!record || (record->s_flags & kGoodsOnMarketplace)) return 0;
  const auto pair = account.movedIds.find(record->numIidNumber);
  return pair == account.movedIds.end() ? 0 : pair->second;
}

bool CNewItemWay::IsHeld(tag_TbUser& account, const tag_UploadGoods* entry, int64_t numIid) {
  if (store_.HoldsUnreadableGoods(account.name, numIid)) return true;
  std::lock_guard<std::mutex> lock(account.goodsLock);
  if (account.deletedItems.contains(numIid)) return true;
  const tag_TbGoods* own = EntryRecord(account, entry);
  return std::any_of(account.goods.begin(), account.goods.end(), [&](const std::unique_ptr<tag_TbGoods>& goods) {
    return goods.get() != own && goods->numIidNumber == numIid;
  });
}

void CNewItemWay::KeepMovedId(tag_TbUser& account, int64_t localId, int64_t itemId) {
  if (localId <= 0 || itemId <= 0 || localId == itemId) return;
  std::optional<IdTableFileWrite> file;
  {
    std::lock_guard<std::mutex> lock(account.goodsLock);
    const auto known = account.movedIds.find(localId);
    if (known != account.movedIds.end() && known->second == itemId) return;  // on disk already
    account.movedIds[localId] = itemId;
    file = account.movedIdFiles.Add({localId, itemId});
  }
  // Written outside the goods lock, which the window takes: the file is flushed to the disk.
  WriteIdRow(account, kMovedIds, file, platform::Format(u"goods %lld took item %lld", localId, itemId));
}

void CNewItemWay::KeepDeletedItems(tag_TbUser& account, std::span<const int64_t> itemIds) {
  std::vector<std::pair<int64_t, std::optional<IdTableFileWrite>>> files;
  {
    std::lock_guard<std::mutex> lock(account.goodsLock);
    for (const int64_t item : itemIds) {
      if (item <= 0 || !account.deletedItems.insert(item).second) continue;
      std::optional<IdTableFileWrite> file = account.deletedItemFiles.Add({item});
      // Rows of one file go with its last write.
      if (!files.empty() && file && files.back().second && files.back().second->number == file->number)
        files.back() = {item, std::move(file)};
      else
        files.emplace_back(item, std::move(file));
    }
  }
  for (const auto& [item, file] : files)
    WriteIdRow(account, kDeletedItems, file, platform::Format(u"the item %lld of a deleted record", item));
}

void CNewItemWay::LoadIdTables(tag_TbUser& account, tstring_view folder) {
  CIdTableFiles movedFiles(kMovedIds);
  CIdTableFiles deletedFiles(kDeletedItems);
  MovedIdMap pairs;
  ItemIdSet deleted;
  const CIdTableFiles::Read movedRead = movedFiles.Load(folder, [&](const IdRow& row) { pairs.emplace(row[0], row[1]); });
  const CIdTableFiles::Read deletedRead = deletedFiles.Load(folder, [&](const IdRow& row) { deleted.insert(row[0]); });
  for (const auto& [kind, read] : {std::pair{kMovedIds, movedRead}, std::pair{kDeletedItems, deletedRead}}) {
    if (read != CIdTableFiles::Read::kAll)
      WriteLogLevel(1, u"%s/%s could not be read whole: some of its ids are unknown", folder, kind.folderName);
  }
  std::lock_guard<std::mutex> lock(account.goodsLock);
  account.movedIdFiles = std::move(movedFiles);
  account.deletedItemFiles = std::move(deletedFiles);
  // What this run noted already is the newer.
  account.movedIds.merge(pairs);
  account.deletedItems.merge(deleted);
}

bool CNewItemWay::HasIdTables(tstring_view folder) {
  for (const IdTableKind& kind : {kMovedIds, kDeletedItems}) {
    std::error_code error;
    if (std::filesystem::exists(NativePath(tstring(folder) + u"/" + tstring(kind.folderName)), error) || error)
      return true;
  }
  return false;
}

std::vector<std::pair<tag_TbGoods*, std::unique_ptr<tag_TbGoods>>> CNewItemWay::MarkedRecords(tag_TbUser& account) {
  std::vector<std::pair<tag_TbGoods*, std::unique_ptr<tag_TbGoods>>> marked;
  if (account.markedCount.load() <= 0) return marked;
  std::lock_guard<std::mutex> lock(account.goodsLock);
  for (const std::unique_ptr<tag_TbGoods>& goods : account.goods) {
    if ((goods->s_flags & (kGoodsAddSent | kGoodsOnMarketplace)) != kGoodsAddSent) continue;
    if (std::unique_ptr<tag_TbGoods> copy = CopyGoodsAsIs(*goods)) marked.emplace_back(goods.get(), std::move(copy));
  }
  return marked;
}
