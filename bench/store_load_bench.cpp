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

#include "bench/generated_goods.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "velqor/foundation/folders.h"
#include "velqor/store/accounts.h"
#include "velqor/store/goods_store.h"
#include "velqor/store/picture_store.h"

namespace fs = std::filesystem;

namespace {

// Each figure is the best of this many runs, read and load taking turns: on a shared machine a
// single run of either may be slowed by others, and the best of few runs still moves by a tenth.
constexpr int kRuns = 10;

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
    std::ofstream(folder / (std::to_string(id) + ".csv"), std::ios::binary) << GeneratedGoodsFile(i, id, 1 + i % 8);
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
