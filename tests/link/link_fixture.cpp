/*
 * Prepares each link test: a fresh store below a root kept for the whole process, the simulator
 * with its gateway and web log-in, publish and seller hosts, and the plug-in loaded through
 * `link`. The first SetUp creates a temporary root and takes a free port, then writes the
 * plug-in's environment. Every later test reuses that root and port, because the plug-in reads its
 * settings once. TearDown unloads the link before stopping the simulator. Helpers read the
 * simulator's records and shop, and make local goods records and picture files.
 */
#include "tests/link/link_fixture.h"

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/codepage.h"
#include "tools/marketsim/plugin_environment.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_file.h"
#include "velqor/store/goods_ids.h"
#include "velqor/store/image_library.h"

namespace linktest {

namespace {

namespace fs = std::filesystem;

// What the process keeps from its first test: the plug-in's settings cannot change afterwards.
struct ProcessSetup {
  // Empty until the first SetUp, which uses that emptiness to know it must create the root.
  std::string storeRoot;
  int port = 0;

  // Runs at process exit and removes the whole temporary tree; errors are ignored.
  ~ProcessSetup() {
    std::error_code ignored;
    if (!storeRoot.empty()) fs::remove_all(storeRoot, ignored);
  }
};

// A function-local static, built on its first use and destroyed at exit.
ProcessSetup& Process() {
  static ProcessSetup setup;
  return setup;
}

// The plug-in's settings pointed at the simulator, with the tests' short HTTP time-outs (a test
// program that set its own keeps them). Set before the plug-in is first loaded in this process.
void SetTestPluginEnvironment(int port, const std::string& storeRoot) {
  marketsim::SetPluginEnvironment(port, storeRoot);
  // Overwrite flag 1: the CA file setting is always replaced with an empty value.
  setenv("PELMORA_CA_FILE", "", 1);
  // Overwrite flag 0: a time-out already present in the environment is kept.
  setenv("PELMORA_HTTP_CONNECT_TIMEOUT_MS", "2000", 0);
  setenv("PELMORA_HTTP_IO_TIMEOUT_MS", "3000", 0);
  setenv("PELMORA_HTTP_WAIT_TIMEOUT_MS", "5000", 0);
}

marketsim::WebAccount Member(const std::string& user, const std::string& password, bool needsCheckCode) {
  marketsim::WebAccount account;
  account.user = user;
  account.password = password;
  account.needsCheckCode = needsCheckCode;
  return account;
}

}  // namespace

tstring LinkTest::BinFolder() { return T(VELQOR_BIN_DIR); }

void LinkTest::SetUp() {
  ProcessSetup& process = Process();
  // mkdtemp replaces the X's in place, so `pattern` then holds the created folder's path.
  if (process.storeRoot.empty()) {
    char pattern[] = "/tmp/velqor_link_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    process.storeRoot = pattern;
    setenv("VELQOR_STORE_ROOT", pattern, 1);
  }

  // A fresh store below the same root.
  std::error_code ignored;
  // The root itself is removed too, so InitFolders must build the tree from nothing; its result is
  // asserted.
  fs::remove_all(process.storeRoot, ignored);
  ASSERT_TRUE(InitFolders());
  SetGoodsFilesHost(nullptr);
  SetProgramClock(1330144230);  // 2012-02-25 12:30:30 in the shop's zone

  // The simulator, on the port the plug-in was told about.
  if (process.port == 0) {
    // Port 0 lets the system choose a port; it is stored so every later test asks for the same
    // one.
    ASSERT_TRUE(sim_.Start(0));
    process.port = sim_.port();
    SetTestPluginEnvironment(process.port, process.storeRoot);
  } else {
    // The plug-in's host addresses are fixed to this port, so a taken port fails the test rather
    // than moving elsewhere.
    ASSERT_TRUE(sim_.Start(process.port)) << "port " << process.port << " is taken";
  }
  gateway_ = std::make_unique<marketsim::Gateway>(sim_);
  login_ = std::make_unique<marketsim::WebLoginHost>(sim_, shop().sessions());
  login_->AddAccount(Member(kSeller, kSellerPassword, false));
  login_->AddAccount(Member(kCodeUser, kCodeUserPassword, true));
  marketsim::SellerPageOptions pages;
  marketsim::WebLoginHost* host = login_.get();
  // Captures a raw pointer to the log-in host, which lives in `login_` until the next SetUp
  // replaces it.
  pages.webSessionNick = [host](std::string_view cookies) { return host->WebSessionNick(cookies); };
  publish_ = std::make_unique<marketsim::WebPublishHost>(sim_, shop(), pages);
  seller_ = std::make_unique<marketsim::WebSellerHost>(sim_, shop(), pages);

  ASSERT_TRUE(accounts.SelectUser(T(kSeller)) != nullptr);
  LoadJorlith(BinFolder());
  // Load returns 1 when the plug-in bound; anything else stops the test.
  ASSERT_EQ(link.Load(), 1) << "the plug-in in " << VELQOR_BIN_DIR << "/Plugs did not bind";
}

void LinkTest::TearDown() {
  // The link is unloaded first, and the item-call hook is cleared before the simulator stops.
  link.Unload();
  if (gateway_) gateway_->itemCalls().SetHook({});
  sim_.Stop();
  SetGoodsFilesHost(nullptr);
  accounts.FreeUsers();
}

void LinkTest::LogInSeller() {
  ASSERT_EQ(Hex(link.LoginWithCode(T(kSeller), T(kSellerPassword), u"", nullptr)), Hex(0));
  ASSERT_EQ(U8(link.KeptUserName()), kSeller);
}

// Works on the copy that Requests() returns, moving out each entry whose query-free path matches,
// in recorded order.
std::vector<marketsim::RecordedRequest> LinkTest::RequestsTo(std::string_view path) const {
  std::vector<marketsim::RecordedRequest> found;
  for (marketsim::RecordedRequest& request : sim_.Requests())
    if (request.path == path) found.push_back(std::move(request));
  return found;
}

// The item is copied while inside shop().With, so the result does not refer into the shop's data.
std::optional<marketsim::Item> LinkTest::ShopItem(uint64_t numIid) {
  return shop().With([&](marketsim::ShopData& data) -> std::optional<marketsim::Item> {
    const marketsim::Item* item = data.FindItem(numIid);
    if (item == nullptr) return std::nullopt;
    return *item;
  });
}

std::string LinkTest::HostOf(std::string_view kind) const { return marketsim::PluginHostUrl(kind, Process().port); }

// The local id comes from NewGoodsId at the current program clock, so it follows any clock step
// the test made.
std::unique_ptr<tag_TbGoods> LinkTest::NewGoods() {
  auto goods = std::make_unique<tag_TbGoods>();
  goods->owner = T(kSeller);
  const tstring id = T(std::to_string(NewGoodsId(ProgramClockNow(), nullptr)));
  EXPECT_TRUE(SetGoodsField(kFieldNumIid, id, *goods));
  goods->uploadState = 1;
  goods->title = T("2012春装新款 雪纺碎花连衣裙");
  goods->cid = kLeafCid;
  goods->type = u"fixed";
  goods->price = u"129.00";
  goods->num = 20;
  goods->valid_thru = 14;
  goods->stuff_status = u"new";
  goods->location_0_state = T("浙江");
  goods->location_0_city = T("杭州");
  goods->freight_payer = u"seller";
  goods->approve_status = u"onsale";
  goods->desc = T("<p>雪纺面料，轻盈飘逸，春夏皆宜。</p>");
  // Marks the description as loaded and changed, on top of any flags already set.
  goods->flags |= kGoodsDescLoaded | kGoodsDescChanged;
  goods->changeStamp = ProgramClockNow();
  return goods;
}

// Builds the id from four 8-digit hex fields, giving 32 digits plus the NUL in `id[33]`. The
// process id and a counter starting at 1 keep ids distinct across processes and calls. A
// placeholder JPEG is written under the store's picture folder.
tstring LinkTest::NewLocalPicture() {
  static std::atomic<uint32_t> counter{0};
  char id[33];
  std::snprintf(id, sizeof(id), "%08x%08x%08x%08x", 0x1ab0c0deu, static_cast<unsigned>(getpid()),
                counter.fetch_add(1) + 1, 0x5eed0000u);
  const std::string path = Process().storeRoot + "/data/__pictures/" + id + ".jpg";
  std::ofstream(path, std::ios::binary) << marketsim::PlaceholderJpeg();
  return T(id);
}

}  // namespace linktest
