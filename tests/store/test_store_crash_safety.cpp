// A crash while the store saves: a child process writes goods files, descriptions, the accounts
// file and the picture index over and over, and is killed (SIGKILL) at random moments. After every
// kill each file holds one whole version, the one before or one after, never a mix of two, and
// the store loads. The kill moments are random; what is checked is not. And a kill after a record
// took a picture another record has, before the picture index was saved: the next start still
// knows both use it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/format.h"
#include "test_goods_store_support.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/text_files.h"
#include "velqor/store/goods_file.h"
#include "velqor/store/goods_ids.h"
#include "velqor/store/goods_lists.h"

namespace accounts_test {
namespace {

constexpr int kGoods = 10;
constexpr int kAccounts = 3;
constexpr int kPictureKeys = 6;
constexpr int kKills = 12;

tstring GoodsId(int i) { return platform::Format(u"%d", 7100000 + i); }
tstring AccountName(int a) { return platform::Format(u"店铺%d", a); }

// The texts of version `v`: long enough that a write is many blocks, and every field names its
// version, so a file read back tells which version each of its parts came from.
tstring Filler(int64_t v, tstring_view what) {
  tstring text;
  for (int i = 0; i < 40; ++i) text += platform::Format(u"%s v%lld 第%d段 ", what, v, i);
  return text;
}
tstring TitleOf(int i, int64_t v) { return platform::Format(u"宝贝%d v%lld", i, v); }
tstring DescOf(int i, int64_t v) {
  tstring text = platform::Format(u"<p>宝贝%d v%lld</p>", i, v);
  // The first record's description is the largest file: its write takes the longest.
  const tstring filler = Filler(v, u"描述");
  for (int copies = i == 0 ? 64 : 1; copies > 0; --copies) text += filler;
  return text;
}
tstring PictureIdOf(int key, int n, int64_t v) { return platform::Format(u"%016llx%08x%08x", v, key, n); }

// The version a text of the form "...v<number>..." names after `prefix`; -1 when it names none.
int64_t VersionIn(tstring_view text, tstring_view prefix) {
  if (!text.starts_with(prefix) || text.size() <= prefix.size() || text[prefix.size()] != u'v') return -1;
  int64_t v = 0;
  size_t at = prefix.size() + 1;
  if (at >= text.size() || text[at] < u'0' || text[at] > u'9') return -1;
  for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) v = v * 10 + (text[at] - u'0');
  return v;
}

// Returns once the file's size, time or inode differs from what it was at the call, or after a
// bounded number of looks.
void WaitForAChange(const std::string& path) {
  struct stat before {};
  ::stat(path.c_str(), &before);
  for (int look = 0; look < 2000000; ++look) {
    struct stat now {};
    if (::stat(path.c_str(), &now) != 0) return;
    if (now.st_ino != before.st_ino || now.st_size != before.st_size || now.st_mtim.tv_nsec != before.st_mtim.tv_nsec ||
        now.st_mtim.tv_sec != before.st_mtim.tv_sec)
      return;
  }
}

class StoreCrashTest : public GoodsStoreFixture {
 protected:
  void SetUp() override {
    GoodsStoreFixture::SetUp();
    // A kill ends the process, not the machine: what the process wrote is in the page cache
    // either way. The store lies in memory where there is such a folder, so the flushes of the
    // atomic writer cost nothing and the test stays short.
    char pattern[] = "/dev/shm/velqor_crash_XXXXXX";
    if (::mkdtemp(pattern)) {
      memoryRoot_ = pattern;
      env_.Set("VELQOR_STORE_ROOT", memoryRoot_);
      ASSERT_TRUE(InitFolders());
      ASSERT_TRUE(CreateUserFolders(kShop));
    }
    keys_ = GoodsKeySet({u"num_iid", u"title", u"outer_id", u"props", u"flagtaobao"});
    for (int a = 0; a < kAccounts; ++a) ASSERT_NE(accounts_.FindOrAddUser(AccountName(a)), nullptr);
    for (int i = 0; i < kGoods; ++i) {
      auto record = MakeGoods(GoodsId(i), 4, true, u"onsale");
      records_.push_back(store_.AddUserGoods(shop_, std::move(record), false));
      ASSERT_NE(records_.back(), nullptr);
    }
    // Version 0 of everything is on disk before the first child starts.
    ASSERT_TRUE(SaveVersion(store_, 0, nullptr));
  }

  // Writes version `v` of every file through `store`, one save after the other; after each save
  // one byte goes to `progress` (when given). False when a save failed.
  bool SaveVersion(CGoodsStore& store, int64_t v, int* progress) {
    auto told = [progress] {
      const char byte = 's';
      return !progress || ::write(*progress, &byte, 1) == 1;
    };
    for (int i = 0; i < kGoods; ++i) {
      tag_TbGoods& record = *records_[static_cast<size_t>(i)];
      record.title = TitleOf(i, v);
      record.outer_id = platform::Format(u"v%lld", v);
      record.props = Filler(v, u"属性");
      record.desc = DescOf(i, v);
      record.flags |= kGoodsDescLoaded | kGoodsDescChanged;
      record.changeStamp = kStoreNow;
      if (!store.SaveGoodsFiles(record) || !told()) return false;
    }
    for (int a = 0; a < kAccounts; ++a) {
      tag_TbUser* account = accounts_.FindTbUser(AccountName(a));
      account->shopTitle = platform::Format(u"店 v%lld", v);
      account->description = platform::Format(u"v%lld ", v) + Filler(v, u"介绍");
    }
    if (!accounts_.SaveUsers() || !told()) return false;
    pictures_.RemoveIds(pictures_.CopyIndex());
    PicGoodsList index;
    for (int key = 0; key < kPictureKeys; ++key) {
      tag_PicGoods entry{platform::Format(u"%d", 7100000 + key), {}};
      for (int n = 0; n < 4; ++n) entry.ids.push_back(PictureIdOf(key, n, v));
      index.push_back(std::move(entry));
    }
    pictures_.MergeIndex(index);
    return pictures_.Save() && told();
  }

  // Every file holds one whole version; `seen` collects the versions met.
  void ExpectEveryFileWhole(std::set<int64_t>& seen) {
    for (int i = 0; i < kGoods; ++i) {
      SCOPED_TRACE(platform::Utf16ToUtf8(GoodsId(i)));
      const std::optional<tstring> path = GoodsFilePath(*records_[static_cast<size_t>(i)]);
      ASSERT_TRUE(path);
      const std::unique_ptr<tag_TbGoods> onDisk = LoadGoodsCsv(*path);
      ASSERT_NE(onDisk, nullptr) << "the goods file does not read";
      const int64_t v = VersionIn(onDisk->outer_id, u"");
      ASSERT_GE(v, 0);
      EXPECT_EQ(onDisk->num_iid, GoodsId(i));
      EXPECT_EQ(onDisk->title, TitleOf(i, v));
      EXPECT_EQ(onDisk->props, Filler(v, u"属性"));
      EXPECT_EQ(onDisk->uploadState, 4);
      seen.insert(v);

      const std::optional<tstring> desc = ReadAnsiTextFile(*GoodsDescPath(*records_[static_cast<size_t>(i)]));
      ASSERT_TRUE(desc) << "the description does not read";
      const int64_t dv = VersionIn(*desc, platform::Format(u"<p>宝贝%d ", i));
      ASSERT_GE(dv, 0);
      EXPECT_EQ(*desc, DescOf(i, dv));
    }

    const UsersFileContent users = ReadUsersFile(*UsersFilePath());
    ASSERT_FALSE(users.unreadable);
    ASSERT_EQ(users.users.size(), size_t(kAccounts + 1)) << "tb_users.xml lost accounts";
    const int64_t uv = VersionIn(users.users[1]->shopTitle, u"店 ");
    ASSERT_GE(uv, 0);
    for (int a = 0; a < kAccounts; ++a) {
      const tag_TbUser& account = *users.users[size_t(a + 1)];
      EXPECT_EQ(account.name, AccountName(a));
      EXPECT_EQ(account.shopTitle, platform::Format(u"店 v%lld", uv));
      EXPECT_EQ(account.description, platform::Format(u"v%lld ", uv) + Filler(uv, u"介绍"));
    }

    CPictureStore index;
    ASSERT_TRUE(index.Load());
    const PicGoodsList entries = index.CopyIndex();
    ASSERT_EQ(entries.size(), size_t(kPictureKeys)) << "the picture index lost keys";
    const int64_t pv = std::stoll(platform::Utf16ToUtf8(entries[0].ids.at(0).substr(0, 16)), nullptr, 16);
    for (int key = 0; key < kPictureKeys; ++key) {
      std::vector<tstring> expected;
      for (int n = 0; n < 4; ++n) expected.push_back(PictureIdOf(key, n, pv));
      EXPECT_EQ(entries[size_t(key)].ids, expected);
    }
  }

  void TearDown() override {
    GoodsStoreFixture::TearDown();
    std::error_code ignored;
    if (!memoryRoot_.empty()) fs::remove_all(memoryRoot_, ignored);
  }

  std::string memoryRoot_;  // the store root in memory; empty when there is none
  std::vector<tag_TbGoods*> records_;
};

TEST_F(StoreCrashTest, FilesAreWholeAfterAKillAndTheStoreLoads) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::set<int64_t> seen;
  const std::string watched = platform::Utf16ToUtf8(*GoodsDescPath(*records_[0]));
  for (int kill = 0; kill < kKills && !HasFailure(); ++kill) {
    // Nothing of the test's store is still being written when the child begins.
    store_.WaitForWrites();
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child saves new versions until it is killed; it never returns into the test. It saves
      // through a store of its own over the same records: the test's store writes on a thread the
      // forked child does not have, and a lock that thread held at the fork (even just idle, about
      // to wait for more) would stay held in the child for ever.
      ::close(pipeFds[0]);
      CGoodsStore own(accounts_, pictures_, keys_);
      SetGoodsFilesHost(&own);
      for (int64_t v = int64_t(kill + 1) * 100000;; ++v) {
        if (!SaveVersion(own, v, &pipeFds[1])) ::_exit(3);
      }
    }
    ::close(pipeFds[1]);
    // Killed after a random number of saves: at any point of the next save, or between two. Every
    // other kill waits for the first change of the largest file the child writes and comes right
    // after it, when a writer that wrote in place would have left that file half written.
    const int saves = 1 + int(random() % (2 * (kGoods + 2)));
    bool childAlive = true;
    for (int read = 0; read < saves; ++read) {
      char byte = 0;
      ssize_t n;
      do n = ::read(pipeFds[0], &byte, 1);
      while (n < 0 && errno == EINTR);
      if (n != 1) {
        childAlive = false;
        break;
      }
    }
    if (kill % 2 == 1) WaitForAChange(watched);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(pipeFds[0]);
    ASSERT_TRUE(childAlive && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended by itself";
    ExpectEveryFileWhole(seen);
  }
  // The kills left files of more than one version: they came while the versions were written.
  EXPECT_GE(seen.size(), 2u);

  // And the store loads: every record of the account, none twice.
  CAccountStore accounts(nullptr, nullptr);
  CPictureStore pictures;
  CGoodsStore store(accounts, pictures, keys_);
  accounts.LoadUsers();
  EXPECT_EQ(store.InitializeStore(nullptr), kGoods);
  const tag_TbUser* shop = accounts.FindTbUser(kShop);
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->goods.size(), size_t(kGoods));
}

// A record that takes a picture another record has is on disk at once; the picture index is saved
// some seconds later. A child process makes such a record and is killed before that save; the
// next start deletes the first record, and the picture the second one names stays.
class PictureIndexCrashTest : public GoodsStoreFixture {
 protected:
  void SetUp() override {
    GoodsStoreFixture::SetUp();
    keys_ = GoodsKeySet({u"num_iid", u"title", u"item_imgs", u"flagtaobao"});
  }

  // Runs `take` in a child process, which then waits to be killed; kills it once `take` is done.
  // False when the child ended by itself.
  static bool RunAndKill(const std::function<void()>& take) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return false;
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
      ::close(pipeFds[0]);
      take();
      if (::testing::Test::HasFailure()) ::_exit(5);  // said here, or lost with the child
      const char byte = 'k';
      if (::write(pipeFds[1], &byte, 1) != 1) ::_exit(3);
      for (;;) ::pause();
    }
    ::close(pipeFds[1]);
    char byte = 0;
    ssize_t n;
    do n = ::read(pipeFds[0], &byte, 1);
    while (n < 0 && errno == EINTR);
    ::close(pipeFds[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    return n == 1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }
};

TEST_F(PictureIndexCrashTest, APictureASecondRecordTookSurvivesAKillAndTheFirstRecordsDeletion) {
  const tstring picture(32, u'c');
  const std::string pictureFile = DataPath("__pictures/" + std::string(32, 'c') + ".jpg");
  // What the child's store holds: the child makes its own store from the files, as a start does,
  // for the test's store writes on a thread the forked child does not have (a lock that thread
  // held at the fork would stay held in the child for ever).
  struct ChildStore {
    CGoodsStore& store;
    CPictureStore& pictures;
    tag_TbUser& shop;
    tag_TbGoods& original;
  };
  struct Case {
    const char* what;
    std::function<void(const ChildStore& child)> take;
  };
  const Case cases[] = {
      {"a copy (复制粘贴为新本地仓库宝贝)",
       [this](const ChildStore& child) {
         CGoodsStore::AccountGoods account(child.store, child.shop);
         ASSERT_NE(CreateGoodsCopy(child.original, kStoreNow, keys_, &account), nullptr);
       }},
      // The editor, a collect and an import put the picture into the index, then store the record.
      {"a stored record given the picture",
       [&picture](const ChildStore& child) {
         auto record = MakeGoods(u"7200002", 1);
         AddGoodsItemImg(*record, picture, 0, 0, u"");
         StampGoods(*record);
         ASSERT_TRUE(child.pictures.AddPicture(record->num_iid, picture));
         ASSERT_NE(child.store.StoreGoods(nullptr, std::move(record)), nullptr);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(DataPath(Narrow(kShop)));
    ASSERT_TRUE(CreateUserFolders(kShop));
    WriteBytes(pictureFile, "jpeg");
    // The first record and its picture, with the index saved as it should be.
    auto made = MakeGoods(u"7200001", 1);
    AddGoodsItemImg(*made, picture, 0, 0, u"");
    StampGoods(*made);
    tag_TbGoods* original = store_.AddUserGoods(shop_, std::move(made), true);
    ASSERT_NE(original, nullptr);
    ASSERT_TRUE(pictures_.AddPicture(original->num_iid, picture));
    ASSERT_TRUE(pictures_.Save());

    ASSERT_TRUE(RunAndKill([&] {
      CAccountStore accounts(nullptr, nullptr);
      CPictureStore pictures;
      if (!pictures.Load()) ::_exit(4);
      CGoodsStore store(accounts, pictures, keys_);
      SetGoodsFilesHost(&store);
      store.InitializeStore(nullptr);
      tag_TbUser* shop = accounts.SelectUser(kShop);
      tag_TbGoods* first = shop ? store.FindUserGoods(shop, 7200001) : nullptr;
      if (!first) ::_exit(4);
      c.take({store, pictures, *shop, *first});
    })) << "the child did not take the picture";

    // The next start.
    CAccountStore accounts(nullptr, nullptr);
    CPictureStore pictures;
    ASSERT_TRUE(pictures.Load());
    CGoodsStore store(accounts, pictures, keys_);
    SetGoodsFilesHost(&store);
    ASSERT_EQ(store.InitializeStore(nullptr), 2);
    tag_TbUser* shop = accounts.FindTbUser(kShop);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(store.RemoveGoods(shop, store.FindUserGoods(shop, 7200001), false), 1);
    EXPECT_TRUE(fs::exists(pictureFile)) << "the picture the other record names was deleted";
    SetGoodsFilesHost(&store_);

    // The next case starts from nothing.
    std::lock_guard<std::mutex> lock(shop_->goodsLock);
    shop_->goods.clear();
    pictures_.RemoveIds(pictures_.CopyIndex());
  }
}

}  // namespace
}  // namespace accounts_test
