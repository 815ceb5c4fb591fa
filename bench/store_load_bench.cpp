// Start-up cost of the goods store: loading a store of 10,000 goods files (InitializeStore),
// against reading the same files' bytes and nothing more. Prints both times and their ratio.
//
// Usage: store_load_bench [goods count]   (the store is built in a temporary folder and removed)
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/format.h"
#include "velqor/foundation/folders.h"
#include "velqor/store/accounts.h"
#include "velqor/store/goods_store.h"
#include "velqor/store/picture_store.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 5;

// A goods file as the program writes it: a realistic record of about a kilobyte.
std::string GoodsFileBytes(int index, long long id) {
  const std::u16string text = platform::Format(
      u"nameK,valueK\r\n\"s_flags\",\"1\"\r\n\"num_iid\",\"%lld\"\r\n\"title\",\"2024冬季新款 羊毛大衣 第%d号 限时包邮\"\r\n"
      u"\"cid\",\"50010850\"\r\n\"has_discount\",\"TRUE\"\r\n\"num\",\"%d\"\r\n\"price\",\"199.00\"\r\n"
      u"\"list_time\",\"2024-03-05 06:07:08\"\r\n\"stuff_status\",\"new\"\r\n\"location_0_state\",\"浙江\"\r\n"
      u"\"location_0_city\",\"杭州\"\r\n\"props\",\"20000:3275069;1627207:28320;20509:28315;\"\r\n"
      u"\"item_imgs\",\"9e107d9d372bb6826bd81d3542a419d6:1234567890123:0:|;e4d909c290d0fb1ca068ffaddf22cbd0:0:1:"
      u"|http://img.example.test/bao/T1.jpg;\"\r\n"
      u"\"skus\",\"199.000000:10:YM-01:1627207:28320;20509:28315;|30000400012;209.000000:5:YM-02:1627207:28321;"
      u"20509:28316;|30000400013;\"\r\n\"outer_id\",\"YM-%05d\"\r\n\"flagtaobao\",\"%d\"\r\n"
      u"\"approve_status\",\"%s\"",
      id, index, index % 50, index, 1 + index % 8, std::u16string(index % 3 ? u"onsale" : u"instock"));
  return platform::Utf16ToGb936(text);
}

double Milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Every goods file's bytes, listed and read as the loader finds them.
size_t ReadAllBytes(const fs::path& data) {
  size_t total = 0;
  for (const fs::directory_entry& account : fs::directory_iterator(data)) {
    if (!account.is_directory() || account.path().filename() == "__pictures") continue;
    std::error_code error;
    for (const fs::directory_entry& file : fs::directory_iterator(account.path() / "Goods", error)) {
      if (const std::optional<std::string> bytes = platform::ReadWholeFile(file.path().string())) total += bytes->size();
    }
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
  char pattern[] = "/tmp/velqor_store_bench_XXXXXX";
  if (!::mkdtemp(pattern)) return 1;
  const fs::path root = pattern;
  ::setenv("VELQOR_STORE_ROOT", root.c_str(), 1);
  if (!InitFolders()) return 1;
  const fs::path data = platform::Utf16ToUtf8(DataFolder());
  // Two accounts, most goods in the first, as a seller's store usually looks.
  for (int i = 0; i < count; ++i) {
    const fs::path folder = data / (i % 10 == 0 ? "shopb" : "杭州小店") / "Goods";
    fs::create_directories(folder);
    const long long id = 3845100000LL + i;
    std::ofstream(folder / (std::to_string(id) + ".csv"), std::ios::binary) << GoodsFileBytes(i, id);
  }

  double bestRead = 1e300;
  double bestLoad = 1e300;
  size_t bytes = 0;
  int loaded = 0;
  for (int run = 0; run < kRuns; ++run) {
    auto start = std::chrono::steady_clock::now();
    bytes = ReadAllBytes(data);
    bestRead = std::min(bestRead, Milliseconds(std::chrono::steady_clock::now() - start));

    CAccountStore accounts(nullptr, nullptr);
    CPictureStore pictures;
    tag_PageLvColumnSet keys;
    CGoodsStore store(accounts, pictures, keys);
    start = std::chrono::steady_clock::now();
    loaded = store.InitializeStore(nullptr);
    bestLoad = std::min(bestLoad, Milliseconds(std::chrono::steady_clock::now() - start));
    accounts.FreeUsers();  // outside the timing: the program frees the store at exit
  }

  std::printf("goods files: %d (%zu bytes), records loaded: %d\n", count, bytes, loaded);
  std::printf("reading the files' bytes: %.1f ms (best of %d)\n", bestRead, kRuns);
  std::printf("InitializeStore: %.1f ms (best of %d)\n", bestLoad, kRuns);
  std::printf("ratio InitializeStore / reading bytes: %.2f\n", bestLoad / bestRead);
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return loaded == count ? 0 : 2;
}
