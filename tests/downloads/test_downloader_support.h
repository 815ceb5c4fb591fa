#pragma once
// What the downloader tests share: the real plug-in against the simulator with a goods store over
// the fixture's accounts (link_store_support.h), and the window's and the manager's sides played
// by recorders: the store view and the message boxes (link_recorders.h), the log-in and the main
// window.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/link/link_fixture.h"
#include "tests/link/link_recorders.h"
#include "tests/link/link_store_support.h"
#include "velqor/foundation/headless_wait.h"
#include "velqor/link/goods_downloader_entry.h"

namespace downloadtest {

using linktest::T;
using linktest::U8;

using linktest::Box;
using linktest::RecordingPrompt;
using linktest::RecordingView;

// The manager's log-in: a flag and an account; the log-in dialog logs `dialogAccount` in when it
// is set.
class TestLogin final : public IDownloadLogin {
 public:
  bool IsLoggedIn() const override { return loggedIn; }
  tag_TbUser* LoggedInAccount() const override { return loggedIn ? account : nullptr; }
  int EnsureLogin(int ask) override;
  void SessionRefused() override {
    loggedIn = false;
    ++refusals;
  }

  bool loggedIn = false;
  int refusals = 0;
  tag_TbUser* account = nullptr;
  tag_TbUser* dialogAccount = nullptr;
  int dialogs = 0;
};

// The main window: the status-bar runner, the list type it shows, the goods-class tree.
class TestWindow final : public IDownloadWindow {
 public:
  int RunStatusBarJob(IWaitEngine& job) override { return statusBar.Run(job); }
  int ShownListType() override { return shownListType; }
  void ReloadClassTree() override { ++classTreeReloads; }

  CHeadlessWait statusBar;
  int shownListType = 0;
  int classTreeReloads = 0;
};

class DownloaderTest : public linktest::LinkStoreTest {
 protected:
  DownloaderTest();
  void SetUp() override;
  void TearDown() override;

  DownloadHost Host();
  using LinkStoreTest::Store;
  DownloadStore Store();

  // Adds on-sale copies of the seeded items (new ids, every other field the same) until the seller has `count`
  // items on sale.
  void FillOnSale(int count);
  // The shop's items of the seller in that state, in shop order.
  std::vector<marketsim::Item> ShopItems(const std::string& approveStatus);
  // Marks the shop's item with a new listing state.
  void SetShopState(uint64_t numIid, const std::string& approveStatus);
  // A local record of the seller, stored in the account: on the marketplace (or not), upload
  // state 4, with the listing state and a title of its own.
  tag_TbGoods* StoreLocal(uint64_t numIid, tstring_view approveStatus, bool onMarketplace = true);
  // The account's record of that id; null when none.
  tag_TbGoods* Local(uint64_t numIid);

  // The parameters of the gateway requests for the method so far, in order.
  std::vector<std::map<std::string, std::string>> Sent(const std::string& method) const;
  // The num_iid of every "taobao.item.get" so far.
  std::vector<std::string> FetchedIds() const;

  // The picture file the picture index keeps for a local id; empty when there is none.
  static std::string PictureFile(tstring_view localId);

  RecordingPrompt prompt;
  TestLogin login;
  TestWindow window;
  CHeadlessWait jobs;
};

}  // namespace downloadtest
