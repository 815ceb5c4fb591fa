#pragma once
// Goods files of the kind a seller's store holds, about a kilobyte each, made up for the
// benchmarks and for a big store to run the program on: goods of `kGeneratedClasses` goods
// classes (ids from kFirstGeneratedClass), on sale or in the shop's stock.
#include <filesystem>
#include <string>

inline constexpr int kGeneratedClasses = 40;
inline constexpr int kFirstGeneratedClass = 50010000;
inline constexpr long long kFirstGeneratedId = 15000000000LL;

// The bytes of goods file `index` (0, 1, ...) with the goods id `id`, in the system code page.
// Every third is in the shop's stock ("instock"), the others on sale. With `uploadState` 0 the
// goods are a mix: three in four on the marketplace (states 4 and 5), the others in the local
// library (states 1 to 3); otherwise every one has that state, and those in states 4 to 8 are on
// the marketplace.
std::string GeneratedGoodsFile(int index, long long id, int uploadState = 0);
// Writes `count` goods files with ids from `firstId` on into the folder (made when missing), as a
// store whose goods are all in step with the shop: state 5 for those in stock, 4 for the others.
// False when a file could not be written.
bool WriteGeneratedGoods(const std::filesystem::path& goodsFolder, int count, long long firstId);
