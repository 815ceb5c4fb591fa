#pragma once
// The accounts of the local store: one tag_TbUser per marketplace account, the accounts file
// "tb_users.xml" in the data folder, and CAccountStore, the manager's list of accounts with the
// current one.
//
// Log-in passwords never reach the file: a remembered password is kept in the desktop's secret
// store (secret_store.h) and "TbPass" is written empty. Without a secret store a password is
// remembered for the run only.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "shared/tstring.h"
#include "velqor/foundation/dates.h"
#include "velqor/foundation/prompt.h"
#include "velqor/store/goods_record.h"
#include "velqor/store/id_table_files.h"
#include "velqor/store/store_view.h"
#include "velqor/store/upload_entry_list.h"

class CResMgr;
class CSecretStore;

// Bit of tag_TbUser::flags: the password is remembered.
inline constexpr int32_t kUserRememberPassword = 0x1;

struct tag_TbUser {
  explicit tag_TbUser(tstring accountName) : name(std::move(accountName)) {}
  tag_TbUser(const tag_TbUser&) = delete;
  tag_TbUser& operator=(const tag_TbUser&) = delete;

  // Every goods record of the account, in the order added; the list owns them. The lock guards
  // the list, not the records, and is held only for list operations.
  std::vector<std::unique_ptr<tag_TbGoods>> goods;
  std::mutex goodsLock;
  // A new item's way onto the marketplace (new_item_way.h), all guarded by the goods lock: the
  // local ids of the account's records that took a marketplace id since, with that id (a window
  // that still names a record by its old id finds it, a restore does not put back a backup's
  // record under the old id, and an upload of a record whose files could not follow takes that
  // item); the items of the account's deleted records, which no add of another record made. Both
  // kept on disk too (id_table_files.h: which file takes the next row) and read when the
  // account's folder loads.
  MovedIdMap movedIds;
  CIdTableFiles movedIdFiles{kMovedIds};
  ItemIdSet deletedItems;
  CIdTableFiles deletedItemFiles{kDeletedItems};

  // Records in upload state 1 to 8; of those on the marketplace, in stock and on sale; waiting
  // (state 2 or 7) and failed (3 or 8). They only feed the display.
  std::atomic<int32_t> localCount{0};
  std::atomic<int32_t> inStockCount{0};
  std::atomic<int32_t> onSaleCount{0};
  std::atomic<int32_t> waitingCount{0};
  std::atomic<int32_t> failedCount{0};
  // Records that carry the mark of an add whose answer is unknown (kGoodsAddSent, not on the
  // marketplace), counted with the others: a download hands the shop's items to them only while
  // there is one.
  std::atomic<int32_t> markedCount{0};

  // The upload queue, new entries at the head, with its index by record. Whoever clears an
  // entry's busy mark notifies `queueIdle` under the lock: the store waits on it before it frees a
  // record being uploaded.
  CUploadEntryList uploadQueue;
  std::mutex queueLock;
  std::condition_variable queueIdle;

  tstring name;      // the log-in name; also the account's folder in the data folder
  tstring password;  // kept in memory only; see kUserRememberPassword
  int32_t flags = 0;
  // What this run knows of the secret store's copy of the password (read and written under the
  // account store's lock): the store may hold a password of the account (the accounts file said
  // it is remembered, or one was handed to the store this run), and it holds `password` as it is
  // now (found there, or stored this run).
  bool secretMayBeHeld = false;
  bool secretHoldsPassword = false;
  tstring shopTitle;     // "TbShop"
  tstring province;      // "TbState"
  tstring city;          // "TbCity"
  SystemTime registered; // "TbRegister"
  int32_t number = 0;    // "TbNumber"
  uint32_t userId = 0;   // the marketplace's user id, set after log-in; not stored
  tstring description;   // "TbDesc"
  tstring shopPicUrl;    // "TbShopPicUrl"
  tstring payAccount;    // "alipay"
  tstring address;       // "address"
  int32_t sellerLevel = 0;         // "Seller_Level"
  int32_t sellerScore = 0;         // "Seller_Score"
  int32_t sellerComments = 0;      // "Seller_Comments"
  int32_t sellerGoodComments = 0;  // "Seller_Good_Comments"
  tstring shopCategory;  // "TbShopCategory"
};

using TbUserList = std::vector<std::unique_ptr<tag_TbUser>>;

// What the accounts file holds.
struct UsersFileContent {
  TbUserList users;          // in file order
  tstring defaultAccount;    // the root's "def_account"; empty when absent
  bool unreadable = false;   // the file exists but could not be read: never write over it
  bool damaged = false;      // the file reads but is no accounts file (cut, empty, not XML)
  tstring reason;            // why an unreadable file could not be read
};

// "<data folder>/tb_users.xml"; nothing before the folders are set up.
std::optional<tstring> UsersFilePath();
// Every "TbAccount" child of the root (any root name) with a "TbUser"; a missing, unreadable or
// damaged file gives no accounts. A password found in "TbPass" (written by an older version) is kept in
// the account; loading the accounts moves it to the secret store.
UsersFileContent ReadUsersFile(tstring_view path);
// Writes the accounts in list order, "def_account" naming `current` when not empty; deletes the
// file when there is no account. Passwords are never written. False when the write failed.
bool WriteUsersFile(tstring_view path, const std::vector<const tag_TbUser*>& users, tstring_view current);

// The counter texts of an account, all numbers 0 without one.
GoodsCountTexts GoodsCountTextsOf(const tag_TbUser* account);

// The manager's accounts: the list (appended in file order, then as accounts are made), its
// lock, and the current account whose goods the workspace shows. Accounts are freed only by
// FreeUsers, at exit, so account pointers stay valid while the program runs.
class CAccountStore {
 public:
  // `secrets` and `resources` may be null (no secret store; no category table to save when the
  // account changes).
  CAccountStore(CSecretStore* secrets, CResMgr* resources) : secrets_(secrets), resources_(resources) {}
  CAccountStore(const CAccountStore&) = delete;
  CAccountStore& operator=(const CAccountStore&) = delete;

  // The window, once it exists; null until then and for a run without windows.
  void SetView(IStoreView* view) { view_.store(view); }
  IStoreView* View() const { return view_.load(); }
  // Where the seller is told of a damaged accounts file; null tells only the log.
  void SetPrompt(IPrompt* prompt) { prompt_.store(prompt); }

  // Reads "tb_users.xml" (appending its accounts), fetches the remembered passwords from the
  // secret store (and hands it those an older file held itself), then selects the file's "def_account", else the first account. A file that
  // reads but is damaged is moved aside to "tb_users.damaged.xml" (" (2)", " (3)"... when that is
  // taken) and the seller is told once; the next save then writes the list rebuilt from the
  // account folders. A damaged file that cannot be moved aside is never written over, nor is one
  // that cannot be read at all, which is told once with the system's reason.
  void LoadUsers();
  // Writes "tb_users.xml" and brings the secret store in line where this run left something to
  // do (see SettlePassword): the store is not asked at all when nothing is to be stored or
  // forgotten, as at most exits. False when the file could not be written, or was unreadable at
  // loading.
  bool SaveUsers();

  // The log-in's choice for the account: the password typed, and whether "保存密码" was ticked.
  void SetLogInPassword(tag_TbUser& account, tstring password, bool remember);
  // True when the secret store is to be told something of the account: a remembered password it
  // does not hold yet, or a password it may hold although the account no longer remembers one.
  bool HasPasswordToSettle(const tag_TbUser& account) const;
  // Brings the secret store in line with the account at once, as the log-in does, so that a
  // desktop without a secret store is noticed while the seller is there: a remembered password
  // is stored, a password no longer remembered is forgotten; nothing when there is nothing to
  // settle. The store's reason the first time this run that a remembered password could not be
  // kept, for telling the seller once; nothing otherwise (kept, forgotten, nothing to do, no
  // secret store object, or told before). A password not kept stays for this run only and is
  // never written anywhere else.
  std::optional<tstring> SettlePassword(tag_TbUser& account);
  // Why no password can be remembered in this run: the reason of the secret store's failure, once
  // a call found it unavailable; nothing while it may be there (or no secret store object).
  std::optional<tstring> PasswordsNotKeptReason() const;

  // By name without regard to case; null for an empty name or when there is none.
  tag_TbUser* FindTbUser(tstring_view name) const;
  // The account of that name, made and appended when there is none; null for a name that cannot
  // be a folder name (empty, "..", "/", control characters).
  tag_TbUser* FindOrAddUser(tstring_view name);
  // Frees every account with its goods and queue; no account is current afterwards.
  void FreeUsers();
  // The accounts in list order. Pointers stay valid until FreeUsers.
  std::vector<tag_TbUser*> Users() const;

  // Makes the account of that name current, making it when needed; nothing when it is current
  // already. An empty name leaves no account current. The previous account's category table is
  // saved and dropped, the status bar shows the name and the views are refreshed. Returns the
  // current account afterwards.
  tag_TbUser* SelectUser(tstring_view name);
  tag_TbUser* Current() const { return current_.load(); }
  // The current account's name; empty without one.
  tstring CurrentName() const;

  // After a change of account: its folders, the goods list, the editor's lists, the panes' trees
  // and the counters.
  void RefreshUserViews(tag_TbUser* account);
  // The account's counters in the panes, when it is the current account (null: none is, and the
  // panes show zeros). The panes count the goods the list shows: a change in another account (the
  // logged-in shop's uploads while the seller looks at another, a folder loading at start) shows
  // nothing there.
  void ShowGoodsCounts(const tag_TbUser* account);

 private:
  // Moves the damaged accounts file aside and tells the seller; false when it could not be moved.
  bool KeepDamagedFile(tstring_view path);
  // What the secret store is to be told of the account; the secrets lock is held.
  enum class SecretTask { kNone, kStore, kForget };
  SecretTask SecretTaskLocked(const tag_TbUser& account) const;
  // Tells the secret store; true when it answered as asked.
  bool RunSecretTask(tag_TbUser& account, SecretTask task);

  CSecretStore* const secrets_;
  CResMgr* const resources_;
  std::atomic<IStoreView*> view_{nullptr};
  std::atomic<IPrompt*> prompt_{nullptr};

  mutable std::mutex usersLock_;
  TbUserList users_;
  std::atomic<tag_TbUser*> current_{nullptr};
  bool fileUnreadable_ = false;
  std::atomic<bool> toldNotRemembered_{false};
  // Guards what the accounts know of the secret store (tag_TbUser::secretMayBeHeld and
  // secretHoldsPassword), and their password and flags while they are settled or set at log-in.
  mutable std::mutex secretsLock_;
  // Orders the reading of the counters with their handing to the view (ShowGoodsCounts).
  std::mutex countsShownLock_;
};
