#pragma once
// Goods files of the kind a seller's store holds, about a kilobyte each, made up for the
// benchmarks and for a big store to run the program on: one account, goods of `kGeneratedClasses`
// goods classes (ids from kFirstGeneratedClass), three in four on the marketplace, on sale or in
// stock, the others in the local library in upload states 1 to 3.
#include <string>

inline constexpr int kGeneratedClasses = 40;
inline constexpr int kFirstGeneratedClass = 50010000;
inline constexpr long long kFirstGeneratedId = 15000000000LL;

// The bytes of goods file `index` (0, 1, ...) with the goods id `id`, in the system code page.
std::string GeneratedGoodsFile(int index, long long id);
