/*
 * Reads and writes the accounts file and keeps CAccountStore's account list, current account and
 * secret-store state in step. ReadAccount and WriteAccount both go through the kTextElements and
 * kNumberElements tables, so one entry covers reading and writing an element. LoadUsers reads the
 * file and decides whether it may ever be written over. It then fetches remembered passwords from
 * the secret store and publishes the accounts under the users lock before selecting one. SaveUsers
 * settles passwords first, then writes unless loading forbade it. Password state is read and
 * changed under the secrets lock, while the secret-store calls themselves run outside it.
 */
#include "velqor/store/accounts.h"

#include <algorithm>
#include <cerrno>

#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/format.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "velqor/foundation/damaged_file.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/ini.h"
#include "velqor/foundation/log.h"
#include "velqor/foundation/system_reason.h"
#include "velqor/foundation/xml_builder.h"
#include "velqor/foundation/xml_node.h"
#include "velqor/store/res_manager.h"
#include "velqor/store/secret_store.h"

namespace {

constexpr char16_t kDamagedUsersKept[] =
    u"账户文件 tb_users.xml 已损坏，无法读取。原文件已保留为 %s；账户列表将根据各账户的文件夹重建。";
constexpr char16_t kDamagedUsersStays[] =
    u"账户文件 %s 已损坏，无法读取，也无法另存（%s）。本次运行不会改写该文件。";
constexpr char16_t kUnreadableUsers[] =
    u"账户文件 %s 无法读取：%s\r\n该文件留在原处，本次运行不会改写它；本次运行中对账户的修改不会保存。";

// The account's text elements, in the order they are written.
struct TextElement {
  const char16_t* name;
  // The tstring member this element fills; ReadAccount and WriteAccount apply it to an account
  // through the member pointer.
  tstring tag_TbUser::*member;
};
constexpr TextElement kTextElements[] = {
    {u"TbShop", &tag_TbUser::shopTitle},
    {u"TbState", &tag_TbUser::province},
    {u"TbCity", &tag_TbUser::city},
    {u"TbDesc", &tag_TbUser::description},
    {u"TbShopPicUrl", &tag_TbUser::shopPicUrl},
    {u"TbShopCategory", &tag_TbUser::shopCategory},
    {u"alipay", &tag_TbUser::payAccount},
    {u"address", &tag_TbUser::address},
};

struct NumberElement {
  const char16_t* name;
  int32_t tag_TbUser::*member;
};
// WriteAccount leaves out any of these whose value is 0.
constexpr NumberElement kNumberElements[] = {
    {u"TbNumber", &tag_TbUser::number},
    {u"Seller_Level", &tag_TbUser::sellerLevel},
    {u"Seller_Score", &tag_TbUser::sellerScore},
    {u"Seller_Comments", &tag_TbUser::sellerComments},
    {u"Seller_Good_Comments", &tag_TbUser::sellerGoodComments},
};

// An absent element reads as empty text.
tstring ChildText(const tag_XmlNode& account, tstring_view name) {
  const tstring* text = GetXmlChildText(account, name);
  return text ? *text : tstring();
}

std::unique_ptr<tag_TbUser> ReadAccount(const tag_XmlNode& element) {
  const tag_XmlNode* user = FindXmlChild(element, u"TbUser");
  // An element without a user child gives no account, and so does a lookup that returns the
  // element itself.
  if (!user || user == &element) return nullptr;
  const tstring name = user->text.value_or(tstring());
  // The name becomes the account's folder name, so a name that is not a safe path name is logged
  // and dropped.
  if (!platform::IsSafePathName(name)) {
    WriteLogLevel(2, u"tb_users.xml: account name refused: %s", name);
    return nullptr;
  }
  auto account = std::make_unique<tag_TbUser>(name);
  account->password = ChildText(element, u"TbPass");
  for (const TextElement& text : kTextElements) account.get()->*text.member = ChildText(element, text.name);
  for (const NumberElement& number : kNumberElements)
    account.get()->*number.member = TextToInt(ChildText(element, number.name));
  account->flags = TextToInt(ChildText(element, u"Flags"));
  account->registered = ParseDateTime(ChildText(element, u"TbRegister"));
  return account;
}

void WriteAccount(tag_XmlNode& root, const tag_TbUser& user) {
  tag_XmlNode& element = AddXmlChild(root, u"TbAccount");
  if (!user.name.empty()) AddXmlChild(element, u"TbUser", user.name, true);
  // Flags and the empty TbPass are written only for an account that remembers its password, so an
  // account that does not remember one gets no Flags element.
  if (user.flags & kUserRememberPassword) {
    // The element stays in the format; the password itself is in the secret store.
    if (!user.password.empty()) AddXmlChild(element, u"TbPass", tstring_view(), true);
    AddXmlChild(element, u"Flags", platform::Format(u"%d", user.flags));
  }
  for (const TextElement& text : kTextElements) {
    const tstring& value = user.*text.member;
    if (!value.empty()) AddXmlChild(element, text.name, value, true);
  }
  for (const NumberElement& number : kNumberElements) {
    const int32_t value = user.*number.member;
    if (value != 0) AddXmlChild(element, number.name, platform::Format(u"%d", value));
  }
  // A year of 0 marks an account with no registration date, and nothing is written for it.
  if (user.registered.year != 0) AddXmlChild(element, u"TbRegister", FormatSystemTime(user.registered));
}

}  // namespace

std::optional<tstring> UsersFilePath() {
  const tstring data = DataFolder();
  if (data.empty()) return std::nullopt;
  return FormatPath(u"%s/tb_users.xml", data);
}

UsersFileContent ReadUsersFile(tstring_view path) {
  UsersFileContent content;
  const std::unique_ptr<tag_XmlNode> root = LoadXmlFile(path);
  // The XML failed to load, so the raw file is read to tell the cases apart. A missing file sets
  // neither flag, a failed read marks the file unreadable, and a file that reads but does not
  // parse is damaged.
  if (!root) {
    platform::ReadFailure why = platform::ReadFailure::kMissing;
    // Cleared first so that a stale errno is never reported; when the read sets none, EIO's text
    // is used.
    errno = 0;
    platform::ReadWholeFile(NativePath(path), &why);
    content.unreadable = why == platform::ReadFailure::kUnreadable;
    content.damaged = why == platform::ReadFailure::kNone;
    if (content.unreadable) content.reason = GetSystemErrorText(errno != 0 ? errno : EIO);
    return content;
  }
  for (const std::unique_ptr<tag_XmlNode>& child : root->children) {
    // Other children of the root are ignored, and the name match ignores ASCII case.
    if (!platform::EqualsNoCaseAscii(child->name, u"TbAccount")) continue;
    if (std::unique_ptr<tag_TbUser> account = ReadAccount(*child)) content.users.push_back(std::move(account));
  }
  if (const tstring* name = GetXmlAttribute(*root, u"def_account")) content.defaultAccount = *name;
  return content;
}

bool WriteUsersFile(tstring_view path, const std::vector<const tag_TbUser*>& users, tstring_view current) {
  CXmlBuilder builder;
  // With no accounts the builder gets no root.
  if (!users.empty()) {
    tag_XmlNode& root = builder.CreateRoot(u"VelqorHelper");
    if (!current.empty()) AddXmlAttribute(root, u"def_account", current);
    for (const tag_TbUser* user : users) WriteAccount(root, *user);
  }
  // Without a root the builder renders nothing and the file is deleted.
  return builder.SaveToFile(path);
}

GoodsCountTexts GoodsCountTextsOf(const tag_TbUser* account) {
  // Reads one atomic counter through its member pointer; a null account gives 0 in every text.
  const auto count = [account](const std::atomic<int32_t> tag_TbUser::*member) {
    return account ? (account->*member).load() : 0;
  };
  GoodsCountTexts texts;
  texts.waiting = platform::Format(u"等待上传宝贝共计 %d 件", count(&tag_TbUser::waitingCount));
  texts.failed = platform::Format(u"上传失败宝贝共计 %d 件", count(&tag_TbUser::failedCount));
  texts.local = platform::Format(u"本地宝贝共计 %d 件", count(&tag_TbUser::localCount));
  texts.onSale = platform::Format(u"宝贝共计 %d 件", count(&tag_TbUser::onSaleCount));
  texts.inStock = platform::Format(u"宝贝共计 %d 件", count(&tag_TbUser::inStockCount));
  return texts;
}

bool CAccountStore::KeepDamagedFile(tstring_view path) {
  const DamagedFileKept kept = ::KeepDamagedFile(path);
  const tstring message = TellDamagedFile(kept, u"tb_users.xml", kDamagedUsersKept, kDamagedUsersStays);
  if (IPrompt* prompt = prompt_.load()) prompt->MessageBox(message, u"提示", kMbOk | kMbIconWarning);
  // True only when the file was moved aside, and that lets the next save write the rebuilt list.
  return kept.keptAs.has_value();
}

void CAccountStore::LoadUsers() {
  const std::optional<tstring> path = UsersFilePath();
  if (!path) return;
  UsersFileContent content = ReadUsersFile(*path);
  // What cannot be kept aside must not be lost: the file stays and is not written over.
  const bool neverWrite = content.unreadable || (content.damaged && !KeepDamagedFile(*path));
  if (content.unreadable) {
    // Told here, once: the exit's save that leaves the file alone only logs.
    WriteLogLevel(1, u"tb_users.xml could not be read: %s", content.reason);
    if (IPrompt* prompt = prompt_.load())
      prompt->MessageBox(platform::Format(kUnreadableUsers, *path, content.reason), u"提示", kMbOk | kMbIconWarning);
  }
  // These accounts are not yet in the shared list, so their passwords are filled here without the
  // users lock.
  for (const std::unique_ptr<tag_TbUser>& user : content.users) {
    if (!(user->flags & kUserRememberPassword)) continue;
    // Remembered: the store may hold the password, also when it cannot be read now.
    user->secretMayBeHeld = true;
    if (!secrets_) continue;
    if (!user->password.empty()) {
      // An older file held the password itself: it moves to the secret store now, not at exit.
      RunSecretTask(*user, SecretTask::kStore);
      continue;
    }
    tstring password;
    // A password found in the store counts as held, so SecretTaskLocked leaves nothing to store
    // for it at exit.
    if (secrets_->Lookup(user->name, password) == CSecretStore::Result::kOk) {
      user->password = std::move(password);
      user->secretHoldsPassword = true;
    }
  }
  {
    // The never-write decision and the accounts become visible together in one locked step.
    std::lock_guard<std::mutex> lock(usersLock_);
    fileUnreadable_ = neverWrite;
    for (std::unique_ptr<tag_TbUser>& user : content.users) users_.push_back(std::move(user));
  }
  // A def_account that names no listed account is still passed to SelectUser, whose FindOrAddUser
  // then makes and appends it.
  tstring select = content.defaultAccount;
  if (select.empty()) {
    std::lock_guard<std::mutex> lock(usersLock_);
    if (!users_.empty()) select = users_.front()->name;
  }
  if (!select.empty()) SelectUser(select);
}

bool CAccountStore::SaveUsers() {
  const std::optional<tstring> path = UsersFilePath();
  if (!path) return false;
  const std::vector<tag_TbUser*> users = Users();
  // Passwords are settled before the unreadable check, so the secret store is brought in line even
  // when the file is then left alone.
  for (tag_TbUser* user : users) SettlePassword(*user);
  {
    std::lock_guard<std::mutex> lock(usersLock_);
    if (fileUnreadable_) {
      WriteLogLevel(1, u"tb_users.xml could not be read at start-up; it is not written over");
      return false;
    }
  }
  return WriteUsersFile(*path, std::vector<const tag_TbUser*>(users.begin(), users.end()), CurrentName());
}

void CAccountStore::SetLogInPassword(tag_TbUser& account, tstring password, bool remember) {
  std::lock_guard<std::mutex> lock(secretsLock_);
  // A different password is no longer the one the store holds, while retyping the same password
  // keeps that mark.
  if (password != account.password) account.secretHoldsPassword = false;
  account.password = std::move(password);
  if (remember) account.flags |= kUserRememberPassword;
  else account.flags &= ~kUserRememberPassword;
}

// Without a secret store there is nothing to do. A remembered account with a password the store
// does not hold gives kStore, and one with no password or a held one gives kNone. An account that
// no longer remembers but whose password the store may hold gives kForget.
CAccountStore::SecretTask CAccountStore::SecretTaskLocked(const tag_TbUser& account) const {
  if (!secrets_) return SecretTask::kNone;
  if (account.flags & kUserRememberPassword)
    return account.password.empty() || account.secretHoldsPassword ? SecretTask::kNone : SecretTask::kStore;
  return account.secretMayBeHeld ? SecretTask::kForget : SecretTask::kNone;
}

bool CAccountStore::HasPasswordToSettle(const tag_TbUser& account) const {
  std::lock_guard<std::mutex> lock(secretsLock_);
  return SecretTaskLocked(account) != SecretTask::kNone;
}

bool CAccountStore::RunSecretTask(tag_TbUser& account, SecretTask task) {
  if (task == SecretTask::kNone) return true;
  // The password is copied under the lock and the store is called without it, so a slow store call
  // does not hold up SetLogInPassword or HasPasswordToSettle.
  tstring password;
  {
    std::lock_guard<std::mutex> lock(secretsLock_);
    password = account.password;
    // A call that timed out may still have reached the store: from now on it may hold one.
    if (task == SecretTask::kStore) account.secretMayBeHeld = true;
  }
  const bool done = task == SecretTask::kStore ? secrets_->Store(account.name, password) == CSecretStore::Result::kOk
                                               : secrets_->Forget(account.name) == CSecretStore::Result::kOk;
  {
    std::lock_guard<std::mutex> lock(secretsLock_);
    // A log-in may have changed the choice meanwhile: only what still holds is noted.
    if (done && task == SecretTask::kForget && !(account.flags & kUserRememberPassword)) account.secretMayBeHeld = false;
    // The store counts as holding the password only when it was not changed while the store was
    // being called.
    if (done && task == SecretTask::kStore) account.secretHoldsPassword = account.password == password;
  }
  // The local copy of the password is overwritten before the string is destroyed.
  std::fill(password.begin(), password.end(), u'\0');
  return done;
}

std::optional<tstring> CAccountStore::SettlePassword(tag_TbUser& account) {
  SecretTask task;
  {
    std::lock_guard<std::mutex> lock(secretsLock_);
    task = SecretTaskLocked(account);
  }
  // A reason is reported only when a store task failed; a failed forget or an empty task returns
  // nothing.
  if (RunSecretTask(account, task) || task != SecretTask::kStore) return std::nullopt;
  // The exchange lets only the first failing caller of the run, on any thread, get the reason.
  if (toldNotRemembered_.exchange(true)) return std::nullopt;
  return secrets_->FailureReason();
}

std::optional<tstring> CAccountStore::PasswordsNotKeptReason() const {
  if (!secrets_ || secrets_->MayBeAvailable()) return std::nullopt;
  return secrets_->FailureReason();
}

tag_TbUser* CAccountStore::FindTbUser(tstring_view name) const {
  if (name.empty()) return nullptr;
  std::lock_guard<std::mutex> lock(usersLock_);
  for (const std::unique_ptr<tag_TbUser>& user : users_)
    if (platform::EqualsNoCaseAscii(user->name, name)) return user.get();
  return nullptr;
}

// Search and append run under one lock, so two callers with the same name end up with one account.
tag_TbUser* CAccountStore::FindOrAddUser(tstring_view name) {
  if (!platform::IsSafePathName(name)) return nullptr;
  std::lock_guard<std::mutex> lock(usersLock_);
  for (const std::unique_ptr<tag_TbUser>& user : users_)
    if (platform::EqualsNoCaseAscii(user->name, name)) return user.get();
  users_.push_back(std::make_unique<tag_TbUser>(tstring(name)));
  return users_.back().get();
}

void CAccountStore::FreeUsers() {
  // The current pointer is cleared first, so Current no longer returns an account that is about to
  // be freed.
  current_.store(nullptr);
  // The swapped-out accounts are destroyed when this list leaves scope, after the users lock is
  // released.
  TbUserList freed;
  {
    std::lock_guard<std::mutex> lock(usersLock_);
    freed.swap(users_);
  }
}

std::vector<tag_TbUser*> CAccountStore::Users() const {
  std::lock_guard<std::mutex> lock(usersLock_);
  std::vector<tag_TbUser*> users;
  users.reserve(users_.size());
  for (const std::unique_ptr<tag_TbUser>& user : users_) users.push_back(user.get());
  return users;
}

tag_TbUser* CAccountStore::SelectUser(tstring_view name) {
  tag_TbUser* previous = current_.load();
  // The same name in any ASCII case returns at once, with no save and no refresh.
  if (previous && !name.empty() && platform::EqualsNoCaseAscii(previous->name, name)) return previous;
  tag_TbUser* next = nullptr;
  if (!name.empty()) {
    next = FindOrAddUser(name);
    if (!next) return previous;  // a name that cannot be an account changes nothing
  } else if (!previous) {
    return nullptr;
  }
  if (resources_) {
    // The category table belongs to the account that was current; it goes with it.
    resources_->SaveUserCategories();
    resources_->FreeUserCategories();
  }
  // The pointer changes only after the previous account's categories have been saved and freed.
  current_.store(next);
  if (IStoreView* view = View()) view->ShowAccountName(next ? tstring_view(next->name) : tstring_view());
  RefreshUserViews(next);
  return next;
}

tstring CAccountStore::CurrentName() const {
  const tag_TbUser* current = current_.load();
  return current ? current->name : tstring();
}

void CAccountStore::RefreshUserViews(tag_TbUser* account) {
  // The account's folders are made before the views are refreshed.
  if (account) CreateUserFolders(account->name);
  if (IStoreView* view = View()) {
    view->ShowListType();
    view->RefreshEditorLists();
    view->ReloadPaneTrees();
  }
  ShowGoodsCounts(account);
}

void CAccountStore::ShowGoodsCounts(const tag_TbUser* account) {
  IStoreView* view = View();
  // The counts of an account that is not current are not shown.
  if (!view || account != Current()) return;
  // Counters are changed and shown from several threads. Read and handed over in one step, the
  // texts the view gets last are the ones read last: otherwise a thread that read the counters
  // before another changed them could hand over its older texts after the other's.
  std::lock_guard<std::mutex> lock(countsShownLock_);
  view->ShowGoodsCounts(GoodsCountTextsOf(account));
}
