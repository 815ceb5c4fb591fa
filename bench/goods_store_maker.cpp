// Writes a big store to run the program on by hand: one account, the default account of the
// accounts file, with its goods classes and `count` goods files (generated_goods.h). The account
// is the simulator's seller unless another is named, so that the program can log in with it.
//
// Usage: goods_store_maker <store root> [goods count, 100000 by default] [account, 测试卖家]
// then:  VELQOR_STORE_ROOT=<store root> scripts/run
// The store root must not hold a store yet.
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/generated_goods.h"
#include "platform/codepage.h"
#include "platform/format.h"
#include "velqor/foundation/folders.h"
#include "velqor/store/accounts.h"
#include "velqor/store/res_manager.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: goods_store_maker <store root> [goods count] [account]\n");
    return 2;
  }
  const fs::path root = fs::absolute(argv[1]);
  const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100000;
  if (fs::exists(root / "data")) {
    std::fprintf(stderr, "goods_store_maker: %s holds a store already\n", root.c_str());
    return 1;
  }
  ::setenv("VELQOR_STORE_ROOT", root.c_str(), 1);
  if (!InitFolders()) return 1;
  const tstring account = argc > 3 ? platform::Utf8ToUtf16(argv[3]) : tstring(u"测试卖家");
  CAccountStore accounts(nullptr, nullptr);
  ResMgr().UseFolders(ProgramResMgrFolders());
  ResMgr().SetCurrentAccountSource([&] { return accounts.CurrentName(); });
  accounts.SelectUser(account);
  if (!accounts.SaveUsers()) return 1;
  for (int c = 0; c < kGeneratedClasses; ++c)
    ResMgr().AddUserCategory(kFirstGeneratedClass + c, platform::Format(u"女装>>类目%d", c));

  const fs::path goods = fs::path(platform::Utf16ToUtf8(DataFolder())) / platform::Utf16ToUtf8(account) / "Goods";
  fs::create_directories(goods);
  for (int i = 0; i < count; ++i) {
    const long long id = kFirstGeneratedId + i;
    std::ofstream(goods / (std::to_string(id) + ".csv"), std::ios::binary) << GeneratedGoodsFile(i, id);
  }
  std::printf("goods_store_maker: %d goods of %s in %s\n", count, platform::Utf16ToUtf8(account).c_str(), root.c_str());
  accounts.FreeUsers();
  return 0;
}
