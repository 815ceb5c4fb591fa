// Start-up cost of the goods store: loading a store of goods files (InitializeStore), against
// reading the same files' bytes and nothing more, at a size and at four times that size, side by
// side. Prints the times, each size's ratio to reading its bytes, and how the load time grows
// from one size to the other (4 when the load is linear).
//
// Usage: store_load_bench [goods count, 10000 by default]   (the stores are built in a temporary
// folder and removed)
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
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

struct Timing {
  size_t bytes = 0;
  int loaded = 0;
  double readMs = 1e300;  // best of kRuns
  double loadMs = 1e300;
};

// A store of `count` goods files in a temporary folder, read and loaded kRuns times, then removed.
std::optional<Timing> Measure(int count) {
  char pattern[] = "/tmp/velqor_store_bench_XXXXXX";
  if (!::mkdtemp(pattern)) return std::nullopt;
  const fs::path root = pattern;
  ::setenv("VELQOR_STORE_ROOT", root.c_str(), 1);
  if (!InitFolders()) return std::nullopt;
  const fs::path data = platform::Utf16ToUtf8(DataFolder());
  // Two accounts, most goods in the first, as a seller's store usually looks.
  for (int i = 0; i < count; ++i) {
    const fs::path folder = data / (i % 10 == 0 ? "shopb" : "杭州小店") / "Goods";
    fs::create_directories(folder);
    const long long id = 3845100000LL + i;
    std::ofstream(folder / (std::to_string(id) + ".csv"), std::ios::binary) << GoodsFileBytes(i, id);
  }

  Timing timing;
  for (int run = 0; run < kRuns; ++run) {
    auto start = std::chrono::steady_clock::now();
    timing.bytes = ReadAllBytes(data);
    timing.readMs = std::min(timing.readMs, Milliseconds(std::chrono::steady_clock::now() - start));

    CAccountStore accounts(nullptr, nullptr);
    CPictureStore pictures;
    tag_PageLvColumnSet keys;
    CGoodsStore store(accounts, pictures, keys);
    start = std::chrono::steady_clock::now();
    timing.loaded = store.InitializeStore(nullptr);
    timing.loadMs = std::min(timing.loadMs, Milliseconds(std::chrono::steady_clock::now() - start));
    accounts.FreeUsers();  // outside the timing: the program frees the store at exit
  }
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return timing;
}

void Print(int count, const Timing& timing) {
  std::printf("%d goods files (%zu bytes), records loaded: %d\n", count, timing.bytes, timing.loaded);
  std::printf("  reading the files' bytes: %.1f ms, InitializeStore: %.1f ms (best of %d)\n", timing.readMs,
              timing.loadMs, kRuns);
  std::printf("  ratio InitializeStore / reading bytes: %.2f\n", timing.loadMs / timing.readMs);
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
  const std::optional<Timing> base = Measure(count);
  const std::optional<Timing> larger = Measure(count * 4);
  if (!base || !larger) return 1;
  Print(count, *base);
  Print(count * 4, *larger);
  std::printf("ratio InitializeStore at %d / at %d goods: %.2f (linear: 4)\n", count * 4, count,
              larger->loadMs / base->loadMs);
  return base->loaded == count && larger->loaded == count * 4 ? 0 : 2;
}
