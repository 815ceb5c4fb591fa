#pragma once
// The upload step's tests share this fixture: the link with a goods store of its own, the seller
// logged in, a queue and a step over them, and helpers that hold the gateway's answer while the
// window does its part, list the item calls and read the store as the next start reads it.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/format.h"
#include "tests/forked_child.h"
#include "tests/link/link_fixture.h"
#include "tests/link/link_store_support.h"
#include "velqor/foundation/folders.h"
#include "velqor/link/plug_taobao.h"
#include "velqor/link/upload_step.h"
#include "velqor/store/goods_file.h"
#include "velqor/store/goods_store.h"
#include "velqor/store/res_manager.h"
#include "velqor/store/upload_states.h"

namespace linktest {

// Holds the gateway's answer to the first request (or the `occurrence`-th) of each named method
// until the test lets it go: while it is held, the request has arrived and the marketplace has not
// acted on it yet. The hold is made on the gateway's thread by its item-call hook; whatever is
// still held is let go when the object goes. A hold runs out after a generous ceiling, so that a
// program that waits for a held answer fails its test instead of hanging it.
class HeldAnswers {
 public:
  HeldAnswers(marketsim::ItemCallLog& log, const std::vector<std::string>& methods, int occurrence = 1)
      : log_(log), state_(std::make_shared<State>()) {
    for (const std::string& method : methods) state_->methods[method] = kAwaited;
    log_.SetHook([state = state_, occurrence](const marketsim::ItemCall& call) {
      std::unique_lock<std::mutex> lock(state->lock);
      const auto it = state->methods.find(call.method);
      if (it == state->methods.end() || it->second != kAwaited) return;
      if (++state->arrivals[call.method] < occurrence) return;
      it->second = kHeld;
      state->changed.notify_all();
      if (!state->changed.wait_for(lock, std::chrono::seconds(60), [&] { return it->second == kReleased; }))
        state->ranOut = true;
    });
  }
  ~HeldAnswers() {
    log_.SetHook({});
    std::lock_guard<std::mutex> lock(state_->lock);
    for (auto& [method, stage] : state_->methods) stage = kReleased;
    state_->changed.notify_all();
  }
  HeldAnswers(const HeldAnswers&) = delete;
  HeldAnswers& operator=(const HeldAnswers&) = delete;

  // Whether a request of the method arrived.
  bool Arrived(const std::string& method) {
    std::lock_guard<std::mutex> lock(state_->lock);
    return state_->methods[method] != kAwaited;
  }
  // Waits until it arrived; false when it did not come.
  bool WaitFor(const std::string& method) {
    std::unique_lock<std::mutex> lock(state_->lock);
    return state_->changed.wait_for(lock, std::chrono::seconds(60), [&] { return state_->methods[method] != kAwaited; });
  }
  // Lets the method's held answer go; later requests of it pass at once. False when the hold had
  // run out already: the caller came back only after the upload gave up waiting.
  bool Release(const std::string& method) {
    std::lock_guard<std::mutex> lock(state_->lock);
    state_->methods[method] = kReleased;
    state_->changed.notify_all();
    return !state_->ranOut;
  }

 private:
  enum Stage { kAwaited, kHeld, kReleased };
  // Shared with the hook, which the gateway may still run after this object went.
  struct State {
    std::mutex lock;
    std::condition_variable changed;
    std::map<std::string, Stage> methods;
    std::map<std::string, int> arrivals;
    bool ranOut = false;
  };
  marketsim::ItemCallLog& log_;
  std::shared_ptr<State> state_;
};

// The store as the next start of the program finds it: accounts, picture index, goods store, queue
// and upload step of their own over the same folders (the fixture's stay as they were); the goods
// files are theirs while they live.
class NextStart {
 public:
  NextStart(CPlugTaobao& link, const tag_PageLvColumnSet& keys, CGoodsStore& fixtureStore, tstring_view seller)
      : fixtureStore_(fixtureStore), goods(accounts, pictures, keys), step(accounts, queue, link, goods) {
    SetGoodsFilesHost(&goods);
    goods.InitializeStore(nullptr);
    account = accounts.FindTbUser(seller);
  }
  ~NextStart() {
    goods.WaitForWrites();
    SetGoodsFilesHost(&fixtureStore_);
    accounts.FreeUsers();
  }
  NextStart(const NextStart&) = delete;
  NextStart& operator=(const NextStart&) = delete;

  size_t Count() { return account ? account->goods.size() : 0; }
  // The only record; null unless there is exactly one.
  tag_TbGoods* Only() { return Count() == 1 ? account->goods.front().get() : nullptr; }
  // One step of the upload queue, the account logged in.
  bool Upload() { return account && step.UploadNext(*account, account, nullptr); }

 private:
  CGoodsStore& fixtureStore_;

 public:
  CAccountStore accounts{nullptr, nullptr};
  CPictureStore pictures;
  CGoodsStore goods;
  CUploadQueue queue{accounts, nullptr};
  CUploadStep step;
  tag_TbUser* account = nullptr;
};

// Local, on sale, in stock, waiting, failed.
struct Counts {
  int local, onSale, inStock, waiting, failed;
  bool operator==(const Counts&) const = default;
};
inline void PrintTo(const Counts& c, std::ostream* os) {
  *os << "{local " << c.local << ", onsale " << c.onSale << ", instock " << c.inStock << ", waiting " << c.waiting
      << ", failed " << c.failed << "}";
}
inline std::string UploadStepFileBytes(const std::string& path) { return platform::ReadWholeFile(path).value_or(""); }

inline Counts CountsOf(const tag_TbUser& user) {
  return {user.localCount.load(), user.onSaleCount.load(), user.inStockCount.load(), user.waitingCount.load(),
          user.failedCount.load()};
}

// The window's view (the fixture's recording view) records status texts and redrawn rows.
class UploadStepTest : public LinkStoreTest {
 protected:
  UploadStepTest() : LinkStoreTest({u"num_iid", u"title", u"flagtaobao", u"seller_cids", u"postage_id"}) {}
  void SetUp() override {
    LinkStoreTest::SetUp();
    if (HasFatalFailure()) return;
    // The program-wide tables start from this test's files.
    ResMgr().ClearUserPostages(T(kSeller));
    LogInSeller();
  }
  void TearDown() override {
    ResMgr().ClearUserPostages(T(kSeller));
    LinkStoreTest::TearDown();
  }

  // A new record queued and published by one step; ends in state 4.
  tag_TbGoods* PublishNew() {
    tag_TbGoods* record = Store(NewGoods());
    EXPECT_EQ(queue.QueueGoodsUpload(seller, record), 1);
    EXPECT_TRUE(step.UploadNext(*seller, seller, nullptr));
    EXPECT_EQ(record->uploadState, 4);
    view.Clear();
    return record;
  }
  // The first item of the seeded shop that is in stock.
  marketsim::Item InStockItem() {
    return shop().With([](marketsim::ShopData& data) {
      for (const marketsim::Item& item : data.items)
        if (item.approveStatus == "instock") return item;
      return marketsim::Item{};
    });
  }
  void WriteAccountFile(const std::string& name, tstring_view text) {
    const std::filesystem::path path = std::filesystem::path(U8(DataFolder())) / U8(seller->name) / name;
    std::ofstream(path, std::ios::binary) << platform::Utf16ToGb936(text);
  }
  static tstring Status(tstring_view pattern, tstring_view title, tstring_view verb, tstring_view reason = u"") {
    return u"status " + platform::Format(pattern, title, verb, reason);
  }

  // The gateway holds its answer to `method` while the window does its part on this thread; the
  // upload runs on a thread of its own meanwhile, as on the manager thread. Whether the window's
  // part came back while the answer was still held.
  bool WhileTheUploadWaitsFor(const char* method, const std::function<void()>& window) {
    std::mutex lock;
    std::condition_variable changed;
    bool arrived = false, released = false;
    itemCalls().SetHook([&](const marketsim::ItemCall& call) {
      if (call.method != method) return;
      std::unique_lock<std::mutex> held(lock);
      arrived = true;
      changed.notify_all();
      // Generous: only a window that waits for the upload lets this run out.
      changed.wait_for(held, std::chrono::seconds(20), [&] { return released; });
    });
    std::thread manager([&] { step.UploadNext(*seller, seller, nullptr); });
    bool cameBack = false;
    {
      std::unique_lock<std::mutex> held(lock);
      changed.wait(held, [&] { return arrived; });
    }
    window();
    {
      std::lock_guard<std::mutex> held(lock);
      cameBack = !released;
      released = true;
      changed.notify_all();
    }
    manager.join();
    itemCalls().SetHook({});
    return cameBack;
  }
  std::vector<std::string> ItemMethods() {
    std::vector<std::string> methods;
    for (const marketsim::ItemCall& call : itemCalls().All()) methods.push_back(call.method);
    return methods;
  }
  // The seller's records as the next start loads them.
  std::vector<std::unique_ptr<tag_TbGoods>> Reloaded() {
    std::vector<std::unique_ptr<tag_TbGoods>> records;
    CAccountStore reloaded(nullptr, nullptr);
    CPictureStore otherPictures;
    CGoodsStore store(reloaded, otherPictures, goodsKeys);
    store.InitializeStore(nullptr);
    if (tag_TbUser* account = reloaded.FindTbUser(seller->name)) records = std::move(account->goods);
    reloaded.FreeUsers();
    return records;
  }

  // Runs `check` in a child process in which the folder is a small file system that is full (its
  // files copied in, then a file "filler" taking the rest); the child talks to this process's
  // simulator. What the child found wrong; empty when all held.
  static std::string InChildWithFullFolder(const std::string& folder, const std::function<std::string()>& check) {
    return forked_child::Run([&]() -> std::string {
      const std::string wrong = forked_child::FillWithSmallFileSystem(folder, folder + ".saved");
      return wrong.empty() ? check() : wrong;
    });
  }

  CUploadQueue queue{accounts, nullptr};
  CUploadStep step{accounts, queue, link, goods};
};

}  // namespace linktest
