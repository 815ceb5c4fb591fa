#pragma once
// The service link: the one object that owns the loaded service plug-in, the factory it hands out,
// the service object that factory made and the new-item template record. The program does not
// link against the plug-in; it loads "Plugs/libpelmora.so" beside the program at run time and
// reaches every marketplace operation through the IPelmora2 object.
//
// Load and Unload run on the user-interface thread, before any job or the manager thread exists
// and after they have stopped. The wrappers run on any thread: each fills a request record, calls
// one service operation, copies what it returned into Velqor's records and hands the returned
// object back to the service by its type name at once. No wrapper shows a message. `stop` is the
// caller's stop event (null: never stopped).
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "shared/abort_handle.h"
#include "shared/pelmora_interface.h"
#include "shared/service_records.h"
#include "shared/tstring.h"
#include "velqor/link/goods_item.h"
#include "velqor/store/add_sent_values.h"
#include "velqor/store/goods_record.h"
#include "velqor/store/image_library.h"
#include "velqor/store/tb_tables.h"

class CMyString;
class IUploadProgress;

namespace platform {
class Library;
}

template <typename T>
class ServiceReturned;

class CPlugTaobao final : public ITbTableSource {
 public:
  // The plug-in is looked for in the program folder and the template in its res folder.
  CPlugTaobao();
  // The same below the given program folder (absolute, no trailing slash) and its "res" folder.
  explicit CPlugTaobao(tstring programFolder);
  // Does not unload: the owner calls Unload before deleting the link.
  ~CPlugTaobao();
  CPlugTaobao(const CPlugTaobao&) = delete;
  CPlugTaobao& operator=(const CPlugTaobao&) = delete;

  // 1 when the link is bound (also when it already was), 0 when binding failed; a failure leaves
  // nothing behind (the factory given back, the library freed). Shows no message.
  int Load();
  // Gives back the service object, then the factory, then frees the library. Safe when nothing
  // is loaded.
  void Unload();

  bool IsLoaded() const { return module_ != nullptr; }
  // The service object; null while the link is not bound.
  IPelmora2* Service() const { return module_ ? service_ : nullptr; }
  // The new-item template record from "tbnew_tmp.csv"; null when the file was missing or
  // unreadable, or while the link is not bound.
  const tag_TbGoods* NewItemTemplate() const { return newItemTemplate_.get(); }

  // Item reading. A wrapper that fails leaves the caller's outputs untouched.
  // GetItem: 0; the service's code when the call failed (rc::kSessionInvalid when the
  // marketplace refused the session), 0x80000000 when no item came back.
  int32_t GetItem(AbortHandle stop, tstring_view nick, tstring_view numIid, CTOPItem& item);
  // The item's list and delist times as the marketplace writes them; nothing on failure.
  struct ListTimes {
    tstring listTime;
    tstring delistTime;
  };
  std::optional<ListTimes> GetListTimes(int64_t numIid);
  // Sets list_time and delist_time of the record from the marketplace; 1 on success, else 0.
  int RefreshListTimes(tag_TbGoods& goods);
  // After an upload: the record takes what the marketplace holds of its item: the list and
  // delist times, the quantity (goods sold by SKU are counted by their SKUs there) and each
  // SKU's id and quantity (matched by its property pairs). 1 on success, else 0 with the record
  // unchanged.
  int RefreshAfterUpload(tag_TbGoods& goods);
  // 1/0; references are appended to `list` and `total` is the marketplace's count. Pages hold
  // 20 references. DownloadItems' state index: 0 on sale, 1 in stock, 2 irregular.
  // Both also give the failed call's result code in `failure` when asked (the general failure
  // when no call was made).
  int SearchItems(int32_t& total, AbortHandle stop, tstring_view nick, tstring_view keyword, int64_t cid,
                  int32_t page, tstring_view order, int32_t minimumVolume, std::vector<tag_GoodsItem>& list,
                  ResultCode* failure = nullptr);
  int DownloadItems(int32_t& total, int32_t page, int32_t stateIndex, AbortHandle stop,
                    std::vector<tag_GoodsItem>& list, ResultCode* failure = nullptr);
  int GetItemsOnsale(int32_t& total, int32_t page, AbortHandle stop, std::vector<tag_GoodsItem>& list);

  // Reference tables (ITbTableSource). GetItemCats hangs every category whose parent is in the
  // answer (in whatever order) or already under `root` below that parent; one whose parent never
  // comes is dropped.
  int GetItemCats(tag_TbCategory* root) override;
  int32_t GetItemProps(int32_t cid, std::vector<tag_TbProperty>& table) override;
  int32_t GetItemPropValues(int32_t cid, std::vector<tag_TbValue>& table) override;
  // 1/0; the lists are appended to the caller's.
  int GetProduct(AbortHandle stop, tstring_view props, int64_t cid, ProductItem& product);
  int GetSellerCats(AbortHandle stop, tstring_view nick, std::list<TOPSellerCat>& list);
  int GetPostages(std::list<TOPPostage>& list, AbortHandle stop);
  int GetShop(AbortHandle stop, tstring_view nick, TaobaoShop& shop);

  // Log-in. The user name and password are kept for Relogin only once a log-in succeeded, and
  // forgotten by ForgetLogin (log-out).
  int32_t LoginWithCode(tstring_view user, tstring_view password, tstring_view checkCode, AbortHandle stop);
  // Logs in again with the kept name and password; 1 when that succeeded, else 0.
  int Relogin(AbortHandle stop);
  void ForgetLogin();
  // The user name of the last successful log-in; empty without one.
  tstring KeptUserName() const;
  // The check-code picture decoded by the image library; null on failure.
  JorlithBitmapPtr GetCheckCodeBitmap(AbortHandle stop);

  // The calling thread's last error text of the service; nothing when the service has none.
  std::optional<tstring> GetLastErrorText();
  // The address that opens `url` through the logged-in session; 1/0.
  int GetSsoUrl(tstring_view url, tstring& text);
  // Opens that address in the desktop's browser; 1 when opened, 0 when no address came back.
  int OpenSsoPage(tstring_view url);

  // Listing and shop window: the service's result code.
  int32_t DelistItem(int64_t numIid, AbortHandle stop);
  // A listing whose answer was lost (the connection cut, a time-out of the marketplace's own) may
  // have been carried out all the same: the item's state, read back, then decides, so that the
  // caller does not take an item the shop has on sale for one in stock.
  int32_t ListItem(int64_t numIid, int32_t quantity, AbortHandle stop);
  int32_t RecommendItem(int64_t numIid, AbortHandle stop);
  int32_t UnrecommendItem(int64_t numIid, AbortHandle stop);
  int32_t WebRecommendItems(int64_t numIid, AbortHandle stop);
  int32_t WebUnrecommendItems(int64_t numIid, AbortHandle stop);

  // Pictures: the picture-space address replaces the text of `text`; 0, the service's code, or
  // 0x80000000 when the service answered without an address.
  int32_t UploadPicture(tstring_view path, CMyString& text);

  // Publishes one queue entry's record. A record on the marketplace is saved over its item (never
  // added: an item the marketplace does not know fails the upload). A new one is created first:
  // through the web publish path when the setting "TbAdvanceUpload" is on (with the new-item
  // template), else by a save of the item without its pictures (the add, with its SKUs); then the
  // item is saved in full. The item's id reaches the record through `progress` (upload_progress.h;
  // null: the record alone) as soon as the marketplace answered the add, whatever fails after it,
  // and an add is only sent once the record passed the publish check and carries the mark of it,
  // which goes again when the answer says the add was not made (new_item_way.h). A record still
  // under its local id that took an item's id on disk takes that item; a record that carries the
  // mark of an add that got no answer first looks for the item that add may have made
  // (FindAddedItem): it takes the one item that can be the add's, adds when there is none, and
  // fails naming them when there are several. On success the entries the marketplace no longer
  // needs are dropped; on failure the messages become the record's failure text. The record is
  // stamped either way.
  int32_t UploadGoods(tag_TbGoods& goods, AbortHandle stop, IUploadProgress* progress = nullptr);
  // The look for the item the unanswered add `lost` may have made (added_item.h), among the shop's
  // items on sale and in stock: 0 with the ids of the items that can be the add's, by the store's
  // rule (none: the shop holds none); the failed call's code otherwise (nothing is known then, and
  // nothing may be added).
  int32_t FindAddedItem(AbortHandle stop, const AddSentValues& lost, IUploadProgress& progress,
                        std::vector<int64_t>& candidates);

  // How many answers of the item reading, listing, shop-window and upload calls so far refused the session
  // (rc::kSessionInvalid). The manager thread checks the session as soon as this grows, rather
  // than at its next planned check.
  uint64_t SessionRefusals() const { return sessionRefusals_.load(); }

 private:
  // The code as it is; a refused session is counted.
  ResultCode Noted(ResultCode code);
  // The record converted with its lists for a save: num_iid emptied when `isNew`; without its
  // pictures when `picturesLeft` is given, which tells whether there were any.
  static CTOPItem SaveRequest(tag_TbGoods& goods, bool isNew, bool* picturesLeft);
  // Saving: the request saved, and the marketplace's ids written back: a new item's id through
  // `progress`, also when a step after the add failed; an add that was not made takes the mark
  // off. Messages go into `message`. 0 only when the marketplace took the item and answered with
  // the saved record.
  int32_t SaveItem(AbortHandle stop, tag_TbGoods& goods, const CTOPItem& request, CMyString& message, bool isNew,
                   IUploadProgress& progress);
  // A new record's item made and saved in full (UploadGoods).
  int32_t AddNewItem(AbortHandle stop, tag_TbGoods& goods, CMyString& message, IUploadProgress& progress);
  // The web publish path's creation of a new record's item.
  int32_t CreateThroughWeb(IPelmora2& service, AbortHandle stop, tag_TbGoods& goods, CMyString& message,
                           IUploadProgress& progress);
  // A record not on the marketplace whose item may be there already: the item its local id was
  // moved to on disk, or the one item an unanswered add of it can have made (FindAddedItem), is
  // the record's from now on. 0 also when there is none (the record adds); otherwise the failure,
  // with its reason in `message`.
  int32_t TakeItemOfLostAdd(AbortHandle stop, tag_TbGoods& goods, CMyString& message, IUploadProgress& progress);
  // The marketplace's answer for one item with the query's fields: the call's noted code, or
  // rc::kFail when the call succeeded but no item came back.
  ResultCode FetchItem(IPelmora2& service, const tag_ItemGetQuery& query, AbortHandle stop,
                       ServiceReturned<CTOPItem>& item);

  tstring programFolder_;  // empty: the program's own folders
  // Set only once the factory and the service object passed every check.
  std::unique_ptr<platform::Library> module_;
  IEngine* factory_ = nullptr;
  IPelmora2* service_ = nullptr;
  std::unique_ptr<tag_TbGoods> newItemTemplate_;

  // The last successful log-in; written by a log-in on any thread, read by Relogin on the
  // manager thread.
  mutable std::mutex loginLock_;
  tstring keptUser_;
  tstring keptPassword_;
  std::atomic<uint64_t> sessionRefusals_{0};
};

// What one service call handed out, given back to the service by its type name when the holder
// goes out of scope, also when nothing was copied from it.
template <typename T>
class ServiceReturned {
 public:
  ServiceReturned(IPelmora2& service, const char16_t* typeName) : service_(service), typeName_(typeName) {}
  ~ServiceReturned() {
    if (object_) service_.ReleaseObject(typeName_, object_);
  }
  ServiceReturned(const ServiceReturned&) = delete;
  ServiceReturned& operator=(const ServiceReturned&) = delete;

  // The out argument of the call.
  T** out() { return &object_; }
  T* get() const { return object_; }
  T& operator*() const { return *object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  IPelmora2& service_;
  const char16_t* typeName_;
  T* object_ = nullptr;
};

// Member-wise copy of the logged-in user's record, for the manager.
void CopyUserSelf(TOPUserSelf& destination, const TOPUserSelf& source);
