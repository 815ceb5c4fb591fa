// The goods downloader against the simulator, each item answer and each picture held back by a
// set latency: the wall time of an own-shop download against the ideal of round trips × latency
// ÷ workers (every request that waits for the latency counted), which only perfectly parallel
// workers with nothing else to do would reach. Prints both and their ratio.
//
// Usage: downloader_bench [items on sale] [latency ms]   (defaults 60 and 100; the store is built
// in a temporary folder and removed)
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/simulated_shop.h"
#include "platform/codepage.h"
#include "tools/marketsim/gateway.h"
#include "tools/marketsim/server.h"
#include "tools/marketsim/shop.h"
#include "velqor/foundation/headless_wait.h"
#include "velqor/link/goods_downloader.h"
#include "velqor/link/plug_taobao.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_file.h"
#include "velqor/store/goods_store.h"
#include "velqor/store/picture_store.h"
#include "velqor/store/res_manager.h"
#include "velqor/store/tb_res_manager.h"

namespace {

constexpr const char* kSeller = CSimulatedShop::kSeller;
constexpr const char* kPassword = CSimulatedShop::kPassword;

// Exactly `count` items on sale: copies of the seeded ones added, or seeded ones taken off sale.
void FillOnSale(marketsim::Shop& shop, int count) {
  shop.With([count](marketsim::ShopData& data) {
    std::vector<marketsim::Item> onSale;
    for (const marketsim::Item& item : data.items)
      if (item.approveStatus == "onsale") onSale.push_back(item);
    for (int k = 0; static_cast<int>(onSale.size()) + k < count; ++k) {
      marketsim::Item copy = onSale[static_cast<size_t>(k) % onSale.size()];
      copy.numIid = 15200001001 + static_cast<uint64_t>(k);
      data.items.push_back(copy);
    }
    // Fewer than the seeded shop has: the others are taken off sale.
    int kept = 0;
    for (marketsim::Item& item : data.items)
      if (item.approveStatus == "onsale" && ++kept > count) item.approveStatus = "instock";
  });
}

}  // namespace

int main(int argc, char** argv) {
  const int items = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  const int latencyMs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;

  CSimulatedShop simulated("downloader_bench");
  if (!simulated.Ready()) return 1;
  marketsim::Server& sim = simulated.Sim();
  marketsim::Gateway& gateway = simulated.Gateway();
  FillOnSale(gateway.shop(), items);
  gateway.faults().Add("taobao.item.get", marketsim::InjectedFault::Delay(latencyMs, marketsim::kEveryTime));
  gateway.SetPictureLatency(latencyMs);

  CPlugTaobao link(platform::Utf8ToUtf16(VELQOR_BIN_DIR));
  if (link.Load() != 1 ||
      link.LoginWithCode(platform::Utf8ToUtf16(kSeller), platform::Utf8ToUtf16(kPassword), u"", nullptr) != 0) {
    std::fprintf(stderr, "the plug-in in %s could not log in to the simulator\n", VELQOR_BIN_DIR);
    return 1;
  }

  CAccountStore accounts(nullptr, nullptr);
  accounts.SelectUser(platform::Utf8ToUtf16(kSeller));
  CPictureStore pictures;
  tag_PageLvColumnSet keys;
  for (const char16_t* key : {u"num_iid", u"title", u"flagtaobao", u"approve_status"}) {
    tag_PageLvColumn column;
    column.key = key;
    column.fieldId = FindGoodsFieldId(key);
    keys.columns.push_back(column);
  }
  CGoodsStore goods(accounts, pictures, keys);
  SetGoodsFilesHost(&goods);
  ResMgr().SetCurrentAccountSource([&accounts] { return accounts.CurrentName(); });
  TbResMgr().SetTableSource(&link);

  CGoodsGetList job(DownloadStore{link, accounts, goods, pictures}, ExistingGoods::kReplace, false);
  CHeadlessWait runner;
  const auto start = std::chrono::steady_clock::now();
  const int result = runner.Run(job);
  const double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const int workers = std::max(1, job.WorkersStarted());
  // The requests that waited for the latency: the item answers and the pictures.
  size_t itemAnswers = 0;
  for (const marketsim::ItemCall& call : gateway.itemCalls().All())
    if (call.method == "taobao.item.get") ++itemAnswers;
  size_t pictureAnswers = 0;
  for (const marketsim::RecordedRequest& request : sim.Requests())
    if (request.path.starts_with("/bao/uploaded/") || request.path.starts_with("/imgextra/")) ++pictureAnswers;
  const size_t roundTrips = itemAnswers + pictureAnswers;
  const double idealMs = static_cast<double>(roundTrips) * latencyMs / workers;

  std::printf("downloader: %d items, %d ms per item answer and per picture, %d workers, stored %d (result %d)\n",
              items, latencyMs, workers, job.Stored(), result);
  std::printf("round trips: %zu item answers + %zu pictures = %zu\n", itemAnswers, pictureAnswers, roundTrips);
  std::printf("wall %.0f ms, ideal %.0f ms (round trips x latency / workers), ratio %.2f\n", wallMs, idealMs,
              wallMs / idealMs);

  TbResMgr().SetTableSource(nullptr);
  TbResMgr().FreeTbResCaches();
  ResMgr().SetCurrentAccountSource({});
  ResMgr().FreeUserCategories();
  SetGoodsFilesHost(nullptr);
  link.Unload();
  accounts.FreeUsers();
  return result == 1 && job.Stored() == items ? 0 : 1;
}
