#pragma once
// The fixture of the service-link tests: the real plug-in (bin/Plugs/libpelmora.so) bound through
// CPlugTaobao and pointed at an in-process marketplace simulator, over a private store.
//
// What a test gets, fresh for each test:
//   - a store root of its own with the fixed folder tree (InitFolders done) and the seeded
//     seller's account folders; the account store has that seller selected as the current
//     account;
//   - the simulator on 127.0.0.1: the gateway with its seeded shop, the web log-in host (the
//     seller, and "code_user", who is always asked for a check code), the publish pages and the
//     seller pages, which serve the web sessions the log-in host gave out;
//   - `link`, loaded from the build's program folder (with its res/tbnew_tmp.csv template);
//   - the program clock set to 1330144230 (2012-02-25 12:30:30 in the shop's zone); a test
//     steps it itself.
//
// The plug-in reads its settings once per process, so the process keeps one store root path
// and one simulator port: the first test picks a free port and sets PELMORA_<KEY> for every host
// kind ("http://<kind>.taobao.localhost:<port>"), the cookie and picture domains, the simulator's
// application key, secret and log-in constant, the folders pictures may be uploaded from (the
// store's picture folder and its temporary folder) and short HTTP time-outs; every later test
// starts its simulator on that same port and empties the same store root.
//
// Link with `link_test_support`; derive a fixture from LinkTest (or use it with TEST_F).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/tstring.h"
#include "tests/test_text.h"
#include "tools/marketsim/gateway.h"
#include "tools/marketsim/server.h"
#include "tools/marketsim/shop.h"
#include "tools/marketsim/web_login.h"
#include "tools/marketsim/web_publish.h"
#include "tools/marketsim/web_seller.h"
#include "velqor/link/plug_taobao.h"
#include "velqor/store/accounts.h"
#include "velqor/store/goods_record.h"

namespace linktest {

// UTF-8 and the link's wide text.
using test_text::T;
using test_text::U8;
// A result code as "0x%08x", so a failed comparison shows the code readably.
using test_text::Hex;

// The simulator's members (UTF-8). The seller is the gateway's seeded seller.
inline constexpr char kSeller[] = "测试卖家";
inline constexpr char kSellerPassword[] = "s3ller-pass";
inline constexpr char kCodeUser[] = "code_user";  // every log-in asks for a check code
inline constexpr char kCodeUserPassword[] = "codepass";
// A leaf category of the seeded catalogue, with colour (1627207) and size (20509) sale
// properties.
inline constexpr int32_t kLeafCid = 50010850;

class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Logs the seeded seller in through the link (LoginWithCode without a check code); from then
  // on the gateway session and the web session are the seller's.
  void LogInSeller();

  // The simulator's state.
  marketsim::Shop& shop() { return gateway_->shop(); }
  marketsim::ItemCallLog& itemCalls() { return gateway_->itemCalls(); }
  marketsim::FaultPlan& faults() { return gateway_->faults(); }
  marketsim::WebLoginHost& loginHost() { return *login_; }
  marketsim::Server& sim() { return sim_; }
  // The requests the simulator received for one path (without query), in order.
  std::vector<marketsim::RecordedRequest> RequestsTo(std::string_view path) const;
  // A copy of the shop's item; nothing when the shop has no item of that id.
  std::optional<marketsim::Item> ShopItem(uint64_t numIid);
  // "http://<kind>.taobao.localhost:<port>", as the plug-in was told.
  std::string HostOf(std::string_view kind) const;

  // A new local goods record of the current account (the seller), in upload state 1, not on the
  // marketplace, with a fresh local id and the fields of a plain item that the marketplace takes:
  // a title, the leaf category kLeafCid, type "fixed", price, quantity, location, a description,
  // seller-paid postage and "onsale". No pictures, SKUs or props.
  std::unique_ptr<tag_TbGoods> NewGoods();
  // A picture file in the store's picture folder ("<data>/__pictures/<localId>.jpg") holding a
  // small JPEG; the local id (32 hexadecimal digits, fresh per call).
  tstring NewLocalPicture();

  // The program folder of the build (bin), with the plug-in, its settings and res/.
  static tstring BinFolder();

  CAccountStore accounts{nullptr, nullptr};
  CPlugTaobao link{BinFolder()};

 private:
  marketsim::Server sim_;
  std::unique_ptr<marketsim::Gateway> gateway_;
  std::unique_ptr<marketsim::WebLoginHost> login_;
  std::unique_ptr<marketsim::WebPublishHost> publish_;
  std::unique_ptr<marketsim::WebSellerHost> seller_;
};

}  // namespace linktest
