#pragma once
// A new item's way onto the marketplace: how a record that is not there yet comes to name the one
// item its add made, and never another. Taking the wrong item would overwrite another of the
// seller's listings, which is worse than a second one. The rules:
//
//  1. The mark (kGoodsAddSent) means only "an add of this record may be on the marketplace, and
//     its answer is unknown". It is on disk before an add request leaves, beside what the add
//     sends and the marketplace's time then (add_sent_values.h), and only once the publish check
//     passed: a record the plug-in refuses before sending never carries it. It goes when the
//     answer says the add was not carried out (the request never left, or the marketplace refused
//     it for a reason that is no fault of its platform), and when the record names its item.
//  2. The record names its item (NameItem) the moment the marketplace answers with its id, or a
//     look finds it: the pair "local id -> item id" is on disk before the record's files move to
//     the item's id, and what the add sent stays until they are there. A record still under its
//     local id whose pair is on disk takes that item without looking.
//  3. An item that a record of the account names, or ever named (the items of deleted records are
//     kept on disk), or that an unreadable goods file may name, is held by the store: no add of
//     another record made it.
//  4. The look for the item an unanswered add may have made takes an item only when it can be that
//     add's (AddedItemCandidates): made no earlier than the mark by the marketplace's clock (within
//     kMarkClockSlack), not held by the store, and showing what the add sent. One such item is
//     the record's; none means the add made nothing and the record may add; several means none is
//     taken, nothing is added, and the record fails naming them, so that the seller decides. A
//     download of the shop hands an item to a marked record by the same rule.
//
// CNewItemWay is the goods store's part that keeps these: the mark, what the add sent, the pairs,
// the deleted items, and the count of marked records. What asks the marketplace (the look through
// the shop's lists) is the service link's (velqor/link/added_item.h), which calls the rule here.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "shared/service_records.h"
#include "shared/tstring.h"
#include "velqor/store/accounts.h"
#include "velqor/store/add_sent_values.h"
#include "velqor/store/goods_record.h"

class CGoodsStore;
struct tag_UploadGoods;

// How far the marketplace's clock, as the program keeps it (its offset is measured now and then,
// in whole seconds), may lag behind the clock the marketplace stamps an item with: an item made
// that little before the mark may still be the add's.
inline constexpr int64_t kMarkClockSlack = 60;

// The values an add through the gateway sends of the record, as the look compares them (title,
// category, price, seller's code).
CTOPItem AddedItemValues(const tag_TbGoods& goods);
// Whether the shop's item shows what an add sent: the same title, category, price (as an amount:
// "99" and "99.00" are one price) and seller's code (both empty counts as the same).
bool ShowsWhatWasSent(const CTOPItem& sent, const CTOPItem& item);
// Whether the shop's item can be the one the add made, before asking whether the store holds it:
// it shows what the add sent and was made ("created") no earlier than the mark less the slack. An
// add whose time is not known (0) bounds nothing; an item whose time cannot be read cannot be shown
// to be newer than a known mark.
bool MayBeAddedItem(const AddSentValues& add, const CTOPItem& item);
// The ids of the items that can be the add's (rule 4), ascending, each once; `held` tells the
// items the store holds.
std::vector<int64_t> AddedItemCandidates(const AddSentValues& add, std::span<const CTOPItem> items,
                                         const std::function<bool(int64_t)>& held);
// "<id>、<id>…" for telling the seller the candidates.
tstring CandidateIdsText(std::span<const int64_t> ids);

// The record names the marketplace's item `numIid`: its id, on the marketplace, without the mark,
// a new record's state becoming a change's. `filedId` is the id its files are under (empty: the
// item's own).
void NameItem(tag_TbGoods& record, tstring_view numIid, tstring_view filedId);

class CNewItemWay {
 public:
  explicit CNewItemWay(CGoodsStore& store) : store_(store) {}
  CNewItemWay(const CNewItemWay&) = delete;
  CNewItemWay& operator=(const CNewItemWay&) = delete;

  // The manager thread's steps while an upload runs (its entry busy), each made on the record the
  // entry names (the listed one, or the edit that took its place) and on the upload's copy `work`
  // alike, and written at once, outside the goods lock and in order with the edits stored
  // meanwhile, so that what the marketplace was asked and answered is on disk before the upload's
  // next request:
  //
  // An add with the values `sent` is about to leave at the marketplace's time `markTime`: the
  // values go to disk, then both records carry the mark, on disk. 0; ECANCELED when the record was
  // deleted meanwhile (nothing may be sent then); else the system's error: the values or the
  // record could not be written, and the add must not be sent.
  int MarkSent(tag_TbUser& account, tag_UploadGoods* entry, tag_TbGoods& work, const CTOPItem& sent,
               int64_t markTime);
  // The add did not leave, or the marketplace answered that it did not carry it out: both lose the
  // mark, on disk, and what it sent goes once the mark is off the disk. 0, or the system's error
  // (the record stays unsaved for a later save, which writes it without the mark).
  int ClearMark(tag_TbUser& account, tag_UploadGoods* entry, tag_TbGoods& work);
  // The marketplace made the item `numIid`: both name it, and the record's files move to its id
  // with that content (the pair first). 0; EEXIST when the store holds the item already (nothing
  // changes); else the system's error when the files could not move (both keep the id all the
  // same; a later save moves them). A record deleted meanwhile has no files left: only `work`
  // takes the id, and its item is one of a deleted record.
  int TakeCreatedItem(tag_TbUser& account, tag_UploadGoods* entry, tag_TbGoods& work, tstring_view numIid);
  // Outside an upload (a download of the shop found it): the shop's item `numIid` is the one the
  // unanswered add of `record` made. The record names it as TakeCreatedItem gives it and keeps its
  // content, to upload it to that item. 0; EBUSY when an upload or a job has the record (it is left
  // to them); ECANCELED when the account no longer lists it, or it carries no mark any more;
  // EEXIST when the store holds the item; else the system's error when the files could not move.
  int TakeItemOfUnansweredAdd(tag_TbUser& account, tag_TbGoods* record, tstring_view numIid);
  // The item whose id the entry's record, still under its local id, took on disk (its pair was
  // kept, its files could not follow); 0 when there is none.
  int64_t MovedItemOf(tag_TbUser& account, const tag_UploadGoods* entry);
  // Whether the store holds the item (rule 3); the entry's own record (when given) does not count.
  bool IsHeld(tag_TbUser& account, const tag_UploadGoods* entry, int64_t numIid);

  // The account's record of the local id `localId` is about to name the item `itemId` (the
  // caller orders the writes of the record's files): the pair is noted for the run and written
  // with the other pairs of its file, before the caller moves the files, so that a kill never
  // leaves the record under the item's id with the pair unwritten. A pair that cannot be written
  // is logged and the move goes on: the item is on the shop, and the record must name it.
  void KeepMovedId(tag_TbUser& account, int64_t localId, int64_t itemId);
  // The records that named these items were deleted: the items are noted, on disk, as held.
  void KeepDeletedItems(tag_TbUser& account, std::span<const int64_t> itemIds);
  // At loading: the account folder's pairs and deleted items join those the account holds.
  static void LoadIdTables(tag_TbUser& account, tstring_view folder);
  // Whether the account's folder holds a table of ids (the account is made for it even without a
  // record: its uploaded goods may all have been deleted since).
  static bool HasIdTables(tstring_view folder);

  // The records of the account that carry the mark, each with a copy made under the goods lock
  // (the pointer is only a hint: the account may lose the record once the lock is let go). Empty
  // at once, without a walk over the records, while none is marked.
  std::vector<std::pair<tag_TbGoods*, std::unique_ptr<tag_TbGoods>>> MarkedRecords(tag_TbUser& account);

 private:
  // `record`, listed, that nobody else changes meanwhile (the store's upload files lock is held),
  // names the item with the content of `moved`, its copy: the pair, then the files moved to the id,
  // then it is counted and shown afresh; so does `work` (when given) name it. 0, or the system's
  // error when the files could not move.
  int MoveToItem(tag_TbUser& account, tag_TbGoods& record, std::unique_ptr<tag_TbGoods> moved, tstring_view numIid,
                 tag_TbGoods* work);
  // The record's flags set to `flags` (counted out and in again) and its goods file written with
  // them, outside the goods lock; the upload files lock is held. 0, or the system's error, after
  // which the record has its old flags again.
  int WriteFlags(tag_TbUser& account, tag_TbGoods& record, int32_t flags);

  CGoodsStore& store_;
};
