#pragma once
// CGoodsDownloader: the job that turns marketplace items into goods records of the current
// account. A list thread finds the item references and queues them, one to five worker threads
// fetch each full item with its pictures, and the job's own thread stores each fetched item as it
// arrives: it alone calls StoreGoods, so the account's goods list is changed by one download
// thread at a time. Three variants differ only in where the references come from:
// CGoodsGetList (the logged-in seller's own items by listing state), CGoodsGetList2 (another
// seller's items found by search) and CGoodsGetItem (references the caller gives).
//
// A downloader is built on the user-interface thread, which takes the snapshot of the current
// account's goods ids there; that account is the download's target, and a fetched item is stored
// only while it is still the current account. Run returns only once every thread it started has
// ended; whatever was fetched and not stored is freed.
//
// Only a record fetched whole (the item and every picture it names, no stop in between) is
// stored, so a failed or cut download never replaces the record the account holds. Every item
// that was taken up and not stored whole counts as failed; a listing that could not be had whole
// fails the download, and a session the marketplace refused is told to the caller.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/event.h"
#include "platform/semaphore.h"
#include "shared/abort_handle.h"
#include "shared/result_codes.h"
#include "shared/service_records.h"
#include "shared/tstring.h"
#include "velqor/foundation/dates.h"
#include "velqor/foundation/threads.h"
#include "velqor/foundation/wait.h"
#include "velqor/link/goods_item.h"
#include "velqor/store/accounts.h"
#include "velqor/store/add_sent_values.h"
#include "velqor/store/goods_record.h"
#include "velqor/store/write_failures.h"

class CGoodsStore;
class CPictureStore;
class CPlugTaobao;
struct ListFailure;

// What the download jobs work with; each outlives the jobs.
struct DownloadStore {
  CPlugTaobao& link;
  CAccountStore& accounts;
  CGoodsStore& goods;
  CPictureStore& pictures;
};

// What a download does with an item whose id the account already holds.
enum class ExistingGoods : int32_t { kReplace = 1, kSkip = 2 };

class CGoodsDownloader : public IWaitEngine {
 public:
  static constexpr char16_t kListThreadName[] = u"CGoodsDownloader::GetListProc";
  static constexpr char16_t kWorkerThreadName[] = u"CGoodsDownloader::CollectProc";
  static constexpr int kFirstWorkerNumber = 10000;
  static constexpr int kMaxWorkers = 5;

  // `categoryFilter`: a text of shop-category ids separated by ","; null or empty for none.
  CGoodsDownloader(const DownloadStore& store, ExistingGoods mode, bool stock, bool saleProperties,
                   const tstring* categoryFilter);
  ~CGoodsDownloader() override;
  CGoodsDownloader(const CGoodsDownloader&) = delete;
  CGoodsDownloader& operator=(const CGoodsDownloader&) = delete;

  void OnInit(IWait& wait) override;
  void Run(IWait& wait, platform::Event& stop) override;

  // 1 for goods collected from other sellers, 0 for the own shop's.
  virtual int IsCollect() const = 0;
  // The list thread's work: find the references, announce their total once (AnnounceTotal),
  // which lets the job start its workers, and queue them (QueueItems).
  virtual void GetList(CPlugTaobao& link, platform::Event& stop) = 0;
  // One worker's loop: takes queued references until the queue is empty or the stop is set,
  // fetches each through the job's link and hands what it fetched to the job.
  virtual void CollectItems(platform::Event& stop, int number);

  // Parses the filter: the decimal number at the start of each ","-separated piece, zeros left
  // out.
  void SetCategoryFilter(tstring_view text);
  // 1 when some ","-separated piece of the item's shop categories reads as a nonzero number of
  // the filter.
  int MatchesCategoryFilter(tstring_view sellerCids) const;
  bool HasCategoryFilter() const { return !categoryFilter_.empty(); }

  // Queues the references (the list is emptied): those without an id are dropped, and with
  // ExistingGoods::kSkip so are those whose id the snapshot holds. Releases one work count per
  // reference queued.
  void QueueItems(std::vector<tag_GoodsItem>& list);
  // Hands a reference with its fetched record to the job's thread.
  void AddFetched(tag_GoodsItem item);
  // The item as a new record of the target account, or null: the item or one of its pictures
  // could not be fetched, the stop came part-way (both counted as failed), or the category filter
  // rejects it.
  // The reference learns when the marketplace made the item.
  std::unique_ptr<tag_TbGoods> FetchItem(tag_GoodsItem& item, platform::Event& stop);
  // True when every picture the item names was fetched; else the failed address in `failed`.
  bool ItemToGoods(tag_TbGoods& record, const CTOPItem& item, bool own, AbortHandle stop, tstring* failed);

  // After Run: the number of goods stored, the number of workers started, and whether a goods
  // class was added (the window then rebuilds its goods-class tree).
  int32_t Stored() const { return stored_; }
  // After Run: of the goods stored, those whose files could not be written, with the first one's
  // title and the system's error. They stay in the store, marked unsaved, and a later save tries
  // again. A record stored in place of one being uploaded is written by the upload's end.
  int32_t Unwritten() const { return unwritten_.count; }
  const GoodsWriteFailures& UnwrittenGoods() const { return unwritten_; }
  // After Run: the number of the own shop's items that the store did not hold and that an
  // unanswered add of a record had made, by the store's rule over every item of the download that
  // can be such an add's (new_item_way.h): each such record took its item's id and keeps its own
  // content, to upload it to the item; the item made no record of its own, and is not counted as
  // stored. Where several items can be one add's, none is taken or stored: each is counted as
  // failed, with the ids, for the seller to decide.
  int32_t TakenByUnansweredAdds() const { return takenByAdds_; }
  // After Run: the number of items taken up but not stored whole (a failed fetch or picture, a
  // stop part-way, a failed save), and the first of their reasons.
  int32_t Failed() const { return failed_.load(); }
  tstring FirstFailure() const;
  // After Run: whether the listing failed (why, in one line), and whether the marketplace refused
  // the session on some call.
  bool ListingFailed() const { return listingFailed_.load(); }
  tstring ListingFailure() const;
  bool SessionRefused() const { return sessionRefused_.load(); }
  int WorkersStarted() const { return workersStarted_; }
  bool ClassesChanged() const { return classesChanged_.load(); }
  // Whether the download fills the in-stock list: the own shop's in-stock and irregular items
  // (own goods then get upload state 5), and every download of references the caller gave.
  bool Stock() const { return stock_; }

 protected:
  // The list thread: the total is known; the job starts its workers.
  void AnnounceTotal(int32_t total);
  // The list thread: the listing could not be had whole, for that reason.
  void FailListing(const ListFailure& failure);

 private:
  struct ThreadStart;
  struct RunningThread;
  static int32_t ListProc(void* parameter);
  static int32_t WorkerProc(void* parameter);
  // Starts the thread with its parameter block on the caller's stack and returns once the thread
  // has copied the block (or has ended). False when the thread could not be created.
  static bool StartThread(CThread& thread, ThreadStart& start, ThreadProc procedure);
  // The workers go before the list thread in `running`, so that a worker's end is seen first.
  void StartWorkers(std::vector<RunningThread>& running, platform::Event& stop);
  void StoreFetched(tag_GoodsItem item, IWait& wait);
  // The fetched record goes into the target account in place of the local record the item
  // replaces (or of the one its id names now).
  void StoreRecord(std::unique_ptr<tag_TbGoods> record, const tag_GoodsItem& item);
  void ShowStored(IWait& wait);
  // The fetched own item, which the store does not hold, can be the one an unanswered add of a
  // record made: it is kept back (true) until every item of the download is known.
  bool KeepBackForUnansweredAdd(tag_GoodsItem& item);
  // At the end of a download that was not stopped: each item kept back goes to the record whose
  // add can have made it and no other item of the download, or is told as not stored.
  void GiveKeptBackItems(IWait& wait);
  std::optional<tag_GoodsItem> TakeFetched();
  std::optional<tag_GoodsItem> TakeQueued();
  bool InSnapshot(int64_t id) const;
  // One more item not stored whole; the first reason is kept.
  void CountFailed(tstring reason);
  // A service code of a failed call: a refused session is kept.
  void NoteResult(ResultCode code);

  DownloadStore store_;
  tag_TbUser* const target_;
  const ExistingGoods mode_;
  const bool stock_;
  const bool saleProperties_;

  std::mutex queueLock_;
  std::deque<tag_GoodsItem> queue_;
  std::mutex fetchedLock_;
  std::deque<tag_GoodsItem> fetched_;
  std::mutex classesLock_;  // held while the account's goods classes are extended

  platform::Semaphore work_;  // one count per queued reference, and one per worker at the end
  platform::Semaphore done_;  // one count per fetched reference, and one when the total is known

  std::atomic<int32_t> total_{0};
  std::atomic<bool> classesChanged_{false};
  std::atomic<int32_t> failed_{0};
  std::atomic<bool> listingFailed_{false};
  std::atomic<bool> sessionRefused_{false};
  mutable std::mutex failureLock_;
  tstring firstFailure_;
  tstring listingFailure_;
  int32_t stored_ = 0;
  int32_t takenByAdds_ = 0;
  // The target's records with an unanswered add and what it sent, read at the first item the
  // store does not hold; and the items kept back for them, each with the adds it can be of.
  struct UnansweredAdd {
    tag_TbGoods* record = nullptr;  // a hint only: the account may lose it meanwhile
    tstring title;
    AddSentValues sent;
  };
  std::optional<std::vector<UnansweredAdd>> unansweredAdds_;
  struct KeptBack {
    tag_GoodsItem item;
    std::vector<size_t> adds;  // into unansweredAdds_
  };
  std::vector<KeptBack> keptBack_;
  GoodsWriteFailures unwritten_;
  int workersStarted_ = 0;
  std::vector<int32_t> categoryFilter_;
  std::vector<int64_t> snapshot_;  // the target's goods ids when the job was built, sorted
};

// The choices of the own-shop download dialog. The listing the download asks for does not carry
// them, so they are kept with the job only.
struct ShopListChoices {
  std::optional<tstring> category;  // a category id in decimal; none for no category
  std::optional<SystemTime> startDate;
  std::optional<SystemTime> endDate;
  tstring keyword;
  std::optional<tstring> shopDirectory;  // a shop-directory id in decimal; none for none
};

// The logged-in seller's own items: on sale, or (stock) in stock and irregular.
class CGoodsGetList final : public CGoodsDownloader {
 public:
  CGoodsGetList(const DownloadStore& store, ExistingGoods mode, bool stock, ShopListChoices choices = {});
  int IsCollect() const override { return 0; }
  void GetList(CPlugTaobao& link, platform::Event& stop) override;
  const ShopListChoices& Choices() const { return choices_; }

 private:
  const ShopListChoices choices_;
};

// Another seller's items on sale, found by the seller's nick.
class CGoodsGetList2 final : public CGoodsDownloader {
 public:
  CGoodsGetList2(const DownloadStore& store, tstring nick, ExistingGoods mode, const tstring* categoryFilter,
                 bool saleProperties);
  int IsCollect() const override { return 1; }
  void GetList(CPlugTaobao& link, platform::Event& stop) override;

 private:
  const tstring nick_;
};

// The references the caller gives (single items, items picked in the collect dialog); the
// caller's list is empty afterwards.
class CGoodsGetItem final : public CGoodsDownloader {
 public:
  CGoodsGetItem(const DownloadStore& store, std::vector<tag_GoodsItem>& list, ExistingGoods mode,
                bool saleProperties);
  int IsCollect() const override { return 1; }
  void GetList(CPlugTaobao& link, platform::Event& stop) override;

 private:
  std::vector<tag_GoodsItem> list_;
};
